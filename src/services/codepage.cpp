#include "codepage.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// Process-wide: see services/processwide.h.
QString g_name;       // empty: the system's encoding
int g_generation = 0; // bumped on every Select, so cached converters follow it

QStringDecoder makeDecoder()
{
    if (g_name.isEmpty())
        return QStringDecoder(QStringConverter::System);
    return QStringDecoder(g_name.toLatin1().constData());
}

QStringEncoder makeEncoder()
{
    if (g_name.isEmpty())
        return QStringEncoder(QStringConverter::System);
    return QStringEncoder(g_name.toLatin1().constData());
}

// Opening an ICU converter costs far more than converting a short line, so one of each kind is
// kept per thread and replaced when another code page is selected.
template <typename Converter>
Converter &cached(Converter (*make)())
{
    thread_local Converter converter;
    thread_local int generation = -1;
    if (generation != g_generation) {
        converter = make();
        generation = g_generation;
    }
    converter.resetState();
    return converter;
}

// The file formats and the page markers are ASCII, read byte by byte: every ASCII character must
// be its own single byte both ways (under UTF-16 Set.ini would read as missing).
bool isUsable(const QString &name)
{
    QStringEncoder encoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid() || !decoder.isValid())
        return false;
    QByteArray ascii(0x7f, Qt::Uninitialized);
    for (int i = 0; i < ascii.size(); ++i)
        ascii[i] = char(i + 1);
    const QString text = QString::fromLatin1(ascii);
    return encoder.encode(text) == ascii && !encoder.hasError() && decoder.decode(ascii) == text && !decoder.hasError();
}
} // namespace

namespace CodePage {

bool IsKnown(const QString &name)
{
    if (name.isEmpty())
        return true;
    // Opening the two converters costs far more than a call usually does: once per name.
    thread_local QHash<QString, bool> known;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    return *known.insert(name, isUsable(name));
}

bool Select(const QString &name)
{
    if (!IsKnown(name))
        return false;
    g_name = name;
    ++g_generation;
    return true;
}

QString Name() { return g_name.isEmpty() ? QStringLiteral("System") : g_name; }

QString Decode(const QByteArray &bytes)
{
    QStringDecoder &decoder = cached<QStringDecoder>(makeDecoder);
    // One decoder over the whole byte sequence, so a multi-byte character is never split.
    return decoder.decode(bytes);
}

QByteArray Encode(const QString &text)
{
    return cached<QStringEncoder>(makeEncoder).encode(text);
}

QByteArray EncodeSingleBytes(const QString &text, char replacement)
{
    QByteArray out;
    out.reserve(text.size());
    QStringEncoder encoder = makeEncoder();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            one.append(text.at(++i));
        }
        encoder.resetState();
        const QByteArray bytes = encoder.encode(one);
        if (encoder.hasError() || bytes.size() != 1)
            out.append(replacement);
        else
            out.append(bytes);
    }
    return out;
}

} // namespace CodePage
