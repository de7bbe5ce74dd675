#pragma once
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

// The built program run as a process, for the command-line tests. Waits with the event loop
// running, so a test site in this process goes on answering.
struct ProgramRun {
    int Exit = -1; // -1: crashed or did not end
    QByteArray Out;
    QByteArray Err;
    QString out() const { return QString::fromUtf8(Out); }
    QString err() const { return QString::fromUtf8(Err); }
};

// Starts the program and leaves it running, for a test that acts meanwhile (a signal, a file
// it writes); FinishProgram() then waits for it.
inline void StartProgram(QProcess &process, const QString &program, const QStringList &args,
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    process.setProcessEnvironment(env);
    process.start(program, args);
}

// Waits for the program and takes what it wrote. One that did not start, or does not end in
// time (it is killed), gives Exit -1 and no output.
inline ProgramRun FinishProgram(QProcess &process, int timeoutMs = 60000)
{
    ProgramRun run;
    if (process.state() == QProcess::Starting && !process.waitForStarted())
        return run;
    if (process.error() == QProcess::FailedToStart)
        return run;
    if (process.state() != QProcess::NotRunning) {
        QSignalSpy done(&process, &QProcess::finished);
        if (!done.wait(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
    }
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

inline ProgramRun RunProgram(const QString &program, const QStringList &args,
                             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                             const QByteArray &input = {}, int timeoutMs = 60000)
{
    QProcess process;
    StartProgram(process, program, args, env);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    return FinishProgram(process, timeoutMs);
}

// The environment of a session without any display: no X, no Wayland, no platform chosen.
inline QProcessEnvironment NoDisplayEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}
