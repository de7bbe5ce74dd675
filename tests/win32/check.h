/*
 * Collects test cases while static objects are initialised and runs them from RunAll. TEST_CASE
 * creates a Registrar that adds the case to Cases(); the checking macros go through Report, which
 * counts into Failures(), and RunAll compares that count before and after a case to judge it.
 * REQUIRE and SKIP leave a case by throwing Stop or Skipped, which RunAll catches. The case list,
 * the failure count and the row context are shared by the whole program.
 */
#pragma once
// A tiny test runner for the Win32 test programs (no toolkit): TEST_CASE registers a case,
// CHECK records a failure and goes on, REQUIRE ends the case, SKIP ends it as skipped.
// main() runs every case, or those named on the command line.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace check {

inline std::string Utf8(const std::wstring &text)
{
    // WideCharToMultiByte fails for a length of 0. Below, the first call asks for the size and the
    // second fills the string; as the length is passed in, no terminating zero is counted, so L"é"
    // gives n = 2.
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

template <typename T> std::string Show(const T &value)
{
    // The order of the branches matters: character pointers convert to string views and so print
    // as text, not as addresses, and bool is caught before the stream branch, which would print 1
    // or 0.
    if constexpr (std::is_convertible_v<const T &, std::wstring_view>)
        return "L\"" + Utf8(std::wstring(std::wstring_view(value))) + "\"";
    else if constexpr (std::is_convertible_v<const T &, std::string_view>) {
        std::string out = "\"";
        // As a signed char, byte 0xE9 would be -23 and reach %02X sign-extended; unsigned, it
        // prints as \xE9.
        for (unsigned char c : std::string_view(value)) {
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out + "\"";
    } else if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_pointer_v<T>)
        return std::to_string(reinterpret_cast<uintptr_t>(value));
    else {
        std::ostringstream s;
        s << value;
        return s.str();
    }
}

struct Skipped {
    // Must not be empty: RunAll knows a skipped case by this text.
    std::string why;
};
struct Stop {};

struct Case {
    const char *name;
    void (*run)();
};

inline std::vector<Case> &Cases()
{
    // A local static is built on the first call, so a Registrar can add to it before main()
    // starts, whichever source file is initialised first.
    static std::vector<Case> cases;
    return cases;
}

inline int &Failures()
{
    static int failures = 0;
    return failures;
}

inline std::string &Context()
{
    static std::string context;
    return context;
}

struct Registrar {
    Registrar(const char *name, void (*run)()) { Cases().push_back({name, run}); }
};

inline bool Report(bool ok, const std::string &what, const char *file, int line)
{
    if (!ok) {
        ++Failures();
        std::printf("  FAIL %s:%d: %s%s%s\n", file, line, what.c_str(), Context().empty() ? "" : "  [",
                    Context().empty() ? "" : (Context() + "]").c_str());
        std::fflush(stdout);
    }
    return ok;
}

// Names a row of a data table in failure messages while it lives.
struct Row {
    // Holds one name at a time: a nested Row would replace the outer name and clear it on leaving.
    // The destructor also runs when REQUIRE or SKIP throws.
    explicit Row(const std::string &name) { Context() = name; }
    ~Row() { Context().clear(); }
};

inline int RunAll(int argc, char **argv)
{
    int failedCases = 0;
    for (const Case &c : Cases()) {
        bool wanted = argc <= 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::string(argv[i]) == c.name;
        if (!wanted)
            continue;
        // With 3 failures before and 5 after, the case adds one to failedCases, not two.
        const int before = Failures();
        std::string skipped;
        try {
            c.run();
        } catch (const Skipped &s) {
            skipped = s.why;
        } catch (const Stop &) {
        }
        Context().clear();
        if (!skipped.empty())
            std::printf("SKIP %s: %s\n", c.name, skipped.c_str());
        else if (Failures() != before) {
            std::printf("FAIL %s\n", c.name);
            ++failedCases;
        } else
            std::printf("PASS %s\n", c.name);
        std::fflush(stdout);
    }
    std::printf("%s: %d failed\n", argc > 0 ? argv[0] : "test", failedCases);
    return failedCases == 0 ? 0 : 1;
}

} // namespace check

// The name becomes a function, a string and part of the registrar's name, so it must be an
// identifier used once per source file. The function is declared first because the registrar takes
// its address.
#define TEST_CASE(name)                                                                                               \
    static void name();                                                                                               \
    static check::Registrar name##_registrar(#name, name);                                                            \
    static void name()

#define CHECK(cond) check::Report(static_cast<bool>(cond), #cond, __FILE__, __LINE__)
// Binding to references evaluates both arguments once. Show runs even when they are equal, so both
// types must be printable.
#define CHECK_EQ(actual, expected)                                                                                    \
    do {                                                                                                              \
        const auto &a_ = (actual);                                                                                    \
        const auto &e_ = (expected);                                                                                  \
        check::Report(a_ == e_, std::string(#actual " == " #expected ": got ") + check::Show(a_) + ", expected "     \
                                    + check::Show(e_),                                                                \
                      __FILE__, __LINE__);                                                                            \
    } while (0)
#define REQUIRE(cond)                                                                                                 \
    do {                                                                                                              \
        if (!CHECK(cond))                                                                                             \
            throw check::Stop{};                                                                                      \
    } while (0)
#define SKIP(why) throw check::Skipped{why}
