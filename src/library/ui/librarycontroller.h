#pragma once
#include "library/libraryindexer.h"
#include "services/outcome.h"
#include "services/threadowned.h"

#include <QProcess>
#include <QImage>
#include <QObject>
#include <QThread>

#include <optional>


class LibraryFolderModel;
class LibraryPage;
class LibrarySearcher;
struct LibraryResult;
class LibraryResultModel;
class QTimer;

// The Library page's behaviour: results as the user types (debounced), best first; Enter or a
// double-click opens the PDF with the desktop; the selected result's page is rendered in the
// preview; the indexer runs in its own thread and reports "indexed 1,234 of 20,000".
class LibraryController : public QObject {
    Q_OBJECT
public:
    static constexpr int DebounceMs = 150;
    static constexpr int RefreshMs = 1000; // results follow the indexer at most this often
    static constexpr int FolderPauseMs = 500; // a folder typed in is taken once the typing pauses

    LibraryController(LibraryPage *page, LibraryIndexer::Options options, QObject *parent = nullptr);
    ~LibraryController() override;

    // The save folder, at start-up and whenever it changes: the index is brought up to date.
    void SetFolder(const QString &folder);
    // A project's datasheet folder a batch saves into: kept in Library.folders and indexed from
    // now on, listed on the page. Fails (still indexed for this run) when the list cannot be written.
    Outcome<void> AddFolder(const QString &folder);
    // The folders the library holds, the save folder first.
    QStringList Folders() const;
    // A saved download that just landed; with what the site's search row said of it, the
    // library finds it by those words too, while its History record lasts.
    void IndexFile(const QString &path, const QString &partNo = {}, const QString &description = {});
    // Asked for by the user (F5): the folder is looked through again. Files that come and go
    // are followed without it.
    void Refresh();

    // While files are being extracted, "indexed 1,234 of 20,000"; after a pass that could not
    // write the index, why ("cannot write the library: ..."); empty otherwise (for the progress
    // corner).
    QString ProgressText() const { return m_progressText; }
    LibraryResultModel *Model() const { return m_model; }
    // The default PDF viewer's program when results open at their page in it; empty otherwise.
    QString PageViewer() const { return m_viewerProgram; }

signals:
    void ProgressTextChanged(const QString &text);
    void ResultsShown(int count);
    void PreviewShown(const QString &path, int page);

private:
    void search();
    void showEmptyText();
    void showResults(quint64 generation, const QList<LibraryResult> &results);
    void openCurrent();
    void requestPreview();
    void renderInWorker(const QString &path, int page, int width, const QString &query);
    void stopPreviewWorker();
    void showPreview(const QImage &image);
    void onProgress(int done, int total);
    void onFinished(const Outcome<void> &pass);
    void sendFolders(); // to the indexer and the folder list
    void dropSelectedFolder();
    bool eventFilter(QObject *watched, QEvent *event) override;

    LibraryPage *m_page;
    LibraryResultModel *m_model;
    QTimer *m_debounce;
    QTimer *m_refresh;
    QTimer *m_folderPause;
    QString m_folder;
    QString m_database;
    QStringList m_kept; // the project folders, as in Library.folders
    LibraryFolderModel *m_folders;
    std::optional<ThreadOwned<LibraryIndexer>> m_indexer;
    ThreadOwned<LibrarySearcher> m_searcher;
    quint64 m_generation = 0;    // of the newest query sent
    bool m_shown = true;         // the newest query's results are in the list
    bool m_openWhenShown = false;
    QString m_progressText;
    QString m_writeError; // of the pass under way
    QString m_rebuilt;    // why Library.db was made anew, until the pass after it ends
    QString m_lastQuery;
    QString m_workerProgram; // draws previews in a process of its own
    int m_previewTimeLimitMs;
    QProcess *m_previewWorker = nullptr; // the newest request's
    QTimer *m_previewTimer;
    QString m_previewPath;
    int m_previewPage = 0;
    QString m_previewQuery; // whose words the preview marks
    // The default PDF viewer, when it is one whose page option is known (looked up once, away
    // from the window's thread): results open at their page.
    QString m_viewerEntry;
    QString m_viewerProgram;
};
