/*
 * Serves one DDE service and topic, remembers whether the latest execute command equalled the
 * close command, and ends the program once the conversation is over. Start publishes the object in
 * t_server and registers its names; DDEML then calls the static Callback, which forwards to handle
 * on that object. XTYP_EXECUTE sets m_closeRequested and XTYP_DISCONNECT reads it, so the partner
 * hangs up before m_endProgram runs. Stop undoes Start, does nothing when not running, and is
 * called by the destructor.
 */
#include "win32_ddeclose.h"

#include <utility>
#include <vector>

namespace win32 {
namespace {
// DDEML callbacks carry no instance: one server per thread, found through this.
thread_local DdeCloseServer *t_server = nullptr;

// A null handle matches nothing, not even another null. DdeCmpStringHandles ignores case, as DDE
// names do.
bool same(HSZ a, HSZ b) { return a && b && DdeCmpStringHandles(a, b) == 0; }
} // namespace

DdeCloseServer::DdeCloseServer(std::wstring closeCommand, std::function<void()> endProgram)
    : m_closeCommand(std::move(closeCommand)), m_endProgram(std::move(endProgram))
{
}

DdeCloseServer::~DdeCloseServer() { Stop(); }

std::wstring DdeCloseServer::ExecutableBaseName()
{
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, 1040) until the length stays below it.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    // A dot at index 0 is kept: "a.b.exe" becomes "a.b", while ".exe" stays as it is.
    if (dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return name;
}

bool DdeCloseServer::Start(const std::wstring &service, const std::wstring &topic)
{
    // Refuses a second Start while running, and a second server on a thread that already has one.
    if (m_instance || service.empty() || (t_server && t_server != this))
        return false;
    DWORD instance = 0;
    const DWORD filters = APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES | CBF_FAIL_REQUESTS
        | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS | CBF_SKIP_CONNECT_CONFIRMS;
    t_server = this;
    if (DdeInitializeW(&instance, &DdeCloseServer::Callback, filters, 0) != DMLERR_NO_ERROR) {
        t_server = nullptr;
        return false;
    }
    m_instance = instance;
    m_stopping = false;
    m_service = DdeCreateStringHandleW(instance, service.c_str(), CP_WINUNICODE);
    m_topic = DdeCreateStringHandleW(instance, topic.c_str(), CP_WINUNICODE);
    // Stop also clears up a half-finished start: it frees just the string handles that were
    // created.
    if (!m_service || !m_topic || !DdeNameService(instance, m_service, nullptr, DNS_REGISTER | DNS_FILTERON)) {
        Stop();
        return false;
    }
    return true;
}

void DdeCloseServer::Stop()
{
    if (!m_instance)
        return;
    // Our own conversations end while we uninitialise: that is no close request.
    m_stopping = true;
    DdeNameService(m_instance, m_service, nullptr, DNS_UNREGISTER);
    if (m_service)
        DdeFreeStringHandle(m_instance, m_service);
    if (m_topic)
        DdeFreeStringHandle(m_instance, m_topic);
    DdeUninitialize(m_instance);
    m_instance = 0;
    m_service = m_topic = nullptr;
    if (t_server == this)
        t_server = nullptr;
}

HDDEDATA CALLBACK DdeCloseServer::Callback(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                           ULONG_PTR, ULONG_PTR)
{
    DdeCloseServer *server = t_server;
    // Start sets t_server before m_instance, so a callback during DdeInitializeW is answered with
    // null.
    if (!server || !server->m_instance)
        return nullptr;
    return server->handle(type, conv, hsz1, hsz2, data);
}

std::wstring DdeCloseServer::commandText(HDDEDATA data, HCONV) const
{
    // A Unicode instance receives every execute string as UTF-16: the system converts the text
    // of an ANSI partner.
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    if (size < sizeof(wchar_t))
        return {};
    // The extra zeroed element ends the text even when the data has no NUL: 11 bytes give 5 + 1
    // elements, 12 bytes of room.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(buffer.data()), size, 0);
    return std::wstring(buffer.data()); // up to the terminating NUL
}

HDDEDATA DdeCloseServer::handle(UINT type, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data)
{
    switch (type) {
    case XTYP_CONNECT: // hsz1 topic, hsz2 service
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(same(hsz1, m_topic)
                                                                 && same(hsz2, m_service)));
    case XTYP_WILDCONNECT: {
        // A null name in a wildcard connect means "any", so only a name that is given and differs
        // refuses. The pairs returned end with a null pair, as DDEML expects.
        if ((hsz1 && !same(hsz1, m_topic)) || (hsz2 && !same(hsz2, m_service)))
            return nullptr;
        HSZPAIR pairs[2] = {{m_service, m_topic}, {nullptr, nullptr}};
        return DdeCreateDataHandle(m_instance, reinterpret_cast<LPBYTE>(pairs), sizeof pairs, 0, nullptr, CF_TEXT, 0);
    }
    case XTYP_EXECUTE: {
        if (!same(hsz1, m_topic))
            return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
        // Overwritten by each command on the topic, so a different command after the close command
        // withdraws the request.
        m_closeRequested = commandText(data, conv) == m_closeCommand;
        if (OnCommand)
            OnCommand(m_closeRequested);
        // The command is never marked as carried out: the sender must not wait for a yes.
        return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
    }
    case XTYP_DISCONNECT:
        if (m_stopping)
            return nullptr;
        if (OnConversationEnd)
            OnConversationEnd();
        if (m_closeRequested && m_endProgram)
            m_endProgram();
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace win32
