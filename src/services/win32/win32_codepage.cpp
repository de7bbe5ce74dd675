/*
 * Converts text between UTF-16 and a Windows code page, and turns configured charset names into
 * code page numbers. A name is lowercased, looked up in a table, then tried by prefix and last as
 * a bare number; the result counts only if the system has that page. Conversions ask Windows for
 * the size first and fill the buffer in a second call. Failures come back as 0 or an empty string.
 */
#include "win32_codepage.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace win32 {
namespace {

unsigned resolve(unsigned codePage) { return codePage == 0 ? GetACP() : codePage; }

// Code pages for which WideCharToMultiByte rejects WC_NO_BEST_FIT_CHARS and a used-default flag.
bool isUnicodeOrStateful(unsigned cp)
{
    return cp == CP_UTF7 || cp == CP_UTF8 || cp == 54936 || (cp >= 50220 && cp <= 50229) || cp == 52936
        || (cp >= 57002 && cp <= 57011);
}

std::wstring lower(std::wstring_view s)
{
    std::wstring out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return out;
}

unsigned number(std::wstring_view digits)
{
    // Five digits cover every code page number and keep the value at 99999 or less, so it cannot
    // overflow.
    if (digits.empty() || digits.size() > 5)
        return 0;
    unsigned value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return value;
}

unsigned byName(const std::wstring &name)
{
    struct Entry {
        const wchar_t *name;
        unsigned cp;
    };
    static const Entry table[] = {
        {L"gbk", 936},          {L"gb2312", 936},      {L"gb18030", 54936}, {L"big5", 950},
        {L"shift_jis", 932},    {L"shift-jis", 932},   {L"sjis", 932},      {L"euc-kr", 949},
        {L"euc-jp", 20932},     {L"koi8-r", 20866},    {L"koi8-u", 21866},  {L"us-ascii", 20127},
        {L"ascii", 20127},      {L"utf-8", CP_UTF8},   {L"utf8", CP_UTF8},  {L"latin1", 28591},
    };
    for (const Entry &e : table)
        if (name == e.name)
            return e.cp;
    // A matching prefix settles the result: "cp936" gives 936, while "cp" with nothing or a
    // non-digit after it gives 0.
    for (const wchar_t *prefix : {L"windows-", L"cp", L"ibm"})
        if (name.rfind(prefix, 0) == 0)
            return number(std::wstring_view(name).substr(wcslen(prefix)));
    if (name.rfind(L"iso-8859-", 0) == 0) {
        const unsigned part = number(std::wstring_view(name).substr(9));
        // Part 2 gives 28592; a part outside 1 to 15, or one that is no number, gives 0.
        return part >= 1 && part <= 15 ? 28590 + part : 0;
    }
    return number(name);
}

} // namespace

unsigned ActiveCodePage() { return GetACP(); }

unsigned CodePageFromName(std::wstring_view name)
{
    const unsigned cp = byName(lower(name));
    if (cp == 0 || !IsValidCodePage(cp))
        return 0;
    return cp;
}

std::wstring Decode(std::string_view bytes, unsigned codePage)
{
    if (bytes.empty())
        return {};
    // One call over the whole byte sequence, so a double-byte character is never split.
    const unsigned cp = resolve(codePage);
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(cp, 0, bytes.data(), size, nullptr, 0);
    if (needed <= 0)
        return {};
    std::wstring out(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), size, out.data(), needed);
    return out;
}

namespace {
std::string encode(std::wstring_view text, unsigned cp, bool *usedDefault)
{
    if (text.empty())
        return {};
    const bool plain = isUnicodeOrStateful(cp);
    const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL used = FALSE;
    // Passing the flag or the pointer for such a page would make the call fail. The price is that
    // usedDefault stays false there, even if a character was replaced.
    BOOL *usedPtr = plain ? nullptr : &used;
    const int size = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(cp, flags, text.data(), size, nullptr, 0, nullptr, usedPtr);
    if (needed <= 0) {
        if (usedDefault)
            *usedDefault = true;
        return {};
    }
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(cp, flags, text.data(), size, out.data(), needed, nullptr, usedPtr);
    if (usedDefault)
        *usedDefault = used != FALSE;
    return out;
}
} // namespace

std::string Encode(std::wstring_view text, unsigned codePage) { return encode(text, resolve(codePage), nullptr); }

std::string EncodeSingleBytes(std::wstring_view text, char replacement, unsigned codePage)
{
    const unsigned cp = resolve(codePage);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        size_t length = 1;
        // Both halves of a pair must be encoded together, as neither is a character alone; an
        // unpaired half goes through by itself.
        if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]))
            length = 2;
        bool usedDefault = false;
        const std::string bytes = encode(text.substr(i, length), cp, &usedDefault);
        // On page 936 "A" is one byte and is kept, while a Chinese character takes two and is
        // replaced. The usedDefault test tells a real "?" from one that Windows put in for a
        // character it could not map.
        out.push_back(bytes.size() == 1 && !usedDefault ? bytes[0] : replacement);
        // Steps over the low half of a pair, which has been encoded already.
        i += length - 1;
    }
    return out;
}

} // namespace win32
