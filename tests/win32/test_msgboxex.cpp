// Real message boxes, placed by the CBT hook over a real owner window. A timer on the owner
// reads each box back (rectangle, title, icon, hook state) while it is on screen and presses
// one of its buttons.
#include "check.h"
#include "services/boxplacement.h"
#include "services/win32/win32_msgboxex.h"

#include <cstdlib>

using namespace win32;

namespace {

// `hookInstalled` starts as true, the failing value, so a box that was never read back cannot pass
// the hook check.
struct Seen {
    bool found = false;
    RECT rect{};
    std::wstring title;
    HICON icon = nullptr;       // the icon of the box's first Static control
    int buttons = 0;
    bool hookInstalled = true;  // while the box was on screen
    int ticks = 0;
};

// Global because a timer callback gets no user pointer; show() resets both variables before each
// box.
Seen g_seen;
int g_press = IDOK;

// The click is sent, not posted, so the box has handled it by the time this returns.
void press(HWND box, int id) { SendMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0); }

BOOL CALLBACK countButtons(HWND child, LPARAM counter)
{
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (std::wstring(cls) == L"Button" && IsWindowVisible(child))
        ++*reinterpret_cast<int *>(counter);
    return TRUE;
}

// "#32770" is the window class of system dialogs, message boxes included. Returning FALSE stops
// the enumeration at the first visible one; otherwise `out` keeps the null its caller put there.
BOOL CALLBACK findBox(HWND window, LPARAM out)
{
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the message box's own modal loop, while MsgBoxEx has not yet returned to show().
// Until a visible box turns up, each tick only counts and returns.
void CALLBACK onTimer(HWND owner, UINT, UINT_PTR id, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
    if (!box) {
        if (++g_seen.ticks > 400) // about 20 s: give up rather than hang
            KillTimer(owner, id);
        return;
    }
    // Stopped before the button is pressed, so no further tick can overwrite g_seen or press
    // again.
    KillTimer(owner, id);
    g_seen.found = true;
    GetWindowRect(box, &g_seen.rect);
    wchar_t title[256] = {};
    GetWindowTextW(box, title, 256);
    g_seen.title = title;
    // In a box with an icon the first Static child is the icon control; if that child holds text
    // instead, STM_GETICON yields null.
    if (HWND image = FindWindowExW(box, nullptr, L"Static", nullptr))
        g_seen.icon = reinterpret_cast<HICON>(SendMessageW(image, STM_GETICON, 0, 0));
    EnumChildWindows(box, countButtons, reinterpret_cast<LPARAM>(&g_seen.buttons));
    g_seen.hookInstalled = MsgBoxHookInstalled();
    if (GetDlgItem(box, g_press))
        press(box, g_press);
    else
        EndDialog(box, IDCANCEL); // no such button: the answer shows it
}

LRESULT CALLBACK ownerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND makeOwner(int left, int top, int width, int height)
{
    // A window class can be registered once per process, while owners are made many times.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ownerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VellumarTestOwner";
        RegisterClassW(&wc);
        registered = true;
    }
    // A popup without a caption can be made as small as the tests need, such as 60 by 20.
    HWND owner = CreateWindowExW(0, L"VellumarTestOwner", L"Owner", WS_POPUP | WS_VISIBLE | WS_BORDER, left, top,
                                 width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowPos(owner, nullptr, left, top, width, height, SWP_NOZORDER); // no window manager may move it
    return owner;
}

struct Shown {
    int answer = 0;
    Seen seen;
    RECT owner{};
};

// Shows one box and returns what the timer saw of it. The order matters: the state is reset and
// the timer started before MsgBoxEx, which blocks until the box is closed.
Shown show(HWND owner, const std::wstring &title, unsigned flags, int x, int y, HICON icon, int press)
{
    g_seen = Seen{};
    g_press = press;
    Shown out;
    if (owner) {
        // The rectangle is read back from the window instead of taken from the request, so the
        // expected positions rest on where the owner really is.
        GetWindowRect(owner, &out.owner);
        SetTimer(owner, 1, 50, onTimer);
    } else {
        // Without a window the system picks the timer id and hands it to onTimer, which passes it
        // on to KillTimer.
        SetTimer(nullptr, 0, 50, reinterpret_cast<TIMERPROC>(onTimer));
    }
    out.answer = MsgBoxEx(owner, L"Prompt text of a test box", flags, title, x, y, icon);
    out.seen = g_seen;
    return out;
}

int width(const RECT &r) { return r.right - r.left; }
int height(const RECT &r) { return r.bottom - r.top; }
// An odd extent has no whole half, so twice this value can differ from the extent by one. The edge
// checks below allow for that.
long long half(int extent) { return RoundHalfEven(extent / 2.0); }

// The edge values mean that centring would have pushed the box off the screen and it was held at
// that edge. `Given` means the coordinate passed in was used as it stands.
enum class Expect { Centred, LeftEdge, RightEdge, TopEdge, BottomEdge, Given };

} // namespace

TEST_CASE(BoxIsPlacedOverItsOwnerAndKeptOnTheScreen)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    REQUIRE(sw >= 800 && sh >= 600);
    // A coordinate of -1 asks for centring on that axis. An owner spanning 0 to 60 has its centre
    // at 30, so a box wider than 60 would start left of the screen and is held at 0. With both
    // coordinates given there is no clamp: x = sw - 50 leaves the box hanging over the right edge.
    struct {
        const char *name;
        RECT owner; // left, top, right, bottom
        int x, y;
        Expect horizontal, vertical;
    } rows[] = {
        {"owner in the middle", {sw / 2 - 240, sh / 2 - 180, sw / 2 + 240, sh / 2 + 180}, -1, -1, Expect::Centred, Expect::Centred},
        {"owner off-centre", {100, 120, 701, 421}, -1, -1, Expect::Centred, Expect::Centred},
        {"owner at the left edge", {0, sh / 2 - 50, 60, sh / 2 + 50}, -1, -1, Expect::LeftEdge, Expect::Centred},
        {"owner at the right edge", {sw - 60, sh / 2 - 50, sw, sh / 2 + 50}, -1, -1, Expect::RightEdge, Expect::Centred},
        {"owner at the top edge", {sw / 2 - 50, 0, sw / 2 + 50, 20}, -1, -1, Expect::Centred, Expect::TopEdge},
        {"owner at the bottom edge", {sw / 2 - 50, sh - 20, sw / 2 + 50, sh}, -1, -1, Expect::Centred, Expect::BottomEdge},
        {"x given, y centred", {sw / 2 - 240, sh / 2 - 180, sw / 2 + 240, sh / 2 + 180}, 100, -1, Expect::Given, Expect::Centred},
        {"both given, no clamp", {0, 0, 60, 20}, sw - 50, 3, Expect::Given, Expect::Given},
    };
    for (const auto &row : rows) {
        check::Row r(row.name);
        HWND owner = makeOwner(row.owner.left, row.owner.top, row.owner.right - row.owner.left,
                               row.owner.bottom - row.owner.top);
        REQUIRE(owner);
        const Shown shown = show(owner, DefaultTitle, MB_OK | MB_ICONINFORMATION, row.x, row.y, nullptr, IDOK);
        // Everything needed is already copied into `shown`, so the owner can go before the checks.
        DestroyWindow(owner);
        REQUIRE(shown.seen.found);
        const RECT &box = shown.seen.rect;
        const RECT &own = shown.owner;
        // The whole sum is rounded, not the half width alone. For the owner from 100 to 701 it is
        // 100 + 300.5 = 400.5, which is where the rounding rule decides the pixel.
        const long long ownerCx = RoundHalfEven(own.left + width(own) / 2.0);
        const long long ownerCy = RoundHalfEven(own.top + height(own) / 2.0);
        switch (row.horizontal) {
        case Expect::Centred: CHECK_EQ(box.left, ownerCx - half(width(box))); break;
        case Expect::LeftEdge: CHECK_EQ(box.left, 0L); break;
        case Expect::RightEdge:
            // Twice the rounded half is subtracted, not the width itself. With an odd width the
            // right side therefore misses the screen edge by one pixel, which the next check
            // tolerates.
            CHECK_EQ(box.left, sw - 2 * half(width(box)));
            CHECK(std::abs(box.right - sw) <= 1);
            break;
        case Expect::Given: CHECK_EQ(box.left, static_cast<long>(row.x)); break;
        default: break;
        }
        switch (row.vertical) {
        case Expect::Centred: CHECK_EQ(box.top, ownerCy - half(height(box))); break;
        case Expect::TopEdge: CHECK_EQ(box.top, 0L); break;
        case Expect::BottomEdge:
            CHECK_EQ(box.top, sh - 2 * half(height(box)));
            CHECK(std::abs(box.bottom - sh) <= 1);
            break;
        case Expect::Given: CHECK_EQ(box.top, static_cast<long>(row.y)); break;
        default: break;
        }
        CHECK_EQ(shown.answer, IDOK);
        // The first check uses the value recorded while the box was visible: the hook is gone as
        // soon as the box is placed, not just when it closes. The second looks after the call has
        // returned.
        CHECK(!shown.seen.hookInstalled);
        CHECK(!MsgBoxHookInstalled());
    }
}

TEST_CASE(TitleFlagsAndAnswers)
{
    // The rows with DefaultTitle expect this text in the caption.
    SetAppTitle(L"Vellumar");
    // The flags add a button set to an icon: 36 is 32 (question) + 4 (Yes/No), 51 is 48 (warning)
    // + 3 (Yes/No/Cancel), 68 is 64 (information) + 4. The lower-case row shows that the default
    // title is recognised by exact letter case.
    struct {
        const char *name;
        std::wstring title;
        unsigned flags;
        int press;
        std::wstring shownTitle;
        int buttons;
    } rows[] = {
        {"default title, stop icon, OK", DefaultTitle, 16, IDOK, L"Vellumar", 1},
        {"question Yes/No answered No", DefaultTitle, 36, IDNO, L"Vellumar", 2},
        {"Yes/No/Cancel answered Cancel", DefaultTitle, 51, IDCANCEL, L"Vellumar", 3},
        {"information OK", DefaultTitle, 64, IDOK, L"Vellumar", 1},
        {"information Yes/No answered Yes", DefaultTitle, 68, IDYES, L"Vellumar", 2},
        {"default title in lower case is shown as is", L"swvb_default_to_app_title", 64, IDOK,
         L"swvb_default_to_app_title", 1},
        {"other title", L"\u63D0\u793A", 64, IDOK, L"\u63D0\u793A", 1},
    };
    HWND owner = makeOwner(200, 200, 400, 300);
    for (const auto &row : rows) {
        check::Row r(row.name);
        const Shown shown = show(owner, row.title, row.flags, -1, -1, nullptr, row.press);
        REQUIRE(shown.seen.found);
        CHECK_EQ(shown.seen.title, row.shownTitle);
        CHECK_EQ(shown.seen.buttons, row.buttons);
        CHECK_EQ(shown.answer, row.press);
    }
    DestroyWindow(owner);
}

TEST_CASE(GivenIconReplacesTheStandardOne)
{
    // A shared system icon, so it is not destroyed afterwards, and its handle can be compared
    // directly.
    HICON icon = LoadIconW(nullptr, IDI_WARNING);
    REQUIRE(icon);
    HWND owner = makeOwner(200, 200, 400, 300);
    // Flags 0 ask for no icon at all: the icon bit is added so that the box has an icon control.
    const Shown withIcon = show(owner, DefaultTitle, 0, -1, -1, icon, IDOK);
    REQUIRE(withIcon.seen.found);
    CHECK(withIcon.seen.icon == icon);
    CHECK_EQ(withIcon.seen.buttons, 1);
    CHECK_EQ(withIcon.answer, IDOK);
    // The counter-check: without a given icon, flag 64 brings the information icon, whose handle
    // differs from the warning icon's.
    const Shown standard = show(owner, DefaultTitle, 64, -1, -1, nullptr, IDOK);
    REQUIRE(standard.seen.found);
    CHECK(standard.seen.icon != icon);
    DestroyWindow(owner);
}

TEST_CASE(HookIsRemovedWhenNoBoxAppears)
{
    // An owner that is no window: the system shows no box, so the hook never sees one.
    HWND destroyed = makeOwner(0, 0, 10, 10);
    DestroyWindow(destroyed);
    const int answer = MsgBoxEx(destroyed, L"never shown", 64);
    CHECK(answer <= 0); // no button code
    // With no box to place, the hook has to be removed on the way out of the call.
    CHECK(!MsgBoxHookInstalled());
}

namespace {
// A box opened from an event handler while another box is on screen.
struct Nested {
    // Also tells findOtherBox which box to skip, so it has to be set before the inner timer
    // starts.
    HWND outer = nullptr;
    RECT outerBefore{}, outerAfter{}, inner{};
    bool innerFound = false;
    int innerAnswer = 0;
    // Shared by both timers, so the limit of 400 ticks covers the two searches together.
    int ticks = 0;
};
Nested g_nested;

BOOL CALLBACK findOtherBox(HWND window, LPARAM out)
{
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(window) && window != g_nested.outer) {
        *reinterpret_cast<HWND *>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs in the inner box's modal loop, which itself runs inside onOuterTimer. Pressing OK here lets
// the MsgBoxEx call there return.
void CALLBACK onInnerTimer(HWND owner, UINT, UINT_PTR id, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findOtherBox, reinterpret_cast<LPARAM>(&box));
    if (!box) {
        if (++g_nested.ticks > 400)
            KillTimer(owner, id);
        return;
    }
    KillTimer(owner, id);
    g_nested.innerFound = true;
    GetWindowRect(box, &g_nested.inner);
    press(box, IDOK);
}

void CALLBACK onOuterTimer(HWND owner, UINT, UINT_PTR id, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
    if (!box) {
        if (++g_nested.ticks > 400)
            KillTimer(owner, id);
        return;
    }
    // The inner box's loop dispatches this owner's timers too; left running, timer 1 would enter
    // this function again and open further boxes.
    KillTimer(owner, id);
    g_nested.outer = box;
    GetWindowRect(box, &g_nested.outerBefore);
    // Started before the next call because that call blocks until the inner box is closed.
    SetTimer(owner, 2, 50, onInnerTimer);
    g_nested.innerAnswer = MsgBoxEx(owner, L"inner box", 64, DefaultTitle, 300, 200);
    // Read again once the inner box has gone, to compare with the position noted before it opened.
    GetWindowRect(box, &g_nested.outerAfter);
    // The outer box is closed last, which lets the call in the test case return IDOK.
    press(box, IDOK);
}
} // namespace

TEST_CASE(BoxOpenedWhileAnotherIsShownGetsItsOwnHook)
{
    HWND owner = makeOwner(300, 300, 200, 100);
    g_nested = Nested{};
    SetTimer(owner, 1, 50, onOuterTimer);
    // The outer box at 40, 50 and the inner one at 300, 200 lie far enough apart that a mix-up of
    // the two positions would show.
    const int answer = MsgBoxEx(owner, L"outer box", 64, DefaultTitle, 40, 50);
    DestroyWindow(owner);
    CHECK_EQ(answer, IDOK);
    REQUIRE(g_nested.outer && g_nested.innerFound);
    CHECK_EQ(g_nested.innerAnswer, IDOK);
    CHECK_EQ(g_nested.outerBefore.left, 40L);
    CHECK_EQ(g_nested.outerBefore.top, 50L);
    CHECK_EQ(g_nested.inner.left, 300L);
    CHECK_EQ(g_nested.inner.top, 200L);
    CHECK_EQ(g_nested.outerAfter.left, 40L); // the inner hook left the outer box alone
    CHECK(!MsgBoxHookInstalled());
}

int main(int argc, char **argv) { return check::RunAll(argc, argv); }
