/*
 * Checks how LibraryIndex and LibraryReader answer queries, on a fresh Library.db in a temporary
 * folder for each test. Page text is stored directly through store(), so no PDF or worker process
 * takes part. found() and named() flatten results into short strings, which lets one comparison
 * cover files, pages and order, and in named() the snippets too. Several tests run one query
 * through m_index and through a second reader on the same path and require equal answers. Others
 * compare the page count kept for each word with a count taken from the pages themselves.
 */
#include "library/libraryindex.h"
#include "library/libraryreader.h"
#include "library/librarytext.h"
#include "wordcounts.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Library.db's answers, with rows written directly: best first, one result per file at its
// best page, bounded lists.
class tst_LibraryIndex : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so it is destroyed first and the database is closed before its folder
    // is deleted.
    std::unique_ptr<LibraryIndex> m_index;

    // Stores one file under the test's folder, replacing what an earlier call stored under that
    // name. The two numbers after the path are the same for each file, so files differ here only
    // by name, text and the order of storing, which decides which one is newer. A failing check
    // returns from this helper only; the calling test runs on, already marked as failed.
    void store(const QString &name, const QStringList &pages)
    {
        LibraryFile file{0, QDir(m_dir->path()).filePath(name), 1000, 1, ExtractProtocol::FileState::Text, int(pages.size())};
        QList<std::pair<int, QString>> rows;
        // Pages are numbered from 1, so pages[0] comes back in a result as name:1.
        for (qsizetype i = 0; i < pages.size(); ++i)
            rows.append({int(i + 1), LibraryText::PageText(pages[i])});
        const Outcome<void> stored = m_index->Store(file, rows);
        QVERIFY2(stored, qPrintable(stored.reason()));
    }

    // The hits, or the reason the search failed.
    static QStringList named(const Outcome<QList<LibraryResult>> &results)
    {
        // The reason takes the place of a hit, so a comparison with expected hits fails and prints
        // why.
        if (!results)
            return {results.reason()};
        // A hit reads file:page, a space, then the snippet with its matches set in square
        // brackets.
        QStringList hits;
        for (const LibraryResult &r : *results)
            hits.append(QStringLiteral("%1:%2 %3").arg(QFileInfo(r.Path).fileName()).arg(r.Page).arg(r.Snippet.Marked(u"[", u"]")));
        return hits;
    }

    // Cuts each of named()'s strings at its first space, which leaves file:page. That relies on
    // the file names having no spaces of their own. A failed search leaves the first word of its
    // reason, which matches no expected hit.
    QStringList found(const QString &query, int limit = LibraryIndex::MaxResults)
    {
        QStringList hits = named(m_index->Search(LibraryQuery::Parse(query), limit));
        for (QString &hit : hits)
            hit.truncate(hit.indexOf(u' ')); // file and page
        return hits;
    }

    // Pages per word as the index's own tokenizer sees them, beside the counts Library.db keeps.
    std::pair<QMap<QString, qint64>, QMap<QString, qint64>> wordCounts()
    {
        return LibraryFixture::WordCounts(m_index->Database());
    }

private slots:
    // Runs before each test function and each data row, so no row sees the files of another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_index = std::make_unique<LibraryIndex>(QDir(m_dir->path()).filePath(QStringLiteral("Library.db")));
        const Outcome<void> opened = m_index->Open(true);
        QVERIFY2(opened, qPrintable(opened.reason()));
    }
    // Closes the database before the next init() replaces m_dir and thereby deletes the folder it
    // lies in.
    void cleanup() { m_index.reset(); }

    // The first page of often.pdf has the word three times in four, so it leads; its second page
    // matches as well but must not appear as a result of its own.
    void bestFirstOneResultPerFile()
    {
        store(QStringLiteral("once.pdf"), {QStringLiteral("intro text"), QStringLiteral("one dropout mention among many other words here")});
        store(QStringLiteral("often.pdf"), {QStringLiteral("dropout dropout dropout voltage"), QStringLiteral("dropout once")});
        store(QStringLiteral("none.pdf"), {QStringLiteral("buck converter")});
        QCOMPARE(found(QStringLiteral("dropout")), (QStringList{QStringLiteral("often.pdf:1"), QStringLiteral("once.pdf:2")}));
        QCOMPARE(found(QStringLiteral("dropout"), 1), QStringList{QStringLiteral("often.pdf:1")});
        // An exclusion rejects pages, not files: page 1 of often.pdf has voltage and drops out,
        // and page 2 then stands for the file.
        QCOMPARE(found(QStringLiteral("dropout -voltage")), (QStringList{QStringLiteral("often.pdf:2"), QStringLiteral("once.pdf:2")}));
    }

    void atMostTwoHundred()
    {
        // One matching page in each of 230 files, more than MaxResults, so the cap is reached by
        // files and not by pages of one file.
        for (int i = 0; i < 230; ++i)
            store(QStringLiteral("f%1.pdf").arg(i), {QStringLiteral("common word %1").arg(i)});
        QCOMPARE(found(QStringLiteral("common")).size(), LibraryIndex::MaxResults);
        // MaxResults is a ceiling and not just a default: asking for 10000 gives no more.
        QCOMPARE(found(QStringLiteral("common"), 10000).size(), LibraryIndex::MaxResults);
    }

    void rankingBoundedToTheNewestPages()
    {
        // An old file where the word is dense, then more matching pages than are ranked.
        store(QStringLiteral("old.pdf"), {QStringLiteral("ripple ripple ripple ripple")});
        // Exactly as many pages as are ranked, all stored after old.pdf. Together that is one
        // matching page too many, and the oldest is the one left out although it scores best.
        QStringList pages;
        for (int i = 0; i < LibraryIndex::MaxRankedPages; ++i)
            pages.append(QStringLiteral("ripple page %1 with plenty of other words to thin it out").arg(i));
        store(QStringLiteral("new.pdf"), pages);
        // These pages hold the word once among equally many words, so nothing in their text sets
        // one above another and the newest, the last page, comes out.
        QCOMPARE(found(QStringLiteral("ripple")), QStringList{QStringLiteral("new.pdf:%1").arg(LibraryIndex::MaxRankedPages)});
        // A rarer query still sees every file.
        QCOMPARE(found(QStringLiteral("\"ripple ripple\"")), QStringList{QStringLiteral("old.pdf:1")});
    }

    void wordCountsFollowThePages()
    {
        // Can be called after any change to the index. A mismatch returns from the lambda alone,
        // but the test is still recorded as failed.
        const auto same = [this] {
            const auto [truth, kept] = wordCounts();
            QCOMPARE(kept, truth);
        };
        // Case, diacritics, a Greek capital and a part number fold as the tokenizer folds them.
        store(QStringLiteral("a.pdf"), {QStringLiteral("Low DROPOUT café Ω TPS7A4700-Q1"), QStringLiteral("low noise low")});
        store(QStringLiteral("b.pdf"), {QStringLiteral("noise Cafe")});
        same();
        store(QStringLiteral("a.pdf"), {QStringLiteral("buck converter")}); // indexed again: its old words go
        same();
        // From here one store and one removal share a batch, so the counts have to add c.pdf's
        // words and take off b.pdf's in a single commit.
        QVERIFY(m_index->Begin());
        store(QStringLiteral("c.pdf"), {QStringLiteral("noise"), QStringLiteral("noise ripple")});
        // Remove() takes ids, so the id is looked up by the full path that keys Files(). b.pdf was
        // stored before the batch began, so its counts are already in the database.
        const LibraryFile b = m_index->Files()->value(QDir(m_dir->path()).filePath(QStringLiteral("b.pdf")));
        QVERIFY(m_index->Remove({b.Id}));
        const Outcome<void> committed = m_index->Commit();
        QVERIFY2(committed, qPrintable(committed.reason()));
        same();
        // a.pdf lost its noise page when it was written again and b.pdf's went with the file,
        // which leaves the two pages of c.pdf.
        QCOMPARE(wordCounts().second.value(QStringLiteral("noise")), 2);
        QVERIFY(!wordCounts().second.contains(QStringLiteral("cafe"))); // nothing left at zero
    }

    // A write that fails inside a batch takes the whole batch back, its word counts with it;
    // the next batch starts clean.
    void failedWriteTakesTheBatchBack()
    {
        // Stored outside the batch, so it has to survive when the batch is taken back.
        store(QStringLiteral("kept.pdf"), {QStringLiteral("ripple before")});
        QVERIFY(m_index->Begin());
        store(QStringLiteral("a.pdf"), {QStringLiteral("noise ripple")});
        QSqlQuery refuse(m_index->Database());
        // The trigger is temporary: it exists on this connection only and refuses the row of a
        // path ending in bad.pdf. ABORT undoes just the failing statement and leaves SQLite's
        // transaction open, so taking back the rest of the batch is up to Store().
        QVERIFY2(refuse.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON files WHEN NEW.path LIKE '%bad.pdf' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")),
                 qPrintable(refuse.lastError().text()));
        LibraryFile bad{0, QDir(m_dir->path()).filePath(QStringLiteral("bad.pdf")), 1, 1, ExtractProtocol::FileState::Text, 1};
        const Outcome<void> stored = m_index->Store(bad, QList<std::pair<int, QString>>{{1, QStringLiteral("noise")}});
        QVERIFY(!stored);
        QVERIFY2(stored.reason().contains(QLatin1String("refused")), qPrintable(stored.reason()));
        // Store() has ended the batch by itself; the test calls nothing in between to undo it.
        QVERIFY(!m_index->InBatch());
        // a.pdf was stored without error, yet it goes too because it shared the batch.
        QCOMPARE(found(QStringLiteral("noise")), QStringList());
        QCOMPARE(found(QStringLiteral("ripple")), QStringList{QStringLiteral("kept.pdf:1")});
        QVERIFY(m_index->Begin());
        store(QStringLiteral("b.pdf"), {QStringLiteral("noise again")});
        const Outcome<void> committed = m_index->Commit();
        QVERIFY2(committed, qPrintable(committed.reason()));
        QCOMPARE(found(QStringLiteral("noise")), QStringList{QStringLiteral("b.pdf:1")});
        // Had the tally of a.pdf or bad.pdf stayed pending, noise would now be counted on more
        // pages than the single one in b.pdf.
        const auto [truth, kept] = wordCounts();
        QCOMPARE(kept, truth);
    }

    // A part number finds its family, the exact number first; a word finds its other forms, the
    // form typed first.
    void exactFormRanksFirst_data()
    {
        // The place in this list sets a file's letter and its age: the first is a.pdf and the
        // oldest.
        QTest::addColumn<QStringList>("pages"); // one file each: a.pdf, b.pdf, ...
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("exact number before a suffixed one")
            << QStringList{"TPS7A4700-Q1 low noise", "TPS7A4700 low noise", "TPS7A4700RGWR low noise"} << "TPS7A4700"
            << QStringList{"b.pdf:1", "c.pdf:1", "a.pdf:1"}; // among equals the newer file first
        // SN74HC595N has the number in its middle and 74HC595D at its start, and both are found.
        // 74HC59 lacks the last digit, so c.pdf must not be.
        QTest::newRow("inner run finds its family") << QStringList{"SN74HC595N", "74HC595D", "74HC59"} << "74HC595"
                                                    << QStringList{"b.pdf:1", "a.pdf:1"};
        // regulated is reached only through the stem it shares with regulators, so a.pdf follows
        // the file that has the typed word.
        QTest::newRow("word typed before its other forms")
            << QStringList{"regulated output", "voltage regulators", "unrelated"} << "regulators"
            << QStringList{"b.pdf:1", "a.pdf:1"};
    }
    void exactFormRanksFirst()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, query);
        QFETCH(QStringList, files);
        // The rows count on finding other forms, so an index that cannot look for them fails here
        // and not in a confusing comparison.
        QVERIFY(m_index->Forms());
        for (qsizetype i = 0; i < pages.size(); ++i)
            store(QString(QChar(char16_t(u'a' + i))) + QStringLiteral(".pdf"), {pages[i]});
        QCOMPARE(found(query), files);
        // The reader splits the files into two ranges and has to merge them into the same order,
        // snippets included.
        LibraryReader reader(m_index->Path(), 2);
        QVERIFY(reader.Open());
        QCOMPARE(named(reader.Search(LibraryQuery::Parse(query))), named(m_index->Search(LibraryQuery::Parse(query))));
    }

    // A part number that finds nothing is tried shorter by its last letters, down to four
    // characters; the answer says which number it is.
    void nearestFamily_data()
    {
        // The expected nearest is the shortened number that each result must name; it is empty
        // where the query is answered as typed or not at all.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("nearest");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one letter off") << "LM317T" << "LM317" << QStringList{"lm317.pdf:1"};
        // The tries are LM317TX, LM317T and LM317; the last one is found.
        QTest::newRow("letters off one at a time") << "LM317TXZ" << "LM317" << QStringList{"lm317.pdf:1"};
        // Dropping Z twice gives TPS7A47, which reaches TPS7A4700-Q1 as its family. Shortening
        // stops at this first success.
        QTest::newRow("shortest hit kept at the longest number") << "TPS7A47ZZ" << "TPS7A47" << QStringList{"tps.pdf:1"};
        QTest::newRow("found as typed: not marked") << "LM317" << "" << QStringList{"lm317.pdf:1"};
        // LM317 is in the index, but the number ends in a digit, so it is not shortened to it.
        QTest::newRow("digits are not dropped") << "LM3179" << "" << QStringList{};
        // AB1C has four characters and is not there. AB1 is in ab.pdf but has three, so it is
        // never tried.
        QTest::newRow("not below four characters") << "AB1CD" << "" << QStringList{};
        QTest::newRow("other words stay") << "LM317T regulator" << "LM317" << QStringList{"lm317.pdf:1"};
        // The shortened number alone would find lm317.pdf, but that page has no buck.
        QTest::newRow("other words still needed") << "LM317T buck" << "" << QStringList{};
        QTest::newRow("quoted number exact") << "\"LM317T\"" << "" << QStringList{};
    }
    void nearestFamily()
    {
        QFETCH(QString, query);
        QFETCH(QString, nearest);
        QFETCH(QStringList, files);
        store(QStringLiteral("lm317.pdf"), {QStringLiteral("LM317 adjustable regulator")});
        store(QStringLiteral("tps.pdf"), {QStringLiteral("TPS7A4700-Q1 low noise")});
        store(QStringLiteral("ab.pdf"), {QStringLiteral("AB1 only")});
        const auto searched = m_index->Search(LibraryQuery::Parse(query));
        QVERIFY2(searched, qPrintable(searched.reason()));
        const QList<LibraryResult> &results = *searched;
        QStringList hits = named(results);
        for (QString &hit : hits)
            hit.truncate(hit.indexOf(u' '));
        QCOMPARE(hits, files);
        // Each result has to carry the number, not just the first; rows without hits pass through
        // here unchecked.
        for (const LibraryResult &result : results)
            QCOMPARE(result.Nearest, nearest);
        LibraryReader reader(m_index->Path(), 2);
        QVERIFY(reader.Open());
        const auto readOutcome = reader.Search(LibraryQuery::Parse(query));
        QVERIFY2(readOutcome, qPrintable(readOutcome.reason()));
        const QList<LibraryResult> &read = *readOutcome;
        QCOMPARE(named(read), named(results));
        // first() must not be called on an empty list, and rows without hits expect an empty
        // number anyway.
        QCOMPARE(read.isEmpty() ? QString() : read.first().Nearest, nearest);
    }

    void pageCountsOfTerms_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("counts");
        // A word's forms: itself, its stem as a word, the words of that stem.
        QTest::newRow("words") << "regulator dropout absent" << QList<qint64>{3, 0, 4, 2, 0, 0, 0};
        // No page has regulators or the bare stem. The 4 are the three pages with regulator and
        // the one with regulation.
        QTest::newRow("other form of a word") << "regulators" << QList<qint64>{0, 0, 4};
        QTest::newRow("quoted word: itself") << "\"regulator\"" << QList<qint64>{3};
        // low and regulator are on three pages each and dropout on two, so the phrase gets 2.
        QTest::newRow("phrase: its rarest word") << "\"low dropout regulator\"" << QList<qint64>{2};
        QTest::newRow("prefix: the words it starts") << "regul*" << QList<qint64>{4};
        // low is on three pages and words starting with regul on four, so the smaller 3 is given.
        // No page has the phrase itself: the count is an upper bound, not a number of matches.
        QTest::newRow("phrase ending in a prefix") << "\"low regul\"*" << QList<qint64>{3};
        QTest::newRow("exclusions have none") << "dropout -noise" << QList<qint64>{2, 0};
    }
    void pageCountsOfTerms()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, counts);
        store(QStringLiteral("a.pdf"), {QStringLiteral("low dropout regulator"), QStringLiteral("regulator")});
        // low stands twice on the first page and still adds one to its count, since pages are
        // counted and not occurrences.
        store(QStringLiteral("b.pdf"), {QStringLiteral("low dropout regulator low"), QStringLiteral("regulation low")});
        QVERIFY(m_index->Forms());
        QCOMPARE(m_index->PageCounts(LibraryQuery::Parse(query).IncludedPhrases(true)), counts);
    }

    // With the true page counts the index's ranking gives bm25()'s scores, row for row.
    void scoresAreBm25_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("word") << "dropout";
        QTest::newRow("words") << "dropout regulator";
        QTest::newRow("phrase") << "\"low dropout\"";
        QTest::newRow("phrase, word, exclusion") << "\"low dropout\" ripple -noise";
        QTest::newRow("prefix") << "rippl*";
    }
    void scoresAreBm25()
    {
#ifndef VELLUMAR_LIBRARY_RANK
        QSKIP("this build ranks with bm25() itself");
#endif
        // vellumar_rank() has to be registered on this connection, or the statement below could
        // not be prepared.
        QVERIFY(m_index->OwnRanking());
        QFETCH(QString, query);
        // "dropout" only ever follows "low": the phrase's count is its rarest word's.
        store(QStringLiteral("a.pdf"), {QStringLiteral("low dropout regulator with ripple rejection"),
                                       QStringLiteral("regulator regulator ripple noise"), QStringLiteral("low low low noise")});
        store(QStringLiteral("b.pdf"), {QStringLiteral("a low dropout low dropout ripple"), QStringLiteral("dropout only in a phrase: low dropout")});
        store(QStringLiteral("c.pdf"), {QStringLiteral("ripple ripple and a much longer page of words that thins the ripple out a lot"),
                                       QStringLiteral("filler ").repeated(300) + QStringLiteral("low dropout ripple")}); // a length over 127
        QStringList unrelated; // so that the words weigh something: on fewer than half the pages
        // ripple is on 5 of the 7 pages above, and with these 12 on 5 of 19. For a word on half
        // the pages or more, bm25() falls back to a weight close to zero, and the check against
        // -0.01 would fail.
        for (int i = 0; i < 12; ++i)
            unrelated.append(QStringLiteral("buck converter page %1").arg(i));
        store(QStringLiteral("d.pdf"), unrelated);
        const LibraryQuery parsed = LibraryQuery::Parse(query);
        // One count for each included phrase, in the order vellumar_rank() takes them.
        const QList<qint64> counts = m_index->PageCounts(parsed.IncludedPhrases(m_index->Forms()));
        // Falling rowids, as searches read them, and rising ones: page lengths are read either way.
        for (const char *order : {"DESC", "ASC"}) {
            // The call gets one placeholder for each count: two counts make it
            // vellumar_rank(pages, ?, ?).
            QSqlQuery q(m_index->Database());
            QVERIFY(q.prepare(QStringLiteral("SELECT bm25(pages), vellumar_rank(pages%1) FROM pages WHERE pages MATCH ? "
                                             "ORDER BY rowid %2")
                                  .arg(QStringLiteral(", ?").repeated(counts.size()), QLatin1String(order))));
            // Placeholders are bound in the order they stand in the text, so the counts come
            // before the MATCH expression.
            for (const qint64 count : counts)
                q.addBindValue(count);
            q.addBindValue(parsed.MatchExpression(m_index->Forms()));
            QVERIFY(q.exec());
            int rows = 0;
            // bm25() gives better matches lower, negative scores. The bound keeps two values near
            // zero from passing as equal.
            for (; q.next(); ++rows)
                QVERIFY2(q.value(0).toDouble() < -0.01 && qFuzzyCompare(q.value(0).toDouble(), q.value(1).toDouble()),
                         qPrintable(QStringLiteral("%1 against %2").arg(q.value(1).toDouble()).arg(q.value(0).toDouble())));
            // Without a row the loop above would have compared nothing.
            QVERIFY(rows > 0);
        }
    }

    // Ranges of files ranked on several connections give what one connection gives: the same
    // files, pages, order and snippets, the newest pages ranked when there are too many.
    void rangesAnswerAsOneConnection_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("ranges");
        QTest::newRow("dense word, beyond the ranked pages") << "ripple" << 8;
        // The two words stand side by side in old.pdf only, so the ranges that hold the newer
        // files find nothing.
        QTest::newRow("rare phrase in old files") << "\"ripple ripple\"" << 8;
        QTest::newRow("word and exclusion") << "noise -ripple" << 3;
        QTest::newRow("prefix") << "rippl*" << 5;
        QTest::newRow("nothing") << "absent" << 4;
        // There are 13 files, so most of the 64 ranges have none.
        QTest::newRow("more ranges than files") << "noise" << 64;
        QTest::newRow("one range") << "ripple noise" << 1;
    }
    void rangesAnswerAsOneConnection()
    {
        QFETCH(QString, query);
        QFETCH(int, ranges);
        store(QStringLiteral("old.pdf"), {QStringLiteral("ripple ripple ripple ripple noise")});
        for (int f = 0; f < 12; ++f) {
            QStringList pages;
            // Twelve files with a tenth of MaxRankedPages each make about 1.2 times what is
            // ranked, so the ranges have to agree on where the newest pages end. Pages 0, 7, 14
            // and so on also have noise and a second ripple.
            for (int i = 0; i < LibraryIndex::MaxRankedPages / 10; ++i)
                pages.append(QStringLiteral("ripple page %1 of file %2 %3").arg(i).arg(f).arg(i % 7 ? "" : "noise ripple"));
            store(QStringLiteral("f%1.pdf").arg(f), pages);
        }
        LibraryReader reader(m_index->Path(), ranges);
        QVERIFY(reader.Open());
        const LibraryQuery parsed = LibraryQuery::Parse(query);
        const QStringList byRanges = named(reader.Search(parsed, LibraryIndex::MaxResults));
        QCOMPARE(byRanges, named(m_index->Search(parsed)));
    }

    // Where the function cannot be registered FTS5's bm25() ranks: the same answers for words.
    void bm25WithoutTheFunction()
    {
        store(QStringLiteral("once.pdf"), {QStringLiteral("intro text"), QStringLiteral("one dropout mention among many other words")});
        store(QStringLiteral("often.pdf"), {QStringLiteral("dropout dropout dropout voltage"), QStringLiteral("dropout once")});
        store(QStringLiteral("rare.pdf"), {QStringLiteral("voltage regulator regulator"), QStringLiteral("dropout regulator")});
        // A second connection to the same file, so both rankings see identical rows.
        LibraryIndex plain(m_index->Path(), LibraryIndex::Ranking::Bm25);
        QVERIFY(plain.OpenExisting());
        QVERIFY(!plain.OwnRanking());
        // Single words only: the index weighs a phrase by its rarest word's pages and bm25() by
        // the phrase's own matches, so phrases may score differently.
        for (const QString &query : {QStringLiteral("dropout"), QStringLiteral("dropout regulator"), QStringLiteral("dropout -voltage")}) {
            const LibraryQuery parsed = LibraryQuery::Parse(query);
            QCOMPARE(named(plain.Search(parsed, LibraryIndex::MaxResults)), named(m_index->Search(parsed)));
        }
    }

    // The indexer rebuilds a damaged Library.db by deleting it and making it anew; a reader
    // that had it open reads the new one from its next query on.
    void readerFollowsARebuiltIndex()
    {
#ifndef Q_OS_UNIX
        QSKIP("an open file is not deleted here");
#endif
        store(QStringLiteral("old.pdf"), {QStringLiteral("ripple")});
        LibraryReader reader(m_index->Path(), 4);
        QVERIFY(reader.Open());
        // Makes sure the reader has really read the old file before it is deleted.
        QCOMPARE(reader.Search(LibraryQuery::Parse(QStringLiteral("ripple")))->size(), 1);

        // Copied first, as the path is needed after the index that holds it is gone.
        const QString path = m_index->Path();
        m_index.reset();
        // SQLite keeps the write-ahead log and its shared memory under these names, so they belong
        // to the deleted database and go with it.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        m_index = std::make_unique<LibraryIndex>(path);
        QVERIFY(m_index->Open(false));
        for (int i = 0; i < 6; ++i)
            store(QStringLiteral("new%1.pdf").arg(i), {QStringLiteral("ripple %1").arg(i)});
        // The reader is not opened again: this query itself has to notice the new file. Six hits
        // against one before tell the two databases apart.
        const QStringList hits = named(reader.Search(LibraryQuery::Parse(QStringLiteral("ripple")), LibraryIndex::MaxResults));
        QCOMPARE(hits, named(m_index->Search(LibraryQuery::Parse(QStringLiteral("ripple")))));
        QCOMPARE(hits.size(), 6);
    }

    void readerBeforeTheIndexExists()
    {
        LibraryReader reader(QDir(m_dir->path()).filePath(QStringLiteral("none.db")), 4);
        QVERIFY(!reader.Open());
        // SQLite by default creates a database it is asked to open, so a failed Open() must also
        // leave no empty file behind.
        QVERIFY(!QFileInfo::exists(QDir(m_dir->path()).filePath(QStringLiteral("none.db"))));
    }

    // OpenExisting() has to refuse a file that is no database and leave its bytes as they were.
    void readerTouchesNothing()
    {
        const QString foreign = QDir(m_dir->path()).filePath(QStringLiteral("other.db"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all, but someone's file");
        file.close();
        LibraryIndex reader(foreign);
        QVERIFY(!reader.OpenExisting());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database at all, but someone's file"));
    }
};

// A QCoreApplication is enough for these tests. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_LibraryIndex)
#include "tst_libraryindex_core.moc"
