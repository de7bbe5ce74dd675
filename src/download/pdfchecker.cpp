#include "pdfchecker.h"
#include "services/threadowned.h"
#include "services/workerpipe.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <optional>

namespace {
PdfCheckResult notChecked(const QString &how)
{
    return {PdfCheckResult::Unchecked, QStringLiteral("PDF could not be checked: ") + how};
}

struct Request {
    QString Path;
    std::shared_ptr<PdfCheckTicket> Ticket;
};

// Lives in the checker's thread, which owns the children (their pipes and timers).
class CheckService : public QObject {
public:
    CheckService(QString program, int timeLimitMs) : m_program(std::move(program)), m_timeLimitMs(timeLimitMs) {}
    // Deleted in its thread (ThreadOwned): the children go with it.
    ~CheckService() override { Shutdown(); }

    void Enqueue(Request request)
    {
        m_queue.append(std::move(request));
        dispatch();
    }

    // The children go (the program ends, or another program or limit is set); a file still
    // waiting for its verdict is told it was not checked, so no download waits for ever.
    void Shutdown()
    {
        const PdfCheckResult stopped = notChecked(QStringLiteral("the check was stopped"));
        for (Child *child : std::exchange(m_children, {})) {
            child->Process->disconnect(this);
            child->Process->kill();
            child->Process->waitForFinished(2000);
            if (child->Current)
                child->Current->Ticket->Deliver(stopped);
            delete child->Process;
            delete child->Timer;
            delete child;
        }
        for (const Request &request : std::exchange(m_queue, {}))
            request.Ticket->Deliver(stopped);
    }

    std::atomic<int> Started{0};

private:
    struct Child {
        QProcess *Process = nullptr;
        QTimer *Timer = nullptr;
        QByteArray Buffer;
        std::optional<Request> Current;
        PdfCheckResult Fault; // why it was killed, when it was
    };

    void dispatch()
    {
        // A child being killed takes no more files.
        for (Child *child : std::as_const(m_children))
            if (!child->Current && !m_queue.isEmpty() && child->Fault.Reason.isEmpty()
                && child->Process->state() != QProcess::NotRunning)
                give(child, m_queue.takeFirst());
        while (!m_queue.isEmpty() && m_children.size() < PdfChecker::MaxChildren)
            spawn(m_queue.takeFirst());
    }

    // A child that cannot start answers its first file at once ("cannot be started").
    void spawn(Request first)
    {
        auto *child = new Child;
        child->Process = new QProcess;
        child->Timer = new QTimer;
        child->Timer->setSingleShot(true);
        child->Process->setStandardErrorFile(QProcess::nullDevice());
        connect(child->Process, &QProcess::readyReadStandardOutput, this, [this, child] { onOutput(child); });
        connect(child->Process, &QProcess::finished, this, [this, child](int, QProcess::ExitStatus status) {
            onEnd(child, status == QProcess::CrashExit ? notChecked(QStringLiteral("the check crashed"))
                                                       : notChecked(QStringLiteral("the check ended early")));
        });
        connect(child->Process, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                onEnd(child, notChecked(QStringLiteral("the check cannot be started: ") + child->Process->errorString()));
        });
        // A file's time counts from when the child runs: a slow start is not the file's fault.
        connect(child->Process, &QProcess::started, this, [this, child] {
            if (child->Current)
                child->Timer->start(m_timeLimitMs);
        });
        connect(child->Timer, &QTimer::timeout, this, [this, child] {
            kill(child, notChecked(QStringLiteral("no answer within %1 s").arg((m_timeLimitMs + 999) / 1000)));
        });
        m_children.append(child);
        ++Started;
        const QString path = first.Path;
        child->Current = std::move(first);
        // A start that fails at once ends the child only after start() has returned.
        m_spawning = child;
        child->Process->start(m_program, {QStringLiteral("--check-worker")});
        m_spawning = nullptr;
        if (std::optional<PdfCheckResult> why = std::exchange(m_spawnFailure, std::nullopt))
            return endNow(child, *why);
        send(child, path);
    }

    void give(Child *child, Request request)
    {
        const QString path = request.Path;
        child->Current = std::move(request);
        send(child, path);
    }

    void send(Child *child, const QString &path)
    {
        child->Process->write(WorkerPipe::Request(path));
        if (child->Process->state() == QProcess::Running)
            child->Timer->start(m_timeLimitMs);
    }

    void kill(Child *child, const PdfCheckResult &why)
    {
        if (child->Fault.Reason.isEmpty())
            child->Fault = why;
        child->Process->kill();
    }

    void onOutput(Child *child)
    {
        child->Buffer += child->Process->readAllStandardOutput();
        qsizetype end = 0;
        while ((end = child->Buffer.indexOf('\n')) >= 0) {
            const QByteArray line = child->Buffer.left(end);
            child->Buffer.remove(0, end + 1);
            const std::optional<PdfCheckResult> answer = PdfCheck::ReadAnswer(line);
            if (!answer || !child->Current)
                return kill(child, notChecked(QStringLiteral("the check gave a wrong answer")));
            child->Timer->stop();
            const Request done = std::exchange(child->Current, std::nullopt).value();
            done.Ticket->Deliver(*answer);
        }
        if (child->Buffer.size() > 1024)
            return kill(child, notChecked(QStringLiteral("the check gave a wrong answer")));
        dispatch();
    }

    void onEnd(Child *child, const PdfCheckResult &why)
    {
        if (child == m_spawning) {
            m_spawnFailure = why;
            return;
        }
        endNow(child, why);
    }

    void endNow(Child *child, const PdfCheckResult &why)
    {
        if (!m_children.removeOne(child))
            return;
        child->Timer->stop();
        if (child->Current)
            child->Current->Ticket->Deliver(child->Fault.Reason.isEmpty() ? why : child->Fault);
        child->Process->disconnect(this);
        child->Timer->disconnect(this);
        child->Process->deleteLater();
        child->Timer->deleteLater();
        delete child;
        dispatch();
    }

    QString m_program;
    int m_timeLimitMs;
    QList<Child *> m_children;
    QList<Request> m_queue;
    Child *m_spawning = nullptr;
    std::optional<PdfCheckResult> m_spawnFailure;
};

// Process-wide: see services/processwide.h.
struct Shared {
    QMutex Lock;
    QString Program;
    bool ThisProgram = false;
    int TimeLimitMs = 0; // 0: not yet set
    std::unique_ptr<ThreadOwned<CheckService>> Service;
    int StartedBefore = 0; // by services already ended
};

Shared &shared()
{
    static Shared state;
    return state;
}

void stopService()
{
    Shared &s = shared();
    std::unique_ptr<ThreadOwned<CheckService>> service;
    {
        const QMutexLocker locker(&s.Lock);
        service = std::move(s.Service);
        if (service)
            s.StartedBefore += (*service)->Started;
    }
    if (!service)
        return;
    service.reset(); // shut down and deleted in its thread, then joined
}

QString programLocked(Shared &s)
{
    if (s.Program.isEmpty() && s.ThisProgram && QCoreApplication::instance())
        s.Program = QCoreApplication::applicationFilePath();
    return s.Program;
}

int timeLimitLocked(Shared &s)
{
    if (s.TimeLimitMs == 0) {
        bool ok = false;
        const int fromTest = qEnvironmentVariableIntValue(PdfChecker::TimeLimitVariable, &ok);
        s.TimeLimitMs = ok && fromTest > 0 ? fromTest : PdfChecker::DefaultTimeLimitMs;
    }
    return s.TimeLimitMs;
}

// Started with the first check; ended with the application, children and all.
CheckService *serviceLocked(Shared &s)
{
    if (!s.Service) {
        s.Service = std::make_unique<ThreadOwned<CheckService>>(
            std::make_unique<CheckService>(s.Program, timeLimitLocked(s)), QStringLiteral("PDF check"));
        qAddPostRoutine(stopService);
    }
    return s.Service->get();
}
} // namespace

void PdfCheckTicket::Cancel()
{
    const QMutexLocker locker(&m_lock);
    m_context = nullptr;
    m_done = nullptr;
}

void PdfCheckTicket::Deliver(const PdfCheckResult &result)
{
    // Under the lock, so the asker cannot go between the look and the post.
    const QMutexLocker locker(&m_lock);
    if (!m_context)
        return;
    QMetaObject::invokeMethod(m_context, [done = std::exchange(m_done, nullptr), result] { done(result); },
                              Qt::QueuedConnection);
    m_context = nullptr;
}

void PdfChecker::SetWorkerProgram(const QString &program)
{
    stopService(); // children of another program are of no use
    Shared &s = shared();
    const QMutexLocker locker(&s.Lock);
    s.Program = program;
}

void PdfChecker::UseThisProgram()
{
    Shared &s = shared();
    const QMutexLocker locker(&s.Lock);
    s.ThisProgram = true;
}

QString PdfChecker::WorkerProgram()
{
    Shared &s = shared();
    const QMutexLocker locker(&s.Lock);
    return programLocked(s);
}

void PdfChecker::SetTimeLimitMs(int ms)
{
    stopService(); // the next check starts children under the new limit
    Shared &s = shared();
    const QMutexLocker locker(&s.Lock);
    s.TimeLimitMs = ms;
}

int PdfChecker::TimeLimitMs()
{
    Shared &s = shared();
    const QMutexLocker locker(&s.Lock);
    return timeLimitLocked(s);
}

int PdfChecker::ChildrenStarted()
{
    Shared &s = shared();
    const QMutexLocker locker(&s.Lock);
    return s.StartedBefore + (s.Service ? int((*s.Service)->Started) : 0);
}

std::shared_ptr<PdfCheckTicket> PdfChecker::Check(const QString &path, QObject *context,
                                                  std::function<void(PdfCheckResult)> done)
{
    auto ticket = std::make_shared<PdfCheckTicket>(context, std::move(done));
    const PdfCheckResult ends = PdfCheck::LookAtEnds(path);
    if (ends.Verdict != PdfCheckResult::Good) {
        ticket->Deliver(ends);
        return ticket;
    }
    Shared &s = shared();
    QMutexLocker locker(&s.Lock);
    if (programLocked(s).isEmpty()) {
        locker.unlock();
        ticket->Deliver(PdfCheck::OpenWithLibrary(path));
        return ticket;
    }
    CheckService *service = serviceLocked(s);
    QMetaObject::invokeMethod(service, [service, request = Request{path, ticket}]() mutable {
        service->Enqueue(std::move(request));
    }, Qt::QueuedConnection);
    return ticket;
}
