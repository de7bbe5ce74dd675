// The history list's records: cells, the duplicate check, removal, the stable sort by text and
// the sort by value.
#include "history/historymodel.h"
#include "historyscan.h"
#include "services/formatsize.h"
#include "services/timetext.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {
// Only the name, path and URL vary with the argument. The time and size stay at their defaults, so
// records built by name alone share those two texts, and lookups of them meet many equal cells.
// The braces follow the field order time, name, size, path, URL.
HistoryRecord record(const QString &name, const QString &time = QStringLiteral("2011-8-17 15:04:05"),
                     const QString &size = QStringLiteral("210.55KB"))
{
    return {time, name, size, QStringLiteral("D:\\Datasheet\\") + name, QStringLiteral("http://127.0.0.1/p/") + name};
}

// Goes through the model's own indexes, so the texts come back in the order the rows are shown,
// after any sort or removal.
QStringList column(const HistoryModel &model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, c).data().toString();
    return texts;
}

// Appends one record per text, in order, so insertion order equals the order of the list. This is
// what the stability checks rely on.
void fill(HistoryModel &model, const QStringList &texts, int c)
{
    for (const QString &text : texts) {
        // The text first becomes the name and the tail of path and URL. The conditional then picks
        // a reference to the field of the tested column and overwrites it. Columns other than time
        // and size fall through to the name.
        HistoryRecord r = record(text);
        (c == HistoryModel::ColumnTime ? r.Time : c == HistoryModel::ColumnSize ? r.Size : r.Name) = text;
        model.Append(r);
    }
}
} // namespace

// Qt Test calls each private slot by itself, and a slot ending in _data supplies the rows for its
// namesake, which then runs once per row. A failing QCOMPARE or QVERIFY returns from the slot at
// once. The class has no fields, so the tests do not depend on each other's order.
class tst_HistoryModel : public QObject {
    Q_OBJECT
private slots:
    void recordsKeptWhole_data()
    {
        QTest::addColumn<HistoryRecord>("record");
        QTest::newRow("example") << HistoryRecord{"2011-8-17 15:04:05", "LM358.pdf", "210.55KB", "D:\\Datasheet\\LM358.pdf", "U1"};
        QTest::newRow("empty fields") << HistoryRecord{"", "", "", "", ""};
        QTest::newRow("chinese name") << record(QStringLiteral("运算放大器.pdf"));
        QTest::newRow("latin-1 and micro sign") << record(QStringLiteral("Größe µA.pdf"));
        // This character lies outside the 16-bit range, so a QString holds it as two code units,
        // which must stay together.
        QTest::newRow("beyond the basic plane") << record(QStringLiteral("\U0001F600.pdf"));
        QTest::newRow("commas and blanks") << record(QStringLiteral(" a, b .pdf "));
        // 70000 characters do not fit a 16-bit length, which ends at 65535.
        QTest::newRow("long") << record(QString(70000, QLatin1Char('x')));
        // 40000 characters fit a 16-bit count, but at two bytes each they make 80000 bytes, which
        // does not.
        QTest::newRow("long and wide") << record(QString(40000, QChar(0x8FD0)));
    }
    void recordsKeptWhole()
    {
        QFETCH(HistoryRecord, record);
        HistoryModel model;
        // A first record puts the tested one at row 1, so an answer that is merely zero by default
        // cannot pass.
        model.Append(HistoryRecord{"t", "n", "s", "p", "u"});
        QCOMPARE(model.Append(record), 1);
        QCOMPARE(model.Record(1), record);
        QCOMPARE(model.index(1, HistoryModel::ColumnPath).data().toString(), record.Path);
        QCOMPARE(model.Records().back(), record);
        // An empty text is a text like any other: it finds an empty cell.
        QCOMPARE(model.FindLink(record.Url), 1);
        // Packed together with a record of an odd number of one-byte characters before it.
        model.AppendBatch({HistoryRecord{"t", "n", "s", "p", "odd"}, record});
        // The record in front holds 1+1+1+1+3 = 7 characters. Stored at one byte each, they would
        // leave whatever follows at an odd offset, which matters for text of two bytes per
        // character.
        QCOMPARE(model.Record(3), record);
        QCOMPARE(model.Record(2).Url, QStringLiteral("odd"));
    }

    void captionsAndBatches()
    {
        HistoryModel model;
        // The tester listens to the model's signals from here on and fails the test when they do
        // not match the rows the model reports.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList captions;
        for (int c = 0; c < model.columnCount(); ++c)
            captions << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"Time", "Name", "Size", "Path", "URL"}));

        // The spy only counts signals sent after it is made, so it has to come before the first
        // batch.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.AppendBatch({record("A"), record("B")});
        model.AppendBatch({});
        model.AppendBatch({record("C")});
        // Three batches give two signals: a batch announces all its rows at once, and an empty one
        // announces nothing.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(column(model, HistoryModel::ColumnName), (QStringList{"A", "B", "C"}));
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
        // Clearing must empty the lookup along with the rows, or a text of a dropped record would
        // still be found.
        QCOMPARE(model.FindLink("A"), -1);
    }

    // A match needs the whole text in the same letter case, in the name, size, path or URL. The
    // time is left out, so a text standing only there gives -1.
    void findLinkMatchesWholeTextsOfFourColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::newRow("url") << "http://127.0.0.1/p/B" << 1;
        QTest::newRow("name") << "B" << 1;
        QTest::newRow("path") << "D:\\Datasheet\\C" << 2;
        // All four records have this size, and the answer is the lowest row.
        QTest::newRow("size: the first of many") << "210.55KB" << 0;
        QTest::newRow("time is not looked at") << "2011-8-17 15:04:05" << -1;
        QTest::newRow("other letter case") << "http://127.0.0.1/p/b" << -1;
        QTest::newRow("part of a text") << "http://127.0.0.1/p/" << -1;
        QTest::newRow("longer text") << "http://127.0.0.1/p/BB" << -1;
        // None of these records has an empty cell, so the empty text finds nothing here.
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("one-byte text of a wide record") << "http://127.0.0.1/p/運" << 3;
    }
    void findLinkMatchesWholeTextsOfFourColumns()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        HistoryModel model;
        model.AppendBatch({record("A"), record("B"), record("C"), record(QStringLiteral("運"))});
        QCOMPARE(model.FindLink(text), row);
    }

    void findLinkFollowsRemovalsAndSorts()
    {
        HistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // "A" stands at rows 0 and 2. Once row 0 is gone the rows are B, A, C, so the lookup has
        // to move on to the second "A", now at row 1.
        model.AppendBatch({record("A"), record("B"), record("A"), record("C")});
        QCOMPARE(model.FindLink("A"), 0);
        QVERIFY(model.RemoveRow(0));
        QCOMPARE(model.FindLink("A"), 1);
        // The last record was renumbered into the freed place: still found, at its row.
        QCOMPARE(model.FindLink("C"), 2);
        model.Sort(HistoryModel::ColumnName, Qt::DescendingOrder);
        QCOMPARE(column(model, HistoryModel::ColumnName), (QStringList{"C", "B", "A"}));
        QCOMPARE(model.FindLink("A"), 2);
        QCOMPARE(model.FindLink("http://127.0.0.1/p/C"), 0);
        // Three rows are left, so 0 to 2 are valid. Removal refuses a row just past the end or
        // below zero by returning false.
        QVERIFY(!model.RemoveRow(3));
        QVERIFY(!model.RemoveRow(-1));
    }

    // Every mix of adds, removals and sorts answers as the scan of the rows does, also after a
    // load whose records came packed and whose index was handed over in one piece.
    void indexSortKeepsEveryEntry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("hashes"); // hashes are below this (0: any)
        QTest::newRow("none") << 0 << 0u;
        QTest::newRow("spread") << 100000 << 0u;
        // Hashes below 2^20 have their upper twelve bits all zero, so a split by high bits would
        // put every entry in one place.
        QTest::newRow("all in the lowest bucket") << 20000 << (1u << 20);
        // 20000 entries share at most five hashes, about 4000 entries each, so long runs of equal
        // hashes are covered.
        QTest::newRow("a few texts shared by many") << 20000 << 5u;
    }
    // Sort is only held to ordering by hash; entries with equal hashes may come in any order. The
    // test therefore checks the hash order first, then brings both lists into one full order and
    // compares them entry by entry.
    void indexSortKeepsEveryEntry()
    {
        QFETCH(int, count);
        QFETCH(quint32, hashes);
        // A fixed seed makes the numbers the same in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        std::vector<TextIndex::Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({hashes == 0 ? random.generate() : random.bounded(hashes), quint32(i)});
        // The ids are unique, so hash and then id leave no ties, and std::sort can give only one
        // result for a given set of entries.
        const auto byHashAndId = [](const TextIndex::Entry &a, const TextIndex::Entry &b) {
            return a.hash != b.hash ? a.hash < b.hash : a.id < b.id;
        };
        std::vector<TextIndex::Entry> expected = entries;
        std::sort(expected.begin(), expected.end(), byHashAndId);
        TextIndex::Sort(entries);
        QVERIFY(std::is_sorted(entries.begin(), entries.end(),
                               [](const TextIndex::Entry &a, const TextIndex::Entry &b) { return a.hash < b.hash; }));
        std::sort(entries.begin(), entries.end(), byHashAndId);
        // With both end iterators given, std::equal also compares the lengths, so a lost or
        // doubled entry fails as well as a changed one.
        QVERIFY(std::equal(entries.begin(), entries.end(), expected.begin(), expected.end(),
                           [](const TextIndex::Entry &a, const TextIndex::Entry &b) { return a.hash == b.hash && a.id == b.id; }));
    }

    void findLinkAgreesWithAScan_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::newRow("record by record") << 0;
        QTest::newRow("after a packed load") << 500;
    }
    // Runs random changes on the model and after each one compares the index lookup with a plain
    // scan of the rows. The scan is the yardstick, so no expected values need to be written down.
    void findLinkAgreesWithAScan()
    {
        QFETCH(int, loaded);
        HistoryModel model;
        QRandomGenerator random(13);
        // Only 40 texts exist, T0 to T39, so cells repeat often, probes usually hit, and the first
        // of several matching rows has to be chosen again and again.
        const auto text = [&random] { return QStringLiteral("T%1").arg(random.bounded(40)); };
        std::vector<HistoryRecord> records;
        for (int i = 0; i < loaded; ++i)
            records.push_back({text(), text(), text(), text(), text()});
        PackedRecords packed(records);
        // The index is built outside the model, as a load does it. The entries are made while the
        // packed records are still here, numbered by their place, which is also their row in the
        // empty model. They are sorted before being handed over, and the records go in before the
        // index that refers to them.
        std::vector<TextIndex::Entry> entries;
        for (size_t i = 0; i < packed.size(); ++i)
            HistoryModel::AddIndexEntries(packed[i], quint32(i), entries);
        TextIndex::Sort(entries);
        model.AppendLoaded(std::move(packed));
        model.AdoptIndex(std::move(entries));
        for (int step = 0; step < 3000; ++step) {
            // Removals first, while the last record (renumbered into a freed place) is a loaded one.
            const int action = step < loaded / 2 ? 6 + random.bounded(4) : random.bounded(10);
            if (action < 6)
                model.Append({text(), text(), text(), text(), text()});
            else if (action < 9 && model.rowCount() > 0)
                model.RemoveRow(random.bounded(model.rowCount()));
            else
                model.Sort(random.bounded(HistoryModel::ColumnCount),
                           random.bounded(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            const QString probe = text();
            QCOMPARE(model.FindLink(probe), ScanHistoryRows(model, probe));
        }
    }

    void removalKeepsTheOtherRowsInOrder()
    {
        HistoryModel model;
        model.AppendBatch({record("A"), record("B"), record("C"), record("D")});
        // The rows now read D, C, B, A, the reverse of insertion, so removing by row and removing
        // by insertion number would give different results.
        model.Sort(HistoryModel::ColumnName, Qt::DescendingOrder);
        // A persistent index must follow its record: "C" is at row 1 now and moves up to row 0
        // when "D" goes.
        const QPersistentModelIndex c = model.index(1, HistoryModel::ColumnPath);
        QVERIFY(model.RemoveRow(0));
        QCOMPARE(column(model, HistoryModel::ColumnName), (QStringList{"C", "B", "A"}));
        QCOMPARE(c.row(), 0);
        // Records() lists the records as shown, not as inserted: C, B, A.
        const std::vector<HistoryRecord> shown = model.Records();
        QCOMPARE(shown.size(), size_t(3));
        QCOMPARE(shown[0], record("C"));
        QCOMPARE(shown[2], record("A"));
    }

    void sortsStablyByTextWithoutLetterCase_data()
    {
        QTest::addColumn<QStringList>("texts");
        // Compared as text, "2011-10-1" comes before "2011-8-17", and that before "2011-8-9",
        // because single characters decide: 1 before 8, then 1 before 9.
        QTest::newRow("dates as texts") << QStringList{"2011-8-9 10:00:00", "2011-8-17 15:04:05", "2011-10-1", "2011-8-17 15:04:05"};
        // Ascending this gives ab, abc, ABC, aBc, Abd. Descending gives Abd, abc, ABC, aBc, ab:
        // the three equal texts keep their order both ways.
        QTest::newRow("letter case ties keep their order") << QStringList{"abc", "ABC", "Abd", "aBc", "ab"};
        QTest::newRow("sizes as texts") << QStringList{"512Byte", "1.00MB", "210.55KB", "99.00KB", "1023Byte"};
        QTest::newRow("beyond ascii") << QStringList{"µA", "Äb", "äa", "MA", "运", "Zz", "", "\U0001F600", "ÿ"};
        QTest::newRow("mixed one-byte and wide rows") << QStringList{"é", "É运", "e", "f运", "E"};
        // For each character from 1 to 255 there are three texts: the character alone, after an
        // "a", and before a character above 255. The third cannot be held at one byte per
        // character, so narrow and wide texts meet for each value, 765 rows in all.
        QStringList everyByte;
        for (char16_t c = 1; c < 256; ++c)
            everyByte << QString(QChar(c)) << QStringLiteral("a") + QChar(c) << QString(QChar(c)) + QChar(0x100 + c);
        QTest::newRow("every one-byte character") << everyByte;
    }
    // The expected order comes from std::stable_sort with QString's own case-insensitive
    // comparison, so the model has to agree with Qt on each pair.
    void sortsStablyByTextWithoutLetterCase()
    {
        QFETCH(QStringList, texts);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            HistoryModel model;
            fill(model, texts, HistoryModel::ColumnName);
            model.Sort(HistoryModel::ColumnName, order);
            QStringList expected = texts;
            // Descending swaps the two arguments instead of reversing the finished list. A
            // reversal would also turn equal texts around.
            std::stable_sort(expected.begin(), expected.end(), [order](const QString &a, const QString &b) {
                return order == Qt::AscendingOrder ? QString::compare(a, b, Qt::CaseInsensitive) < 0
                                                   : QString::compare(b, a, Qt::CaseInsensitive) < 0;
            });
            QCOMPARE(column(model, HistoryModel::ColumnName), expected);
            // Ties keep their order: the URLs tell equal names apart.
            QStringList urls;
            for (const QString &name : expected)
                urls << QStringLiteral("http://127.0.0.1/p/") + name;
            QCOMPARE(column(model, HistoryModel::ColumnUrl), urls);
        }
    }

    void sortLeavesLaterRowsAtTheEnd()
    {
        HistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.AppendBatch({record("B"), record("C")});
        const QPersistentModelIndex held = model.index(1, HistoryModel::ColumnName); // C
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        model.Sort(HistoryModel::ColumnName, Qt::DescendingOrder);
        // One sort sends one layoutChanged, and the held index must already point at the new row
        // of "C".
        QCOMPARE(layout.size(), 1);
        QCOMPARE(held.row(), 0);
        QCOMPARE(held.data().toString(), QStringLiteral("C"));
        // A sort is not kept up for later records: they go to the end and Append returns that row,
        // until the next sort takes them in.
        QCOMPARE(model.Append(record("A")), 2);
        QCOMPARE(model.Append(record("D")), 3);
        QCOMPARE(column(model, HistoryModel::ColumnName), (QStringList{"C", "B", "A", "D"}));
        model.sort(HistoryModel::ColumnName, Qt::AscendingOrder); // a view's request sorts the same way
        QCOMPARE(column(model, HistoryModel::ColumnName), (QStringList{"A", "B", "C", "D"}));
        // ColumnCount is one past the last column. Such a request leaves the rows as they are.
        model.Sort(HistoryModel::ColumnCount);
        QCOMPARE(column(model, HistoryModel::ColumnName), (QStringList{"A", "B", "C", "D"}));
    }

    // Both directions are spelled out because descending is not simply ascending reversed when
    // values are equal.
    void sortsByValueWhenAsked_data()
    {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        // Texts without a readable size come after all sizes when ascending, ordered as texts
        // among themselves, and before them when descending. By value 1023Byte is less than
        // 99.00KB, though not as text.
        QTest::newRow("sizes") << int(HistoryModel::ColumnSize)
                               << QStringList{"1.00MB", "odd", "512Byte", "", "210.55KB", "1023Byte", "Abc", "99.00KB"}
                               << QStringList{"512Byte", "1023Byte", "99.00KB", "210.55KB", "1.00MB", "", "Abc", "odd"}
                               << QStringList{"odd", "Abc", "", "1.00MB", "210.55KB", "99.00KB", "1023Byte", "512Byte"};
        // 1024.00KB and 1.00MB are both 1048576 bytes, and 1024Byte and 1.00KB are both 1024, so
        // each pair stays in insertion order in both directions.
        QTest::newRow("equal sizes keep their order") << int(HistoryModel::ColumnSize)
                               << QStringList{"1024.00KB", "2.00MB", "1.00MB", "1024Byte", "1.00KB"}
                               << QStringList{"1024Byte", "1.00KB", "1024.00KB", "1.00MB", "2.00MB"}
                               << QStringList{"2.00MB", "1024.00KB", "1.00MB", "1024Byte", "1.00KB"};
        // A date alone counts as midnight and so precedes 10:00:00 of the same day. There is no
        // month 13, so "2011-13-1" has no value and is placed with "soon".
        QTest::newRow("times") << int(HistoryModel::ColumnTime)
                               << QStringList{"2011-8-17 15:04:05", "soon", "2011-8-9 10:00:00", "2011-8-9", "2011-10-1 9:00:00", "2011-13-1"}
                               << QStringList{"2011-8-9", "2011-8-9 10:00:00", "2011-8-17 15:04:05", "2011-10-1 9:00:00", "2011-13-1", "soon"}
                               << QStringList{"soon", "2011-13-1", "2011-10-1 9:00:00", "2011-8-17 15:04:05", "2011-8-9 10:00:00", "2011-8-9"};
        // The texts look like sizes but stand in the name column, so characters decide: "1.00MB"
        // precedes "10.00KB" because a dot sorts before a zero.
        QTest::newRow("other columns still as texts") << int(HistoryModel::ColumnName)
                               << QStringList{"2.00KB", "10.00KB", "1.00MB"}
                               << QStringList{"1.00MB", "10.00KB", "2.00KB"}
                               << QStringList{"2.00KB", "10.00KB", "1.00MB"};
    }
    void sortsByValueWhenAsked()
    {
        QFETCH(int, sortColumn);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        HistoryModel model;
        // Sorting by value is off until it is asked for.
        QVERIFY(!model.SortByValue());
        model.SetSortByValue(true);
        fill(model, texts, sortColumn);
        model.Sort(sortColumn, Qt::AscendingOrder);
        QCOMPARE(column(model, sortColumn), ascending);
        // This sort starts from the ascending rows, not from the inserted ones. Equal values still
        // come out in insertion order because the first sort kept it.
        model.Sort(sortColumn, Qt::DescendingOrder);
        QCOMPARE(column(model, sortColumn), descending);
    }

    // What the program writes reads back as the value it was written from, in every locale.
    void valuesOfWrittenTexts_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *name : {"C", "en_US", "de_DE", "zh_CN", "fr_FR", "ar_EG", "ko_KR", "fa_IR", "bg_BG"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void valuesOfWrittenTexts()
    {
        QFETCH(QString, locale);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // The default locale belongs to the whole process. The guard puts it back on every way
        // out, including the early return of a failed check, so later tests are not affected.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        for (const QDateTime &moment : {QDateTime(QDate(2026, 12, 24), QTime(16, 47, 5)),
                                        QDateTime(QDate(2011, 8, 9), QTime(9, 5, 3)),
                                        QDateTime(QDate(2011, 8, 9), QTime(0, 0)), // the date alone
                                        QDateTime(QDate(2030, 1, 31), QTime(23, 59, 59))}) {
            const QString text = TimeText::GeneralDate(moment);
            QCOMPARE(HistorySortValue::Moment(text), std::optional<QDateTime>(moment));
        }
        std::optional<double> last;
        // The lengths sit on both sides of the steps at 1024 and 1048576, and the last one does
        // not fit in 32 bits.
        for (const qint64 bytes : {0LL, 512LL, 1023LL, 1024LL, 1030LL, 215603LL, 1048575LL, 1048576LL, 1073741824LL,
                                   5000000000LL}) {
            const QString text = FormatFileSize(bytes);
            const std::optional<double> value = HistorySortValue::Bytes(text);
            // This check must precede the next ones, which dereference the value: on failure it
            // returns from the test.
            QVERIFY2(value, qPrintable(text));
            // Two decimals lose some bytes: 215603 is written 210.55KB, which reads back as
            // 215603.2. One percent allows for that, while zero must come back exactly.
            QVERIFY2(std::abs(*value - bytes) <= *value * 0.01, qPrintable(text)); // 64-bit lengths are written whole
            // Lengths may not change places, but they may become equal: 1048575 bytes rounded to
            // 1024.00KB reads as 1048576, the same as the next length.
            QVERIFY2(!last || *last <= *value, qPrintable(text));
            last = value;
        }
    }

    // The general dates of every locale the library knows read back as the moment written.
    void momentsOfEveryLocale()
    {
        const QLocale before;
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        const QDateTime moment(QDate(2026, 12, 24), QTime(16, 47, 5));
        const QDateTime morning(QDate(2011, 3, 9), QTime(9, 5, 3));
        // Failures are collected instead of stopping at the first, so one run shows which locales
        // are affected. The message gives their number and at most 30 of them.
        QStringList failed;
        for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
            QLocale::setDefault(locale);
            // Made anew for each locale, after the default has been changed, and then used for all
            // three texts.
            const HistorySortValue::MomentReader read;
            // An afternoon, a morning with one-digit fields, and midnight.
            for (const QDateTime &written : {moment, morning, QDateTime(moment.date(), QTime(0, 0))})
                if (read(TimeText::GeneralDate(written)) != written)
                    failed << locale.name() + QLatin1Char(' ') + TimeText::GeneralDate(written);
        }
        QVERIFY2(failed.isEmpty(), qPrintable(QString::number(failed.size()) + QLatin1Char(' ') + failed.mid(0, 30).join(QLatin1String(" | "))));
    }

    // Formats read by hand: what each field accepts, and the ones left to QLocale.
    void momentFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment"); // invalid: the text is refused
        const QDateTime eve(QDate(2026, 12, 24), QTime(16, 47, 5));
        // Letters inside quotes are plain text, so the d of 'de' is not read as a day.
        QTest::newRow("quoted literal") << "d 'de' MMMM 'de' yyyy HH:mm:ss" << "24 de December de 2026 16:47:05" << eve;
        // Two quotes in a row stand for one quote in the text, and the two-digit year 26 is read
        // as 2026.
        QTest::newRow("doubled quote") << "d''M''yy H:mm:ss" << "24'12'26 16:47:05" << eve;
        // The marker is read before the hour it applies to: PM and 4 give 16.
        QTest::newRow("AM/PM before the hour") << "yyyy/M/d AP h:mm:ss" << "2026/12/24 PM 4:47:05" << eve;
        QTest::newRow("12 AM is midnight") << "yyyy/M/d h:mm:ss ap" << "2026/12/24 12:00:01 am"
                                          << QDateTime(QDate(2026, 12, 24), QTime(0, 0, 1));
        QTest::newRow("h without AM/PM counts to 24") << "yyyy/M/d h:mm:ss" << "2026/12/24 16:47:05" << eve;
        QTest::newRow("short month name") << "d MMM yyyy HH:mm:ss" << "24 Dec 2026 16:47:05" << eve;
        // HH insists on two digits, so the single 6 is refused.
        QTest::newRow("two digits wanted") << "dd.MM.yyyy HH:mm:ss" << "24.12.2026 6:47:05" << QDateTime();
        // A day takes two digits at most. After 24 the reader meets a 1 where the dot should be.
        QTest::newRow("three digits") << "d.M.yyyy H:mm:ss" << "241.12.2026 16:47:05" << QDateTime();
        // The whole text must be used up; even one blank left over refuses it.
        QTest::newRow("trailing text") << "d.M.yyyy H:mm:ss" << "24.12.2026 16:47:05 " << QDateTime();
        QTest::newRow("February 30") << "d.M.yyyy H:mm:ss" << "30.2.2026 16:47:05" << QDateTime();
    }
    void momentFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        const std::optional<MomentFormat> compiled = MomentFormat::Compile(format, QLocale::c());
        // Compiling must succeed for the refused texts too: there it is Read that has to say no,
        // not the format.
        QVERIFY(compiled);
        const auto read = compiled->Read(text);
        QCOMPARE(read.has_value(), moment.isValid());
        if (read)
            QCOMPARE(QDateTime(read->first, read->second), moment);
    }

    // Weekday names, milliseconds, a three-letter year, a five-letter month and an open quote are
    // not compiled. Compile returns nothing for them.
    void formatsLeftToTheLocale()
    {
        for (const char *format : {"dddd d MMMM yyyy", "HH:mm:ss.zzz", "yyy-M-d", "d MMMMM yyyy", "d 'unclosed"})
            QVERIFY2(!MomentFormat::Compile(QString::fromLatin1(format), QLocale::c()), format);
    }

    void oddTextsHaveNoValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // Each text goes to both readers, so a near-miss of a size must not pass as a moment
        // either. Among the refused are sizes with one or three decimals, misplaced group
        // separators, times without seconds, and days or hours out of range.
        for (const char *odd : {"", "KB", "Byte", "1.5KB", "1.500KB", "12 KB", "1.00GB", "abc.deKB", "1,00,00MB", "1e3Byte",
                                "2011-8", "2011-8-32", "2011-8-17 25:00:00", "2011-8-17 15:04", "11-8-17 15:04:05",
                                "2011-8-17 15:04:05 extra", "yesterday", "24 Dex 2026", "24 Dec 2026 16:47", "32 Dec 2026"})
            QTest::newRow(odd) << "C" << QString::fromLatin1(odd);
        QTest::newRow("en_US: no AM or PM") << "en_US" << "12/24/26 4:47:05";
        QTest::newRow("en_US: hour 13 PM") << "en_US" << "12/24/26 13:47:05 PM";
        QTest::newRow("en_US: month 13") << "en_US" << "13/24/26";
        QTest::newRow("en_US: three-digit year") << "en_US" << "12/24/202";
        // The decimal sign has to be that of the current locale; under C it is a dot.
        QTest::newRow("C: a decimal comma") << "C" << "210,55KB";
        QTest::newRow("de_DE: one-digit day") << "de_DE" << "4.12.26";
    }
    void oddTextsHaveNoValue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QVERIFY(!HistorySortValue::Bytes(text));
        QVERIFY(!HistorySortValue::Moment(text));
    }
};

// Runs the tests with a QCoreApplication and so without a display. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_HistoryModel)
#include "tst_historymodel_core.moc"
