#include "library/libraryfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The library's own list of project folders (Library.folders) and the page's model of them.
class tst_LibraryFolders : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_database;

    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }

    static QStringList shown(const LibraryFolderModel &model)
    {
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i)
            rows << model.index(i).data().toString();
        return rows;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_database = path(QStringLiteral("Library.db"));
    }

    // Added once however it is spelled, dropped by its path, kept across reads; other folders'
    // entries are left alone.
    void addAndDrop()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("amp/datasheets"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("psu/datasheets"))));
        const QString amp = path(QStringLiteral("amp/datasheets"));
        const QString psu = path(QStringLiteral("psu/datasheets"));
        QVERIFY(LibraryFolders::Read(m_database).isEmpty());
        QVERIFY(LibraryFolders::Add(m_database, amp));
        QVERIFY(LibraryFolders::Add(m_database, path(QStringLiteral("amp/./datasheets/"))));
        QVERIFY(LibraryFolders::Add(m_database, psu));
        QCOMPARE(LibraryFolders::Read(m_database), (QStringList{amp, psu}));
        QVERIFY(LibraryFolders::Drop(m_database, path(QStringLiteral("amp/datasheets/"))));
        QCOMPARE(LibraryFolders::Read(m_database), QStringList{psu});
        QVERIFY(LibraryFolders::Drop(m_database, amp)); // not there: nothing to do, no error
        QCOMPARE(LibraryFolders::Read(m_database), QStringList{psu});
        // Nothing but the list beside the database: no temporary file or lock left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Library.folders"});
    }

    // A list that is no list of folders gives none and is written over whole by the next add;
    // one that is no regular file is refused, never opened.
    void damagedList()
    {
        QFile file(LibraryFolders::FileFor(m_database));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("relative/folder\n\0\xFF\n   \n");
        file.close();
        QVERIFY(LibraryFolders::Read(m_database).isEmpty());
        QVERIFY(LibraryFolders::Add(m_database, path(QStringLiteral("amp"))));
        QCOMPARE(LibraryFolders::Read(m_database), QStringList{path(QStringLiteral("amp"))});
#ifdef Q_OS_UNIX
        QVERIFY(QFile::remove(LibraryFolders::FileFor(m_database)));
        QVERIFY(QDir().mkdir(LibraryFolders::FileFor(m_database)));
        QVERIFY(LibraryFolders::Read(m_database).isEmpty());
        QVERIFY(!LibraryFolders::Add(m_database, path(QStringLiteral("amp"))));
#endif
    }

    // The save folder first and not droppable, each folder once (a project saved into the save
    // folder), a folder that has gone shown as missing, and seen again when it is back.
    void model()
    {
        const QString save = path(QStringLiteral("save"));
        const QString amp = path(QStringLiteral("amp/datasheets"));
        const QString gone = path(QStringLiteral("moved/datasheets"));
        QVERIFY(QDir().mkpath(save));
        QVERIFY(QDir().mkpath(amp));
        LibraryFolderModel model;
        model.SetFolders(save, {amp, save, gone});
        QCOMPARE(shown(model), (QStringList{save + " (save folder)", amp, gone + " (missing)"}));
        QCOMPARE(model.index(0).data(LibraryFolderModel::DroppableRole).toBool(), false);
        QCOMPARE(model.index(1).data(LibraryFolderModel::DroppableRole).toBool(), true);
        QCOMPARE(model.index(2).data(LibraryFolderModel::DroppableRole).toBool(), true);
        QCOMPARE(model.index(2).data(LibraryFolderModel::MissingRole).toBool(), true);
        QCOMPARE(model.index(2).data(LibraryFolderModel::PathRole).toString(), gone);

        QVERIFY(QDir().mkpath(gone));
        QVERIFY(QDir(amp).removeRecursively());
        model.Recheck();
        QCOMPARE(shown(model), (QStringList{save + " (save folder)", amp + " (missing)", gone}));
    }
};

QTEST_GUILESS_MAIN(tst_LibraryFolders)
#include "tst_libraryfolders_core.moc"
