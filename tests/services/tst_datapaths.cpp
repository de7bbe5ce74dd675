/*
 * Checks which of three folders is chosen for the program's data: the program folder, the per-user
 * folder or one given on the command line. Three temporary folders stand for them, the listed
 * files are put into the program folder, and the returned path is compared with the expected one.
 * A given folder wins over the rest; after it, the program's own files decide.
 */
#include "services/datapaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_DataPaths : public QObject {
    Q_OBJECT
private slots:
    // The program folder is writable in every row: only its files (or --data-dir) decide.
    void choice_data()
    {
        QTest::addColumn<QStringList>("programFiles");
        QTest::addColumn<bool>("overridden");
        QTest::addColumn<QString>("chosen"); // "program", "user" or "override"
        QTest::newRow("installed, writable, empty folder: per-user") << QStringList{} << false << "user";
        // A file of another program does not make a portable copy; the names in the next three
        // rows do, and any one of them is enough.
        QTest::newRow("installed beside other programs: per-user") << QStringList{"otherprogram"} << false << "user";
        QTest::newRow("portable copy with Config.ini") << QStringList{"Config.ini"} << false << "program";
        QTest::newRow("portable copy with Set.ini") << QStringList{"Set.ini"} << false << "program";
        QTest::newRow("portable copy with History.log") << QStringList{"History.log"} << false << "program";
        QTest::newRow("--data-dir wins over a portable copy") << QStringList{"Set.ini"} << true << "override";
        QTest::newRow("--data-dir wins over the per-user folder") << QStringList{} << true << "override";
    }
    void choice()
    {
        QFETCH(QStringList, programFiles);
        QFETCH(bool, overridden);
        QFETCH(QString, chosen);
#ifdef Q_OS_WIN
        QSKIP("Windows keeps the program folder whenever it is writable");
#endif
        QTemporaryDir program, user, other;
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        // The file's presence decides, not its contents.
        for (const QString &name : programFiles)
            QVERIFY(QFile(QDir(program.path()).filePath(name)).open(QIODevice::WriteOnly));
        // An empty override means that none was given.
        const QString result
            = DataPaths::ChooseDataFolder(program.path(), user.path(), overridden ? other.path() : QString());
        const QString expected = chosen == "program" ? program.path() : chosen == "user" ? user.path() : other.path();
        QCOMPARE(result, expected);
    }
};

QTEST_GUILESS_MAIN(tst_DataPaths)
#include "tst_datapaths.moc"
