#include "emptylisttext.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QAbstractItemModel>

EmptyListText::EmptyListText(QAbstractItemView *view)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_label(new QLabel(m_viewport))
{
    setObjectName(QStringLiteral("EmptyListText"));
    m_label->setObjectName(QStringLiteral("EmptyListLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    m_label->setContentsMargins(12, 12, 12, 12);
    m_label->hide();
    m_viewport->installEventFilter(this);
    update();
}

EmptyListText *EmptyListText::Of(QAbstractItemView *view)
{
    if (auto *existing = view->findChild<EmptyListText *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EmptyListText(view);
}

void EmptyListText::SetText(const QString &text)
{
    m_label->setText(text);
    update();
}

QString EmptyListText::Text() const { return m_label->text(); }

bool EmptyListText::Shown() const { return !m_label->isHidden(); }

bool EmptyListText::eventFilter(QObject *watched, QEvent *event)
{
    // The view's model may be set or changed after this was made: looked at again whenever the
    // viewport is drawn or resized.
    if ((event->type() == QEvent::Paint || event->type() == QEvent::Resize) && watched == m_viewport)
        update();
    return QObject::eventFilter(watched, event);
}

void EmptyListText::update()
{
    QAbstractItemModel *model = m_view->model();
    if (model != m_model) {
        if (m_model)
            m_model->disconnect(this);
        m_model = model;
        if (model)
            for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                connect(model, signal, this, &EmptyListText::update);
        if (model) {
            connect(model, &QAbstractItemModel::modelReset, this, &EmptyListText::update);
            connect(model, &QAbstractItemModel::layoutChanged, this, &EmptyListText::update);
        }
    }
    const bool show = !m_label->text().isEmpty() && (!model || model->rowCount(m_view->rootIndex()) == 0);
    m_label->setGeometry(m_viewport->rect());
    if (show != Shown())
        m_label->setVisible(show);
}
