#include "services/appconfig.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/tabcontrol.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// At its default size the window draws every page exactly as the baseline pictures in
// tests/shell/screenshots/ (made with the save folder "/" and only the folder scan on).
class tst_Screenshots : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<frmMain> m_window;

    static QString baseline(int page)
    {
        const char *names[] = {"search", "download", "history", "report", "option"};
        return QDir(QStringLiteral(VELLUMAR_SCREENSHOTS_DIR))
            .filePath(QStringLiteral("page-%1-%2.png").arg(page).arg(QLatin1String(names[page])));
    }

    // Differing pixels, and the box around them.
    static std::pair<int, QRect> difference(const QImage &a, const QImage &b)
    {
        int count = 0;
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++count;
                    box |= QRect(x, y, 1, 1);
                }
        return {count, box};
    }

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        DataPaths::Init(m_data.path());
        AppConfig::SetCurrent(AppConfig::Defaults());
        SettingsValues values;
        values.AutoUpdata = 0;
        values.SaveFolder = QStringLiteral("/");
        QString error;
        QVERIFY2(WriteSettingsFile(DataPaths::SettingsFile(), values, &error), qPrintable(error));
        m_window = std::make_unique<frmMain>();
        m_window->SetTerminator([] {});
        m_window->Load();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void defaultSizeIsPixelIdentical_data()
    {
        QTest::addColumn<int>("page");
        for (int page = 0; page < 5; ++page)
            QTest::newRow(qPrintable(QFileInfo(baseline(page)).baseName())) << page;
    }
    void defaultSizeIsPixelIdentical()
    {
        QFETCH(int, page);
        const QImage expected(baseline(page));
        QVERIFY(!expected.isNull());
        m_window->SelectPage(page);
        QApplication::processEvents();
        const QImage actual = m_window->grab().toImage().convertToFormat(expected.format());
        if (actual.size() != expected.size() || actual != expected) {
            const QString saved = QDir(QDir::tempPath()).filePath(QFileInfo(baseline(page)).fileName());
            actual.save(saved);
            QCOMPARE(actual.size(), expected.size());
            const auto [count, box] = difference(actual, expected);
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ within (%2,%3 %4x%5); the window's picture is %6")
                                 .arg(count).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).arg(saved)));
        }
    }
};

QTEST_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
