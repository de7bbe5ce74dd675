#pragma once
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

// A session bus of the test's own: a dbus-daemon started by the test, ended with it. It offers no
// activatable services, so a name is there only while a test registers it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
                       "<allow receive_type=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
#ifdef Q_OS_LINUX
        // A test that crashes takes its bus with it.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        while (m_daemon.waitForReadyRead(10000)) {
            m_output += m_daemon.readAllStandardOutput();
            if (m_output.contains('\n'))
                break;
        }
        m_address = QString::fromUtf8(m_output.trimmed());
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool IsUp() const { return !m_address.isEmpty(); }
    QString Address() const { return m_address; }
    QString Error() { return m_daemon.errorString() + QLatin1Char(' ') + QString::fromUtf8(m_daemon.readAllStandardError()); }

    // A connection of its own to this bus (one per role: the program, each fake service).
    QDBusConnection Connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    // Makes this bus the process's session bus; only works before anything in the process
    // has used QDBusConnection::sessionBus().
    void BecomeSessionBus() const { qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8()); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_output;
    QString m_address;
    QStringList m_connections;
};
