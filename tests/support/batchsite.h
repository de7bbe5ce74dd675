#pragma once
#include "datasheetsite.h"

#include <QHash>
#include <QString>

#include <memory>

// The datasheet site answering each search word on its own, for parts lists that mix outcomes:
// by default a word gets the demo parts whose part number contains it; Answer() gives a word
// its own results, Fail() an error status for it.
class BatchSite {
public:
    bool Start();

    void Answer(const QString &word, const QList<SearchRoutes::Part> &parts);
    void Fail(const QString &word, int status);
    // A record line for History.log saying that `partNo`'s datasheet was fetched into `folder`.
    QByteArray HistoryLineFor(const QString &partNo, const QString &folder) const;
    // Config.ini pointing a separate process at this site.
    QByteArray ConfigIni() const;
    QString PageUrl(const QString &partNo) const;

    DatasheetSite Site;

private:
    struct Words;
    std::shared_ptr<Words> m_words;
};
