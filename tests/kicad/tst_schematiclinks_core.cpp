#include "kicad/schematic.h"
#include "kicad/schematiclinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// KiCad 6 as the editor writes it: the library copy of a symbol carries a Datasheet too, and
// it must stay as it is.
const QByteArray Kicad6 = R"sch((kicad_sch (version 20211123) (generator eeschema)

  (uuid 5b0d1f5e-0f7a-4c62-9f2e-1f0c6a3f9d11)

  (paper "A4")

  (lib_symbols
    (symbol "Device:R" (pin_numbers hide) (pin_names (offset 0)) (in_bom yes) (on_board yes)
      (property "Reference" "R" (id 0) (at 2.032 0 90)
        (effects (font (size 1.27 1.27)))
      )
      (property "Datasheet" "~" (id 3) (at 0 0 0)
        (effects (font (size 1.27 1.27)) hide)
      )
    )
  )

  (symbol (lib_id "Device:R") (at 101.6 63.5 0) (unit 1)
    (in_bom yes) (on_board yes) (fields_autoplaced)
    (uuid 0c2f3a9e-7d41-4b8e-a0a6-3a6f4f1b2c01)
    (property "Reference" "R1" (id 0) (at 104.14 62.23 0)
      (effects (font (size 1.27 1.27)) (justify left))
    )
    (property "Description" "say \"hi\" \\ (not a list)" (id 4) (at 0 0 0)
      (effects (font (size 1.27 1.27)) hide)
    )
    (property "Datasheet" "~" (id 3) (at 101.6 63.5 0)
      (effects (font (size 1.27 1.27)) hide)
    )
  )

  (symbol (lib_id "Device:R") (at 120 63.5 0) (unit 1)
    (in_bom yes) (on_board yes)
    (uuid 0c2f3a9e-7d41-4b8e-a0a6-3a6f4f1b2c02)
    (property "Datasheet" "http://sheets.test/a \"b\".pdf" (id 3) (at 120 63.5 0)
      (effects (font (size 1.27 1.27)) hide)
    )
    (property "Reference" "R2" (id 0) (at 122 62.23 0)
      (effects (font (size 1.27 1.27)) (justify left))
    )
  )
)
)sch";

// KiCad 8: one token a line, tabs, quoted uuids.
const QByteArray Kicad8 = "(kicad_sch\n\t(version 20231120)\n\t(generator \"eeschema\")\n\t(generator_version \"8.0\")\n"
                          "\t(symbol\n\t\t(lib_id \"Device:C\")\n\t\t(at 50.8 76.2 0)\n\t\t(unit 1)\n\t\t(dnp no)\n"
                          "\t\t(uuid \"5e2b6c1a-90d7-4c3b-8a51-0f4d2c7e9b10\")\n"
                          "\t\t(property \"Reference\" \"C1\"\n\t\t\t(at 53.34 74.93 0)\n\t\t)\n"
                          "\t\t(property \"Datasheet\" \"\"\n\t\t\t(at 50.8 76.2 0)\n\t\t\t(effects\n\t\t\t\t(hide yes)\n\t\t\t)\n\t\t)\n"
                          "\t)\n)\n";

// KiCad 5: field 3 of each component.
const QByteArray Legacy = "EESchema Schematic File Version 4\nEELAYER 30 0\nEELAYER END\n$Descr A4 11693 8268\n$EndDescr\n"
                          "Text Notes 1000 1000 0    50   ~ 0\nF 3 \"not a field\"\n"
                          "$Comp\nL Regulator_Linear:LM317_TO-220 U1\nU 1 1 5C5A6F4B\nP 5000 3000\n"
                          "F 0 \"U1\" H 5000 3250 50  0000 C CNN\nF 1 \"LM317\" H 5000 3150 50  0000 C CNN\n"
                          "F 2 \"Package_TO_SOT_THT:TO-220-3_Vertical\" H 5000 3250 50  0001 C CIN\n"
                          "F 3 \"~\" H 5000 3000 50  0001 C CNN\n\t1    5000 3000\n\t1    0    0    -1  \n$EndComp\n"
                          "$EndSCHEMATC\n";

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The placed symbols' Datasheet fields, where the design reader found them.
QList<DatasheetSpan> spansOf(const QByteArray &bytes)
{
    QList<DatasheetSpan> spans;
    const auto noSheets = [](const QString &) { return Outcome<QByteArray>::Fail(QStringLiteral("not here")); };
    const Outcome<KiCad::Design> design = KiCad::ReadDesign(bytes, QStringLiteral("/nowhere/x.kicad_sch"), noSheets);
    if (!design)
        return spans;
    for (const KiCad::Symbol &s : design->Symbols)
        if (const KiCad::Property *p = s.Datasheet(); p && p->ValueOffset >= 0)
            spans.append({p->ValueOffset, p->ValueLength, int(p->Line), p->Value, s.Reference});
    return spans;
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class tst_SchematicLinks : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // R1's empty Datasheet filled in.
    SchematicFile readKicad6(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        write(path, Kicad6);
        Outcome<SchematicFile> file = SchematicLinks::Read(path);
        [&] { QVERIFY2(file, qPrintable(file.reason())); }();
        if (!file)
            return {};
        file->Datasheets = spansOf(file->Bytes);
        return *file;
    }

private slots:
    void quote_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << "${KIPRJMOD}/datasheets/LM317.pdf" << QByteArray("\"${KIPRJMOD}/datasheets/LM317.pdf\"");
        QTest::newRow("empty") << "" << QByteArray("\"\"");
        QTest::newRow("quote") << "a \"b\"" << QByteArray("\"a \\\"b\\\"\"");
        QTest::newRow("backslash") << "C:\\ds\\a.pdf" << QByteArray("\"C:\\\\ds\\\\a.pdf\"");
        QTest::newRow("line break") << "a\nb" << QByteArray("\"a\\nb\"");
        QTest::newRow("UTF-8") << QString::fromUtf8("µA741 Ω") << QByteArray("\"\xC2\xB5" "A741 \xCE\xA9\"");
    }
    void quote()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, quoted);
        QCOMPARE(SchematicLinks::Quote(value), quoted);
        QCOMPARE(SchematicLinks::Unquote(quoted), value);
    }

    // The design reader's places of the values: what the writer replaces must be exactly the
    // quoted value.
    void locate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("KiCad 6, library copy left out") << Kicad6 << QStringList{"~", "http://sheets.test/a \"b\".pdf"}
                                                        << QStringList{"R1", "R2"} << QList<int>{27, 35};
        QTest::newRow("KiCad 8") << Kicad8 << QStringList{""} << QStringList{"C1"} << QList<int>{14};
        QTest::newRow("KiCad 5") << Legacy << QStringList{"~"} << QStringList{"U1"} << QList<int>{15};
        QTest::newRow("unclosed string") << QByteArray("(kicad_sch (symbol (property \"Datasheet\" \"abc")
                                         << QStringList{} << QStringList{} << QList<int>{};
        QTest::newRow("legacy field without quotes") << QByteArray("EESchema Schematic File\n$Comp\nF 3 ~ H 0\n$EndComp\n")
                                                     << QStringList{} << QStringList{} << QList<int>{};
    }
    void locate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, values);
        QFETCH(QStringList, references);
        QFETCH(QList<int>, lines);
        const QList<DatasheetSpan> spans = spansOf(bytes);
        QStringList gotValues, gotReferences;
        QList<int> gotLines;
        for (const DatasheetSpan &span : spans) {
            gotValues << span.Value;
            gotReferences << span.Reference;
            gotLines << span.Line;
            QCOMPARE(SchematicLinks::Unquote(QByteArrayView(bytes).sliced(span.Offset, span.Length)), span.Value);
        }
        QCOMPARE(gotValues, values);
        QCOMPARE(gotReferences, references);
        QCOMPARE(gotLines, lines);
    }

    // Only the quoted value changes; every other byte, escapes and all, stays.
    void applyChangesOnlyTheValue()
    {
        const SchematicFile file = readKicad6(QStringLiteral("apply.kicad_sch"));
        QByteArray expected = Kicad6;
        const QByteArray r2 = "\"http://sheets.test/a \\\"b\\\".pdf\"";
        expected.replace(expected.indexOf(r2), r2.size(), "\"${KIPRJMOD}/datasheets/R2 \\\"x\\\".pdf\"");
        expected.replace(expected.lastIndexOf("\"~\" (id 3) (at 101.6"), 3, "\"${KIPRJMOD}/datasheets/R1.pdf\"");
        const QByteArray out = SchematicLinks::Apply(file, {{0, QStringLiteral("${KIPRJMOD}/datasheets/R1.pdf")},
                                                            {1, QStringLiteral("${KIPRJMOD}/datasheets/R2 \"x\".pdf")}});
        QCOMPARE(out, expected);
        // Read back, the values are what was written.
        const QList<DatasheetSpan> again = spansOf(out);
        QCOMPARE(again.at(1).Value, QStringLiteral("${KIPRJMOD}/datasheets/R2 \"x\".pdf"));
    }

    void writeKeepsBackups()
    {
        const QString path = m_dir.filePath(QStringLiteral("backup.kicad_sch"));
        const SchematicFile first = readKicad6(QStringLiteral("backup.kicad_sch"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const Outcome<QString> written = SchematicLinks::Write(first, {{0, QStringLiteral("one.pdf")}});
        QVERIFY2(written, qPrintable(written.reason()));
        QCOMPARE(*written, path + ".vellumar-bak");
        QCOMPARE(read(*written), Kicad6);
        QCOMPARE(spansOf(read(path)).first().Value, QStringLiteral("one.pdf"));
        const QFile::Permissions modes = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & modes, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

        // A second run keeps the first backup and numbers its own.
        Outcome<SchematicFile> second = SchematicLinks::Read(path);
        QVERIFY(second);
        second->Datasheets = spansOf(second->Bytes);
        const QByteArray afterFirst = second->Bytes;
        const Outcome<QString> again = SchematicLinks::Write(*second, {{0, QStringLiteral("two.pdf")}});
        QVERIFY2(again, qPrintable(again.reason()));
        QCOMPARE(*again, path + ".vellumar-bak.1");
        QCOMPARE(read(path + ".vellumar-bak"), Kicad6);
        QCOMPARE(read(*again), afterFirst);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("open in the editor") << "lock" << "open in the schematic editor (~refused.kicad_sch.lck beside it)";
        QTest::newRow("grew") << "append" << "changed since it was read";
        QTest::newRow("same size and time, other bytes") << "bytes" << "changed since it was read";
        QTest::newRow("touched") << "time" << "changed since it was read";
        QTest::newRow("removed") << "remove" << "changed since it was read";
#ifdef Q_OS_UNIX
        if (::geteuid() != 0) // the superuser writes a read-only file anyway
            QTest::newRow("read-only") << "readonly" << "read-only";
#endif
    }
    void refused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(QStringLiteral("refused.kicad_sch"));
        QFile::remove(SchematicLinks::LockFilePath(path));
        QFile::remove(path + ".vellumar-bak");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const SchematicFile file = readKicad6(QStringLiteral("refused.kicad_sch"));
        QByteArray onDisk = Kicad6;
        if (fault == "lock") {
            write(SchematicLinks::LockFilePath(path), "{\"hostname\":\"bench\",\"username\":\"eng\"}");
        } else if (fault == "append") {
            onDisk += "\n";
            write(path, onDisk);
        } else if (fault == "bytes" || fault == "time") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (fault == "bytes") {
                onDisk[onDisk.indexOf("R1")] = 'Q';
                f.write(onDisk);
                QVERIFY(f.setFileTime(file.Modified, QFileDevice::FileModificationTime));
            } else {
                QVERIFY(f.setFileTime(file.Modified.addSecs(-60), QFileDevice::FileModificationTime));
            }
        } else if (fault == "remove") {
            QVERIFY(QFile::remove(path));
            onDisk = "<missing>";
        } else if (fault == "readonly") {
            QFile::setPermissions(path, QFile::ReadOwner);
        }
        const Outcome<QString> written = SchematicLinks::Write(file, {{0, QStringLiteral("x.pdf")}});
        QVERIFY(!written);
        QVERIFY2(written.reason().contains(reason), qPrintable(written.reason()));
        QCOMPARE(read(path), onDisk);
        QVERIFY(!QFileInfo::exists(path + ".vellumar-bak"));
    }

    void legacyWrite()
    {
        const QString path = m_dir.filePath(QStringLiteral("old.sch"));
        write(path, Legacy);
        Outcome<SchematicFile> file = SchematicLinks::Read(path);
        QVERIFY(file);
        QVERIFY(file->Legacy);
        file->Datasheets = spansOf(file->Bytes);
        QVERIFY(SchematicLinks::Write(*file, {{0, QStringLiteral("${KIPRJMOD}/datasheets/LM317.pdf")}}));
        QByteArray expected = Legacy;
        expected.replace("F 3 \"~\" H 5000", "F 3 \"${KIPRJMOD}/datasheets/LM317.pdf\" H 5000");
        QCOMPARE(read(path), expected);
    }

    void readRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a schematic") << QByteArray("Reference,Value\nR1,10k\n") << "not a KiCad schematic";
        QTest::newRow("a folder") << QByteArray() << "not a regular file";
    }
    void readRefuses()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".kicad_sch");
        if (bytes.isEmpty())
            QDir().mkpath(path);
        else
            write(path, bytes);
        const Outcome<SchematicFile> file = SchematicLinks::Read(path);
        QVERIFY(!file);
    }

    void changeLine()
    {
        SchematicFile file = readKicad6(QStringLiteral("line.kicad_sch"));
        QCOMPARE(SchematicLinks::ChangeLine(file, {0, QStringLiteral("${KIPRJMOD}/datasheets/R1.pdf")}, QStringLiteral("sub/line.kicad_sch")),
                 QStringLiteral("sub/line.kicad_sch:27: \"~\" -> \"${KIPRJMOD}/datasheets/R1.pdf\""));
        // A control character in a hostile file is never printed as it is.
        file.Bytes.replace(file.Datasheets.at(0).Offset + 1, 1, "\x1b");
        QCOMPARE(SchematicLinks::ChangeLine(file, {0, QStringLiteral("a")}, QStringLiteral("f")),
                 QStringLiteral("f:27: \"\\x1b\" -> \"a\""));
    }
};

QTEST_GUILESS_MAIN(tst_SchematicLinks)
#include "tst_schematiclinks_core.moc"
