#include "shell/closeserver.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A client conversation: sends each command, waits for its NACK, then hangs up.
QList<QByteArray> converse(const QString &name, const QList<QByteArray> &commands)
{
    QLocalSocket client;
    client.connectToServer(name);
    if (!client.waitForConnected(5000))
        return {"not connected"};
    QList<QByteArray> answers;
    for (const QByteArray &command : commands) {
        client.write(command + '\n');
        client.flush();
        while (!client.canReadLine())
            if (!client.waitForReadyRead(5000))
                return answers;
        answers << client.readLine().trimmed();
    }
    client.disconnectFromServer();
    return answers;
}

// A plain client socket, for what QLocalSocket cannot do (half-close, many idle clients).
int connectRaw(const QString &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the server sends until it closes the connection.
QByteArray readToEnd(int fd)
{
    QByteArray all;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof(buffer))) > 0;)
        all.append(buffer, got);
    return all;
}
} // namespace

class tst_CloseServer : public QObject {
    Q_OBJECT
private slots:
    void conversations_data()
    {
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<bool>("ends");
        QTest::newRow("close text") << QList<QByteArray>{"AppClose"} << true;
        QTest::newRow("close text, then other text") << QList<QByteArray>{"AppClose", "Hello123"} << false;
        QTest::newRow("other text, then close text") << QList<QByteArray>{"Hello123", "AppClose"} << true;
        QTest::newRow("other letter case") << QList<QByteArray>{"appclose"} << false;
        QTest::newRow("with trailing blank") << QList<QByteArray>{"AppClose "} << false;
        QTest::newRow("no command at all") << QList<QByteArray>{} << false;
        // A long line is one command, whatever its tail holds.
        QTest::newRow("4095 x and the close text on one line")
            << QList<QByteArray>{QByteArray(4095, 'x') + "AppClose"} << false;
        QTest::newRow("a line of 1 MB ending in the close text")
            << QList<QByteArray>{QByteArray(1 << 20, 'x') + "AppClose"} << false;
        QTest::newRow("a line of 1 MB, then the close text")
            << QList<QByteArray>{QByteArray(1 << 20, 'x'), "AppClose"} << true;
        QTest::newRow("the close text, then a line of 1 MB")
            << QList<QByteArray>{"AppClose", QByteArray(1 << 20, 'x') + "AppClose"} << false;
    }
    void conversations()
    {
        QFETCH(QList<QByteArray>, commands);
        QFETCH(bool, ends);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("vellumar.frmMain"));
        CloseServer server(QStringLiteral("AppClose"));
        QVERIFY(server.Listen(name));
        QSignalSpy ended(&server, &CloseServer::endRequested);

        QSignalSpy conversationEnded(&server, &CloseServer::conversationEnded);

        // The client blocks on its own thread while the server's event loop turns here.
        QList<QByteArray> answers;
        QThread *client = QThread::create([&] { answers = converse(name, commands); });
        client->start();
        QVERIFY(conversationEnded.wait(10000));
        QVERIFY(client->wait(10000));
        delete client;
        QCOMPARE(answers.size(), commands.size());
        for (const QByteArray &a : answers)
            QCOMPARE(a, QByteArray("NACK"));
        QCOMPARE(ended.count(), ends ? 1 : 0);
        QCOMPARE(server.CloseRequested(), ends);
    }

    // The client writes its command and shuts its sending side, as a shell pipe into a socket
    // tool does: it still gets its answer, and the program ends.
    void halfClosedClientIsAnswered()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("half.frmMain"));
        CloseServer server(QStringLiteral("AppClose"));
        QVERIFY(server.Listen(name));
        QSignalSpy ended(&server, &CloseServer::endRequested);
        QByteArray answer;
        QThread *client = QThread::create([&] {
            const int fd = connectRaw(name);
            if (fd < 0)
                return;
            (void)!::write(fd, "AppClose\n", 9);
            ::shutdown(fd, SHUT_WR);
            answer = readToEnd(fd);
            ::close(fd);
        });
        client->start();
        QVERIFY(ended.wait(10000));
        QVERIFY(client->wait(10000));
        delete client;
        QCOMPARE(answer, QByteArray("NACK\n"));
    }

    // Clients that connect and say nothing: at most 16 are served at once, each is dropped
    // after the idle time without ending the program, and a real client then gets through.
    void idleClientsAreCappedAndDropped()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("idle.frmMain"));
        CloseServer server(QStringLiteral("AppClose"));
        server.SetIdleTimeout(300);
        QVERIFY(server.Listen(name));
        QSignalSpy ended(&server, &CloseServer::endRequested);
        QSignalSpy conversations(&server, &CloseServer::conversationEnded);
        QList<int> idle;
        for (int i = 0; i < 40; ++i) {
            const int fd = connectRaw(name);
            QVERIFY(fd >= 0);
            idle << fd;
        }
        int most = 0;
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(10); // the server accepts in its event loop
            most = std::max(most, int(server.findChildren<QLocalSocket *>().size()));
        }
        // Served ones, plus the few the server holds ready to accept; not all forty.
        QVERIFY2(most <= CloseServer::MaxClients + 4, qPrintable(QString::number(most)));
        // Every idle client is dropped in turn: its socket reads the end.
        for (int fd : idle) {
            QByteArray rest;
            QThread *reader = QThread::create([&] { rest = readToEnd(fd); });
            reader->start();
            QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 20000);
            delete reader;
            QVERIFY(rest.isEmpty());
            ::close(fd);
        }
        QCOMPARE(conversations.size(), 0);
        QCOMPARE(ended.size(), 0);

        QList<QByteArray> answers;
        QThread *client = QThread::create([&] { answers = converse(name, {"AppClose"}); });
        client->start();
        QVERIFY(ended.wait(10000));
        QVERIFY(client->wait(10000));
        delete client;
        QCOMPARE(answers, QList<QByteArray>{"NACK"});
    }

    void staleSocketIsReplaced()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("stale.frmMain"));
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly)); // what a crash leaves behind
        stale.close();
        CloseServer server(QStringLiteral("AppClose"));
        QVERIFY(server.Listen(name));
        QVERIFY(server.IsListening());
    }

    void secondCopyRunsWithoutServer()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("twice.frmMain"));
        CloseServer first(QStringLiteral("AppClose"));
        QVERIFY(first.Listen(name));
        CloseServer second(QStringLiteral("AppClose"));
        const Outcome<void> listening = second.Listen(name);
        QVERIFY(!listening);
        QVERIFY(listening.reason().contains(name));
        QVERIFY(!second.IsListening());
        QVERIFY(first.IsListening());
    }

    void socketIsPrivateToTheUser()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("private.frmMain"));
        CloseServer server(QStringLiteral("AppClose"));
        QVERIFY(server.Listen(name));
        const QFileDevice::Permissions perms = QFileInfo(name).permissions();
        QVERIFY(!(perms & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::WriteGroup)));
    }
};

QTEST_GUILESS_MAIN(tst_CloseServer)
#include "tst_closeserver.moc"
