#include "librarypage.h"

#include "library/libraryresultmodel.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Draws the snippet column as rich text, so the matched words stand out.
class SnippetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != LibraryResultModel::ColumnSnippet) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(item.font);
        document.setHtml(index.data(LibraryResultModel::SnippetHtmlRole).toString());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = item.palette;
        const bool selected = item.state & QStyle::State_Selected;
        context.palette.setColor(QPalette::Text, item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect area = item.rect.adjusted(3, 0, -3, 0);
        painter->save();
        painter->setClipRect(area);
        painter->translate(area.left(), area.top() + (area.height() - document.size().height()) / 2);
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};
} // namespace

LibraryPage::LibraryPage(QWidget *parent) : QWidget(parent)
{
    FEditLibrary = new QLineEdit(this);
    FEditLibrary->setObjectName(QStringLiteral("FEditLibrary"));
    FEditLibrary->setPlaceholderText(tr("Words inside the datasheets: \"quoted phrase\", prefix*, -word"));
    FEditLibrary->setClearButtonEnabled(true);
    FEditLibrary->setToolTip(tr("Finds the save folder's datasheets by the words inside them"));

    LblLibraryProgress = new QLabel(this);
    LblLibraryProgress->setObjectName(QStringLiteral("LblLibraryProgress"));
    LblLibraryProgress->setToolTip(tr("How many of the save folder's PDFs the library holds"));

    ListLibrary = new QTreeView(this);
    ListLibrary->setObjectName(QStringLiteral("ListLibrary"));
    ListLibrary->setToolTip(tr("Best match first; Enter or a double-click opens the PDF"));
    ListLibrary->setRootIsDecorated(false);
    ListLibrary->setUniformRowHeights(true);
    ListLibrary->setAllColumnsShowFocus(true);
    ListLibrary->setSelectionMode(QAbstractItemView::SingleSelection);
    ListLibrary->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListLibrary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListLibrary->setItemDelegate(new SnippetDelegate(ListLibrary));

    PicLibraryPreview = new QLabel;
    PicLibraryPreview->setObjectName(QStringLiteral("PicLibraryPreview"));
    PicLibraryPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PreviewArea = new QScrollArea(this);
    PreviewArea->setObjectName(QStringLiteral("PreviewArea"));
    PreviewArea->setWidget(PicLibraryPreview);
    PreviewArea->setWidgetResizable(true);
    PreviewArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(ListLibrary);
    Splitter->addWidget(PreviewArea);
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    Splitter->setSizes({600, 400}); // taken as proportions when first laid out
    Splitter->setChildrenCollapsible(false);
    PreviewArea->setMinimumSize(120, 60);

    connect(Splitter, &QSplitter::splitterMoved, this, &LibraryPage::PreviewResized);

    ListLibraryFolders = new QListView(this);
    ListLibraryFolders->setObjectName(QStringLiteral("ListLibraryFolders"));
    ListLibraryFolders->setToolTip(tr("The folders whose PDFs the library holds: the save folder and the "
                                      "datasheet folders of KiCad projects fetched into"));
    ListLibraryFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListLibraryFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    ListLibraryFolders->setUniformItemSizes(true);
    // A few rows: the results keep the page.
    ListLibraryFolders->setMaximumHeight(ListLibraryFolders->fontMetrics().height() * 3 + 8);
    PButtonDropLibraryFolder = new QPushButton(tr("Drop Folder"), this);
    PButtonDropLibraryFolder->setObjectName(QStringLiteral("PButtonDropLibraryFolder"));
    PButtonDropLibraryFolder->setToolTip(tr("Takes the selected project folder's PDFs out of the library; "
                                            "the files stay on disk"));
    PButtonDropLibraryFolder->setEnabled(false);

    auto *folders = new QHBoxLayout;
    folders->addWidget(ListLibraryFolders, 1);
    folders->addWidget(PButtonDropLibraryFolder, 0, Qt::AlignTop);

    auto *top = new QHBoxLayout;
    top->addWidget(FEditLibrary, 1);
    top->addWidget(LblLibraryProgress);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(Splitter, 1);
    layout->addLayout(folders);
}

void LibraryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Qt::Orientation wanted = width() < SideBySideWidth ? Qt::Vertical : Qt::Horizontal;
    if (Splitter->orientation() == wanted)
        return;
    Splitter->setOrientation(wanted);
    const int room = wanted == Qt::Vertical ? Splitter->height() : Splitter->width();
    Splitter->setSizes({room * 3 / 5, room * 2 / 5});
    emit PreviewResized();
}
