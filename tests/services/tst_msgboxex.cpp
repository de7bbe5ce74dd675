/*
 * Drives MsgBoxEx and checks the box's buttons, icon, text, title and position as well as the code
 * returned. Each test arms AnswerNextBox with a ModalAnswer and a button, then calls MsgBoxEx,
 * which comes back once the box is answered, and afterwards reads what was recorded. Arming has to
 * come first, because the test itself is held up while the box is open. An optional callback
 * inspects the live box for details the record is not used for.
 */
#include "modalhelper.h"
#include "services/ui/msgboxex.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

class tst_MsgBoxEx : public QObject {
    Q_OBJECT
private slots:
    void flagsGiveButtonsIconAndCode_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttonCount");
        // The enumerators are cast to int because a row's data must have exactly the type its
        // column was declared with.
        QTest::newRow("16 OK stop") << int(MsgBox::Error) << int(QMessageBox::Ok) << int(MsgBox::OK)
                                    << int(QMessageBox::Critical) << 1;
        // This row and the next share one flag value and differ in the button pressed, so together
        // they show that the returned code follows the answer and not the flags.
        QTest::newRow("36 Yes") << int(MsgBox::YesNoQuestion) << int(QMessageBox::Yes) << int(MsgBox::Yes)
                                << int(QMessageBox::Question) << 2;
        QTest::newRow("36 No") << int(MsgBox::YesNoQuestion) << int(QMessageBox::No) << int(MsgBox::No)
                               << int(QMessageBox::Question) << 2;
        QTest::newRow("51 Cancel") << int(MsgBox::YesNoCancelWarning) << int(QMessageBox::Cancel) << int(MsgBox::Cancel)
                                   << int(QMessageBox::Warning) << 3;
        QTest::newRow("64 OK information") << int(MsgBox::Notice) << int(QMessageBox::Ok) << int(MsgBox::OK)
                                           << int(QMessageBox::Information) << 1;
        QTest::newRow("68 Yes information") << int(MsgBox::YesNoInformation) << int(QMessageBox::Yes) << int(MsgBox::Yes)
                                            << int(QMessageBox::Information) << 2;
    }
    void flagsGiveButtonsIconAndCode()
    {
        QFETCH(int, flags);
        QFETCH(int, press);
        QFETCH(int, code);
        QFETCH(int, icon);
        QFETCH(int, buttonCount);
        ModalAnswer answer;
        AnswerNextBox(&answer, QMessageBox::StandardButton(press));
        QCOMPARE(MsgBoxEx(QStringLiteral("prompt"), flags), code);
        // Checked before the recorded fields, which mean something only if a box was caught.
        QVERIFY(answer.seen);
        QCOMPARE(answer.text, QStringLiteral("prompt"));
        QCOMPARE(int(answer.icon), icon);
        QCOMPARE(answer.buttons.size(), buttonCount);
    }

    void promptIsPlainText()
    {
        // A folder named like markup is shown as its name, never formatted.
        ModalAnswer answer;
        // Starts at a value other than the expected one, so PlainText at the end can only have
        // been read from the box by the callback.
        Qt::TextFormat format = Qt::AutoText;
        AnswerNextBox(&answer, QMessageBox::Ok, [&](QMessageBox *box) { format = box->textFormat(); });
        MsgBoxEx(QStringLiteral("没有找到路径: /x<b>y</b>"), MsgBox::Notice);
        QVERIFY(answer.seen);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(answer.text, QStringLiteral("没有找到路径: /x<b>y</b>"));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // The given text is a marker that is replaced by the application title. It is matched by
        // exact case, so the next row is shown as it stands.
        QTest::newRow("default") << "SWVB_DEFAULT_TO_APP_TITLE" << "Vellumar";
        QTest::newRow("lower case is not the default") << "swvb_default_to_app_title" << "swvb_default_to_app_title";
        QTest::newRow("own title") << "Other" << "Other";
    }
    void titles()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        ModalAnswer answer;
        AnswerNextBox(&answer, QMessageBox::Ok);
        MsgBoxEx(QStringLiteral("x"), MsgBox::Notice, given);
        QCOMPARE(answer.title, shown);
    }

    void centredOverOwnerAndGivenCoordinates()
    {
        QWidget owner;
        owner.setGeometry(300, 200, 437, 409);
        owner.show();
        SetMsgBoxOwner(&owner);
        ModalAnswer centred;
        AnswerNextBox(&centred, QMessageBox::Ok);
        MsgBoxEx(QStringLiteral("centred"), MsgBox::Notice);
        const QPoint ownerCentre = owner.frameGeometry().center();
        // One pixel of slack, since QRect::center works in whole pixels and must round when a side
        // has an even length.
        QVERIFY(qAbs(centred.geometry.center().x() - ownerCentre.x()) <= 1);
        QVERIFY(qAbs(centred.geometry.center().y() - ownerCentre.y()) <= 1);

        ModalAnswer given;
        AnswerNextBox(&given, QMessageBox::Ok);
        // Only x is given; -1 leaves y to be centred. The left edge must therefore be exactly 100
        // while the vertical centre still follows the owner.
        MsgBoxEx(QStringLiteral("given"), MsgBox::Notice, QString::fromLatin1(MsgBox::DefaultTitle), 100, -1);
        QCOMPARE(given.geometry.left(), 100);
        QVERIFY(qAbs(given.geometry.center().y() - ownerCentre.y()) <= 1);
        // The owner is a local widget, so it is unregistered before it is destroyed at the end of
        // the function.
        SetMsgBoxOwner(nullptr);
    }

    void ownIconAddsInformationFlag()
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::red);
        ModalAnswer answer;
        bool replaced = false;
        AnswerNextBox(&answer, QMessageBox::Ok, [&](QMessageBox *box) {
            // Samples one pixel inside the picture while the box still exists; the source pixmap
            // is solid red, so its position does not matter much.
            replaced = box->iconPixmap().toImage().pixelColor(4, 4) == QColor(Qt::red);
        });
        QCOMPARE(MsgBoxEx(QStringLiteral("icon"), MsgBox::OkOnly, QString::fromLatin1(MsgBox::DefaultTitle), -1, -1, QIcon(pixmap)),
                 int(MsgBox::OK));
        QVERIFY(replaced);
        QCOMPARE(answer.buttons.size(), 1);
    }
};

QTEST_MAIN(tst_MsgBoxEx)
#include "tst_msgboxex.moc"
