#pragma once
#include <windows.h>

#include <ddeml.h>

#include <functional>
#include <string>

// The updater's close command as a DDE server: service = the executable's base name, one topic
// ("frmMain"), no data items. Every execute command sets CloseRequested (exact, case-sensitive
// comparison with the close command) and is answered "not processed". When a conversation ends
// while CloseRequested is true, `endProgram` runs. Runs on the thread that calls Start, through
// that thread's message loop.
namespace win32 {

class DdeCloseServer {
public:
    DdeCloseServer(std::wstring closeCommand, std::function<void()> endProgram);
    ~DdeCloseServer();
    DdeCloseServer(const DdeCloseServer &) = delete;
    DdeCloseServer &operator=(const DdeCloseServer &) = delete;

    // Registers the service; false when DDE cannot be initialised or the name not registered.
    bool Start(const std::wstring &service, const std::wstring &topic = L"frmMain");
    void Stop();
    bool IsRunning() const { return m_instance != 0; }

    bool CloseRequested() const { return m_closeRequested; }

    // Called after each execute command with the new CloseRequested (for mirrors of the flag).
    std::function<void(bool closeRequested)> OnCommand;
    // Called at the end of every conversation on the topic, before endProgram.
    std::function<void()> OnConversationEnd;

    // The executable's file name without folder and extension.
    static std::wstring ExecutableBaseName();

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      ULONG_PTR data1, ULONG_PTR data2);
    HDDEDATA handle(UINT type, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data);
    std::wstring commandText(HDDEDATA data, HCONV conv) const;

    std::wstring m_closeCommand;
    std::function<void()> m_endProgram;
    DWORD m_instance = 0;
    HSZ m_service = nullptr;
    HSZ m_topic = nullptr;
    bool m_closeRequested = false;
    bool m_stopping = false;
};

} // namespace win32
