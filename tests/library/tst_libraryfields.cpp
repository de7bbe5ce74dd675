/*
 * Indexes small PDFs in this process through LibraryIndexer and checks which file is found, in
 * which field and in what order. Each data row describes its files as short strings, which write()
 * turns into PDFs, and its expected hits as strings, which described() makes from the results. The
 * first test covers names, duplicates and renames, the second the part number and description
 * noted from the site together with the record in History.log. In both, the files and any notes
 * must be in place before RunPass, and the search comes after the last pass.
 */
#include "libraryfixture.h"
#include "history/historyfile.h"
#include "library/libraryreader.h"
#include "library/libraryresultmodel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixture;

// A file found by what is said of it besides its text: its name and what the site said, with
// the field it matched in, over folders of PDFs written by the test and indexed by the program's
// own workers.
class tst_LibraryFields : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The database lies beside this folder, not in it, so the pass over the PDFs does not come
    // across it.
    QString m_folder;
    QString m_db;

    QString pdf(const QString &name) const { return QDir(m_folder).filePath(name); }

    // "name=text:WORDS" (one page of WORDS), "name=image" (a page without text),
    // "name=copy:other" (the same bytes as an earlier file), "name=altered:other" (its size,
    // not its bytes).
    bool write(const QString &entry)
    {
        // Splits at the first `=`, and the rest stays whole: `b.pdf=copy:a.pdf` gives the name
        // b.pdf and the kind copy:a.pdf, of which mid(5) is a.pdf.
        const QString name = entry.section(u'=', 0, 0);
        const QString kind = entry.section(u'=', 1);
        if (kind == QLatin1String("image"))
            return PdfFixtures::WriteImagePdf(pdf(name));
        if (kind.startsWith(QLatin1String("text:")))
            return PdfFixtures::WriteTextPdf(pdf(name), {kind.mid(5)});
        // The source has to stand earlier in the list, for it is read from the folder.
        // QFile::copy() does not overwrite, so a name used twice makes the row fail.
        if (kind.startsWith(QLatin1String("copy:")))
            return QFile::copy(pdf(kind.mid(5)), pdf(name));
        if (kind.startsWith(QLatin1String("altered:"))) {
            // Same size, other bytes: one byte of the header's binary comment changed.
            QFile source(pdf(kind.mid(8)));
            if (!source.open(QIODevice::ReadOnly))
                return false;
            QByteArray bytes = source.readAll();
            // Looks for the line after the PDF's first one that begins with `%`. The byte changed
            // is the one behind that sign, so it stays inside a comment, which PDF readers skip,
            // and the page text remains the same.
            const qsizetype comment = bytes.indexOf("\n%", 1);
            if (comment < 0 || comment + 2 >= bytes.size())
                return false;
            // Flipping the lowest bit changes the byte whatever its value, 0x41 to 0x40 for one,
            // and keeps the length.
            bytes[comment + 2] = char(bytes[comment + 2] ^ 1);
            return PdfFixtures::WriteBytes(pdf(name), bytes);
        }
        // An unknown kind fails the row, and the caller prints the entry, so a typing error does
        // not pass as a missing file.
        return false;
    }

    // "file:where" per result, best first; where is the page or the field, then "+other" for
    // each other path of the same bytes.
    static QStringList described(const QList<LibraryResult> &results)
    {
        // Keeps the order of the results, so comparing the lists checks the ranking too. With two
        // copies a line reads `a.pdf:1+b.pdf+c.pdf`.
        QStringList lines;
        for (const LibraryResult &r : results) {
            QString where = r.Field == LibraryField::Name   ? QStringLiteral("name")
                : r.Field == LibraryField::Site             ? QStringLiteral("site")
                                                            : QString::number(r.Page);
            QString line = QFileInfo(r.Path).fileName() + u':' + where;
            for (const QString &other : r.AlsoAt)
                line += u'+' + QFileInfo(other).fileName();
            lines.append(line);
        }
        return lines;
    }

private slots:
    // Called before each data row as well, so every row starts without PDFs and without a
    // database.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = QDir(m_dir->path()).filePath(QStringLiteral("save"));
        QDir().mkpath(m_folder);
        m_db = QDir(m_dir->path()).filePath(QStringLiteral("Library.db"));
    }

    void foundBesidesTheText_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("rename"); // "from>to" between two passes
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QString body = QStringLiteral("text:low noise regulator with enable input and power good output");
        // The page has no text, so a hit can come from the name alone. LM10 is found although `_2`
        // follows it directly.
        QTest::newRow("no text, by its name") << QStringList{QStringLiteral("LM10_2.pdf=image")} << QString()
                                              << QStringLiteral("LM10") << QStringList{QStringLiteral("LM10_2.pdf:name")};
        // The query is the beginning of the number in the name, without a `*`: stm32f103 finds
        // stm32f103c8.
        QTest::newRow("family of a name's part number")
            << QStringList{QStringLiteral("stm32f103c8.pdf=image")} << QString() << QStringLiteral("stm32f103")
            << QStringList{QStringLiteral("stm32f103c8.pdf:name")};
        // The two characters are the end of a run of four in the name, with no blank or sign
        // before them, so splitting the name at its separators would not be enough.
        QTest::newRow("Chinese word inside a name")
            << QStringList{QStringLiteral("A4988_步进电机_电调.pdf=") + body} << QString() << QStringLiteral("电机")
            << QStringList{QStringLiteral("A4988_步进电机_电调.pdf:name")};
        QTest::newRow("Chinese word alone in a name")
            << QStringList{QStringLiteral("A4988_步进电机_电调.pdf=") + body} << QString() << QStringLiteral("电调")
            << QStringList{QStringLiteral("A4988_步进电机_电调.pdf:name")};
        // Both characters are in the name, but two others stand between them. A search for single
        // characters would give a false hit here.
        QTest::newRow("Chinese characters not next to each other")
            << QStringList{QStringLiteral("A4988_步进电机_电调.pdf=") + body} << QString() << QStringLiteral("步机")
            << QStringList{};
        // The body names the part three times, the name once: the name still comes first.
        QTest::newRow("name above body")
            << QStringList{QStringLiteral("TPS7A4700-Q1.pdf=") + body,
                           QStringLiteral("regulators.pdf=text:TPS7A4700-Q1 and TPS7A4700-Q1 compared with TPS7A4700-Q1 here")}
            << QString() << QStringLiteral("TPS7A4700-Q1")
            << QStringList{QStringLiteral("TPS7A4700-Q1.pdf:name"), QStringLiteral("regulators.pdf:1")};
        // One word is in the name alone and the other in the text alone, so the file has to match
        // as a whole, not field by field. The hit is reported under the name.
        QTest::newRow("name and text together")
            << QStringList{QStringLiteral("TPS7A4700-Q1.pdf=") + body} << QString() << QStringLiteral("TPS7A4700 enable")
            << QStringList{QStringLiteral("TPS7A4700-Q1.pdf:name")};
        // The opposite of the rows above: nothing in the name matches, so the result gives the
        // page.
        QTest::newRow("text word, not in the name")
            << QStringList{QStringLiteral("TPS7A4700-Q1.pdf=") + body} << QString() << QStringLiteral("regulator")
            << QStringList{QStringLiteral("TPS7A4700-Q1.pdf:1")};
        // Every file here ends in .pdf, so an indexed extension would make this query return the
        // whole folder.
        QTest::newRow("the extension is no word") << QStringList{QStringLiteral("LM10_2.pdf=image")} << QString()
                                                  << QStringLiteral("pdf") << QStringList{};
        // Three files of the same bytes give one result, led by a.pdf, with the paths of the
        // others attached.
        QTest::newRow("duplicate listed once")
            << QStringList{QStringLiteral("a.pdf=") + body, QStringLiteral("b.pdf=copy:a.pdf"), QStringLiteral("c.pdf=copy:a.pdf")}
            << QString() << QStringLiteral("regulator") << QStringList{QStringLiteral("a.pdf:1+b.pdf+c.pdf")};
        // The name of the copy does not match, yet its path is listed, since it holds the same
        // document as the hit.
        QTest::newRow("duplicate of a name hit, under another name")
            << QStringList{QStringLiteral("LM10_2.pdf=image"), QStringLiteral("scan.pdf=copy:LM10_2.pdf")} << QString()
            << QStringLiteral("LM10") << QStringList{QStringLiteral("LM10_2.pdf:name+scan.pdf")};
        // Two separate results: the same size is not enough to take files for duplicates, their
        // bytes must agree.
        QTest::newRow("same size, other bytes")
            << QStringList{QStringLiteral("a.pdf=") + body, QStringLiteral("b.pdf=altered:a.pdf")} << QString()
            << QStringLiteral("regulator") << QStringList{QStringLiteral("b.pdf:1"), QStringLiteral("a.pdf:1")};
        // After the second pass the copy appears under its new path, neither as a result of its
        // own nor under the old name as well.
        QTest::newRow("renamed copy stays one")
            << QStringList{QStringLiteral("a.pdf=") + body, QStringLiteral("b.pdf=copy:a.pdf")} << QStringLiteral("b.pdf>d.pdf")
            << QStringLiteral("regulator") << QStringList{QStringLiteral("a.pdf:1+d.pdf")};
        QTest::newRow("renamed: found by the new name")
            << QStringList{QStringLiteral("scan_0042.pdf=image")} << QStringLiteral("scan_0042.pdf>VLX77.pdf")
            << QStringLiteral("VLX77") << QStringList{QStringLiteral("VLX77.pdf:name")};
        // Counterpart of the row above: the words of the old name must leave the index when the
        // new ones come in.
        QTest::newRow("renamed: not by the old one")
            << QStringList{QStringLiteral("scan_0042.pdf=image")} << QStringLiteral("scan_0042.pdf>VLX77.pdf")
            << QStringLiteral("scan_0042") << QStringList{};
    }
    void foundBesidesTheText()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, rename);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        for (const QString &entry : files)
            QVERIFY2(write(entry), qPrintable(entry));
        // One worker: files are indexed in the folder's order, so equal scores rank alike each run.
        LibraryIndexer::Options options = Options(m_db);
        options.Workers = 1;
        // The same indexer makes both passes, so the second meets an index that already knows the
        // files.
        LibraryIndexer indexer(options);
        // An empty string is what the test expects of a pass that went well; otherwise the
        // comparison prints the text returned.
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // The bytes stay as they are and just the name changes, `b.pdf>d.pdf` from the part before
        // the sign to the part after it.
        if (!rename.isEmpty()) {
            QVERIFY(QFile::rename(pdf(rename.section(u'>', 0, 0)), pdf(rename.section(u'>', 1))));
            QCOMPARE(RunPass(indexer, m_folder), QString());
        }
        LibraryIndex index(m_db);
        QVERIFY(index.OpenExisting());
        // Every query runs twice, here directly on LibraryIndex and below through LibraryReader.
        // Both must give the same hits in the same order, so a change to one path that misses the
        // other is noticed.
        const Outcome<QList<LibraryResult>> direct = index.Search(LibraryQuery::Parse(query));
        QVERIFY(direct);
        QCOMPARE(described(*direct), expected);
        LibraryReader reader(m_db, 3);
        QVERIFY(reader.Open());
        const Outcome<QList<LibraryResult>> ranged = reader.Search(LibraryQuery::Parse(query));
        QVERIFY(ranged);
        QCOMPARE(described(*ranged), expected);
    }

    // Words of the search row a file was saved from, while its History record lasts.
    void foundByWhatTheSiteSaid_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("savedAt"); // in the folder, or under "elsewhere/"
        QTest::addColumn<QString>("partNo");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("recorded"); // History.log holds the download's record
        QTest::addColumn<bool>("forget");   // the record is forgotten after the first pass
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QString opAmp = QStringLiteral("Dual op amp, rail-to-rail");
        // The file has no text and its name does not hold the word, so the hit can come from the
        // noted description alone.
        QTest::newRow("description of a saved file")
            << QStringList{QStringLiteral("LM358.pdf=image")} << QStringLiteral("LM358.pdf") << QStringLiteral("LM358") << opAmp
            << true << false << QStringLiteral("rail-to-rail") << QStringList{QStringLiteral("LM358.pdf:site")};
        // A file name that says nothing of the part is found by the number the site gave for it.
        QTest::newRow("part number the name does not hold")
            << QStringList{QStringLiteral("ds_0042.pdf=image")} << QStringLiteral("ds_0042.pdf") << QStringLiteral("NE5532")
            << QStringLiteral("Low noise dual op amp") << true << false << QStringLiteral("NE5532")
            << QStringList{QStringLiteral("ds_0042.pdf:site")};
        // The note and the record name a path outside the folder, where no file is made. The file
        // in the folder has the same file name, and that is enough for it to get the words.
        QTest::newRow("a file named as a record saved elsewhere")
            << QStringList{QStringLiteral("LM358.pdf=image")} << QStringLiteral("elsewhere/LM358.pdf") << QStringLiteral("LM358")
            << opAmp << true << false << QStringLiteral("rail-to-rail") << QStringList{QStringLiteral("LM358.pdf:site")};
        // This row and the next belong together: forgetting the record takes away the site's
        // words, while the words of the file's own name remain.
        QTest::newRow("forgotten record drops its words")
            << QStringList{QStringLiteral("LM358.pdf=image")} << QStringLiteral("LM358.pdf") << QStringLiteral("LM358") << opAmp
            << true << true << QStringLiteral("rail-to-rail") << QStringList{};
        QTest::newRow("forgotten record keeps the name")
            << QStringList{QStringLiteral("LM358.pdf=image")} << QStringLiteral("LM358.pdf") << QStringLiteral("LM358") << opAmp
            << true << true << QStringLiteral("LM358") << QStringList{QStringLiteral("LM358.pdf:name")};
        // History.log last written before the note: the record may still be on its way.
        QTest::newRow("record on its way")
            << QStringList{QStringLiteral("LM358.pdf=image")} << QStringLiteral("LM358.pdf") << QStringLiteral("LM358") << opAmp
            << false << false << QStringLiteral("rail-to-rail") << QStringList{QStringLiteral("LM358.pdf:site")};
        // The body of a.pdf has the phrase three times and the description of b.pdf once, but the
        // site's field counts for more.
        QTest::newRow("site description above body")
            << QStringList{QStringLiteral("a.pdf=text:rail-to-rail output and rail-to-rail input, rail-to-rail"),
                           QStringLiteral("b.pdf=") + QStringLiteral("text:an amplifier")}
            << QStringLiteral("b.pdf") << QStringLiteral("VLA2") << opAmp << true << false << QStringLiteral("rail-to-rail")
            << QStringList{QStringLiteral("b.pdf:site"), QStringLiteral("a.pdf:1")};
    }
    void foundByWhatTheSiteSaid()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, savedAt);
        QFETCH(QString, partNo);
        QFETCH(QString, description);
        QFETCH(bool, recorded);
        QFETCH(bool, forget);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        for (const QString &entry : files)
            QVERIFY2(write(entry), qPrintable(entry));
        const QString history = QDir(m_dir->path()).filePath(QStringLiteral("History.log"));
        // A path under elsewhere/ is put beside the save folder, any other inside it. The note and
        // the record both use this one string, so they name the same file.
        const QString saved = QDir::toNativeSeparators(QDir(savedAt.startsWith(QLatin1String("elsewhere/")) ? m_dir->path() : m_folder)
                                                           .filePath(savedAt));
        const HistoryRecord record{QStringLiteral("2027-1-3 21:00:00"), QFileInfo(saved).fileName(), QStringLiteral("1KB"), saved,
                                   QStringLiteral("http://127.0.0.1/part/1")};
        // An unrelated record is written in each row, so that History.log exists even where the
        // download's own record is left out, and is not left empty when that record is forgotten.
        const HistoryRecord other{QStringLiteral("2027-1-3 20:00:00"), QStringLiteral("other.pdf"), QStringLiteral("1KB"),
                                  pdf(QStringLiteral("other.pdf")), QStringLiteral("http://127.0.0.1/part/2")};
        QVERIFY(AppendHistoryRecord(history, other));
        if (recorded)
            QVERIFY(AppendHistoryRecord(history, record));

        LibraryIndexer::Options options = Options(m_db);
        options.Workers = 1;
        options.History = history;
        LibraryIndexer indexer(options);
        // The note comes before the pass that is to index its words, and carries the path under
        // which the file was saved.
        indexer.SiteSaid(saved, partNo, description);
        QCOMPARE(RunPass(indexer, m_folder), QString());
        if (forget) {
            // The PDF itself is untouched, and what changes is the log alone. Refresh() comes
            // before the second pass, which has to drop words that the first one stored.
            QVERIFY(ForgetHistoryRecords(history, {record}));
            indexer.Refresh();
            QCOMPARE(RunPass(indexer, m_folder), QString());
        }
        // Opened after the last pass, so the search sees what that pass left in the database.
        LibraryIndex index(m_db);
        QVERIFY(index.OpenExisting());
        const Outcome<QList<LibraryResult>> found = index.Search(LibraryQuery::Parse(query));
        QVERIFY(found);
        QCOMPARE(described(*found), expected);
    }
};

// Each row of the two data functions runs as a test of its own. The moc output is included here
// because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tst_LibraryFields)
#include "tst_libraryfields.moc"
