#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTreeView;

// The Library page's controls: the query box, the result list (file, page, snippet with the
// matched words marked, size), the preview of the matched page, the indexing progress and the
// folders it holds.
// LibraryController gives them their behaviour.
class LibraryPage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPage(QWidget *parent = nullptr);

    // Below this width the preview goes under the list, so the snippets keep their room.
    static constexpr int SideBySideWidth = 560;

signals:
    // The preview pane changed its width (a new layout or the splitter moved).
    void PreviewResized();

public:
    QLineEdit *FEditLibrary;
    QTreeView *ListLibrary;
    QScrollArea *PreviewArea;
    QLabel *PicLibraryPreview;
    QLabel *LblLibraryProgress;
    QSplitter *Splitter;
    QListView *ListLibraryFolders;          // the folders the library holds
    QPushButton *PButtonDropLibraryFolder;  // drops the selected project folder from the library

protected:
    void resizeEvent(QResizeEvent *event) override;
};
