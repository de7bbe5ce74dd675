#include "librarycontroller.h"

#include "library/libraryfolders.h"
#include "library/libraryresultmodel.h"
#include "library/pdfviewer.h"
#include "library/librarysearcher.h"
#include "librarypage.h"
#include "services/ui/emptylisttext.h"
#include "services/ui/shellopen.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

LibraryController::LibraryController(LibraryPage *page, LibraryIndexer::Options options, QObject *parent)
    : QObject(parent),
      m_page(page),
      m_model(new LibraryResultModel(this)),
      m_debounce(new QTimer(this)),
      m_refresh(new QTimer(this)),
      m_folderPause(new QTimer(this)),
      m_database(options.Database),
      m_kept(LibraryFolders::Read(options.Database)),
      m_folders(new LibraryFolderModel(this)),
      m_searcher(std::make_unique<LibrarySearcher>(options.Database), QStringLiteral("library search")),
      m_workerProgram(options.Program),
      m_previewTimeLimitMs(options.FileTimeLimitMs),
      m_previewTimer(new QTimer(this))
{
    m_page->ListLibrary->setModel(m_model);
    QHeaderView *header = m_page->ListLibrary->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(LibraryResultModel::ColumnSnippet, QHeaderView::Stretch);
    // Narrow enough for the window's small page; the snippet takes what is left.
    header->setMinimumSectionSize(24);
    header->resizeSection(LibraryResultModel::ColumnName, 110);
    header->resizeSection(LibraryResultModel::ColumnPage, 36);
    header->resizeSection(LibraryResultModel::ColumnSize, 64);

    showEmptyText();
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(DebounceMs);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(RefreshMs);
    m_folderPause->setSingleShot(true);
    m_folderPause->setInterval(FolderPauseMs);
    connect(m_folderPause, &QTimer::timeout, this, &LibraryController::sendFolders);
    m_folders->SetFolders(m_folder, m_kept);
    m_page->ListLibraryFolders->setModel(m_folders);
    connect(m_page->ListLibraryFolders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                m_page->PButtonDropLibraryFolder->setEnabled(current.data(LibraryFolderModel::DroppableRole).toBool());
            });
    connect(m_folders, &QAbstractItemModel::modelReset, this, [this] { m_page->PButtonDropLibraryFolder->setEnabled(false); });
    connect(m_page->PButtonDropLibraryFolder, &QPushButton::clicked, this, &LibraryController::dropSelectedFolder);
    connect(m_debounce, &QTimer::timeout, this, &LibraryController::search);
    connect(m_refresh, &QTimer::timeout, this, &LibraryController::search);
    connect(m_page->FEditLibrary, &QLineEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
    connect(m_page->FEditLibrary, &QLineEdit::returnPressed, this, [this] {
        if (m_debounce->isActive())
            search();
        if (m_shown)
            openCurrent();
        else
            m_openWhenShown = true; // the results of what was typed are on their way
    });
    connect(m_page->ListLibrary, &QAbstractItemView::activated, this, &LibraryController::openCurrent);
    connect(m_page->ListLibrary->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LibraryController::requestPreview);
    m_previewTimer->setSingleShot(true);
    connect(m_previewTimer, &QTimer::timeout, this, [this] {
        if (m_previewWorker)
            m_previewWorker->kill(); // a page that hangs the PDF library: reported as not shown
    });
    m_page->FEditLibrary->installEventFilter(this);
    // A wider or narrower pane gets the page drawn again at its new width.
    connect(m_page, &LibraryPage::PreviewResized, this, [this] {
        m_previewPath.clear();
        requestPreview();
    });

    options.Watch = true;
    m_indexer.emplace(std::make_unique<LibraryIndexer>(std::move(options)), QStringLiteral("library indexer"),
                      QThread::LowPriority);
    connect(m_indexer->get(), &LibraryIndexer::Progress, this, &LibraryController::onProgress);
    connect(m_indexer->get(), &LibraryIndexer::Finished, this, &LibraryController::onFinished);
    connect(m_indexer->get(), &LibraryIndexer::WriteFailed, this, [this](const QString &error) { m_writeError = error; });
    connect(m_indexer->get(), &LibraryIndexer::Rebuilt, this, [this](const QString &why) { m_rebuilt = why; });
    connect(m_indexer->get(), &LibraryIndexer::FileIndexed, this, [this] {
        if (!m_page->FEditLibrary->text().trimmed().isEmpty() && !m_refresh->isActive())
            m_refresh->start();
    });

    // xdg-mime is a shell script: asked once, on a pool thread.
    QThreadPool::globalInstance()->start([self = QPointer<LibraryController>(this)] {
        const QString entry = PdfViewer::DefaultEntry();
        const QString program = PdfViewer::EntryProgram(entry);
        if (!program.isEmpty())
            QMetaObject::invokeMethod(qApp, [self, entry, program] {
                if (self) {
                    self->m_viewerEntry = entry;
                    self->m_viewerProgram = program;
                }
            });
    });

    connect(m_searcher.get(), &LibrarySearcher::Found, this, &LibraryController::showResults);
}

LibraryController::~LibraryController()
{
    // The indexer ends in its own thread: its worker processes are killed there.
    m_indexer->Stop();
    m_searcher->disconnect(this);
    m_searcher.Stop();
    stopPreviewWorker();
}

void LibraryController::SetFolder(const QString &folder)
{
    m_folder = folder;
    m_folderPause->start();
}

void LibraryController::IndexFile(const QString &path, const QString &partNo, const QString &description)
{
    if (m_folderPause->isActive()) {
        // The folder is taken first, so the file counts as one of its own.
        m_folderPause->stop();
        sendFolders();
    }
    if (partNo.isEmpty() && description.isEmpty())
        QMetaObject::invokeMethod(m_indexer->get(), [indexer = m_indexer->get(), path] { indexer->IndexFile(path); });
    else
        QMetaObject::invokeMethod(m_indexer->get(), [indexer = m_indexer->get(), path, partNo, description] {
            indexer->SiteSaid(path, partNo, description);
        });
}

Outcome<void> LibraryController::AddFolder(const QString &folder)
{
    if (!m_folder.isEmpty() && LibraryFolders::All(m_folder, {folder}).size() < 2)
        return {}; // the save folder: held anyway
    const Outcome<void> added = LibraryFolders::Add(m_database, folder);
    const QStringList kept = LibraryFolders::Read(m_database);
    m_kept = added ? kept : LibraryFolders::All(QString(), kept + m_kept + QStringList{folder});
    m_folderPause->stop();
    sendFolders();
    return added;
}

QStringList LibraryController::Folders() const { return LibraryFolders::All(m_folder, m_kept); }

void LibraryController::sendFolders()
{
    m_folders->SetFolders(m_folder, m_kept);
    QMetaObject::invokeMethod(m_indexer->get(), [indexer = m_indexer->get(), folders = Folders()] { indexer->SetFolders(folders); });
}

void LibraryController::dropSelectedFolder()
{
    const QModelIndex current = m_page->ListLibraryFolders->currentIndex();
    if (!current.data(LibraryFolderModel::DroppableRole).toBool())
        return;
    const QString folder = current.data(LibraryFolderModel::PathRole).toString();
    if (const Outcome<void> dropped = LibraryFolders::Drop(m_database, folder); !dropped)
        m_page->LblLibraryProgress->setText(dropped.reason());
    m_kept.removeAll(folder);
    m_folderPause->stop();
    sendFolders();
}

void LibraryController::Refresh()
{
    if (m_folderPause->isActive())
        return; // the folder being typed is taken in a moment anyway
    QMetaObject::invokeMethod(m_indexer->get(), &LibraryIndexer::Refresh);
}

void LibraryController::search()
{
    m_debounce->stop();
    m_refresh->stop();
    m_shown = false;
    m_searcher->Request(++m_generation, m_page->FEditLibrary->text());
}

void LibraryController::showResults(quint64 generation, const QList<LibraryResult> &results)
{
    if (generation != m_generation)
        return; // the user typed on meanwhile
    m_shown = true;
    // The selected result stays selected when the index grows under the same query.
    const QString text = m_page->FEditLibrary->text();
    const QModelIndex current = m_page->ListLibrary->currentIndex();
    const bool refresh = text == std::exchange(m_lastQuery, text);
    const QString keepPath = refresh ? current.data(LibraryResultModel::PathRole).toString() : QString();
    const int keepPage = current.data(LibraryResultModel::PageRole).toInt();
    m_model->SetResults(results);
    int row = 0;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->Results()[i].Path == keepPath && m_model->Results()[i].Page == keepPage) {
            row = i;
            break;
        }
    }
    showEmptyText();
    if (m_model->rowCount() > 0)
        m_page->ListLibrary->setCurrentIndex(m_model->index(row, 0));
    else
        requestPreview();
    emit ResultsShown(m_model->rowCount());
    if (std::exchange(m_openWhenShown, false))
        openCurrent();
}

void LibraryController::showEmptyText()
{
    const bool typed = !m_page->FEditLibrary->text().trimmed().isEmpty();
    EmptyListText::Of(m_page->ListLibrary)
        ->SetText(typed ? tr("No datasheet holds these words") : tr("Type words found inside your datasheets"));
}

void LibraryController::openCurrent()
{
    const QModelIndex current = m_page->ListLibrary->currentIndex();
    const QString path = current.isValid() ? current.data(LibraryResultModel::PathRole).toString() : QString();
    if (path.isEmpty())
        return;
    const std::optional<PdfViewer::Command> atPage =
        PdfViewer::AtPage(m_viewerEntry, m_viewerProgram, path, current.data(LibraryResultModel::PageRole).toInt());
    if (!atPage || !QProcess::startDetached(atPage->Program, atPage->Arguments))
        ShellOpen(path);
}

void LibraryController::requestPreview()
{
    const QModelIndex current = m_page->ListLibrary->currentIndex();
    const QString path = current.data(LibraryResultModel::PathRole).toString();
    const int page = current.data(LibraryResultModel::PageRole).toInt();
    if (path == m_previewPath && page == m_previewPage && m_lastQuery == m_previewQuery && !path.isEmpty())
        return;
    m_previewPath = path;
    m_previewPage = page;
    m_previewQuery = m_lastQuery;
    stopPreviewWorker();
    if (path.isEmpty()) {
        m_page->PicLibraryPreview->clear();
        return;
    }
    const QScrollArea *area = m_page->PreviewArea;
    const int width = std::max(120, area->viewport()->width() - area->verticalScrollBar()->sizeHint().width());
    renderInWorker(path, page, width, m_previewQuery);
}

void LibraryController::renderInWorker(const QString &path, int page, int width, const QString &query)
{
    // A PDF whose text was read may still crash or hang the library when drawn (images, fonts):
    // drawn in a child process, that ends the child, not the program.
    auto *worker = new QProcess(this);
    m_previewWorker = worker;
    worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto ended = [this, worker](const QImage &image) {
        m_previewWorker = nullptr;
        m_previewTimer->stop();
        worker->deleteLater();
        showPreview(image);
    };
    connect(worker, &QProcess::finished, this, [worker, ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0 ? QImage::fromData(worker->readAllStandardOutput(), "PNG") : QImage());
    });
    connect(worker, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended({});
    });
    m_previewTimer->start(m_previewTimeLimitMs);
    worker->start(m_workerProgram,
                  {QStringLiteral("--preview-worker"), path, QString::number(page), QString::number(width), query});
}

void LibraryController::stopPreviewWorker()
{
    QProcess *worker = std::exchange(m_previewWorker, nullptr);
    if (!worker)
        return;
    m_previewTimer->stop();
    worker->disconnect(this); // its answer is no longer wanted
    if (worker->state() == QProcess::NotRunning) {
        worker->deleteLater();
        return;
    }
    // Gone once it has ended: the window does not wait for it.
    connect(worker, &QProcess::finished, worker, &QObject::deleteLater);
    worker->kill();
}

void LibraryController::showPreview(const QImage &image)
{
    m_page->PicLibraryPreview->setPixmap(QPixmap::fromImage(image));
    if (image.isNull())
        m_page->PicLibraryPreview->setText(tr("This page cannot be shown."));
    emit PreviewShown(m_previewPath, m_previewPage);
}

void LibraryController::onProgress(int done, int total)
{
    // While a made-anew library fills, the count says why it starts from nothing.
    if (done >= total)
        m_rebuilt.clear();
    const QString text = m_rebuilt.isEmpty() ? LibraryIndexer::ProgressText(done, total)
                                             : LibraryIndexer::ProgressText(done, total) + QStringLiteral(" (") + m_rebuilt + u')';
    m_page->LblLibraryProgress->setText(text);
    m_progressText = done < total ? text : QString();
    emit ProgressTextChanged(m_progressText);
}

void LibraryController::onFinished(const Outcome<void> &pass)
{
    // A library that cannot be written stays said in the corner until a pass moves on.
    m_progressText = std::exchange(m_writeError, {});
    m_folders->Recheck(); // a pass follows a folder that came or went
    if (!pass)
        m_page->LblLibraryProgress->setText(pass.reason());
    emit ProgressTextChanged(m_progressText);
    if (!m_page->FEditLibrary->text().trimmed().isEmpty())
        search();
}

bool LibraryController::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the query box walk the results, so the hands stay on the keys.
    if (watched == m_page->FEditLibrary && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QCoreApplication::sendEvent(m_page->ListLibrary, event);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
