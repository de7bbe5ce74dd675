#pragma once
#include "pdfcheck.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One check under way. Cancel() before the asker goes: the verdict is then never delivered.
class PdfCheckTicket {
public:
    PdfCheckTicket(QObject *context, std::function<void(PdfCheckResult)> done)
        : m_context(context), m_done(std::move(done)) {}
    void Cancel();
    // The checker's side: posts the verdict to the asker, once, unless cancelled.
    void Deliver(const PdfCheckResult &result);

private:
    QMutex m_lock;
    QObject *m_context = nullptr;
    std::function<void(PdfCheckResult)> m_done;
};

// Checks downloaded PDFs in child processes (the program itself with --check-worker), so that a
// file that crashes or hangs the PDF library costs that child, never the program. The children
// live long, each checking file after file; one that crashes, hangs past the time limit or
// answers out of turn is killed, its file is "PDF could not be checked: ...", and a new one
// takes the next file. At most MaxChildren run at once, in a thread of the checker's own.
class PdfChecker {
public:
    // The program to run as the check child. Empty (as in test programs that are no such
    // program): checked in this process, under the PDF library's lock.
    static void SetWorkerProgram(const QString &program);
    // This program is the check child: its path is taken once the application object exists.
    static void UseThisProgram();
    static QString WorkerProgram();

    // Checks the file at `path`; `done` is called in `context`'s thread (queued), unless the
    // ticket was cancelled first. The look at the file's ends runs at once, in the caller's
    // thread; only a file that passes it goes to a child.
    static std::shared_ptr<PdfCheckTicket> Check(const QString &path, QObject *context,
                                                 std::function<void(PdfCheckResult)> done);

    static constexpr int MaxChildren = 2;
    static constexpr int DefaultTimeLimitMs = 30000;
    // The time a child has for one file (VELLUMAR_TEST_CHECK_TIME_LIMIT_MS sets it for tests
    // that run the program as a process).
    static void SetTimeLimitMs(int ms);
    static int TimeLimitMs();
    // Children started so far in this process's life.
    static int ChildrenStarted();

    static constexpr const char *TimeLimitVariable = "VELLUMAR_TEST_CHECK_TIME_LIMIT_MS";
};
