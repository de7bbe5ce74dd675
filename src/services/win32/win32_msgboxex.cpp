#include "win32_msgboxex.h"

#include "services/boxplacement.h"

#include <optional>

namespace win32 {
namespace {

// One box at a time per thread; a box opened from inside another box's modal loop finds the
// outer hook already gone (it is removed on activation, before the loop runs).
struct HookState {
    HHOOK HookHandle = nullptr;
    int BoxLeft = -1;
    int BoxTop = -1;
    HICON BoxIcon = nullptr;
};
thread_local HookState g_state;

std::wstring &appTitle()
{
    static std::wstring title = L"Vellumar";
    return title;
}

void removeHook()
{
    if (g_state.HookHandle) {
        UnhookWindowsHookEx(g_state.HookHandle);
        g_state.HookHandle = nullptr;
    }
}

BoxRect boxRect(const RECT &r) { return {r.left, r.top, r.right, r.bottom}; }

void place(HWND box)
{
    RECT rect;
    if (!GetWindowRect(box, &rect))
        return;
    const BoxRect own = boxRect(rect);
    std::optional<BoxRect> owner;
    if (HWND parent = GetParent(box); parent && GetWindowRect(parent, &rect))
        owner = boxRect(rect);
    const auto where = PlaceBox(own, owner, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                g_state.BoxLeft, g_state.BoxTop);
    if (!where)
        return; // overflow: the box stays where the system put it, with its own icon
    SetWindowPos(box, nullptr, where->x, where->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (g_state.BoxIcon) {
        if (HWND image = FindWindowExW(box, nullptr, L"Static", nullptr))
            SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(g_state.BoxIcon), 0);
    }
}

} // namespace

void SetAppTitle(const std::wstring &title) { appTitle() = title; }
const std::wstring &AppTitle() { return appTitle(); }

bool MsgBoxHookInstalled() { return g_state.HookHandle != nullptr; }

LRESULT CALLBACK MsgBoxHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallNextHookEx(g_state.HookHandle, code, wParam, lParam);
    if (code != HCBT_ACTIVATE || !g_state.HookHandle)
        return result;
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[32] = {};
    if (GetClassNameW(window, className, 32) == 0 || std::wstring(className) != L"#32770")
        return result; // not the box: keep waiting
    place(window);
    removeHook();
    return result;
}

int MsgBoxEx(HWND owner, const std::wstring &prompt, unsigned flags, const std::wstring &title, int x, int y,
             HICON icon)
{
    removeHook(); // never leave an earlier box's hook behind
    g_state.HookHandle = SetWindowsHookExW(WH_CBT, MsgBoxHookProc, GetModuleHandleW(nullptr), GetCurrentThreadId());
    g_state.BoxLeft = x;
    g_state.BoxTop = y;
    g_state.BoxIcon = icon;
    if (icon)
        flags |= MB_ICONINFORMATION; // gives the box the icon control whose image the hook replaces
    const std::wstring &shown = title == DefaultTitle ? AppTitle() : title;
    const int answer = MessageBoxW(owner, prompt.c_str(), shown.c_str(), flags);
    // When no box was activated (it could not be created), the hook would outlive the call.
    removeHook();
    return answer;
}

} // namespace win32
