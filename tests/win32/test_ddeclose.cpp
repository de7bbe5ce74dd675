// The close command's DDE server, conversed with by a DDE client on a second thread, as the
// updater does from its own process: every execute is answered "not processed", each command
// sets CloseRequested, and only a conversation that ends with the close command pending ends
// the program.
#include "check.h"
#include "shell/win32/win32_ddeclose.h"

#include <thread>

using namespace win32;

namespace {
const std::wstring kClose = L"ExitVlmr"; // 8 characters, as the updater's

// A null answer comes back both for a refusal and for a time-out, so the acknowledgement alone
// cannot tell them apart. That is why the error code is kept and `answered` is held separately
// from `processed`.
struct ExecuteResult {
    bool answered = false;   // the transaction returned (no time-out)
    bool processed = false;  // a positive acknowledgement
    UINT error = 0;          // DdeGetLastError after the transaction
};

// Default values stand for a client that got nowhere: when DDEML start-up or the connection fails,
// `connected` stays false and `results` stays empty.
struct ClientRun {
    bool connected = false;
    std::vector<ExecuteResult> results;
};

// DDEML demands a callback even from a pure client. The transactions below are synchronous and
// return their result directly, so there is nothing to handle here.
HDDEDATA CALLBACK clientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// One conversation: connect to service|topic, send each command, disconnect. `ansi` uses an
// ANSI DDEML instance, as older updaters do.
ClientRun converse(const std::wstring &service, const std::wstring &topic, const std::vector<std::wstring> &commands,
                   bool ansi)
{
    ClientRun run;
    DWORD inst = 0;
    // Client-only keeps this instance from acting as a server, so the conversation can be accepted
    // only by another DDEML instance, here the one under test in the same process.
    const DWORD flags = APPCMD_CLIENTONLY;
    if ((ansi ? DdeInitializeA(&inst, clientCallback, flags, 0) : DdeInitializeW(&inst, clientCallback, flags, 0))
        != DMLERR_NO_ERROR)
        return run;
    // The names and commands in these tests are plain ASCII, so their UTF-8 bytes are also valid
    // ANSI text.
    const std::string serviceA = check::Utf8(service), topicA = check::Utf8(topic);
    HSZ hService = ansi ? DdeCreateStringHandleA(inst, serviceA.c_str(), CP_WINANSI)
                        : DdeCreateStringHandleW(inst, service.c_str(), CP_WINUNICODE);
    HSZ hTopic = ansi ? DdeCreateStringHandleA(inst, topicA.c_str(), CP_WINANSI)
                      : DdeCreateStringHandleW(inst, topic.c_str(), CP_WINUNICODE);
    // DdeConnect returns null when no server accepts the service and topic pair. The commands are
    // then skipped, but the handles and the instance below are still released.
    if (HCONV conv = DdeConnect(inst, hService, hTopic, nullptr)) {
        run.connected = true;
        for (const std::wstring &command : commands) {
            std::vector<BYTE> data;
            if (ansi) {
                const std::string text = check::Utf8(command);
                data.assign(text.begin(), text.end());
                // The terminating null is part of the data sent: the 8 characters of kClose become
                // 9 bytes here and 18 bytes in the Unicode branch.
                data.push_back(0);
            } else {
                const auto *bytes = reinterpret_cast<const BYTE *>(command.c_str());
                data.assign(bytes, bytes + (command.size() + 1) * sizeof(wchar_t));
            }
            DWORD status = 0;
            ExecuteResult result;
            // Blocks this thread for up to 10 seconds while the server's thread handles the
            // execute, so the server must be pumping messages meanwhile. An execute carries its
            // text in the data and needs no item or format.
            const HDDEDATA answer = DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), conv, nullptr, 0,
                                                         XTYP_EXECUTE, 10000, &status);
            // Must directly follow the transaction: reading the error also resets it, and another
            // DDEML call could replace it.
            result.error = DdeGetLastError(inst);
            // A negative acknowledgement also sets an error, yet it is an answer; just the
            // acknowledgement time-out counts as silence.
            result.answered = result.error != DMLERR_EXECACKTIMEOUT;
            result.processed = answer != nullptr;
            run.results.push_back(result);
        }
        // The disconnect is what the server sees as the end of the conversation, so it comes after
        // the last command and before the instance goes away.
        DdeDisconnect(conv);
    }
    DdeFreeStringHandle(inst, hService);
    DdeFreeStringHandle(inst, hTopic);
    DdeUninitialize(inst);
    return run;
}

// Serves on this thread while the client converses on another, until the conversation's end
// has been seen (or a generous deadline passes).
ClientRun serveWhile(DdeCloseServer &server, int &conversationsEnded, int expectedEnds,
                     const std::function<ClientRun()> &client)
{
    // Written by the worker thread and read here only after the join, so it needs no lock.
    ClientRun run;
    // Manual reset: once the client is done the event stays signalled.
    HANDLE thread = CreateEventW(nullptr, TRUE, FALSE, nullptr); // set when the client is done
    std::thread worker([&] {
        run = client();
        SetEvent(thread);
    });
    const ULONGLONG deadline = GetTickCount64() + 30000;
    bool clientDone = false;
    // Both conditions are needed. The client may finish while its disconnect message still waits
    // in this thread's queue, and leaving then would miss the end. With expectedEnds 0 the loop
    // stops as soon as the client is done.
    while (GetTickCount64() < deadline && !(clientDone && conversationsEnded >= expectedEnds)) {
        // After the client is done the handle is left out, because the still signalled event would
        // end every wait at once. With no handles, WAIT_OBJECT_0 means that messages arrived,
        // hence the test of clientDone below. The 200 ms limit lets the deadline be checked again.
        const DWORD wait = MsgWaitForMultipleObjects(clientDone ? 0 : 1, &thread, FALSE, 200, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0 && !clientDone)
            clientDone = true;
        MSG msg;
        // Empties the queue completely, since the wait above wakes for new input and not for
        // messages it has already reported.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    worker.join();
    CloseHandle(thread);
    (void)server;
    return run;
}

// `closeRequestedAfterEach` runs parallel to `commands`: entry i is the flag expected right after
// command i.
struct Row {
    const char *name;
    std::vector<std::wstring> commands;
    bool ansiClient;
    std::vector<bool> closeRequestedAfterEach;
    bool programEnds;
};
} // namespace

TEST_CASE(ServiceIsTheExecutableBaseName) { CHECK_EQ(DdeCloseServer::ExecutableBaseName(), std::wstring(L"test_ddeclose")); }

TEST_CASE(ConversationsSetCloseRequestedAndEndTheProgramOnlyWithTheCloseCommand)
{
    // The last command decides. Close then "Update" gives true, false and the program stays;
    // "Update" then close gives false, true and it ends. A different letter case or one extra
    // space is not the close command.
    const Row rows[] = {
        {"close text", {kClose}, false, {true}, true},
        {"close text from an ANSI client", {kClose}, true, {true}, true},
        {"close text then other text", {kClose, L"Update"}, false, {true, false}, false},
        {"other letter case", {L"exitvlmr"}, false, {false}, false},
        {"close text with a trailing space", {kClose + L" "}, false, {false}, false},
        {"other text then close text", {L"Update", kClose}, false, {false, true}, true},
        {"no command", {}, false, {}, false},
    };
    // A new server for each row, so a flag set by one row cannot carry over into the next.
    for (const Row &row : rows) {
        check::Row r(row.name);
        int ended = 0, conversationsEnded = 0;
        std::vector<bool> seen;
        DdeCloseServer server(kClose, [&] { ++ended; });
        server.OnCommand = [&](bool requested) { seen.push_back(requested); };
        server.OnConversationEnd = [&] { ++conversationsEnded; };
        REQUIRE(server.Start(DdeCloseServer::ExecutableBaseName()));
        const ClientRun run = serveWhile(server, conversationsEnded, 1, [&] {
            return converse(DdeCloseServer::ExecutableBaseName(), L"frmMain", row.commands, row.ansiClient);
        });
        REQUIRE(run.connected);
        CHECK_EQ(run.results.size(), row.commands.size());
        for (const ExecuteResult &result : run.results) {
            CHECK(result.answered);
            CHECK(!result.processed);
            CHECK_EQ(result.error, static_cast<UINT>(DMLERR_NOTPROCESSED));
        }
        CHECK(seen == row.closeRequestedAfterEach);
        // The flag keeps the value of the last command after the conversation; without commands it
        // is still false.
        CHECK_EQ(server.CloseRequested(), !row.closeRequestedAfterEach.empty() && row.closeRequestedAfterEach.back());
        CHECK_EQ(conversationsEnded, 1);
        CHECK_EQ(ended, row.programEnds ? 1 : 0);
    }
}

TEST_CASE(OtherTopicsAndServicesAreRefused)
{
    int ended = 0, conversationsEnded = 0;
    DdeCloseServer server(kClose, [&] { ++ended; });
    server.OnConversationEnd = [&] { ++conversationsEnded; };
    REQUIRE(server.Start(L"VellumarTest"));
    // A refused connection forms no conversation, so no end is awaited: expectedEnds is 0 and the
    // client's return finishes the loop.
    const ClientRun otherTopic = serveWhile(server, conversationsEnded, 0, [&] {
        return converse(L"VellumarTest", L"frmOther", {kClose}, false);
    });
    CHECK(!otherTopic.connected);
    const ClientRun otherService = serveWhile(server, conversationsEnded, 0, [&] {
        return converse(L"SomeoneElse", L"frmMain", {kClose}, false);
    });
    CHECK(!otherService.connected);
    CHECK(!server.CloseRequested());
    CHECK_EQ(ended, 0);
}

TEST_CASE(CloseRequestedOutlivesItsConversation)
{
    // The flag belongs to the window, not to one conversation: a later, empty conversation
    // still ends the program.
    int ended = 0, conversationsEnded = 0;
    bool endOnSecond = false;
    DdeCloseServer server(kClose, [&] { ++ended; });
    server.OnConversationEnd = [&] { ++conversationsEnded; };
    REQUIRE(server.Start(L"VellumarTest"));
    serveWhile(server, conversationsEnded, 1, [&] { return converse(L"VellumarTest", L"frmMain", {kClose}, false); });
    CHECK_EQ(ended, 1);
    // The counter runs on across both conversations, so the second call waits for a total of 2.
    // Its empty command list leaves the flag as the first one set it, and `ended` goes from 1 to
    // 2.
    serveWhile(server, conversationsEnded, 2, [&] { return converse(L"VellumarTest", L"frmMain", {}, false); });
    endOnSecond = ended == 2;
    CHECK(endOnSecond);
}

TEST_CASE(StoppingTheServerIsNoConversationEnd)
{
    int ended = 0;
    {
        DdeCloseServer server(kClose, [&] { ++ended; });
        REQUIRE(server.Start(L"VellumarTest"));
        CHECK(server.IsRunning());
        server.Stop();
        CHECK(!server.IsRunning());
        CHECK(server.Start(L"VellumarTest")); // can serve again after a stop
    }
    // Checked after the scope closes, so it covers the explicit Stop as well as the destruction of
    // the restarted server.
    CHECK_EQ(ended, 0);
}

int main(int argc, char **argv) { return check::RunAll(argc, argv); }
