/*
 * Gives every search word its own answer on top of a running DatasheetSite. Start() puts a handler
 * on the search route that looks the word up in two tables, which Answer() and Fail() fill.
 * Start() must come first, since it creates those tables and sets the configuration that
 * ConfigIni() copies out.
 */
#include "batchsite.h"

#include "history/historyfile.h"
#include "services/appconfig.h"
#include "services/codepage.h"

// Held by shared pointer in both the object and the route handler, so entries added after Start()
// still reach later requests.
struct BatchSite::Words {
    QHash<QString, QList<SearchRoutes::Part>> parts;
    QHash<QString, int> failures;
};

bool BatchSite::Start()
{
    if (!Site.Start())
        return false;
    m_words = std::make_shared<Words>();
    const std::shared_ptr<Words> words = m_words;
    const QString base = Site.Site.BaseUrl();
    // Replaces the search route: one answer per word.
    Site.Site.Route(QStringLiteral("/view.jsp"), [words, base](const TestSite::Request &request) {
        const QByteArray target = request.target;
        // The 11 skips "Searchword=" itself. Everything after it counts as the word; without the
        // key the word is empty.
        const qsizetype key = target.indexOf("Searchword=");
        const QString word = key < 0 ? QString() : CodePage::Decode(QByteArray::fromPercentEncoding(target.mid(key + 11)));
        TestSite::Reply reply;
        // Checked first, so Fail() wins over Answer() for the same word.
        if (const auto failed = words->failures.constFind(word); failed != words->failures.cend()) {
            reply.status = *failed;
            reply.body = "<html><body>busy</body></html>";
            return reply;
        }
        // Looking for the entry, not its value, lets an empty list given to Answer() mean a page
        // without results instead of the default match.
        const auto own = words->parts.constFind(word);
        const QList<SearchRoutes::Part> parts = own != words->parts.cend() ? *own : SearchRoutes::Matching(word);
        reply.body = CodePage::Encode(SearchRoutes::PageHtml(parts, base));
        return reply;
    });
    return true;
}

void BatchSite::Answer(const QString &word, const QList<SearchRoutes::Part> &parts) { m_words->parts.insert(word, parts); }

void BatchSite::Fail(const QString &word, int status) { m_words->failures.insert(word, status); }

QString BatchSite::PageUrl(const QString &partNo) const
{
    return Site.Site.BaseUrl() + SearchRoutes::PartPagePath(partNo);
}

QByteArray BatchSite::HistoryLineFor(const QString &partNo, const QString &folder) const
{
    // Cuts at the first dot: "AB1.2" becomes "AB1.pdf".
    const QString name = partNo.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".pdf");
    return HistoryLine({QStringLiteral("2026-1-2 10:00:00"), name, QStringLiteral("12.00KB"),
                        folder + QLatin1Char('/') + name, PageUrl(partNo)});
}

QByteArray BatchSite::ConfigIni() const
{
    const AppConfig config = AppConfig::Current();
    return "[Search]\nSearchHostBase=" + config.SearchHostBase.toUtf8() + "\nPdfHostMarker=" + config.PdfHostMarker.toUtf8()
        + "\nPdfHostBaseUrl=" + config.PdfHostBaseUrl.toUtf8() + "\nSiteTitlePhrase=" + config.SiteTitlePhrase.toUtf8()
        + "\n[Update]\nUpdateServerBase=" + config.UpdateServerBase.toUtf8() + "\n";
}
