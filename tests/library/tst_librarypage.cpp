#include "libraryfixture.h"
#include "library/extractworker.h"
#include "library/libraryresultmodel.h"
#include "library/ocrworker.h"
#include "library/ui/librarycontroller.h"
#include "library/ui/librarypage.h"
#include "library/pagepreview.h"
#include "services/translations.h"
#include "services/ui/emptylisttext.h"
#include "urlcatcher.h"

#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace LibraryFixture;

// The Library page on its own, typed into and clicked like a user does.
class tst_LibraryPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<LibraryPage> m_page;
    std::unique_ptr<LibraryController> m_controller;

    QString pdf(const QString &name) const { return QDir(m_folder).filePath(name); }

    void start(int timeLimitMs = 60000)
    {
        m_page = std::make_unique<LibraryPage>();
        m_page->resize(900, 500);
        m_controller = std::make_unique<LibraryController>(
            m_page.get(), Options(QDir(m_dir->path()).filePath(QStringLiteral("Library.db")), timeLimitMs));
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_controller->SetFolder(m_folder);
    }

    // Clears the box and types `text` key by key.
    void type(const QString &text)
    {
        m_page->FEditLibrary->clear();
        QTest::keyClicks(m_page->FEditLibrary, text);
    }

    QString cell(int row, int column) const
    {
        return m_controller->Model()->index(row, column).data().toString();
    }

    QRect rowRect(int row) const
    {
        return m_page->ListLibrary->visualRect(m_controller->Model()->index(row, LibraryResultModel::ColumnName));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = QDir(m_dir->path()).filePath(QStringLiteral("save"));
        QDir().mkpath(m_folder);
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("VLR1117.pdf")), DatasheetPages(QStringLiteral("VLR1117"), 4)));
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("VLM3021.pdf")), DatasheetPages(QStringLiteral("VLM3021"), 2)));
    }

    void cleanup()
    {
        qunsetenv(ExtractWorker::CrashOnVariable);
        qunsetenv(ExtractWorker::HangOnVariable);
        qunsetenv(OcrWorker::HangOnVariable);
        Translations::Install(QString());
        m_controller.reset();
        m_page.reset();
    }

    void findsPageThreeOpensItAndShowsIt()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        QTRY_VERIFY(m_controller->ProgressText().isEmpty()); // the progress corner is free again

        QSignalSpy shown(m_controller.get(), &LibraryController::PreviewShown);
        type(QStringLiteral("marker3word"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 1);
        QCOMPARE(cell(0, LibraryResultModel::ColumnName), QStringLiteral("VLR1117.pdf"));
        QCOMPARE(cell(0, LibraryResultModel::ColumnPage), QStringLiteral("3"));
        QVERIFY(m_controller->Model()->index(0, LibraryResultModel::ColumnSnippet)
                    .data(LibraryResultModel::SnippetHtmlRole).toString().contains(QLatin1String("<b>marker3word</b>")));
        QVERIFY(cell(0, LibraryResultModel::ColumnSize).endsWith(QLatin1String("KB")));

        // The preview is page 3 of that file, as the PDF library draws it at that width, with
        // the word found marked on it.
        QVERIFY(shown.wait(10000) || !shown.isEmpty());
        QCOMPARE(shown.last(), (QList<QVariant>{pdf(QStringLiteral("VLR1117.pdf")), 3}));
        const QImage preview = m_page->PicLibraryPreview->pixmap().toImage();
        QVERIFY(!preview.isNull());
        const QImage expected = RenderPdfPage(pdf(QStringLiteral("VLR1117.pdf")), 3, preview.width(), QStringLiteral("marker3word"));
        QCOMPARE(preview.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(expected != RenderPdfPage(pdf(QStringLiteral("VLR1117.pdf")), 3, preview.width()).convertToFormat(expected.format()));
        QVERIFY(preview != RenderPdfPage(pdf(QStringLiteral("VLR1117.pdf")), 2, preview.width()).convertToFormat(preview.format()));

        // Enter in the box opens it with the desktop; so does a double-click on the row.
        UrlCatcher catcher;
        QTest::keyClick(m_page->FEditLibrary, Qt::Key_Return);
        QCOMPARE(catcher.Opened, QStringList{pdf(QStringLiteral("VLR1117.pdf"))});
        QTest::mouseClick(m_page->ListLibrary->viewport(), Qt::LeftButton, {}, rowRect(0).center());
        QTest::mouseDClick(m_page->ListLibrary->viewport(), Qt::LeftButton, {}, rowRect(0).center());
        QCOMPARE(catcher.Opened.size(), 2);
    }

    // A name hit says so where the page number goes; the same bytes elsewhere are named after
    // the snippet rather than given a row of their own.
    void nameHitAndCopiesShown()
    {
        QVERIFY(PdfFixtures::WriteImagePdf(pdf(QStringLiteral("LM10_2.pdf"))));
        QVERIFY(QFile::copy(pdf(QStringLiteral("LM10_2.pdf")), pdf(QStringLiteral("scan.pdf"))));
        QVERIFY(QFile::copy(pdf(QStringLiteral("VLR1117.pdf")), pdf(QStringLiteral("VLR1117 (1).pdf"))));
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(5, 5), 30000);
        type(QStringLiteral("LM10"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 1);
        QCOMPARE(cell(0, LibraryResultModel::ColumnName), QStringLiteral("LM10_2.pdf"));
        QCOMPARE(cell(0, LibraryResultModel::ColumnPage), QStringLiteral("文件名"));
        // The copies are known once the text pass has read them through; the query is asked
        // again when the pass ends, which may be after OCR of the two scans.
        QTRY_VERIFY2_WITH_TIMEOUT(
            cell(0, LibraryResultModel::ColumnSnippet).endsWith(QStringLiteral("另见：") + pdf(QStringLiteral("scan.pdf"))),
            qPrintable(cell(0, LibraryResultModel::ColumnSnippet)), 30000);
        type(QStringLiteral("marker3word"));
        QTRY_COMPARE(cell(0, LibraryResultModel::ColumnPage), QStringLiteral("3"));
        QCOMPARE(m_controller->Model()->rowCount(), 1);
        QVERIFY(m_controller->Model()->index(0, LibraryResultModel::ColumnSnippet)
                    .data(LibraryResultModel::SnippetHtmlRole)
                    .toString()
                    .endsWith(QStringLiteral("<i>另见：%1</i>").arg(pdf(QStringLiteral("VLR1117 (1).pdf")).toHtmlEscaped())));
    }

    // The counts in the language chosen, the scans' among them; a hit read by OCR is marked.
    void scanProgressAndMark_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("indexed");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("mark");
        QTest::newRow("built-in") << QString() << QStringLiteral("已索引 4 / 4") << QStringLiteral("正在识别扫描页：%1 / 2")
                                  << QStringLiteral("（OCR）");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("indexed 4 of 4") << QStringLiteral("reading scanned pages: %1 of 2")
                            << QStringLiteral("(OCR)");
    }
    void scanProgressAndMark()
    {
        QFETCH(QString, language);
        QFETCH(QString, indexed);
        QFETCH(QString, reading);
        QFETCH(QString, mark);
        if (!OcrWorker::Available())
            QSKIP("built without Tesseract");
        QVERIFY(Translations::Install(language));
        // One scan holds its reader until the time limit: the count of the scans stays in view.
        qputenv(OcrWorker::HangOnVariable, "stuck");
        QVERIFY(PdfFixtures::WriteScannedPdf(pdf(QStringLiteral("stuck.pdf")), {QStringLiteral("Quartz oscillator")}));
        QVERIFY(PdfFixtures::WriteScannedPdf(pdf(QStringLiteral("scan.pdf")), {QStringLiteral("Bandgap reference BGR4410")}));
        start(3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->LblLibraryProgress->text() == reading.arg(0)
                                     || m_page->LblLibraryProgress->text() == reading.arg(1),
                                 30000);
        QCOMPARE(m_controller->ProgressText(), m_page->LblLibraryProgress->text());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), indexed, 30000);
        QVERIFY(m_controller->ProgressText().isEmpty());

        type(QStringLiteral("BGR4410"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 1);
        QCOMPARE(cell(0, LibraryResultModel::ColumnName), QStringLiteral("scan.pdf"));
        QCOMPARE(cell(0, LibraryResultModel::ColumnPage), QStringLiteral("1"));
        QVERIFY2(cell(0, LibraryResultModel::ColumnSnippet).startsWith(mark + u' '), qPrintable(cell(0, LibraryResultModel::ColumnSnippet)));
        type(QStringLiteral("marker1word"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 2);
        QVERIFY(!cell(0, LibraryResultModel::ColumnSnippet).contains(mark));
    }

    void typingRulesAndSelection()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        QSignalSpy results(m_controller.get(), &LibraryController::ResultsShown);

        // Results wait for a pause in the typing: one search for the whole word.
        type(QStringLiteral("regulator"));
        QVERIFY(results.wait(5000));
        QCOMPARE(results.size(), 1);
        QCOMPARE(m_controller->Model()->rowCount(), 2);

        // Syntax the user did not mean finds nothing and shows no error.
        for (const QString &odd : {QStringLiteral("NEAR("), QStringLiteral("\""), QStringLiteral("*"), QStringLiteral("body:")}) {
            results.clear();
            type(odd);
            QVERIFY(results.wait(5000));
            QCOMPARE(m_controller->Model()->rowCount(), 0);
            QCOMPARE(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2));
        }

        // A part number with letters too many finds its nearest family, marked so.
        type(QStringLiteral("VLR1117QX"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 1);
        QVERIFY(cell(0, LibraryResultModel::ColumnSnippet).startsWith(QLatin1String("nearest: VLR1117 ")));

        // Prefix and exclusion; Down in the box walks the list.
        type(QStringLiteral("VLR11* -vlm3021"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 1);
        type(QStringLiteral("datasheet"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 2);
        QCOMPARE(m_page->ListLibrary->currentIndex().row(), 0);
        QTest::keyClick(m_page->FEditLibrary, Qt::Key_Down);
        QCOMPARE(m_page->ListLibrary->currentIndex().row(), 1);
        QVERIFY(m_page->FEditLibrary->hasFocus());

        // Enter straight after the typing opens the best result once it is there.
        UrlCatcher catcher;
        type(QStringLiteral("vlm3021"));
        QTest::keyClick(m_page->FEditLibrary, Qt::Key_Return);
        QTRY_COMPARE(catcher.Opened, QStringList{pdf(QStringLiteral("VLM3021.pdf"))});
    }

    // The preview marks each word the query finds, in its other forms too, and nothing else.
    void previewMarksTheWordsFound()
    {
        const QString path = pdf(QStringLiteral("marks.pdf"));
        QVERIFY(PdfFixtures::WriteTextPdf(path, {QStringLiteral("regulated output")}));
        const QImage plain = RenderPdfPage(path, 1, 400);
        const QImage marked = RenderPdfPage(path, 1, 400, QStringLiteral("regulators"));
        QVERIFY(!plain.isNull());
        QCOMPARE(marked.size(), plain.size());
        // Only the first word's stretch of the line changed: the marks sit where the word is.
        int changedLeft = plain.width();
        int changedRight = -1;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != marked.pixel(x, y)) {
                    changedLeft = std::min(changedLeft, x);
                    changedRight = std::max(changedRight, x);
                }
        QVERIFY(changedRight > changedLeft);
        QVERIFY2(changedRight < plain.width() / 2, qPrintable(QStringLiteral("%1..%2").arg(changedLeft).arg(changedRight)));
        QCOMPARE(RenderPdfPage(path, 1, 400, QStringLiteral("\"regulators\"")), plain); // as typed: not on the page
    }

    // With a default PDF viewer whose page option is known, Enter opens the hit's page in it.
    void enterOpensTheViewerAtThePage()
    {
#ifndef Q_OS_LINUX
        QSKIP("the stand-in viewer is a shell script");
#endif
        const QString bin = QDir(m_dir->path()).filePath(QStringLiteral("bin"));
        const QString apps = QDir(m_dir->path()).filePath(QStringLiteral("share/applications"));
        const QString said = QDir(m_dir->path()).filePath(QStringLiteral("viewer-args"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(apps));
        const auto script = [&](const QString &name, const QByteArray &body) {
            const QString file = QDir(bin).filePath(name);
            QVERIFY(PdfFixtures::WriteBytes(file, "#!/bin/sh\n" + body));
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        };
        script(QStringLiteral("xdg-mime"), "echo okularApplication_pdf.desktop\n");
        script(QStringLiteral("okular"), "printf '%s\\n' \"$@\" > '" + said.toUtf8() + ".part' && mv '" + said.toUtf8() + ".part' '"
                                              + said.toUtf8() + "'\n");
        QVERIFY(PdfFixtures::WriteBytes(QDir(apps).filePath(QStringLiteral("okularApplication_pdf.desktop")),
                                        "[Desktop Entry]\nType=Application\nName=Okular\nExec=okular %U\n"));
        const QByteArray oldPath = qgetenv("PATH");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
        qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(m_dir->path()).filePath(QStringLiteral("share"))));
        start();
        QTRY_VERIFY(!m_controller->PageViewer().isEmpty());
        qputenv("PATH", oldPath);
        oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        UrlCatcher catcher;
        type(QStringLiteral("marker3word"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 1);
        QTest::keyClick(m_page->FEditLibrary, Qt::Key_Return);
        QTRY_VERIFY(QFile::exists(said));
        QFile args(said);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("--page\n3\n%1\n").arg(pdf(QStringLiteral("VLR1117.pdf"))));
        QCOMPARE(catcher.Opened, QStringList{}); // not handed to the desktop as well
    }

    // No result: the preview is empty (not an error) and the list says what is missing.
    void noResultsSayWhyAndLeaveThePreviewEmpty()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        const EmptyListText *empty = EmptyListText::Of(m_page->ListLibrary);
        QCOMPARE(empty->Text(), QStringLiteral("Type words found inside your datasheets"));
        QVERIFY(empty->Shown());

        QSignalSpy shown(m_controller.get(), &LibraryController::PreviewShown);
        type(QStringLiteral("regulator"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 2);
        QVERIFY(!empty->Shown());
        QTRY_VERIFY(!m_page->PicLibraryPreview->pixmap().isNull());

        QSignalSpy results(m_controller.get(), &LibraryController::ResultsShown);
        type(QStringLiteral("nothinglikeit"));
        QVERIFY(results.wait(5000));
        QCOMPARE(m_controller->Model()->rowCount(), 0);
        QCOMPARE(empty->Text(), QStringLiteral("No datasheet holds these words"));
        QVERIFY(empty->Shown());
        QCoreApplication::processEvents(); // where an answer for the cleared preview would land
        QVERIFY(m_page->PicLibraryPreview->pixmap().isNull());
        QCOMPARE(m_page->PicLibraryPreview->text(), QString());

        results.clear();
        QTest::keyClick(m_page->FEditLibrary, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_page->FEditLibrary, Qt::Key_Backspace);
        QVERIFY(results.wait(5000));
        QCOMPARE(empty->Text(), QStringLiteral("Type words found inside your datasheets"));
    }

    // A file whose text was read but whose page crashes or hangs the PDF library when drawn:
    // the preview says so, and the next page is drawn.
    void previewThatCrashesOrHangsTheReader_data() { AddWorkerFaultRows(); }
    void previewThatCrashesOrHangsTheReader()
    {
        QFETCH(QByteArray, variable);
        start(1500);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        qputenv(variable.constData(), "VLR1117"); // from now on only children that draw read it
        QSignalSpy shown(m_controller.get(), &LibraryController::PreviewShown);
        type(QStringLiteral("marker3word"));
        QVERIFY(shown.wait(10000));
        QCOMPARE(shown.last().first().toString(), pdf(QStringLiteral("VLR1117.pdf")));
        QVERIFY(m_page->PicLibraryPreview->pixmap().isNull());
        QCOMPARE(m_page->PicLibraryPreview->text(), QStringLiteral("This page cannot be shown."));

        type(QStringLiteral("vlm3021"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && shown.last().first().toString() == pdf(QStringLiteral("VLM3021.pdf")), 10000);
        QVERIFY(!m_page->PicLibraryPreview->pixmap().isNull());
    }

    // A strip of a page, far taller than wide, is drawn from its top, not as an image of gigabytes.
    void tallPageDrawnFromItsTop()
    {
        const QString path = pdf(QStringLiteral("strip.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QSizeF(20, 5000), QPageSize::Millimeter, QStringLiteral("strip")));
            QPainter painter(&writer);
            painter.drawText(QPointF(10, 100), QStringLiteral("top"));
        }
        const QImage image = RenderPdfPage(path, 1, 400);
        QCOMPARE(image.width(), 400);
        QCOMPARE(image.height(), MaxPreviewHeight);
    }

    void narrowPagePutsThePreviewUnderTheList()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        QSignalSpy shown(m_controller.get(), &LibraryController::PreviewShown);
        type(QStringLiteral("marker2word"));
        QVERIFY(shown.wait(10000));
        QCOMPARE(m_page->Splitter->orientation(), Qt::Horizontal);
        const int wide = m_page->PicLibraryPreview->pixmap().width();

        // As narrow as the window's page: the page is drawn again, as wide as the pane now is.
        shown.clear();
        m_page->resize(405, 269);
        QCOMPARE(m_page->Splitter->orientation(), Qt::Vertical);
        QVERIFY(shown.wait(10000));
        const int narrow = m_page->PicLibraryPreview->pixmap().width();
        QVERIFY2(narrow > wide / 2 && narrow <= m_page->PreviewArea->viewport()->width(),
                 qPrintable(QStringLiteral("%1 then %2").arg(wide).arg(narrow)));
        QVERIFY(m_page->ListLibrary->columnWidth(LibraryResultModel::ColumnSnippet) > 100);
    }

    void downloadThatLandsIsFound()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(2, 2), 30000);
        type(QStringLiteral("VLX5555"));
        QTRY_COMPARE(m_controller->Model()->rowCount(), 0);
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("VLX5555.pdf")), DatasheetPages(QStringLiteral("VLX5555"), 1)));
        m_controller->IndexFile(pdf(QStringLiteral("VLX5555.pdf")));
        // The list follows the index without another key press.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->Model()->rowCount(), 1, 30000);
        QCOMPARE(m_page->LblLibraryProgress->text(), LibraryIndexer::ProgressText(3, 3));
    }
};

QTEST_MAIN(tst_LibraryPage)
#include "tst_librarypage.moc"
