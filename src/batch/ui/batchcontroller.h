#pragma once
#include "batch/batchengine.h"
#include "batch/partslist.h"
#include "kicad/projectparts.h"
#include "history/historyfile.h"
#include "search/searchresultsmodel.h"
#include "services/reportline.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DesktopMessage;
class DownloadPool;
class QAbstractItemView;
class QAction;
class QLineEdit;
class QWidget;

// A whole parts list from the window: a list file dropped on it, several lines pasted into the
// part box, or "Fetch a parts list..." in the Search list's context menu. One question, then a
// row per name in the Search list with its match and state, the usual Report lines, and at the
// end a summary dialog and a notification.
class BatchController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString()> SaveFolder;                            // the folder box's text
        std::function<void(const QString &, const QString &)> Report;   // label, text
        std::function<void(const QString &, const QString &)> Notify;   // title, text
        std::function<void()> Started; // the batch's rows are in: the window shows the Search page
        // Asks for a list file; empty when cancelled. Default: a file dialog.
        std::function<QString()> ChooseListFile;
        // Shows the summary; default: BatchSummaryDialog, modal.
        std::function<void(const QList<BatchItem> &, const QString &folder)> ShowSummary;
        // The window's history list, asked instead of reading History.log again on the window's
        // thread (see BatchEngine::Options::SavedInHistory). Default: the file is read.
        std::function<std::optional<QString>(const QString &link)> SavedInHistory;
        // Runs the function once the window's completion handling has recorded and reported
        // every file saved so far, so the batch's result comes after them. Default: at once.
        std::function<void(std::function<void()>)> AfterRecorded;
        // Asks for another folder for a project's datasheets, from `start`; empty when cancelled.
        // Default: a folder dialog.
        std::function<QString(const QString &start)> ChooseFolder;
        // Records and lists a datasheet copied from another folder, which the window's completion
        // handling never sees. Default: only reported.
        std::function<void(const HistoryRecord &)> RecordCopy;
    };

    // `pool` is the window's. The batch's rows go into `rows`, the search list's model, shown by
    // `searchList`. The window's own completion handling reports, lists and records each saved
    // file.
    BatchController(DownloadPool *pool, SearchResultsModel *rows, QAbstractItemView *searchList, QWidget *window,
                    Hooks hooks, QObject *parent = nullptr);
    ~BatchController() override;

    // Drop on `window`, Ctrl+V with line breaks in `partBox`, the context-menu entry on the
    // search list.
    void Install(QLineEdit *partBox);
    QAction *FetchListAction() const { return m_action; }
    // Tests answer the file dialog and catch the notification.
    void SetListFileChooser(std::function<QString()> choose) { m_hooks.ChooseListFile = std::move(choose); }
    void SetNotifier(std::function<void(const QString &, const QString &)> notify) { m_hooks.Notify = std::move(notify); }
    void SetFolderChooser(std::function<QString(const QString &)> choose) { m_hooks.ChooseFolder = std::move(choose); }

    // Each reads the names, asks, and starts. OfferFile reads on a pool thread and asks once the
    // list is read; false when a batch runs or a list is being read. OfferText: false when
    // nothing started (refused, answered No, a batch running).
    bool OfferFile(const QString &path);
    bool OfferText(const QString &text);
    bool IsReading() const { return m_reading; }
    void ChooseFile();

    bool IsRunning() const { return m_engine->IsRunning(); }
    void Cancel() { m_engine->Cancel(); }
    const BatchEngine &Engine() const { return *m_engine; }

signals:
    void RunningChanged(bool running);
    // A KiCad project's batch starts saving into `folder` (its datasheets folder or the one chosen).
    void SavingIntoProjectFolder(const QString &folder);
    void BatchFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool offer(const PartsList &list, const QString &source, std::function<Outcome<PartsList>(bool values)> reread);
    void writeLinks();
    void fillRows();
    void showRow(int index);
    SearchResultsModel::Row rowOf(int index) const;
    void told(); // the result line, the notification and the summary
    void report(const ReportLine &line) { m_hooks.Report(line.Label, line.Text); }
    void relayDownloads();
    void finished();

    DownloadPool *m_pool;
    QPointer<SearchResultsModel> m_rows;
    QPointer<QAbstractItemView> m_list;
    QPointer<QWidget> m_window;
    QPointer<QLineEdit> m_partBox;
    Hooks m_hooks;
    BatchEngine *m_engine;
    QAction *m_action;
    QString m_source;
    QString m_folder;
    DesktopMessage *m_message = nullptr;
    bool m_ownRows = false; // the search list shows this batch's rows (no search took it since)
    bool m_filling = false;
    std::shared_ptr<std::optional<ProjectParts>> m_project; // the project being fetched, if one
    bool m_writeLinks = false;
    bool m_reading = false; // a dropped or chosen list is being read
};
