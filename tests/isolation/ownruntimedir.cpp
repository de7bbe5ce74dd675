// Linked into every test program: before main, the process gets a runtime folder of its own, so
// that sockets named there (the close command's, the bus's) never meet those of another test or
// of another copy of the suite running on the same machine. Removed when the program exits. A test
// program started by another one (a child that may be killed) keeps its parent's folder.
#if defined(__unix__)
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::string g_runtimeDir;

void removeRuntimeDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_runtimeDir, ignored);
}

constexpr const char *kMarker = "VELLUMAR_TEST_RUNTIME_DIR";

const bool g_madeRuntimeDir = [] {
    const char *inherited = std::getenv(kMarker);
    const char *current = std::getenv("XDG_RUNTIME_DIR");
    if (inherited && current && std::string(inherited) == current)
        return false;
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellumar-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) // made 0700, as a runtime folder must be
        return false;
    g_runtimeDir = pattern;
    ::setenv("XDG_RUNTIME_DIR", g_runtimeDir.c_str(), 1);
    ::setenv(kMarker, g_runtimeDir.c_str(), 1);
    std::atexit(removeRuntimeDir);
    return true;
}();
} // namespace
#endif
