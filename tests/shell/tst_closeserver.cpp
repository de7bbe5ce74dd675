#include "shell/closeserver.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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
        QVERIFY(!second.Listen(name));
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
