// Shell and file system operations on a scratch folder. Opening with the shell goes through a
// file type registered for this test, whose "open" command is this program in recording mode;
// starting a program starts a copy of this program. The recordings come back through a file
// and a named event, so nothing else is launched and nothing waits for a fixed time.
#include "check.h"
#include "services/win32/win32_shellops.h"

#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace win32;

namespace {
// The test creates the event under this name and the recording process opens it by the same name,
// so both must use this constant.
const wchar_t *kEventName = L"VellumarShellOpsTestRecorded";
// Selects recording mode in a copy started by StartProgram, which is given just a path and no
// arguments.
const wchar_t *kRecordVariable = L"VELLUMAR_TEST_RECORD";

std::wstring selfPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Creates the folder on the first call and returns the same path afterwards. The process id keeps
// parallel runs apart, and the spaces in the name put the quoting of paths to the test.
std::wstring scratchFolder()
{
    static std::wstring folder;
    if (folder.empty()) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"vellumar shellops " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

void writeFile(const std::wstring &path, const std::string &content)
{
    // CREATE_ALWAYS empties an existing file. The file is not shared while open, so the handle
    // must be closed before anything else can use it.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
}

// Reads back the UTF-16 text that record() wrote. A file that is missing or empty gives an empty
// string, which then fails the comparison in the caller.
std::wstring readRecord(const std::wstring &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::copy(bytes.data(), bytes.data() + text.size() * sizeof(wchar_t), reinterpret_cast<char *>(text.data()));
    return text;
}

// Recording mode, for the copies this test starts: writes `lines` (UTF-16) to `file` and
// signals the event.
int record(const std::wstring &file, const std::wstring &lines)
{
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, lines.data(), static_cast<DWORD>(lines.size() * sizeof(wchar_t)), &written, nullptr);
    // Closed before the event is signalled, so whoever waits for the event finds a complete and
    // readable file.
    CloseHandle(h);
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, kEventName)) {
        SetEvent(event);
        CloseHandle(event);
    }
    return 0;
}

// The minute is just an upper limit; the wait ends as soon as the copy signals.
bool waitForRecording(HANDLE event) { return WaitForSingleObject(event, 60000) == WAIT_OBJECT_0; }

bool setDefault(HKEY root, const std::wstring &key, const std::wstring &value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    // A null value name addresses the key's default value. The size is in bytes and includes the
    // terminating null.
    const LONG rc = RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// A file type for the current user (Windows) and in the merged view (Wine reads only that).
bool registerClass(const std::wstring &key, const std::wstring &value)
{
    // Both places are tried whatever the first one gives, and one success is enough.
    const bool user = setDefault(HKEY_CURRENT_USER, L"Software\\Classes\\" + key, value);
    const bool merged = setDefault(HKEY_CLASSES_ROOT, key, value);
    return user || merged;
}
} // namespace

TEST_CASE(DesktopFolderExists)
{
    const std::wstring desktop = DesktopFolder();
    CHECK(!desktop.empty());
    CHECK(FolderExists(desktop));
}

TEST_CASE(FileAndFolderTests)
{
    const std::wstring folder = scratchFolder();
    const std::wstring file = folder + L"\\a file.pdf";
    writeFile(file, "%PDF");
    struct {
        const char *name;
        std::wstring path;
        bool file, folder;
    } rows[] = {
        {"file", file, true, false},
        {"folder", folder, false, true},
        {"folder with a trailing backslash", folder + L"\\", false, true},
        {"missing", folder + L"\\missing.pdf", false, false},
        {"empty", L"", false, false},
        {"inside a missing folder", folder + L"\\nope\\a.pdf", false, false},
    };
    for (const auto &row : rows) {
        check::Row r(row.name);
        CHECK_EQ(FileExists(row.path), row.file);
        CHECK_EQ(FolderExists(row.path), row.folder);
    }
    DeleteFileW(file.c_str());
}

TEST_CASE(RemoveFileNeverForces)
{
    const std::wstring folder = scratchFolder();
    std::wstring error;

    const std::wstring plain = folder + L"\\plain.pdf";
    writeFile(plain, "x");
    CHECK(RemoveFile(plain, &error));
    CHECK(!FileExists(plain));

    const std::wstring readOnly = folder + L"\\read-only.pdf";
    writeFile(readOnly, "x");
    // A delete fails on a read-only file unless the attribute is cleared first. The file must
    // survive, and the error text must name it.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    error.clear();
    CHECK(!RemoveFile(readOnly, &error));
    CHECK(FileExists(readOnly));
    CHECK(!error.empty());
    CHECK(error.find(readOnly) != std::wstring::npos);
    // Cleared here so that the test can remove its own file.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(readOnly.c_str());

    const std::wstring inUse = folder + L"\\in use.pdf";
    writeFile(inUse, "x");
    // Opened without delete sharing, so the file cannot be deleted until this handle is closed.
    HANDLE open = CreateFileW(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    error.clear();
    CHECK(!RemoveFile(inUse, &error));
    CHECK(FileExists(inUse));
    CHECK(!error.empty());
    CloseHandle(open);
    DeleteFileW(inUse.c_str());

    const std::wstring missing = folder + L"\\missing.pdf";
    error.clear();
    CHECK(!RemoveFile(missing, &error));
    // Fixes the exact form of the message: the system's error text, a colon and a space, then the
    // path.
    CHECK_EQ(error, ErrorText(ERROR_FILE_NOT_FOUND) + L": " + missing);

    error.clear();
    CHECK(!RemoveFile(L"", &error));
    CHECK(!error.empty());
    CHECK(!RemoveFile(folder, nullptr)); // a folder is no file; no error text wanted
    CHECK(FolderExists(folder));
}

TEST_CASE(ShellOpenUsesTheOpenVerbWithTheTargetUnchanged)
{
    // The shell replaces %1 with the target. Both paths contain spaces, so the quotes are what
    // keeps the command at the four arguments that main() expects: program, --record, record file,
    // target.
    const std::wstring command = L"\"" + selfPath() + L"\" --record \"" + scratchFolder() + L"\\opened.txt\" \"%1\"";
    REQUIRE(registerClass(L".vellumartest", L"VellumarTest.Document"));
    REQUIRE(registerClass(L"VellumarTest.Document\\shell\\open\\command", command));
    const std::wstring target = scratchFolder() + L"\\data sheet 1.vellumartest";
    writeFile(target, "x");

    // Created before the open, because record() merely opens an existing event and would otherwise
    // have nothing to signal. It is auto-reset and starts unsignalled.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kEventName);
    CHECK(ShellOpen(nullptr, target));
    REQUIRE(waitForRecording(event));
    CloseHandle(event);
    CHECK_EQ(readRecord(scratchFolder() + L"\\opened.txt"), target);

    CHECK(!ShellOpen(nullptr, scratchFolder() + L"\\missing.vellumartest"));
    CHECK(!ShellOpen(nullptr, L""));
}

TEST_CASE(StartProgramShowsANormalWindowInTheProgramsFolder)
{
    const std::wstring folder = scratchFolder() + L"\\Update folder";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\Update Helper.exe";
    // The copy has a folder of its own, different from the folder this test runs in, so the
    // recorded working directory proves which one was used.
    REQUIRE(CopyFileW(selfPath().c_str(), program.c_str(), FALSE));
    const std::wstring recordFile = scratchFolder() + L"\\started.txt";

    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kEventName);
    SetEnvironmentVariableW(kRecordVariable, recordFile.c_str()); // inherited by the copy
    const bool started = StartProgram(program);
    // Removed once the copy has its own environment, so that processes started later do not go
    // into recording mode.
    SetEnvironmentVariableW(kRecordVariable, nullptr);
    REQUIRE(started);
    REQUIRE(waitForRecording(event));
    // The 1 in the middle is SW_SHOWNORMAL, recorded by main() from the copy's start-up
    // information.
    CloseHandle(event);
    // Folder, show state and path, one per line.
    CHECK_EQ(readRecord(recordFile), folder + L"\n1\n" + program);

    CHECK(!StartProgram(folder + L"\\missing.exe"));
    CHECK(!StartProgram(L""));
}

int main(int argc, char **argv)
{
    wchar_t recordFile[MAX_PATH] = {};
    // Both recording modes are tested first and return before any test runs; otherwise a started
    // copy would run the whole suite and start copies itself.
    if (GetEnvironmentVariableW(kRecordVariable, recordFile, MAX_PATH) > 0) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        GetStartupInfoW(&startup);
        wchar_t cwd[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, cwd);
        // The show state counts only when its flag is set; -1 marks a start that gave none.
        const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
        return record(recordFile, std::wstring(cwd) + L"\n" + std::to_wstring(show) + L"\n" + selfPath());
    }
    if (argc == 4 && std::string(argv[1]) == "--record") {
        int count = 0;
        // The arguments are taken again from the wide command line, since argv holds them in the
        // ANSI code page and could lose characters. The array is one block, freed by a single
        // LocalFree.
        LPWSTR *args = CommandLineToArgvW(GetCommandLineW(), &count);
        const int rc = record(args[2], args[3]);
        LocalFree(args);
        return rc;
    }
    // Shell functions may hand the work to COM extensions, which expect an apartment-threaded
    // caller.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const int rc = check::RunAll(argc, argv);
    CoUninitialize();
    // Undoes registerClass in both places; a key that was not created there simply fails to
    // delete.
    for (const wchar_t *key : {L".vellumartest", L"VellumarTest.Document"}) {
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Classes\\") + key).c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    }
    // With an error code the removal does not throw, so leftovers in the scratch folder cannot
    // change the test result.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(scratchFolder()), ignored);
    return rc;
}
