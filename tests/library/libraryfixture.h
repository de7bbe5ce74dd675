#pragma once
#include "library/extractworker.h"
#include "library/libraryindex.h"
#include "library/libraryindexer.h"
#include "pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// The library tests' common steps: datasheets written into a save folder, the program itself
// as the index worker, a pass run to its end.
namespace LibraryFixture {

// Ten words on each page, the page's own word among them, so a word finds one page.
inline QStringList DatasheetPages(const QString &part, int pages)
{
    QStringList texts;
    for (int i = 1; i <= pages; ++i)
        texts.append(QStringLiteral("%1 datasheet page %2\nlow-noise LDO regulator with marker%3word "
                                    "and 1.5 A output in a 2 x 2 mm package")
                         .arg(part)
                         .arg(i)
                         .arg(i));
    return texts;
}

// A data table of the two ways a child that reads PDFs is made to fail on a marked file: the
// variable to set to (part of) the file's name.
inline void AddWorkerFaultRows()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::newRow("crash") << QByteArray(ExtractWorker::CrashOnVariable);
    QTest::newRow("hang") << QByteArray(ExtractWorker::HangOnVariable);
}

inline LibraryIndexer::Options Options(const QString &database, int timeLimitMs = 60000)
{
    return {database, QStringLiteral(VELLUMAR_PROGRAM), {}, 2, timeLimitMs};
}

// Runs one pass over `folder`; returns the error it ended with (empty when up to date) or
// "timed out".
inline QString RunPass(LibraryIndexer &indexer, const QString &folder)
{
    QSignalSpy finished(&indexer, &LibraryIndexer::Finished);
    indexer.SetFolder(folder);
    if (!finished.wait(120000))
        return QStringLiteral("timed out");
    return finished.first().first().value<Outcome<void>>().reason();
}

inline QStringList Found(LibraryIndex &index, const QString &query)
{
    QStringList hits;
    const Outcome<QList<LibraryResult>> results = index.Search(LibraryQuery::Parse(query));
    if (!results)
        return {results.reason()};
    for (const LibraryResult &r : *results)
        hits.append(QStringLiteral("%1:%2").arg(QFileInfo(r.Path).fileName()).arg(r.Page));
    return hits;
}

// The bytes a fixture writer makes, through a scratch file in `folder`; empty when it failed.
inline QByteArray FixtureBytes(const QString &folder, const std::function<bool(const QString &path)> &write)
{
    const QString scratch = QDir(folder).filePath(QStringLiteral("scratch.pdf"));
    if (!write(scratch))
        return {};
    QFile file(scratch);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(scratch);
    return bytes;
}

// The index's row of a file; a default one when the index or the row is not there.
inline LibraryFile FileRow(const QString &database, const QString &path)
{
    LibraryIndex index(database);
    if (!index.Open(false))
        return {};
    return index.Files()->value(path);
}

} // namespace LibraryFixture
