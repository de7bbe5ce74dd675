/*
 * Checks Outcome, which carries either a value or a failure with a reason, for int, QString, a
 * move-only pointer and void. A value converts implicitly into a success, while Fail builds a
 * failure, so the two cannot be confused even when the value is itself a string.
 */
#include "services/outcome.h"

#include <QTest>

#include <memory>

class TestOutcome : public QObject {
    Q_OBJECT
private slots:
    void valueAndFailure()
    {
        const Outcome<int> good = 7;
        QVERIFY(good.ok());
        QCOMPARE(*good, 7);
        QVERIFY(good.reason().isEmpty());

        const auto bad = Outcome<int>::Fail(QStringLiteral("disk full"));
        QVERIFY(!bad.ok());
        QVERIFY(!bad);
        QCOMPARE(bad.reason(), QStringLiteral("disk full"));
    }
    // A QString value must not be taken for a reason, nor a reason for a value.
    void stringValueIsNotAReason()
    {
        const Outcome<QString> good = QStringLiteral("a.pdf");
        QVERIFY(good.ok());
        QCOMPARE(good.value(), QStringLiteral("a.pdf"));
        QVERIFY(good.reason().isEmpty());

        QVERIFY(!Outcome<QString>::Fail(QString()).ok()); // a failure even without words
    }
    void moveOnlyValueIsHandedOver()
    {
        Outcome<std::unique_ptr<int>> held = std::make_unique<int>(3);
        // Moving held selects the dereference that gives up the value. A unique_ptr cannot be
        // copied, so this line compiles only if that form exists.
        const std::unique_ptr<int> taken = *std::move(held);
        QCOMPARE(*taken, 3);
    }
    void voidOutcome()
    {
        QVERIFY(Outcome<void>().ok());
        const auto bad = Outcome<void>::Fail(QStringLiteral("read-only"));
        QVERIFY(!bad);
        QCOMPARE(bad.reason(), QStringLiteral("read-only"));
    }
};

QTEST_GUILESS_MAIN(TestOutcome)
#include "tst_outcome_core.moc"
