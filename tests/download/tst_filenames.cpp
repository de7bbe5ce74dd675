#include "download/filenames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class tst_FileNames : public QObject {
    Q_OBJECT
private slots:
    void derivedName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name"); // empty: no name can be derived
        QTest::newRow("html page") << "http://site.example/datasheet/LM317.html" << "LM317.pdf";
        QTest::newRow("cut at the last dot") << "http://site.example/abc.def.html" << "abc.def.pdf";
        QTest::newRow("dotted part number") << "http://site.example/d/VLR1117-3.3.html" << "VLR1117-3.3.pdf";
        QTest::newRow("leading dot: no hidden file") << "http://site.example/d/.profile.html" << "profile.pdf";
        QTest::newRow("segment starts with dot: no hidden file") << "http://site.example/d/.html" << "_.pdf";
        QTest::newRow("segment of dots only") << "http://site.example/d/...html" << "_.pdf";
        QTest::newRow("255 bytes fit") << "http://s/" + QString(251, 'a') + ".html" << QString(251, 'a') + ".pdf";
        QTest::newRow("longer base cut to 255 bytes") << "http://s/" + QString(300, 'a') + ".html" << QString(251, 'a') + ".pdf";
        // Three bytes each in UTF-8: 83 of them and ".pdf" make 253 bytes; one more would be 256.
        QTest::newRow("cut on a character boundary")
            << "http://s/" + QString(100, QChar(0x7535)) + ".html" << QString(83, QChar(0x7535)) + ".pdf";
        QTest::newRow("no slash at all") << "LM317.html" << "LM317.pdf";
        QTest::newRow("trailing slash") << "http://site.example/datasheet/" << "";
        QTest::newRow("no dot in last segment") << "http://site.example.com/datasheet/LM317" << "";
        QTest::newRow("query after the dot") << "http://site.example/part.jsp?id=3" << "part.pdf";
        QTest::newRow("query before the dot") << "http://site.example/view?id=1.2" << "view_id=1.pdf";
        QTest::newRow("reserved characters") << "http://s/a:b*c?d\"e<f>g|h\\i.html" << "a_b_c_d_e_f_g_h_i.pdf";
        QTest::newRow("control characters") << QStringLiteral("http://s/a\tb\x01" "c\x7f" "d.html") << "a_b_c_d.pdf";
        QTest::newRow("non-ASCII kept") << QStringLiteral("http://s/\u7535\u6e90.html") << QStringLiteral("\u7535\u6e90.pdf");
    }
    void derivedName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        const auto got = FileNames::DerivedPdfName(url);
        QCOMPARE(got.value_or(QString()), name);
        if (got) // always a plain name, so the path stays directly inside the save folder
            QVERIFY(!got->contains(QLatin1Char('/')) && !got->contains(QLatin1Char('\\')));
    }

    void numberedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("candidate");
        QTest::newRow("first is the name") << "LM317.pdf" << 0 << "LM317.pdf";
        QTest::newRow("one") << "LM317.pdf" << 1 << "LM317(1).pdf";
        QTest::newRow("no leading zeros") << "LM317.pdf" << 12 << "LM317(12).pdf";
        QTest::newRow("bare extension") << ".pdf" << 1 << "(1).pdf";
        QTest::newRow("no extension") << "abc" << 2 << "abc(2)";
        QTest::newRow("numbered name of 251 characters shortened")
            << QString(251, 'a') + ".pdf" << 1 << QString(248, 'a') + "(1).pdf";
        QTest::newRow("two-digit number of a 251-character name")
            << QString(251, 'a') + ".pdf" << 12 << QString(247, 'a') + "(12).pdf";
        QTest::newRow("four-byte characters stay whole")
            << QString(QString::fromUcs4(U"\U0001F600").repeated(62)) + ".pdf" << 12
            << QString(QString::fromUcs4(U"\U0001F600").repeated(61)) + "(12).pdf";
    }
    void numberedName()
    {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, candidate);
        QCOMPARE(FileNames::NumberedName(name, n), candidate);
        QVERIFY(QFile::encodeName(candidate).size() <= 255);
    }

    // A name of 251 characters is saved, and so is its second copy beside it.
    void longNameSavesTwice()
    {
        QTemporaryDir dir;
        const QString name = QString(251, 'L') + ".pdf";
        for (const QString &expected : {name, QString(248, 'L') + "(1).pdf"}) {
            put(dir.filePath(".part"), "pdf");
            const auto saved = FileNames::MoveToFreeName(dir.filePath(".part"), dir.path(), name);
            QVERIFY2(saved, qPrintable(saved.reason()));
            QCOMPARE(*saved, expected);
        }
    }

    void movesToFirstFreeNameWithoutTouchingOthers()
    {
        QTemporaryDir dir;
        put(dir.filePath("LM317.pdf"), "first");
        put(dir.filePath("LM317(1).pdf"), "second");
        QDir().mkdir(dir.filePath("LM317(2).pdf")); // a folder takes a name too
        put(dir.filePath(".part"), "new");
        const auto name = FileNames::MoveToFreeName(dir.filePath(".part"), dir.path(), "LM317.pdf");
        QVERIFY2(name, qPrintable(name.reason()));
        QCOMPARE(*name, QStringLiteral("LM317(3).pdf"));
        QCOMPARE(read(dir.filePath("LM317(3).pdf")), QByteArray("new"));
        QCOMPARE(read(dir.filePath("LM317.pdf")), QByteArray("first"));
        QCOMPARE(read(dir.filePath("LM317(1).pdf")), QByteArray("second"));
        QVERIFY(!QFile::exists(dir.filePath(".part")));
    }

    void renameNeverReplaces()
    {
        QTemporaryDir dir;
        put(dir.filePath("a"), "a");
        put(dir.filePath("b"), "b");
        const auto moved = FileNames::RenameNoReplace(dir.filePath("a"), dir.filePath("b"));
        QVERIFY2(moved, qPrintable(moved.reason()));
        QCOMPARE(*moved, FileNames::MoveResult::TargetExists);
        QCOMPARE(read(dir.filePath("a")), QByteArray("a"));
        QCOMPARE(read(dir.filePath("b")), QByteArray("b"));
    }

    void failedMoveKeepsTheSource()
    {
        QTemporaryDir dir;
        put(dir.filePath(".part"), "x");
        const auto name = FileNames::MoveToFreeName(dir.filePath(".part"), dir.filePath("gone"), "A.pdf");
        QVERIFY(!name);
        QVERIFY(!name.reason().isEmpty());
        QCOMPARE(read(dir.filePath(".part")), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(tst_FileNames)
#include "tst_filenames.moc"
