#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// What the check of a downloaded PDF found.
struct PdfCheckResult {
    enum Kind : quint8 {
        Good,      // opens, at least one page
        Locked,    // needs a password to open: a PDF, kept as it came
        Refused,   // not a PDF, cut short, or not readable back: Reason says which
        Unchecked, // the check itself failed (crashed, hung): Reason says how
    };
    Kind Verdict = Unchecked;
    QString Reason; // empty for Good and Locked

    bool Saves() const { return Verdict == Good || Verdict == Locked; }
    // Empty when the file is to be saved, otherwise what the Report says.
    QString Failure() const { return Saves() ? QString() : Reason; }
    static PdfCheckResult Refuse(QString reason) { return {Refused, std::move(reason)}; }
};

// The check a PDF passes before it takes its name: a cheap look at both ends, then the PDF
// library opens it. The library part runs in a child process (PdfChecker); the functions here
// are the decision itself, shared by that child and by programs without one.
namespace PdfCheck {

// The markers at both ends, which also tell a cut-off file apart; Good means "looks like one".
// Reads 2 KB, never the whole.
PdfCheckResult LookAtEnds(const QString &path);
// The PDF library's verdict (under the in-process lock).
PdfCheckResult OpenWithLibrary(const QString &path);
// Both, in this process.
PdfCheckResult CheckHere(const QString &path);

// The answer line of the check child for a verdict, and back; a line that is none of them
// gives nothing (the child is not to be trusted).
QByteArray AnswerLine(const PdfCheckResult &result);
std::optional<PdfCheckResult> ReadAnswer(const QByteArray &line);

// vellumar --check-worker: reads paths (UTF-8, percent-encoded, one per line) from standard
// input and answers each with one line, until its input ends. One process checks many files, so
// the library's global tables are built once for its life.
int RunWorker();

// For the tests: the check child crashes, hangs or answers nonsense on a file whose first
// kilobyte holds the text set in one of these variables.
constexpr const char *CrashOnVariable = "VELLUMAR_TEST_CHECK_CRASH_ON";
constexpr const char *HangOnVariable = "VELLUMAR_TEST_CHECK_HANG_ON";
constexpr const char *GarbleOnVariable = "VELLUMAR_TEST_CHECK_GARBLE_ON";

} // namespace PdfCheck
