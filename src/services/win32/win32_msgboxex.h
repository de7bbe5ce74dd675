#pragma once
#include <windows.h>

#include <string>

// Every question and notice, as the standard modal message box placed by a short-lived CBT
// hook: centred over its owner and kept on the screen, or at a given top-left corner, with an
// optional icon in place of the standard one.
namespace win32 {

inline constexpr const wchar_t *DefaultTitle = L"SWVB_DEFAULT_TO_APP_TITLE";

// The title shown for DefaultTitle (the product name until set).
void SetAppTitle(const std::wstring &title);
const std::wstring &AppTitle();

// flags: the MessageBox style word (buttons in bits 0-3, icon in bits 4-7). x or y of -1 centres
// on that axis. A non-null icon adds the information bit and replaces the box's icon.
// Returns the button pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, ...), 0 when no box could be shown.
int MsgBoxEx(HWND owner, const std::wstring &prompt, unsigned flags, const std::wstring &title = DefaultTitle,
             int x = -1, int y = -1, HICON icon = nullptr);

// The CBT hook: passes every call on, acts on the first activation of a "#32770" window, then
// removes itself.
LRESULT CALLBACK MsgBoxHookProc(int code, WPARAM wParam, LPARAM lParam);

// Whether this thread still has a placement hook installed (false outside MsgBoxEx).
bool MsgBoxHookInstalled();

} // namespace win32
