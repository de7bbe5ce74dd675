#include "library/libraryindex.h"
#include "library/librarytext.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Library.db's answers, with rows written directly: best first, one result per file at its
// best page, bounded lists.
class tst_LibraryIndex : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LibraryIndex> m_index;

    void store(const QString &name, const QStringList &pages)
    {
        LibraryFile file{0, QDir(m_dir->path()).filePath(name), 1000, 1, ExtractProtocol::FileState::Text, int(pages.size())};
        QList<std::pair<int, QString>> rows;
        for (qsizetype i = 0; i < pages.size(); ++i)
            rows.append({int(i + 1), LibraryText::PageText(pages[i])});
        QString error;
        QVERIFY2(m_index->Store(file, rows, &error), qPrintable(error));
    }

    QStringList found(const QString &query, int limit = LibraryIndex::MaxResults)
    {
        QStringList hits;
        QString error;
        for (const LibraryResult &r : m_index->Search(LibraryQuery::Parse(query), limit, &error))
            hits.append(QStringLiteral("%1:%2").arg(QFileInfo(r.Path).fileName()).arg(r.Page));
        if (!error.isEmpty())
            hits.append(error);
        return hits;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_index = std::make_unique<LibraryIndex>(QDir(m_dir->path()).filePath(QStringLiteral("Library.db")));
        QString error;
        QVERIFY2(m_index->Open(true, &error), qPrintable(error));
    }
    void cleanup() { m_index.reset(); }

    void bestFirstOneResultPerFile()
    {
        store(QStringLiteral("once.pdf"), {QStringLiteral("intro text"), QStringLiteral("one dropout mention among many other words here")});
        store(QStringLiteral("often.pdf"), {QStringLiteral("dropout dropout dropout voltage"), QStringLiteral("dropout once")});
        store(QStringLiteral("none.pdf"), {QStringLiteral("buck converter")});
        QCOMPARE(found(QStringLiteral("dropout")), (QStringList{QStringLiteral("often.pdf:1"), QStringLiteral("once.pdf:2")}));
        QCOMPARE(found(QStringLiteral("dropout"), 1), QStringList{QStringLiteral("often.pdf:1")});
        QCOMPARE(found(QStringLiteral("dropout -voltage")), (QStringList{QStringLiteral("often.pdf:2"), QStringLiteral("once.pdf:2")}));
    }

    void atMostTwoHundred()
    {
        for (int i = 0; i < 230; ++i)
            store(QStringLiteral("f%1.pdf").arg(i), {QStringLiteral("common word %1").arg(i)});
        QCOMPARE(found(QStringLiteral("common")).size(), LibraryIndex::MaxResults);
        QCOMPARE(found(QStringLiteral("common"), 10000).size(), LibraryIndex::MaxResults);
    }

    void rankingBoundedToTheNewestPages()
    {
        // An old file where the word is dense, then more matching pages than are ranked.
        store(QStringLiteral("old.pdf"), {QStringLiteral("ripple ripple ripple ripple")});
        QStringList pages;
        for (int i = 0; i < LibraryIndex::MaxRankedPages; ++i)
            pages.append(QStringLiteral("ripple page %1 with plenty of other words to thin it out").arg(i));
        store(QStringLiteral("new.pdf"), pages);
        QCOMPARE(found(QStringLiteral("ripple")), QStringList{QStringLiteral("new.pdf:%1").arg(LibraryIndex::MaxRankedPages)});
        // A rarer query still sees every file.
        QCOMPARE(found(QStringLiteral("\"ripple ripple\"")), QStringList{QStringLiteral("old.pdf:1")});
    }

    void readerTouchesNothing()
    {
        const QString foreign = QDir(m_dir->path()).filePath(QStringLiteral("other.db"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all, but someone's file");
        file.close();
        LibraryIndex reader(foreign);
        QVERIFY(!reader.OpenExisting(nullptr));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database at all, but someone's file"));
    }
};

QTEST_GUILESS_MAIN(tst_LibraryIndex)
#include "tst_libraryindex_core.moc"
