// The look at the session bus before the window exists: a bus that takes the connection and
// never answers is told from one that works, one that is not there, and one that refuses.
#include "privatebus.h"
#include "services/busprobe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

class tst_BusProbe : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<bool>("answers");
        QTest::newRow("a real bus") << "real" << true;
        QTest::newRow("takes the connection, never answers") << "silent" << false;
        QTest::newRow("greets, then never answers the first call") << "greeting only" << false;
        QTest::newRow("nobody at the path") << "missing" << true;
        QTest::newRow("a plain file at the path") << "file" << true;
        QTest::newRow("a kind of address not looked at, then the silent one") << "tcp first" << false;
        QTest::newRow("an address without a path") << "no path" << true;
    }
    void answers()
    {
        QFETCH(QString, bus);
        QFETCH(bool, answers);
        QTemporaryDir dir;
        std::unique_ptr<PrivateBus> real;
        std::unique_ptr<SilentBus> silent;
        QByteArray address;
        if (bus == "real") {
            real = std::make_unique<PrivateBus>();
            if (!real->IsUp())
                QSKIP("dbus-daemon did not start");
            address = real->Address().toUtf8();
        } else if (bus == "missing") {
            address = "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("none")));
        } else if (bus == "file") {
            QFile file(dir.filePath(QStringLiteral("plain")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            address = "unix:path=" + QFile::encodeName(file.fileName());
        } else if (bus == "no path") {
            address = "unix:guid=0123";
        } else {
            silent = std::make_unique<SilentBus>(bus == "greeting only" ? 1 : 0, true);
            QVERIFY(silent->IsUp());
            address = silent->Address();
            if (bus == "tcp first")
                address = "tcp:host=127.0.0.1,port=9;" + address;
        }
        QCOMPARE(BusProbe::Answers(address, 300ms), answers);
    }

    // The window's start: a silent session bus (named, or the runtime folder's own) is swapped for
    // one that fails at once and named in a line; a working one is left as it is.
    void silentBusesAreTurnedOff_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<bool>("named"); // in DBUS_SESSION_BUS_ADDRESS, else the runtime folder's "bus"
        QTest::addColumn<bool>("turnedOff");
        QTest::newRow("silent, named") << "silent" << true << true;
        QTest::newRow("silent, in the runtime folder") << "silent" << false << true;
        QTest::newRow("hangs after the first look") << "first answered" << true << false;
        QTest::newRow("a real bus") << "real" << true << false;
    }
    void silentBusesAreTurnedOff()
    {
        QFETCH(QString, bus);
        QFETCH(bool, named);
        QFETCH(bool, turnedOff);
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray sessionBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QTemporaryDir runtime;
        std::unique_ptr<PrivateBus> real;
        std::unique_ptr<SilentBus> silent;
        QByteArray address;
        if (bus == "real") {
            real = std::make_unique<PrivateBus>();
            if (!real->IsUp())
                QSKIP("dbus-daemon did not start");
            address = real->Address().toUtf8();
        } else {
            silent = std::make_unique<SilentBus>(bus == "first answered" ? 1 : 0);
            QVERIFY(silent->IsUp());
            address = silent->Address();
        }
        if (named) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        } else {
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            QVERIFY(QFile::link(silent->Path(), runtime.filePath(QStringLiteral("bus"))));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        }
        const QStringList lines = BusProbe::TurnOffSilentBuses(300ms);
        const QByteArray after = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBefore);
        if (turnedOff) {
            QCOMPARE(after, QByteArray(BusProbe::NoBusAddress));
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(QStringLiteral("session bus")), qPrintable(lines.first()));
            QVERIFY(BusProbe::Answers(after, 300ms)); // fails at once, hangs nobody
        } else {
            QCOMPARE(after, named ? address : QByteArray());
            QVERIFY(lines.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(tst_BusProbe)
#include "tst_busprobe.moc"
