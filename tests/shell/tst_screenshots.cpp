// The window's pages, as `--screenshot` renders them, stay pixel for pixel what they were.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each row loads two PNGs of the same name, one from the source tree and one from m_out; the first
// row starts the program that fills m_out for all of them.
class tst_Screenshots : public QObject {
    Q_OBJECT
private slots:
    void pagesMatchTheBaselines_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page : {"page-0-search.png", "page-1-download.png", "page-2-history.png",
                                 "page-3-report.png", "page-4-option.png"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }

    void pagesMatchTheBaselines()
    {
        QFETCH(QString, page);
        ensureRendered();
        const QImage baseline(QStringLiteral(VELLUMAR_SOURCE_DIR "/tests/shell/screenshots/") + page);
        const QImage rendered(m_out.filePath(page));
        QVERIFY2(!baseline.isNull(), "baseline missing");
        QVERIFY2(!rendered.isNull(), "page not rendered");
        QCOMPARE(rendered.size(), baseline.size());
        // Both sides are brought to ARGB32 so that only pixel values count, not the format each
        // PNG was loaded in.
        if (rendered.convertToFormat(QImage::Format_ARGB32) != baseline.convertToFormat(QImage::Format_ARGB32)) {
            // m_out is deleted with the test object, so a differing picture is copied to the
            // working folder, where it outlives the run.
            const QString kept = QDir::current().filePath(QStringLiteral("rendered-") + page);
            rendered.save(kept); // for looking at, beside the test
            QFAIL(qPrintable(QStringLiteral("%1 differs from its baseline; rendered: %2").arg(page, kept)));
        }
    }

private:
    // One run of the program renders all five pages: the settings are the baselines' own.
    void ensureRendered()
    {
        if (m_rendered)
            return;
        // Set before the run, so a failed run is not repeated for later rows; any page it did not
        // write loads as a null image and fails there.
        m_rendered = true;
        QFile settings(QDir(m_data.path()).filePath(QStringLiteral("Set.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("0,1,0,0\r\n\"/\"\r\n");
        settings.close();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child process draw its window without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELLUMAR_PROGRAM),
                      {QStringLiteral("--data-dir"), m_data.path(), QStringLiteral("--screenshot"), m_out.path()});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
    }

    QTemporaryDir m_data;
    QTemporaryDir m_runtime;
    QTemporaryDir m_out;
    bool m_rendered = false;
};

QTEST_GUILESS_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
