#pragma once
#include <QString>

// Fetches the whole body of one URL and returns it decoded with the program's code page.
// Synchronous for the caller: a local event loop runs meanwhile, which repaints but handles no
// user input, so no click or key can start a second action. Never an error, never a message:
// a failure gives what arrived before it, or the empty text. The HTTP status is not looked at,
// so an error page comes back as its body.
// A transfer that stays silent for `idleTimeoutMs` is ended and gives what it has so far; so is
// one still running after `deadlineMs` (a site that trickles a byte now and then), and one whose
// body grows beyond `maxBytes` (it gives the first `maxBytes`), so that a site that sends without
// end cannot use up the memory.
// With FetchInput::Allowed the local loop handles user input too: for a caller that is ready for
// it and lets the user end the fetch (with AbortPageFetches).
constexpr qint64 DefaultPageLimitBytes = 32 << 20; // result pages are a few hundred kilobytes
constexpr int DefaultPageIdleMs = 30000;
constexpr int DefaultPageDeadlineMs = 60000;
enum class FetchInput { Held, Allowed };
QString GetUrlStr(const QString &url, int idleTimeoutMs = DefaultPageIdleMs, qint64 maxBytes = DefaultPageLimitBytes,
                  int deadlineMs = DefaultPageDeadlineMs, FetchInput input = FetchInput::Held);

// Ends every GetUrlStr in progress at once (nested ones included); each returns what arrived.
// For the program's end (closing the window, the close command, a termination signal) and for a
// search the user cancels.
void AbortPageFetches();

// The percent-encoded form of `text` for a query value: its bytes in the program's code page,
// unreserved characters (letters, digits, "-._~") unchanged, everything else as %XX, so that
// spaces, "&", "#" or "?" in a part name cannot change what is requested.
QString QueryValue(const QString &text);
