// The close command from another user of the machine: the socket is its owner's alone, so the
// other user cannot even connect, and the program goes on. Run as root, the test starts its
// client as "nobody"; the same client run by the owner shows that the command does work.
#include "services/appconfig.h"
#include "windowclicks.h"
#include "services/datapaths.h"
#include "shell/closeserver.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {
constexpr int kCannotConnect = 3;

// The client's side: one conversation with the close command; 0 when it was answered.
int sendClose(const QString &name, const QByteArray &command)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(5000)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(socket.errorString()));
        return kCannotConnect;
    }
    socket.write(command + '\n');
    socket.flush();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000))
            return 4;
    const QByteArray answer = socket.readLine().trimmed();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(5000);
    return answer == "NACK" ? 0 : 5;
}

// How to run a program as another user, or nothing when this system offers no way.
QStringList asUser(const QString &user, uid_t uid, gid_t gid, const QStringList &command)
{
    if (const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv")); !setpriv.isEmpty())
        return QStringList{setpriv, QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                           QStringLiteral("--clear-groups"), QStringLiteral("--")}
            + command;
    if (const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser")); !runuser.isEmpty())
        return QStringList{runuser, QStringLiteral("-u"), user, QStringLiteral("--")} + command;
    return {};
}
} // namespace

class tst_FaultsCloseCommand : public QObject {
    Q_OBJECT

    // Runs the client (as `argv` says) and waits, turning the event loop for the server.
    int runClient(const QStringList &argv, QString *errors)
    {
        QProcess client;
        client.start(argv.first(), argv.mid(1));
        if (!client.waitForStarted(10000))
            return -1;
        QSignalSpy finished(&client, &QProcess::finished);
        if (!finished.wait(30000)) {
            client.kill();
            client.waitForFinished();
            return -2;
        }
        *errors = QString::fromLocal8Bit(client.readAllStandardError()).trimmed();
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -3;
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void otherUserCannotConnect_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("a close server in a folder everyone can reach") << false;
        QTest::newRow("the window's own close server") << true;
    }
    void otherUserCannotConnect()
    {
        QFETCH(bool, window);
        if (::geteuid() != 0)
            QSKIP("only root can start the client as another user here");
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("no user \"nobody\" on this system");
        const QString self = QCoreApplication::applicationFilePath();
        const QString command = AppConfig::Defaults().CloseCommand;

        QTemporaryDir dir;
        // Everyone may reach the folder: only the socket's own permissions stand in the way.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::ExeOther));
        std::unique_ptr<CloseServer> server;
        std::unique_ptr<frmMain> w;
        bool ended = false;
        QString name;
        if (window) {
            DataPaths::Init(dir.path());
            AppConfig config = AppConfig::Defaults();
            config.UpdateServerBase = QStringLiteral("http://127.0.0.1:9");
            AppConfig::SetCurrent(config);
            QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, dir.path()}));
            w = std::make_unique<frmMain>();
            w->SetTerminator([&ended] { ended = true; });
            w->Load();
            WaitForLoad(*w);
            QVERIFY(w->Dde && w->Dde->IsListening());
            name = CloseServer::DefaultName();
        } else {
            name = dir.filePath(QStringLiteral("Vellumar.frmMain"));
            server = std::make_unique<CloseServer>(command);
            QVERIFY(server->Listen(name));
            QObject::connect(server.get(), &CloseServer::endRequested, [&ended] { ended = true; });
        }
        CloseServer *listening = window ? w->Dde : server.get();
        QSignalSpy conversations(listening, &CloseServer::conversationEnded);
        const QStringList client{self, QStringLiteral("--send-close"), name, command};

        const QStringList other = asUser(QString::fromLocal8Bit(nobody->pw_name), nobody->pw_uid, nobody->pw_gid, client);
        if (other.isEmpty())
            QSKIP("neither setpriv nor runuser is installed");
        QString errors;
        const int code = runClient(other, &errors);
        if (code == 126 || code == 127 || code == -1)
            QSKIP(qPrintable(QStringLiteral("the test program cannot run as nobody: ") + errors));
        QVERIFY2(code == kCannotConnect, qPrintable(QStringLiteral("exit %1: %2").arg(code).arg(errors)));
        QVERIFY2(errors.contains(QLatin1String("cannot connect")), qPrintable(errors));
        qInfo("as nobody: %s", qPrintable(errors));
        QCOMPARE(conversations.size(), 0);
        QVERIFY(!ended);
        QVERIFY(listening->IsListening());

        // The owner's own client gets through and the command ends the program.
        QCOMPARE(runClient(client, &errors), 0);
        QTRY_VERIFY(ended);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--send-close") == 0) {
        QCoreApplication app(argc, argv);
        return sendClose(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    }
    QApplication app(argc, argv);
    tst_FaultsCloseCommand test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_closecommand.moc"
