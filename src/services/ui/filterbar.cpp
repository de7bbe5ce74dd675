/*
 * Hides the top-level rows of a tree view that lack the typed text through the view's own row
 * hiding, so the model itself is left as it is. Each edit restarts a one-shot timer, and when it
 * runs out the trimmed text becomes the filter in force and the whole model is gone through.
 * Inserted rows and model resets arrive through connections that are renewed whenever the view
 * turns out to have another model. Closing the bar runs the same pass with an empty text, which
 * matches every row.
 */
#include "filterbar.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

FilterBar::FilterBar(QTreeView *list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
    , m_box(new QLineEdit(this))
    , m_close(new QToolButton(this))
{
    m_box->setObjectName(QStringLiteral("FEditFilter"));
    m_box->setClearButtonEnabled(true);
    m_box->installEventFilter(this);
    m_close->setObjectName(QStringLiteral("PButtonFilterClose"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_box->setPlaceholderText(tr("Show the rows that contain…"));
    m_box->setToolTip(tr("Only the rows that contain this text are shown; Escape closes the bar"));
    m_close->setToolTip(tr("Close the filter (Escape)"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(m_box);
    layout->addWidget(m_close);
    hide();

    // A long history is gone through once typing pauses, not at every key.
    m_typing.setSingleShot(true);
    m_typing.setInterval(TypingPauseMs);
    connect(&m_typing, &QTimer::timeout, this, [this] {
        // Trimmed, so a box that holds nothing but blanks counts as no filter.
        m_text = m_box->text().trimmed();
        applyAll();
    });
    connect(m_box, &QLineEdit::textChanged, this, [this] { m_typing.start(); });
    connect(m_close, &QToolButton::clicked, this, &FilterBar::Close);
}

QTreeView *FilterBar::list() const
{
    // A view being destroyed deletes its model last, which may still report: by then it is a
    // view no more, and there is nothing to filter.
    return qobject_cast<QTreeView *>(static_cast<QObject *>(m_list));
}

void FilterBar::followModel()
{
    QTreeView *view = list();
    if (!view)
        return;
    QAbstractItemModel *model = view->model();
    // This runs before every pass over the rows; without the early return the lambdas below would
    // be connected again each time and filter the same rows repeatedly.
    if (model == m_model)
        return;
    // A model deleted in the meantime reads as null through the QPointer, and its connections went
    // with it.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!model)
        return;
    // Rows that come in while a filter is set (a download saved, the history still loading).
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // Rows are hidden under the root alone, so inserts below a parent are passed over.
        if (!parent.isValid() && !m_text.isEmpty())
            applyTo(first, last);
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_text.isEmpty())
            applyAll();
    });
}

void FilterBar::Open()
{
    followModel(); // the list may have been given its model after the bar was made
    show();
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
}

void FilterBar::Close()
{
    m_typing.stop();
    m_box->clear();
    // Emptied here so the rows come back at once, not after the typing pause; with no filter in
    // force the pass is spared.
    if (!m_text.isEmpty()) {
        m_text.clear();
        applyAll();
    }
    hide();
    if (QTreeView *view = list())
        view->setFocus(Qt::OtherFocusReason);
}

bool FilterBar::Matches(const QAbstractItemModel &model, int row, const QString &text)
{
    if (text.isEmpty())
        return true;
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.index(row, column).data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

void FilterBar::applyTo(int first, int last)
{
    followModel();
    QTreeView *view = list();
    if (!m_model || !view)
        return;
    const QAbstractItemModel &model = *m_model;
    // An empty model gives the range 0 to -1, for which the loop does nothing.
    for (int row = first; row <= last; ++row)
        view->setRowHidden(row, QModelIndex(), !Matches(model, row, m_text));
}

void FilterBar::applyAll()
{
    followModel();
    if (m_model)
        applyTo(0, m_model->rowCount() - 1);
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Close();
        // Consumed, so the line edit does not handle the same Escape as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
