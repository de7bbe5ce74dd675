#include "batchquestion.h"

#include "services/ui/msgboxex.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

BatchQuestion::BatchQuestion(PartsList list, const QString &source, std::function<Outcome<PartsList>(bool)> reread,
                             QWidget *parent)
    : QDialog(parent), m_list(std::move(list)), m_source(source), m_reread(std::move(reread)),
      m_question(new QLabel(this)), m_summary(new QLabel(this)), m_names(new QListWidget(this)),
      m_skipped(new QLabel(this)), m_showAll(new QPushButton(tr("显示全部..."), this)),
      m_values(new QCheckBox(tr("没有型号的零件也按其数值（Value、Comment）搜索"), this))
{
    setObjectName(QStringLiteral("BatchQuestion"));
    setWindowTitle(AppTitle());
    m_question->setObjectName(QStringLiteral("BatchQuestionText"));
    m_summary->setObjectName(QStringLiteral("BatchQuestionSummary"));
    m_names->setObjectName(QStringLiteral("BatchQuestionNames"));
    m_skipped->setObjectName(QStringLiteral("BatchQuestionSkipped"));
    m_showAll->setObjectName(QStringLiteral("BatchQuestionShowAll"));
    m_values->setObjectName(QStringLiteral("BatchQuestionValues"));
    for (QLabel *label : {m_question, m_summary, m_skipped}) {
        label->setTextFormat(Qt::PlainText); // names and file names are no markup
        label->setWordWrap(true);
    }
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_names->setSelectionMode(QAbstractItemView::NoSelection);
    m_values->setVisible(bool(m_reread));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    m_yes = buttons->button(QDialogButtonBox::Yes);
    m_yes->setObjectName(QStringLiteral("BatchQuestionYes"));
    buttons->button(QDialogButtonBox::No)->setObjectName(QStringLiteral("BatchQuestionNo"));
    buttons->button(QDialogButtonBox::No)->setDefault(true); // fetching hundreds by a stray Enter costs
    buttons->addButton(m_showAll, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_showAll, &QPushButton::clicked, this, [this] { show(true); });
    connect(m_values, &QCheckBox::toggled, this, &BatchQuestion::valuesToggled);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(m_summary);
    layout->addWidget(m_names);
    layout->addWidget(m_skipped);
    layout->addWidget(m_values);
    layout->addWidget(buttons);
    resize(560, 420);
    show(false);
}

void BatchQuestion::show(bool all)
{
    m_question->setText(tr("在 %2 里找到 %1 个型号，下载它们的数据手册吗？").arg(m_list.Names.size()).arg(m_source));
    // A list that gives names only with values: its reason, until the box is ticked.
    m_summary->setText(m_list.Format.isEmpty() ? m_list.Notes.value(0) : m_list.Summary(m_source));
    m_yes->setEnabled(!m_list.Names.isEmpty());
    m_names->clear();
    const qsizetype shown = all ? m_list.Names.size() : std::min<qsizetype>(FirstNames, m_list.Names.size());
    m_names->addItems(m_list.Names.mid(0, shown));
    if (all) {
        for (const SkippedName &s : std::as_const(m_list.Skipped))
            m_names->addItem(tr("%1（跳过：%2）").arg(s.Name, s.Why));
        for (const QString &name : std::as_const(m_list.TooShort))
            m_names->addItem(tr("%1（跳过：不足三个字符）").arg(name));
    } else if (shown < m_list.Names.size()) {
        m_names->addItem(tr("……还有 %1 个").arg(m_list.Names.size() - shown));
    }
    QStringList skipped;
    if (m_list.NotFitted > 0)
        skipped << tr("%1 个未装配").arg(m_list.NotFitted);
    if (m_list.ValuesSkipped > 0)
        skipped << tr("%1 个只有数值").arg(m_list.ValuesSkipped);
    if (!m_list.TooShort.isEmpty())
        skipped << tr("%1 个不足三个字符").arg(m_list.TooShort.size());
    QString text = skipped.isEmpty() ? QString() : tr("跳过：%1。").arg(skipped.join(tr("，")));
    for (const QString &note : m_list.Notes.mid(m_list.Format.isEmpty() ? 1 : 0, 3))
        text += QLatin1Char('\n') + note;
    m_skipped->setText(text.trimmed());
    m_skipped->setVisible(!text.trimmed().isEmpty());
    m_showAll->setEnabled(!all && (shown < m_list.Names.size() || !m_list.Skipped.isEmpty() || !m_list.TooShort.isEmpty()));
}

void BatchQuestion::AskProject(const QString &folder, std::function<QString(const QString &)> choose)
{
    m_folder = folder;
    m_folderText = new QLabel(this);
    m_folderText->setObjectName(QStringLiteral("BatchQuestionFolder"));
    m_folderText->setTextFormat(Qt::PlainText);
    m_folderText->setWordWrap(true);
    auto *change = new QPushButton(tr("更改..."), this);
    change->setObjectName(QStringLiteral("BatchQuestionChangeFolder"));
    m_writeLinks = new QCheckBox(tr("把数据手册链接写入原理图"), this);
    m_writeLinks->setObjectName(QStringLiteral("BatchQuestionWriteLinks"));
    m_writeLinks->setChecked(false); // the user's schematics change only when asked
    const auto showFolder = [this] { m_folderText->setText(tr("保存到 %1 吗？").arg(QDir::toNativeSeparators(m_folder))); };
    showFolder();
    connect(change, &QPushButton::clicked, this, [this, choose, showFolder] {
        if (const QString chosen = choose(m_folder); !chosen.isEmpty()) {
            m_folder = chosen;
            showFolder();
        }
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_folderText, 1);
    row->addWidget(change);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const int at = layout->indexOf(m_values) + 1;
    layout->insertLayout(at, row);
    layout->insertWidget(at + 1, m_writeLinks);
}

bool BatchQuestion::WriteLinks() const { return m_writeLinks && m_writeLinks->isChecked(); }

void BatchQuestion::valuesToggled(bool on)
{
    Outcome<PartsList> read = m_reread(on);
    if (read) {
        m_list = *std::move(read);
    } else {
        // Without values nothing may be left: the box stays as it was, and says why.
        m_list.Names.clear();
        m_list.Notes = {read.reason()};
    }
    show(false);
}
