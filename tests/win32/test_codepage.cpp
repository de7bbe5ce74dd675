// Code-page conversion through the Win32 functions: names, the GBK round trip (forced through a
// configured code page, and through the system's ANSI code page when that is 936), and the
// replacement of characters a code page cannot hold.
#include "check.h"
#include "services/win32/win32_codepage.h"

using namespace win32;

namespace {
// "技术支持" in GBK.
const std::wstring kChinese = L"\u6280\u672F\u652F\u6301";
const std::string kChineseGbk = "\xBC\xBC\xCA\xF5\xD6\xA7\xB3\xD6";
} // namespace

TEST_CASE(NamesMapToCodePages)
{
    struct {
        const wchar_t *name;
        unsigned expected;
    } rows[] = {
        {L"GBK", 936},           {L"gb2312", 936},      {L"936", 936},         {L"CP936", 936},
        {L"windows-1252", 1252}, {L"cp1252", 1252},     {L"UTF-8", 65001},     {L"iso-8859-2", 28592},
        {L"Big5", 950},          {L"nonsense", 0},      {L"", 0},              {L"cp99999", 0},
        {L"iso-8859-99", 0},     {L"12a", 0},
    };
    for (const auto &row : rows) {
        check::Row r(check::Utf8(row.name));
        CHECK_EQ(CodePageFromName(row.name), row.expected);
    }
}

TEST_CASE(GbkRoundTripThroughConfiguredCodePage)
{
    const unsigned cp = CodePageFromName(L"GBK");
    REQUIRE(cp == 936);
    CHECK_EQ(Encode(kChinese, cp), kChineseGbk);
    CHECK_EQ(Decode(kChineseGbk, cp), kChinese);
    // Mixed with ASCII, as in a History.log record.
    const std::wstring record = L"\"" + kChinese + L"\",\"C:\\PDF\\a.pdf\"";
    CHECK_EQ(Decode(Encode(record, cp), cp), record);
}

TEST_CASE(GbkRoundTripThroughSystemCodePage)
{
    if (ActiveCodePage() != 936)
        SKIP("the system's ANSI code page is " + std::to_string(ActiveCodePage()) + ", not 936");
    CHECK_EQ(Encode(kChinese), kChineseGbk);
    CHECK_EQ(Decode(kChineseGbk), kChinese);
}

TEST_CASE(UnmappableCharactersBecomeTheDefaultCharacter)
{
    // No look-alike substitution: a fullwidth backslash must not become a path separator.
    CHECK_EQ(Encode(L"a\uFF3Cb", 1252), std::string("a?b"));
    CHECK_EQ(Encode(L"\u0101", 1252), std::string("?"));
    CHECK_EQ(Encode(kChinese, 1252), std::string("????"));
    CHECK_EQ(Encode(L"", 936), std::string());
    CHECK_EQ(Decode("", 936), std::wstring());
}

TEST_CASE(SingleBytesReplaceWideCharacters)
{
    struct {
        const char *name;
        std::wstring text;
        unsigned cp;
        std::string expected;
    } rows[] = {
        {"ascii", L"Title 01", 936, "Title 01"},
        {"double-byte", L"A" + kChinese.substr(0, 1) + L"B", 936, "A#B"},
        {"surrogate pair counts once", L"A\U0001F600B", 936, "A#B"},
        {"latin in 1252", L"\u00E9x", 1252, "\xE9x"},
        {"no best fit", L"\uFF3C", 1252, "#"},
        {"utf-8 keeps ascii only", L"a\u00E9", 65001, "a#"},
    };
    for (const auto &row : rows) {
        check::Row r(row.name);
        CHECK_EQ(EncodeSingleBytes(row.text, '#', row.cp), row.expected);
    }
}

int main(int argc, char **argv) { return check::RunAll(argc, argv); }
