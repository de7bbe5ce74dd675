#pragma once
#include <string>
#include <string_view>

// Text conversion through a Windows code page. Code page 0 stands for the system's ANSI code
// page (GetACP), which is what the program uses unless Config.ini names another one.
namespace win32 {

// The system's ANSI code page.
unsigned ActiveCodePage();

// The code page a configured name stands for: a number ("936"), "cp936", "windows-1252",
// "iso-8859-N" or a common charset name (GBK, GB2312, Big5, Shift_JIS, UTF-8, ...), compared
// without regard to case. 0 when the name is unknown or the system has no such code page.
unsigned CodePageFromName(std::wstring_view name);

std::wstring Decode(std::string_view bytes, unsigned codePage = 0);

// Characters the code page cannot hold become its default character ("?"); no "best fit"
// look-alikes, so a fullwidth backslash never turns into a path separator.
std::string Encode(std::wstring_view text, unsigned codePage = 0);

// One byte per character (a surrogate pair counts as one): a character without a one-byte
// code becomes `replacement`.
std::string EncodeSingleBytes(std::wstring_view text, char replacement, unsigned codePage = 0);

} // namespace win32
