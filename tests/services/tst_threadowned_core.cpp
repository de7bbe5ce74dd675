#include "services/threadowned.h"

#include <QTest>

#include <atomic>

namespace {
// Tells which thread it was deleted in.
class Probe : public QObject {
public:
    explicit Probe(QThread **deletedIn) : m_deletedIn(deletedIn) {}
    ~Probe() override { *m_deletedIn = QThread::currentThread(); }

private:
    QThread **m_deletedIn;
};
} // namespace

class TestThreadOwned : public QObject {
    Q_OBJECT
private slots:
    void livesAndDiesInItsNamedThread()
    {
        QThread *deletedIn = nullptr;
        QThread *livedIn = nullptr;
        QString name;
        {
            ThreadOwned<Probe> owned(std::make_unique<Probe>(&deletedIn), QStringLiteral("download 3"));
            livedIn = owned->thread();
            QVERIFY(livedIn != QThread::currentThread());
            QVERIFY(livedIn->isRunning());
            QMetaObject::invokeMethod(owned.get(), [&name] { name = QThread::currentThread()->objectName(); },
                                      Qt::BlockingQueuedConnection);
        }
        QCOMPARE(name, QStringLiteral("download 3"));
        // Deleted in its thread, and the thread was joined before the owner went.
        QCOMPARE(deletedIn, livedIn);
    }

    void workQueuedBeforeStopRunsFirst()
    {
        // Whatever was handed to the thread before Stop is done before the object goes.
        QThread *deletedIn = nullptr;
        std::atomic_int done = 0;
        ThreadOwned<Probe> owned(std::make_unique<Probe>(&deletedIn), QStringLiteral("library range 2"));
        for (int i = 0; i < 50; ++i)
            QMetaObject::invokeMethod(owned.get(), [&done] { ++done; });
        owned.Stop();
        QCOMPARE(done.load(), 50);
        QVERIFY(deletedIn != nullptr);
        QVERIFY(owned.get() == nullptr);
        owned.Stop(); // a second stop does nothing
    }
};

QTEST_GUILESS_MAIN(TestThreadOwned)
#include "tst_threadowned_core.moc"
