#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QTreeView;

// The Library page's controls: the query box, the result list (file, page, snippet with the
// matched words marked, size), the preview of the matched page and the indexing progress.
// LibraryController gives them their behaviour.
class LibraryPage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPage(QWidget *parent = nullptr);

    QLineEdit *FEditLibrary;
    QTreeView *ListLibrary;
    QScrollArea *PreviewArea;
    QLabel *PicLibraryPreview;
    QLabel *LblLibraryProgress;
    QSplitter *Splitter;
};
