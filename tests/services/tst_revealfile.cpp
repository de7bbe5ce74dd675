/*
 * Checks RevealInFileManager on a private session bus, where a fake file manager can answer, fail
 * or be absent. The outcome comes through a callback after the call has returned: the file was
 * shown by the file manager, its folder was opened instead, or neither happened. UrlCatcher
 * records the opened folders, and the fake records the calls it gets. initTestCase switches the
 * session bus first, and cleanup withdraws the fake so that each row starts without a file
 * manager.
 */
#include "fakedesktop.h"
#include "privatebus.h"
#include "services/ui/revealfile.h"
#include "urlcatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

// "Open the containing folder" on a desktop with and without the file-manager interface.
class tst_RevealFile : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    // Declared after m_bus, so it is destroyed before the bus it serves on.
    FakeFileManager m_fileManager;
    QTemporaryDir m_dir;
    QString m_file; // a name with a blank and Chinese characters, which the URI must escape

    // Turns the callback into a return value. An empty result means that the callback ran too
    // early, inside the call, or did not come within 10 seconds; the caller's QVERIFY fails in
    // both cases.
    std::optional<RevealOutcome> reveal(const QString &path)
    {
        std::optional<RevealOutcome> outcome;
        QObject context;
        RevealInFileManager(path, &context, [&outcome](RevealOutcome o) { outcome = o; });
        if (outcome) // must not be told before the call returns
            return std::nullopt;
        if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000))
            return std::nullopt;
        return outcome;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_bus.IsUp(), qPrintable(m_bus.Error()));
        // Has to precede the first use of sessionBus(), because Qt connects at that point and
        // keeps the connection.
        m_bus.BecomeSessionBus();
        // The program's calls must reach this bus, not a desktop's.
        QDBusConnection probe = m_bus.Connect(QStringLiteral("probe"));
        QVERIFY(probe.registerService(QStringLiteral("org.example.Probe")));
        // The name was registered through a separate connection to the private bus, so it can be
        // found here only if sessionBus() leads to the same bus.
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.example.Probe")));
        m_file = m_dir.filePath(QStringLiteral("LM 358 数据.pdf"));
        QFile file(m_file);
        // Opening for writing creates the file; it stays empty, as only its existence matters.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void cleanup()
    {
        m_fileManager.Withdraw();
        m_fileManager.Fail = false;
        m_fileManager.Calls.clear();
    }

    void reveal_data()
    {
        QTest::addColumn<QString>("fileManager"); // "none", "answers", "fails"
        QTest::addColumn<QString>("target");      // "file", "file gone", "folder gone", "empty"
        QTest::addColumn<RevealOutcome>("outcome");
        QTest::addColumn<int>("fileManagerCalls");
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("file manager selects the file") << "answers" << "file" << RevealOutcome::FileManager << 1 << false;
        QTest::newRow("no file manager: the folder") << "none" << "file" << RevealOutcome::Folder << 0 << true;
        // One call and an opened folder: the file manager is tried first, and the folder is the
        // fallback after its error.
        QTest::newRow("file manager fails: the folder") << "fails" << "file" << RevealOutcome::Folder << 1 << true;
        // The file manager is running but gets no call, so the file's existence is checked before
        // it is asked.
        QTest::newRow("file gone: its folder") << "answers" << "file gone" << RevealOutcome::Folder << 0 << true;
        QTest::newRow("folder gone: nothing") << "answers" << "folder gone" << RevealOutcome::Failed << 0 << false;
        QTest::newRow("no path: nothing") << "answers" << "empty" << RevealOutcome::Failed << 0 << false;
    }
    void reveal()
    {
        QFETCH(QString, fileManager);
        QFETCH(QString, target);
        QFETCH(RevealOutcome, outcome);
        QFETCH(int, fileManagerCalls);
        QFETCH(bool, folderOpened);
        if (fileManager != QLatin1String("none")) {
            QVERIFY(m_fileManager.Serve(m_bus.Connect(QStringLiteral("filemanager"))));
            m_fileManager.Fail = fileManager == QLatin1String("fails");
        }
        const QString path = target == QLatin1String("file")        ? m_file
            : target == QLatin1String("file gone")                    ? m_dir.filePath(QStringLiteral("gone.pdf"))
            : target == QLatin1String("folder gone")                  ? m_dir.filePath(QStringLiteral("gone/gone.pdf"))
                                                                      : QString();
        // Must exist before reveal() runs, so that a request to open the folder is recorded here.
        UrlCatcher shell;
        const auto got = reveal(path);
        QVERIFY(got);
        QCOMPARE(*got, outcome);
        QCOMPARE(m_fileManager.Calls.size(), fileManagerCalls);
        if (fileManagerCalls) {
            const ShowItemsCall call = m_fileManager.Calls.first();
            // The blank and the Chinese characters must arrive percent-encoded; the next check
            // decodes the URI back to the same path. Both can use m_file, since the rows that
            // expect a call all target that file.
            QCOMPARE(call.Uris, QStringList{QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded)});
            QCOMPARE(QUrl(call.Uris.first()).toLocalFile(), m_file);
            QCOMPARE(call.StartupId, QString());
        }
        // When no folder is expected the list must be empty, so an extra opening after a
        // successful selection fails too.
        QCOMPARE(shell.Opened, folderOpened ? QStringList{QDir(m_dir.path()).absolutePath()} : QStringList());
    }
};

QTEST_MAIN(tst_RevealFile)
#include "tst_revealfile.moc"
