#include "librarystem.h"

#include <string>
#include <string_view>

namespace {
// Porter's steps over b[0..k]; j marks the end of the stem a suffix test leaves.
class Stemmer {
public:
    explicit Stemmer(std::string word) : b(std::move(word)), k(int(b.size()) - 1) {}

    std::string Run()
    {
        if (k > 1) {
            step1ab();
            if (k > 0) {
                step1c();
                step2();
                step3();
                step4();
                step5();
            }
        }
        return b.substr(0, size_t(k + 1));
    }

private:
    bool cons(int i) const
    {
        switch (b[size_t(i)]) {
        case 'a': case 'e': case 'i': case 'o': case 'u':
            return false;
        case 'y':
            return i == 0 || !cons(i - 1);
        default:
            return true;
        }
    }
    // The number of vowel-consonant sequences in b[0..j].
    int m() const
    {
        int n = 0;
        int i = 0;
        for (;; ++i) {
            if (i > j)
                return n;
            if (!cons(i))
                break;
        }
        ++i;
        for (;;) {
            for (;; ++i) {
                if (i > j)
                    return n;
                if (cons(i))
                    break;
            }
            ++i;
            ++n;
            for (;; ++i) {
                if (i > j)
                    return n;
                if (!cons(i))
                    break;
            }
            ++i;
        }
    }
    bool vowelInStem() const
    {
        for (int i = 0; i <= j; ++i)
            if (!cons(i))
                return true;
        return false;
    }
    bool doubleC(int i) const { return i >= 1 && b[size_t(i)] == b[size_t(i - 1)] && cons(i); }
    bool cvc(int i) const
    {
        if (i < 2 || !cons(i) || cons(i - 1) || !cons(i - 2))
            return false;
        const char c = b[size_t(i)];
        return c != 'w' && c != 'x' && c != 'y';
    }
    bool ends(std::string_view s)
    {
        const int length = int(s.size());
        if (length > k + 1 || std::string_view(b).substr(size_t(k + 1 - length), s.size()) != s)
            return false;
        j = k - length;
        return true;
    }
    void setTo(std::string_view s)
    {
        b.replace(size_t(j + 1), size_t(k - j), s);
        k = j + int(s.size());
    }
    void r(std::string_view s)
    {
        if (m() > 0)
            setTo(s);
    }

    void step1ab()
    {
        if (b[size_t(k)] == 's') {
            if (ends("sses"))
                k -= 2;
            else if (ends("ies"))
                setTo("i");
            else if (b[size_t(k - 1)] != 's')
                --k;
        }
        if (ends("eed")) {
            if (m() > 0)
                --k;
        } else if ((ends("ed") || ends("ing")) && vowelInStem()) {
            k = j;
            if (ends("at"))
                setTo("ate");
            else if (ends("bl"))
                setTo("ble");
            else if (ends("iz"))
                setTo("ize");
            else if (doubleC(k)) {
                --k;
                const char c = b[size_t(k)];
                if (c == 'l' || c == 's' || c == 'z')
                    ++k;
            } else if (j = k, m() == 1 && cvc(k)) {
                setTo("e");
            }
        }
    }
    void step1c()
    {
        if (ends("y") && vowelInStem())
            b[size_t(k)] = 'i';
    }
    void step2()
    {
        if (k < 1)
            return;
        switch (b[size_t(k - 1)]) {
        case 'a':
            if (ends("ational")) { r("ate"); break; }
            if (ends("tional")) { r("tion"); break; }
            break;
        case 'c':
            if (ends("enci")) { r("ence"); break; }
            if (ends("anci")) { r("ance"); break; }
            break;
        case 'e':
            if (ends("izer")) { r("ize"); break; }
            break;
        case 'l':
            if (ends("bli")) { r("ble"); break; }
            if (ends("alli")) { r("al"); break; }
            if (ends("entli")) { r("ent"); break; }
            if (ends("eli")) { r("e"); break; }
            if (ends("ousli")) { r("ous"); break; }
            break;
        case 'o':
            if (ends("ization")) { r("ize"); break; }
            if (ends("ation")) { r("ate"); break; }
            if (ends("ator")) { r("ate"); break; }
            break;
        case 's':
            if (ends("alism")) { r("al"); break; }
            if (ends("iveness")) { r("ive"); break; }
            if (ends("fulness")) { r("ful"); break; }
            if (ends("ousness")) { r("ous"); break; }
            break;
        case 't':
            if (ends("aliti")) { r("al"); break; }
            if (ends("iviti")) { r("ive"); break; }
            if (ends("biliti")) { r("ble"); break; }
            break;
        case 'g':
            if (ends("logi")) { r("log"); break; }
            break;
        }
    }
    void step3()
    {
        switch (b[size_t(k)]) {
        case 'e':
            if (ends("icate")) { r("ic"); break; }
            if (ends("ative")) { r(""); break; }
            if (ends("alize")) { r("al"); break; }
            break;
        case 'i':
            if (ends("iciti")) { r("ic"); break; }
            break;
        case 'l':
            if (ends("ical")) { r("ic"); break; }
            if (ends("ful")) { r(""); break; }
            break;
        case 's':
            if (ends("ness")) { r(""); break; }
            break;
        }
    }
    void step4()
    {
        if (k < 1)
            return;
        bool found = false;
        switch (b[size_t(k - 1)]) {
        case 'a': found = ends("al"); break;
        case 'c': found = ends("ance") || ends("ence"); break;
        case 'e': found = ends("er"); break;
        case 'i': found = ends("ic"); break;
        case 'l': found = ends("able") || ends("ible"); break;
        case 'n': found = ends("ant") || ends("ement") || ends("ment") || ends("ent"); break;
        case 'o':
            found = (ends("ion") && j >= 0 && (b[size_t(j)] == 's' || b[size_t(j)] == 't')) || ends("ou");
            break;
        case 's': found = ends("ism"); break;
        case 't': found = ends("ate") || ends("iti"); break;
        case 'u': found = ends("ous"); break;
        case 'v': found = ends("ive"); break;
        case 'z': found = ends("ize"); break;
        }
        if (found && m() > 1)
            k = j;
    }
    void step5()
    {
        j = k;
        if (b[size_t(k)] == 'e') {
            const int a = m();
            if (a > 1 || (a == 1 && !cvc(k - 1)))
                --k;
        }
        if (b[size_t(k)] == 'l' && doubleC(k) && m() > 1)
            --k;
    }

    std::string b;
    int k = 0;
    int j = 0;
};
} // namespace

QString LibraryText::Stem(QStringView word)
{
    constexpr qsizetype MaxLength = 40; // longer "words" are not English
    if (word.size() < 3 || word.size() > MaxLength)
        return word.toString();
    std::string ascii;
    ascii.reserve(size_t(word.size()));
    for (const QChar c : word) {
        if (c < u'a' || c > u'z')
            return word.toString();
        ascii.push_back(char(c.unicode()));
    }
    return QString::fromLatin1(Stemmer(std::move(ascii)).Run());
}
