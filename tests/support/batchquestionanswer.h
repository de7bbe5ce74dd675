#pragma once
// Answers the parts-list question (BatchQuestion) the way a user does: reads it, optionally
// ticks "values" and clicks "Show all...", then clicks Yes or No.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

struct QuestionSeen {
    bool seen = false;
    QString text;       // the question
    QString summary;    // the line on what was read
    QString skipped;    // the skipped counts and notes
    QStringList names;  // the list as first shown
    QStringList all;    // after "Show all..." (when asked for)
    QStringList valued; // the first names after ticking "values" (when asked for)
    bool yesEnabled = false;
    QString folder;     // a project's "save into" line
    bool linksTicked = false; // the links box as first shown
    QPointer<QTimer> watcher;

    QuestionSeen() = default;
    QuestionSeen(const QuestionSeen &) = delete;
    QuestionSeen &operator=(const QuestionSeen &) = delete;
    ~QuestionSeen() { delete watcher.data(); }
};

struct QuestionAnswer {
    bool yes = true;
    bool showAll = false;
    bool tickValues = false;
    bool changeFolder = false; // a project: click "Change..."
    bool writeLinks = false;   // a project: tick the links box
};

inline QStringList QuestionRows(QDialog *box)
{
    QStringList rows;
    const auto *list = box->findChild<QListWidget *>(QStringLiteral("BatchQuestionNames"));
    for (int i = 0; list && i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

inline void AnswerBatchQuestion(QuestionSeen *seen, QuestionAnswer answer = {})
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    delete seen->watcher.data();
    seen->watcher = timer;
    QObject::connect(timer, &QTimer::timeout, [timer, seen, answer] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->objectName() != QLatin1String("BatchQuestion"))
            return;
        timer->stop();
        timer->deleteLater();
        seen->seen = true;
        auto label = [box](const char *name) {
            const auto *l = box->findChild<QLabel *>(QLatin1String(name));
            return l && l->isVisibleTo(box) ? l->text() : QString();
        };
        seen->text = label("BatchQuestionText");
        seen->summary = label("BatchQuestionSummary");
        seen->skipped = label("BatchQuestionSkipped");
        seen->names = QuestionRows(box);
        seen->folder = label("BatchQuestionFolder");
        if (auto *links = box->findChild<QCheckBox *>(QStringLiteral("BatchQuestionWriteLinks"))) {
            seen->linksTicked = links->isChecked();
            if (answer.writeLinks)
                QTest::mouseClick(links, Qt::LeftButton, {}, QPoint(4, links->height() / 2));
        }
        if (answer.changeFolder)
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("BatchQuestionChangeFolder")), Qt::LeftButton);
        if (answer.tickValues) {
            auto *values = box->findChild<QCheckBox *>(QStringLiteral("BatchQuestionValues"));
            QTest::mouseClick(values, Qt::LeftButton, {}, QPoint(4, values->height() / 2));
            seen->valued = QuestionRows(box);
        }
        if (answer.showAll) {
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("BatchQuestionShowAll")), Qt::LeftButton);
            seen->all = QuestionRows(box);
        }
        auto *button = box->findChild<QPushButton *>(answer.yes ? QStringLiteral("BatchQuestionYes") : QStringLiteral("BatchQuestionNo"));
        seen->yesEnabled = box->findChild<QPushButton *>(QStringLiteral("BatchQuestionYes"))->isEnabled();
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->reject();
    });
    timer->start();
}
