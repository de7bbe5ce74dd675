/*
 * Checks a text library end to end: text is put into index form, stored in an in-memory FTS5
 * table, and searched with expressions built from parsed queries, so the SQL engine itself decides
 * what matches. Parsing, stemming and snippet cutting are also compared directly with expected
 * values. The slots share one database connection, which initTestCase must open and fill with
 * tables before the others run. Both helpers empty their table before inserting, so no row depends
 * on an earlier one. Qt Test runs each slot once per row of the slot with the same name plus
 * _data.
 */
#include "library/libraryquery.h"
#include "library/libraryrank.h"
#include "library/librarystem.h"
#include "library/librarysnippet.h"
#include "library/librarytext.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// How text is split into words, how a query is read, and how a snippet is cut: the index's
// own tokenizer (FTS5 on an in-memory database) is the reference for the word splits.
class tst_LibraryText : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    // True only if the index's own tokenizer could be installed and table f was created with it.
    // While it is false, familiesAndWordForms is skipped.
    bool m_forms = false;

    // The words FTS5 makes of `text` after it is put into index form.
    QStringList ftsTokens(const QString &text)
    {
        QSqlQuery q(m_db);
        // The vocabulary table v reads t's index, so terms left from an earlier text would show up
        // among this one's words.
        q.exec(QStringLiteral("DELETE FROM t"));
        q.prepare(QStringLiteral("INSERT INTO t(body) VALUES(?)"));
        q.addBindValue(LibraryText::IndexForm(text));
        // A failed insert returns the SQL error as the only word, so the caller's comparison fails
        // and prints the message.
        if (!q.exec())
            return {q.lastError().text()};
        QStringList words;
        // The vocabulary has one line per distinct term, in sorted order. Expected lists must
        // therefore be sorted as text and hold a repeated word only once.
        QSqlQuery v(QStringLiteral("SELECT term FROM v ORDER BY term"), m_db);
        while (v.next())
            words.append(v.value(0).toString());
        return words;
    }

    // With `forms`, in a table split by the index's own tokenizer, which adds word forms.
    int matches(const QString &body, const QString &query, bool forms = false)
    {
        // SQL cannot bind a table name as a parameter, so the name is pasted into the statements.
        // It is always one of these two literals; body and expression are bound.
        const QString table = forms ? QStringLiteral("f") : QStringLiteral("t");
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DELETE FROM %1").arg(table));
        q.prepare(QStringLiteral("INSERT INTO %1(body) VALUES(?)").arg(table));
        q.addBindValue(LibraryText::IndexForm(body));
        q.exec();
        // The same flag picks the table and the kind of expression: word forms are asked for only
        // where the tokenizer has indexed them.
        const QString expression = LibraryQuery::Parse(query).MatchExpression(forms);
        // A query that leaves nothing to look for counts as finding nothing, and no MATCH is run.
        if (expression.isEmpty())
            return 0;
        QSqlQuery m(m_db);
        m.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?").arg(table));
        m.addBindValue(expression);
        // No row expects -1, so an expression that FTS5 rejects fails the test instead of passing
        // as "not found".
        if (!m.exec() || !m.next())
            return -1; // an SQL error: never allowed
        return m.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        // The connection has its own name, so it does not become the default one; every query has
        // to be given m_db.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("text"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        QSqlQuery q(m_db);
        // With the hyphen as a token character, FTS5 alone would keep "low-noise" as one word.
        // Splitting it while "TPS7A4700-Q1" stays whole is up to IndexForm, which runs before the
        // insert.
        QVERIFY2(q.exec(QStringLiteral("CREATE VIRTUAL TABLE t USING fts5(body, tokenize = \"unicode61 tokenchars '-'\")")),
                 qPrintable(q.lastError().text()));
        // A vocabulary of type row stores nothing itself; it lists the terms now in t.
        QVERIFY(q.exec(QStringLiteral("CREATE VIRTUAL TABLE v USING fts5vocab(t, row)")));
        // Table f is tried only after the tokenizer is installed, because its definition names
        // that tokenizer. A failure here is recorded, not reported as a test failure.
        m_forms = LibraryRank::InstallTokenizer(m_db)
            && q.exec(QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(body, tokenize = %1)").arg(LibraryRank::TokenizerName));
    }

    void partNumbersStayWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("suffixed") << "TPS7A4700-Q1 LDO" << QStringList{"ldo", "tps7a4700-q1"};
        QTest::newRow("letters after digits") << "LM317T" << QStringList{"lm317t"};
        QTest::newRow("digits first") << "74HC595," << QStringList{"74hc595"};
        QTest::newRow("long chain") << "BAT54-7-F" << QStringList{"bat54-7-f"};
        // Together with the "I2C" row this fixes the length limit: "LM35" mixes letters and digits
        // in four characters and keeps its suffix, while "I2C" has three and is split off.
        QTest::newRow("four-character run keeps its suffix") << "LM35-DZ sensor" << QStringList{"lm35-dz", "sensor"};
        QTest::newRow("package with part-like run") << "DO-214AC" << QStringList{"do-214ac"};
        QTest::newRow("plain words split") << "low-noise" << QStringList{"low", "noise"};
        QTest::newRow("short mixed run splits") << "I2C-compatible" << QStringList{"compatible", "i2c"};
        QTest::newRow("bits") << "16-bit" << QStringList{"16", "bit"};
        // Sorting is by text, not by value, so "125" comes before "40".
        QTest::newRow("minus sign") << "-40 to 125" << QStringList{"125", "40", "to"};
        QTest::newRow("trailing hyphen") << "LM317-" << QStringList{"lm317"};
        QTest::newRow("decimal") << "1.5 A" << QStringList{"1", "5", "a"};
        // A hyphen at the end of a line does not join the two lines into one part number.
        QTest::newRow("line break hyphen") << "TPS7A4700-\nQ1" << QStringList{"q1", "tps7a4700"};
    }
    void partNumbersStayWhole()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(ftsTokens(text), words);
        // The splitter the snippet builder uses agrees with the index.
        const QString form = LibraryText::IndexForm(text);
        QStringList own;
        // Begin and End are offsets into the index form, not into the raw text, with End just past
        // the word. Tokens keep the page's letter case, so they are lowered and sorted to compare
        // with FTS5's folded, ordered terms.
        for (const LibraryText::Token &t : LibraryText::Tokens(form))
            own.append(form.mid(t.Begin, t.End - t.Begin).toLower());
        own.sort();
        QCOMPARE(own, words);
    }

    void queryRules_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("query");
        // The table holds a single body, so the count is 0 or 1.
        QTest::addColumn<int>("found");
        const QString ldo = QStringLiteral("TPS7A4700-Q1 low-noise LDO regulator, 1.5 A output, 2 x 2 mm WSON package");
        QTest::newRow("words in any order") << ldo << "regulator ldo" << 1;
        QTest::newRow("every word needed") << ldo << "regulator buck" << 0;
        QTest::newRow("letter case") << ldo << "tps7a4700-q1" << 1;
        QTest::newRow("prefix finds part") << ldo << "TPS7A47*" << 1;
        QTest::newRow("prefix with hyphen") << ldo << "TPS7A4700-Q*" << 1;
        QTest::newRow("no prefix, no part") << ldo << "TPS7A47" << 0;
        // "LDO" and "low" both start with this letter, yet nothing is found: a star after one
        // letter is ignored and the word "l" itself is sought. The next row succeeds because "1.5
        // A" holds the word "a".
        QTest::newRow("one-letter prefix is the letter") << ldo << "L*" << 0;
        QTest::newRow("one-letter word") << ldo << "A*" << 1;
        QTest::newRow("phrase") << ldo << "\"LDO regulator\"" << 1;
        QTest::newRow("phrase order") << ldo << "\"regulator LDO\"" << 0;
        QTest::newRow("phrase prefix") << ldo << "\"low noise\" \"LDO reg\"*" << 1;
        // "1.5" is indexed as the words 1 and 5, so the query must find them side by side in that
        // order. "5.1" has the same two words reversed and fails.
        QTest::newRow("decimal as phrase") << ldo << "1.5" << 1;
        QTest::newRow("decimal wrong") << ldo << "5.1" << 0;
        QTest::newRow("split word") << ldo << "noise" << 1;
        QTest::newRow("exclude") << ldo << "ldo -buck" << 1;
        QTest::newRow("exclude hit") << ldo << "ldo -wson" << 0;
        QTest::newRow("exclude phrase") << ldo << "ldo -\"output 3\"" << 1;
        // The body reads "output, 2 x 2": the comma is not a word, so the two words are neighbours
        // and the phrase excludes the page.
        QTest::newRow("exclude phrase hit") << ldo << "ldo -\"output 2\"" << 0;
        QTest::newRow("only exclusions") << ldo << "-buck" << 0;
        QTest::newRow("lone quote") << ldo << "\"" << 0;
        // In the body "regulator" follows "LDO", so a phrase would not match. Finding it shows
        // that an unclosed quote leaves its words separate.
        QTest::newRow("unclosed quote") << ldo << "\"ldo package" << 1;
        QTest::newRow("star alone") << ldo << "*" << 0;
        QTest::newRow("star inside") << ldo << "LD*O" << 0;
        QTest::newRow("near syntax") << ldo << "NEAR(ldo" << 0;
        QTest::newRow("near as word") << "near the pin" << "NEAR(" << 1;
        // The table does have a column called body, and it contains "ldo". The result is 0 because
        // the colon does not act as a filter and "body" is just another word that must be present.
        QTest::newRow("column filter") << ldo << "body:ldo" << 0;
        QTest::newRow("colon alone") << ldo << ":" << 0;
        QTest::newRow("keywords as words") << "this AND that" << "AND" << 1;
        QTest::newRow("caret and plus") << ldo << "^ldo +regulator" << 1;
        // Operators are plain words here: "or" and "buck" would both have to occur in the text.
        QTest::newRow("parentheses") << ldo << "(ldo OR buck)" << 0;
        QTest::newRow("hyphen alone") << ldo << "ldo - -" << 1;
    }
    void queryRules()
    {
        QFETCH(QString, body);
        QFETCH(QString, query);
        QFETCH(int, found);
        QCOMPARE(matches(body, query), found);
    }

    // Part numbers found by any run that starts at a change between letters and digits; words
    // by their stem; quoted text as typed.
    void familiesAndWordForms_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("inner run: prefix and suffix letters") << "SN74HC595N shift register" << "74HC595" << 1;
        QTest::newRow("inner run: package letter") << "74HC595D" << "74HC595" << 1;
        QTest::newRow("base finds hyphenated variant") << "TPS7A4700-Q1 LDO" << "TPS7A4700" << 1;
        QTest::newRow("base finds ordering suffix") << "TPS7A4700RGWR" << "TPS7A4700" << 1;
        // "A4700" starts where the digit 7 changes to the letter A, so it is a valid start inside
        // the part number. "4HC595" below starts between two digits and finds nothing.
        QTest::newRow("variant by an inner run") << "TPS7A4700-Q1" << "A4700" << 1;
        QTest::newRow("letters run inside") << "SN74HC595N" << "HC595" << 1;
        QTest::newRow("four characters at a boundary") << "SN74HC595N" << "74HC" << 1;
        QTest::newRow("digits alone: no family") << "SN74HC595N" << "595" << 0;
        // Runs inside a part number need four characters: "74HC" above is found, "74H" is not.
        QTest::newRow("three-character run") << "SN74HC595N" << "74H" << 0;
        QTest::newRow("run not at a boundary") << "SN74HC595N" << "4HC595" << 0;
        QTest::newRow("longer than the part") << "LM317" << "LM317T" << 0;
        // The S is not taken for a plural ending; otherwise "BAT54S" would find "BAT54".
        QTest::newRow("part numbers are not stemmed") << "BAT54" << "BAT54S" << 0;
        QTest::newRow("quoted number is exact") << "TPS7A4700-Q1" << "\"TPS7A4700\"" << 0;
        QTest::newRow("plural finds singular") << "voltage regulator" << "regulators" << 1;
        QTest::newRow("plural finds participle") << "a regulated supply" << "regulators" << 1;
        QTest::newRow("noun finds verb form") << "regulating the output" << "regulation" << 1;
        QTest::newRow("singular finds plural") << "many pins" << "pin" << 1;
        QTest::newRow("plural finds a word that is its own stem") << "one pin" << "pins" << 1;
        // The two words share the letters "regul" but not a stem, so a common beginning is not
        // enough.
        QTest::newRow("different stem") << "a regular pattern" << "regulators" << 0;
        QTest::newRow("quoted word is exact") << "voltage regulator" << "\"regulators\"" << 0;
        QTest::newRow("quoted phrase is exact") << "voltage regulated output" << "\"voltage regulator\"" << 0;
        QTest::newRow("quoted phrase found") << "the voltage regulator" << "\"Voltage Regulator\"" << 1;
        // The body has only the plural, so exclusion must work on word forms as well.
        QTest::newRow("excluded with its forms") << "voltage regulators" << "voltage -regulator" << 0;
        QTest::newRow("prefix as typed") << "regulators" << "regul*" << 1;
        // Two- and three-character prefixes are words' own forms: a tail or a stem never starts one.
        QTest::newRow("two-letter prefix") << "Order LM317T today" << "lm*" << 1;
        QTest::newRow("three-character prefix") << "Order LM317T today" << "LM3*" << 1;
        QTest::newRow("short prefix is the word itself too") << "LM and more" << "lm*" << 1;
        // "74HC595N" is a tail that can be found by longer runs, but a two-character prefix looks
        // only at how the whole word starts, here "SN".
        QTest::newRow("short prefix of a tail") << "SN74HC595N" << "74*" << 0;
        QTest::newRow("short prefix of a stem only") << "regulators" << "regulat*" << 1;
        QTest::newRow("short prefix after a phrase word") << "low dropout" << "\"low dr\"*" << 1;
        QTest::newRow("short prefix in the wrong place") << "dropout low" << "\"low dr\"*" << 0;
        QTest::newRow("short prefix excluded") << "low dropout" << "low -dro*" << 0;
        // Each of these letters takes two UTF-16 units, so the prefix has two characters but a
        // QString size of four. Counting units would treat it as a longer prefix.
        QTest::newRow("short prefix beyond the BMP") << "\U0001D400\U0001D401x value" << "\U0001D400\U0001D401*" << 1;
        QTest::newRow("diacritics folded") << "Résistance" << "resistances" << 1;
    }
    void familiesAndWordForms()
    {
        if (!m_forms)
            QSKIP("this build's index has no word forms");
        QFETCH(QString, body);
        QFETCH(QString, query);
        QFETCH(int, found);
        // Passing true selects table f and an expression with word forms; queryRules leaves it
        // false and tests the plain table.
        QCOMPARE(matches(body, query, true), found);
    }

    // A stem need not be a word, as "relat" shows. Some endings also need repair: "hopping" loses
    // its doubled p, and "filing" gets back an e.
    void stems_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stem");
        // Porter's own examples.
        for (const auto &[word, stem] : {std::pair{"caresses", "caress"}, {"ponies", "poni"}, {"cats", "cat"}, {"feed", "feed"},
                                        {"agreed", "agre"}, {"plastered", "plaster"}, {"motoring", "motor"}, {"sing", "sing"},
                                        {"conflated", "conflat"}, {"hopping", "hop"}, {"falling", "fall"}, {"filing", "file"},
                                        {"happy", "happi"}, {"relational", "relat"}, {"generalizations", "gener"},
                                        {"electrical", "electr"}, {"adjustable", "adjust"}, {"controll", "control"}})
            QTest::newRow(word) << word << stem;
        QTest::newRow("not English: unchanged") << "lm317s" << "lm317s";
        QTest::newRow("short: unchanged") << "is" << "is";
    }
    void stems()
    {
        QFETCH(QString, word);
        QFETCH(QString, stem);
        QCOMPARE(LibraryText::Stem(word), stem);
    }

    void parsedTerms()
    {
        const LibraryQuery q = LibraryQuery::Parse(u"  lm317* -\"fixed output\" lm317* \"adj\"* ");
        // A term holds its words, then whether a star followed, then whether it was quoted. The
        // second "lm317*" is dropped as a duplicate, and the term with the minus goes to Exclude
        // without it.
        QCOMPARE(q.Include, (QList<LibraryTerm>{{{"lm317"}, true}, {{"adj"}, true, true}}));
        QCOMPARE(q.Exclude, (QList<LibraryTerm>{{{"fixed", "output"}, false, true}}));
        QVERIFY(LibraryQuery::Parse(u"\" * : ( -").IsEmpty());
        QVERIFY(IsBlankQuery(u" \t\n"));
        // Blank means white space only. A lone star is not blank, even though it finds nothing.
        QVERIFY(!IsBlankQuery(u" * "));
        // A flood of words is cut, not passed on whole.
        QCOMPARE(LibraryQuery::Parse(QString(QStringLiteral("w ")).repeated(500)).Include.size(), 1);
        // The words are all different, w0 to w99, so the removal of duplicates cannot shorten the
        // list and the limit itself is what gets tested.
        QString many;
        for (int i = 0; i < 100; ++i)
            many += QStringLiteral("w%1 ").arg(i);
        QCOMPARE(LibraryQuery::Parse(many).Include.size(), LibraryQuery::MaxTerms);
    }

    void snippets_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("marked");
        // The window is eight words: is, a, low, noise, LDO, It, delivers, 1. It therefore ends
        // inside "1.5", and an ellipsis marks text left out on either side.
        QTest::newRow("match and context")
            << "The device is a low-noise LDO.\nIt delivers 1.5 A." << "ldo" << QString::fromUtf8("\u2026is a low-noise [LDO]. It delivers 1\u2026");
        QTest::newRow("prefix marks the whole word") << "Order LM317T today" << "lm31*" << "Order [LM317T] today";
        QTest::newRow("phrase marks each word") << "a fixed output part" << "\"fixed output\"" << "a [fixed] [output] part";
        QTest::newRow("excluded not marked") << "ldo and buck" << "ldo -buck" << "[ldo] and buck";
        // Four words stand before the match and three after it, eight in all. The page ends there,
        // so only the front has an ellipsis.
        QTest::newRow("window around the best stretch")
            << "one two three four five six seven eight nine ten eleven twelve thirteen" << "ten"
            << QString::fromUtf8("\u2026six seven eight nine [ten] eleven twelve thirteen");
        QTest::newRow("no match: beginning") << "first second" << "zzz" << "first second";
        QTest::newRow("other forms marked") << "Regulated output, two regulators" << "regulator"
                                            << "[Regulated] output, two [regulators]";
        QTest::newRow("family marked") << "SN74HC595N or 74HC595D, not 74HC594" << "74hc595"
                                       << "[SN74HC595N] or [74HC595D], not 74HC594";
        QTest::newRow("quoted: only as typed") << "regulator regulators" << "\"regulators\"" << "regulator [regulators]";
        QTest::newRow("a word typed twice counts once") << "ldo and ldo" << "ldo ldo*"
                                                        << "[ldo] and [ldo]";
        QTest::newRow("dot leaders shortened") << "Features ............ 3" << "features"
                                               << QString::fromUtf8("[Features] \u2026 3");
    }
    void snippets()
    {
        QFETCH(QString, page);
        QFETCH(QString, query);
        QFETCH(QString, marked);
        // Only the included terms are passed, so an excluded word can never be marked. The last
        // argument is the window size in words.
        const LibrarySnippet s = BuildSnippet(LibraryText::IndexForm(page), LibraryQuery::Parse(query).Include, 8);
        QCOMPARE(s.Marked(u"[", u"]"), marked);
    }

    // Extracted pages are stored with their runs of blanks made one; snippets read the same.
    void pageTextFoldsBlanks_data()
    {
        QTest::addColumn<QString>("extracted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("layout columns") << "Pin    Name        Function" << "Pin Name Function";
        // A run of blanks that contains a line break becomes one line break; other runs, as in the
        // layout columns, become one space.
        QTest::newRow("blank lines") << "Features\n\n\n   \n  Low noise" << "Features\nLow noise";
        QTest::newRow("ends") << "   \n title \n\n" << "title";
        QTest::newRow("tabs and page break") << "a\t\tb\f\fc" << "a b\nc";
        QTest::newRow("control characters dropped") << QString::fromUtf8("a\x01\x1b b") << "a b";
        QTest::newRow("no-break space kept") << QString::fromUtf8("1.5\u00a0A") << QString::fromUtf8("1.5\u00a0A");
        // The hyphen at the line end is stored as U+2010, which is not a token character of the
        // index, so "TPS7A4700" and "Q1" remain two words.
        QTest::newRow("part number across blanks") << "TPS7A4700-   \n   Q1" << QString::fromUtf8("TPS7A4700\u2010\nQ1");
    }
    void pageTextFoldsBlanks()
    {
        QFETCH(QString, extracted);
        QFETCH(QString, stored);
        const QString page = LibraryText::PageText(extracted);
        QCOMPARE(page, stored);
        // The row with control characters is left out of this comparison, since PageText removes
        // them from the stored text.
        if (!extracted.contains(u'\x01')) {
            const QList<LibraryTerm> terms = LibraryQuery::Parse(u"low name").Include;
            // The stored page goes in without IndexForm, while the extracted text needs it. Equal
            // results show that stored pages are already in a form snippets can be cut from.
            QCOMPARE(BuildSnippet(page, terms).Text, BuildSnippet(LibraryText::IndexForm(extracted), terms).Text);
        }
    }

    void snippetLimitsAndHtml()
    {
        // The page has far fewer than 24 words, so the limit of 40 characters has to do the
        // cutting, in the middle of a 500-letter word.
        const QString page = QStringLiteral("alpha ") + QString(500, u'x') + QStringLiteral(" <b>&");
        const LibrarySnippet s = BuildSnippet(page, LibraryQuery::Parse(u"alpha").Include, 24, 40);
        // One character more than the limit is allowed, which leaves room for the ellipsis.
        QVERIFY(s.Text.size() <= 41);
        QCOMPARE(s.Marks.first(), (LibrarySnippet::Mark{0, 5}));
        const LibrarySnippet tail = BuildSnippet(u"<b>&amp; ldo", LibraryQuery::Parse(u"ldo").Include);
        // Markup characters from the page are escaped, including the ampersand of an entity
        // already in the text. The only real tags in the result are those around the marked word.
        QCOMPARE(tail.Html(), QStringLiteral("&lt;b&gt;&amp;amp; <b>ldo</b>"));
    }
};

// Supplies a main function without a GUI application. The moc file is included below because a
// Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(tst_LibraryText)
#include "tst_librarytext_core.moc"
