#include "searchroutes.h"

#include "services/codepage.h"

#include <QUrlQuery>

struct SearchRoutes::State {
    Mode mode = Mode::Normal;
    int slowMs = 1500;
    int status = 500;
    QByteArray fixedPage;
    QStringList words;
};

namespace {
QString wordOf(const TestSite::Request &request)
{
    // The raw query value: %XX are bytes in the program's code page.
    const QByteArray target = request.target;
    const qsizetype key = target.indexOf("Searchword=");
    if (key < 0)
        return QString();
    QByteArray value = target.mid(key + 11);
    if (const qsizetype amp = value.indexOf('&'); amp >= 0)
        value.truncate(amp);
    return CodePage::Decode(QByteArray::fromPercentEncoding(value));
}
} // namespace

SearchRoutes::SearchRoutes(TestSite &site) : m_state(std::make_shared<State>())
{
    std::shared_ptr<State> state = m_state;
    site.Route(QStringLiteral("/view.jsp"), [state, base = site.BaseUrl()](const TestSite::Request &request) {
        const QString word = wordOf(request);
        state->words << word;
        TestSite::Reply reply;
        reply.contentType = "text/html";
        reply.body = state->fixedPage.isEmpty() ? CodePage::Encode(PageHtml(Matching(word), base)) : state->fixedPage;
        switch (state->mode) {
        case Mode::Normal:
            break;
        case Mode::Slow:
            reply.answerDelayMs = state->slowMs;
            break;
        case Mode::ErrorStatus:
            reply.status = state->status;
            reply.body = "<html><body><h1>Server error</h1></body></html>";
            break;
        case Mode::BrokenBody:
            reply.body += CodePage::Encode(QStringLiteral("<tr><td><a id=\"my99\" title=\"(99)\" href=\"http://"));
            break;
        case Mode::EmptyBody:
            reply.body.clear();
            break;
        case Mode::Drop:
            reply.dropAfterBytes = reply.body.size() / 2;
            break;
        }
        return reply;
    });
}

void SearchRoutes::SetMode(Mode mode) { m_state->mode = mode; }
void SearchRoutes::SetSlowMs(int ms) { m_state->slowMs = ms; }
void SearchRoutes::SetStatus(int status) { m_state->status = status; }
void SearchRoutes::SetPage(const QByteArray &body) { m_state->fixedPage = body; }
QStringList SearchRoutes::Searchwords() const { return m_state->words; }

QList<SearchRoutes::Part> SearchRoutes::DemoParts()
{
    return {
        {1, QStringLiteral("VLM3021"), QStringLiteral("Dual low-noise operational amplifier")},
        {2, QStringLiteral("VLM3021A"), QStringLiteral("Dual low-noise operational amplifier, wide supply")},
        {3, QStringLiteral("VLM3024"), QStringLiteral("Quad low-noise operational amplifier")},
        {4, QStringLiteral("VLR1117-3.3"), QStringLiteral("800 mA low-dropout regulator, 3.3 V")},
        {5, QStringLiteral("VLR1117-5.0"), QStringLiteral("800 mA low-dropout regulator, 5 V")},
        {6, QStringLiteral("VLT0555"), QStringLiteral("Precision timer &amp; oscillator")},
        {7, QStringLiteral("VLC4051"), QStringLiteral("8-channel analog multiplexer")},
        {8, QStringLiteral("VLD2003"), QStringLiteral("Seven-channel Darlington driver array")},
        {9, QStringLiteral("VLK2401"), QStringLiteral("低功耗串行存储器 (2 Kbit)")},
    };
}

QList<SearchRoutes::Part> SearchRoutes::Matching(const QString &word)
{
    QList<Part> found;
    for (const Part &part : DemoParts())
        if (part.PartNo.contains(word, Qt::CaseInsensitive))
            found << part;
    return found;
}

QString SearchRoutes::PartPagePath(const QString &partNo)
{
    return QStringLiteral("/datasheet/") + partNo + QStringLiteral(".html");
}

QString SearchRoutes::PageHtml(const QList<Part> &parts, const QString &base)
{
    QString html = QStringLiteral("<html><head><title>Datasheet search</title></head>\r\n<body>\r\n"
                                  "<table class=\"results\">\r\n<tr><th>No</th><th>Description</th></tr>\r\n");
    if (parts.isEmpty())
        html += QStringLiteral("<tr><th colspan=2>No parts found.</th></tr>\r\n");
    for (const Part &part : parts) {
        html += QStringLiteral("<tr><td class=\"part\"><a id=\"my%1\" onclick=\"show(%1)\" href=\"%2%3\"><b>%4</b></a></td>"
                               "<td>  %5  </td></tr>\r\n")
                    .arg(part.Number)
                    .arg(base, PartPagePath(part.PartNo), part.PartNo, part.Description);
    }
    html += QStringLiteral("</table>\r\n</body></html>\r\n");
    return html;
}

QList<SearchRoutes::Part> SearchRoutes::ManyParts(int count)
{
    QList<Part> parts;
    parts.reserve(count);
    for (int i = 1; i <= count; ++i)
        parts.append({i, QStringLiteral("VLX%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("Made-up part number %1 for large pages").arg(i)});
    return parts;
}
