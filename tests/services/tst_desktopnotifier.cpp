#include "fakedesktop.h"
#include "privatebus.h"
#include "services/desktopnotifier.h"
#include "services/ui/desktopmessage.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

class tst_DesktopNotifier : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    // Declared after the bus, so it is destroyed before it.
    FakeNotifications m_service;

    struct Answer {
        bool Shown = false;
        QString Reason;
    };

    // Sends one message and waits for its answer; the answer must not come before Notify returns.
    std::optional<Answer> notify(DesktopNotifier &notifier, const QString &summary, const QString &body)
    {
        // Empty until the callback runs, which tells "no answer within 10 seconds" apart from the
        // answer "not shown".
        std::optional<Answer> answer;
        notifier.Notify(summary, body, [&answer](bool shown, const QString &reason) { answer = Answer{shown, reason}; });
        if (answer)
            return Answer{true, QStringLiteral("answered before Notify returned")};
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
            return std::nullopt;
        return answer;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the remaining tests, so a bus that did not
        // start is reported once with its reason.
        QVERIFY2(m_bus.IsUp(), qPrintable(m_bus.Error()));
    }

    void init()
    {
        // Runs before every data row too, so the call counts below start from zero each time.
        m_service.Fail = false;
        m_service.Calls.clear();
    }
    // Takes the service off the bus after each row; otherwise the rows that need a bus without a
    // service would still find the one before.
    void cleanup() { m_service.Withdraw(); }

    void messageReachesTheService()
    {
        // Service and program get separate connections, so the message really travels over the
        // bus.
        QVERIFY(m_service.Serve(m_bus.Connect(QStringLiteral("service"))));
        DesktopNotifier notifier(m_bus.Connect(QStringLiteral("program")));
        const auto answer = notify(notifier, QStringLiteral("Downloads finished"), QStringLiteral("3 saved, 1 failed"));
        QVERIFY(answer);
        QVERIFY2(answer->Shown, qPrintable(answer->Reason));
        QCOMPARE(m_service.Calls.size(), 1);
        const NotifyCall &call = m_service.Calls.first();
        QCOMPARE(call.AppName, QCoreApplication::applicationName());
        // In the notification protocol, 0 means that no earlier message is replaced, and the
        // timeout of -1 below leaves the duration to the service.
        QCOMPARE(call.ReplacesId, 0u);
        QCOMPARE(call.Summary, QStringLiteral("Downloads finished"));
        QCOMPARE(call.Body, QStringLiteral("3 saved, 1 failed"));
        QVERIFY(call.Actions.isEmpty());
        QCOMPARE(call.ExpireTimeout, -1);
        // The service finds the program's icon and name through its desktop entry.
        QCOMPARE(call.Hints.value(QStringLiteral("desktop-entry")).toString(), call.AppIcon);
        QVERIFY(!call.AppIcon.isEmpty());
    }

    void notShownWithoutService_data()
    {
        QTest::addColumn<bool>("serviceThere");
        QTest::addColumn<bool>("busThere");
        QTest::newRow("no service on the bus") << false << true;
        QTest::newRow("service answers with an error") << true << true;
        QTest::newRow("no bus at all") << false << false;
    }
    void notShownWithoutService()
    {
        QFETCH(bool, serviceThere);
        QFETCH(bool, busThere);
        if (serviceThere) {
            QVERIFY(m_service.Serve(m_bus.Connect(QStringLiteral("service"))));
            m_service.Fail = true;
        }
        // Nothing listens at this path, so the notifier gets a connection that was never made. It
        // must still answer with a reason.
        const QDBusConnection bus = busThere ? m_bus.Connect(QStringLiteral("program"))
                                             : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                              QStringLiteral("nowhere"));
        DesktopNotifier notifier(bus);
        const auto answer = notify(notifier, QStringLiteral("s"), QStringLiteral("b"));
        QVERIFY(answer);
        QVERIFY(!answer->Shown);
        QVERIFY(!answer->Reason.isEmpty());
        // The service that answers with an error has received the message all the same, so its
        // call is counted.
        QCOMPARE(m_service.Calls.size(), serviceThere ? 1 : 0);
    }

    void noAnswerOnceTheNotifierIsGone()
    {
        QVERIFY(m_service.Serve(m_bus.Connect(QStringLiteral("service"))));
        bool answered = false;
        auto *notifier = new DesktopNotifier(m_bus.Connect(QStringLiteral("program")));
        notifier->Notify(QStringLiteral("s"), QStringLiteral("b"), [&answered](bool, const QString &) { answered = true; });
        // Deleted while the answer is still under way. The message itself must arrive, but the
        // callback, which may refer to things long gone, must not run.
        delete notifier;
        // Waiting for the call runs the event loop until the service has the message; the extra
        // round of events after it gives a late answer its chance to show up.
        QTRY_COMPARE(m_service.Calls.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    // The window's helper: the notification where there is a service, the fallback otherwise.
    void messageFallsBackWhenNotShown_data()
    {
        QTest::addColumn<bool>("serviceThere");
        QTest::addColumn<bool>("fallbackWorks");
        QTest::addColumn<DesktopMessage::Way>("way");
        QTest::newRow("service") << true << true << DesktopMessage::Way::Notification;
        QTest::newRow("tray") << false << true << DesktopMessage::Way::Tray;
        QTest::newRow("neither") << false << false << DesktopMessage::Way::None;
    }
    void messageFallsBackWhenNotShown()
    {
        QFETCH(bool, serviceThere);
        QFETCH(bool, fallbackWorks);
        QFETCH(DesktopMessage::Way, way);
        if (serviceThere)
            QVERIFY(m_service.Serve(m_bus.Connect(QStringLiteral("service"))));
        QObject owner;
        // The notifier belongs to owner, which is declared before the message helper and so
        // outlives it.
        DesktopMessage message(new DesktopNotifier(m_bus.Connect(QStringLiteral("program")), &owner), nullptr);
        QStringList fallbackShown;
        // The return value says whether the fallback managed to show the text, and it decides
        // between Tray and None.
        message.Fallback = [&](const QString &title, const QString &body) {
            fallbackShown << title << body;
            return fallbackWorks;
        };
        QSignalSpy delivered(&message, &DesktopMessage::Delivered);
        message.Show(QStringLiteral("Title"), QStringLiteral("Body"));
        QVERIFY(delivered.wait(10000));
        QCOMPARE(delivered.first().first().value<DesktopMessage::Way>(), way);
        // The fallback must stay unused when the service has shown the message, or the user would
        // see it twice.
        QCOMPARE(fallbackShown, serviceThere ? QStringList() : (QStringList{"Title", "Body"}));
        QCOMPARE(m_service.Calls.size(), serviceThere ? 1 : 0);
    }
};

QTEST_MAIN(tst_DesktopNotifier)
#include "tst_desktopnotifier.moc"
