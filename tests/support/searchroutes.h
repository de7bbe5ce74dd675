#pragma once
#include "testsite.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The datasheet site's search: /view.jsp?Searchword=<word> answers a result page listing the
// made-up parts whose part number contains the word (case-insensitive). The page is written in
// the program's current code page, and each row links to the part's page under /datasheet/,
// where the download routes serve it. The routes keep their own state, so this object may go.
class SearchRoutes {
public:
    struct Part {
        int Number = 0;
        QString PartNo;
        QString Description;
    };

    enum class Mode {
        Normal,
        Slow,        // the answer waits SetSlowMs() before its head
        ErrorStatus, // SetStatus() with a small error page as its body
        BrokenBody,  // a page whose last block breaks off inside its link
        EmptyBody,   // 200 with nothing in it
        Drop,        // the connection is cut halfway through the body
    };

    explicit SearchRoutes(TestSite &site);

    void SetMode(Mode mode);
    void SetSlowMs(int ms);
    void SetStatus(int status);
    // Serves exactly these bytes for every search (until cleared with an empty array).
    void SetPage(const QByteArray &body);

    // The words received so far, decoded as the program encodes them.
    QStringList Searchwords() const;

    static QList<Part> DemoParts();
    static QList<Part> Matching(const QString &word);
    static QString PartPagePath(const QString &partNo); // "/datasheet/<partNo>.html"
    // A result page in the site's row format; links are `base` + PartPagePath.
    static QString PageHtml(const QList<Part> &parts, const QString &base);
    // `count` rows of made-up parts, for large pages.
    static QList<Part> ManyParts(int count);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
