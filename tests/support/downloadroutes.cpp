/*
 * Plays the download path of a datasheet site and builds the PDFs it hands out. A request's path
 * is reduced to a part name, the name to a Part, and the Part to a normal reply that its tweak may
 * then spoil. The part page links to the host page, which links to the PDF, so a client can follow
 * the chain. The three handlers and Add() meet in one shared State.
 */
#include "downloadroutes.h"

#include <QHash>
#include <QRandomGenerator>

struct DownloadRoutes::State {
    QString phrase;
    const TestSite *site; // the routes live in it, so it outlives them
    QHash<QString, Part> parts;

    // Returns a completed copy and leaves the table alone. An unknown name yields a default Part,
    // which is why unregistered names work too.
    Part partFor(const QString &name) const
    {
        Part part = parts.value(name);
        if (part.Pdf.isEmpty())
            part.Pdf = SmallPdf(phrase);
        return part;
    }
};

namespace {
// "/datasheet/LM317.html" gives "LM317". A name without the suffix is kept whole, and the prefix
// is cut by length without being compared.
QString nameAfter(const QString &path, const QString &prefix, const QString &suffix)
{
    QString name = path.mid(prefix.size());
    if (!suffix.isEmpty() && name.endsWith(suffix))
        name.chop(suffix.size());
    return name;
}

// Calling an empty std::function throws, and most parts leave their tweaks unset.
void apply(const DownloadRoutes::Tweak &tweak, TestSite::Reply &reply)
{
    if (tweak)
        tweak(reply);
}

// With 0 copies the packet is still complete but holds no title.
QByteArray xmp(const QString &phrase, int copies)
{
    QByteArray x = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    for (int i = 0; i < copies; ++i)
        x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + phrase.toLatin1() + "</rdf:li></rdf:Alt></dc:title>\n";
    x += "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// Objects 1 to 4 (catalog, pages, page, metadata) with `filler` as an extra content stream,
// and a cross-reference table that points at them.
QByteArray assemble(const QByteArray &metadata, qint64 fillerBytes, bool random)
{
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    // The offset is noted before the object is appended, and the list's new size serves as its
    // number. The calls must therefore keep their order, as the bodies refer to each other by
    // fixed numbers such as "4 0 R".
    auto object = [&](const QByteArray &body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
    object("<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(metadata.size()) + " >>\nstream\n"
           + metadata + "\nendstream");
    // Object 5 is written out by hand so that its filler can be produced in place, without a
    // second large buffer.
    offsets.append(pdf.size());
    pdf += "5 0 obj\n<< /Length " + QByteArray::number(fillerBytes) + " >>\nstream\n";
    const qsizetype at = pdf.size();
    // The added bytes are uninitialised, so the branches below have to fill them.
    pdf.resize(at + fillerBytes);
    if (random) {
        auto *words = reinterpret_cast<quint32 *>(pdf.data() + at);
        // The fixed seed gives the same noise on every run.
        QRandomGenerator noise(4711);
        // Counts 32-bit words, so fillerBytes must be a multiple of 4 or the last bytes stay
        // unset; LargePdf rounds for this.
        noise.fillRange(words, fillerBytes / 4);
    } else {
        std::fill(pdf.begin() + at, pdf.end(), 'q');
    }
    pdf += "\nendstream\nendobj\n";
    const qsizetype xref = pdf.size();
    // One more than the number of objects, since entry 0 is the head of the free list: five
    // objects give "0 6".
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Entries must be exactly 20 bytes, hence the padding and the space before the newline. Object
    // 1 starts after the 15 header bytes, so its entry begins "0000000015".
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
} // namespace

// The handlers capture the shared state and not this object, so they keep working after it is
// gone. The site is read through a pointer on each request and must outlive them.
DownloadRoutes::DownloadRoutes(TestSite &site, const QString &phrase)
    : m_state(std::make_shared<State>()), m_site(site)
{
    m_state->phrase = phrase;
    m_state->site = &site;
    const std::shared_ptr<State> state = m_state;
    site.RoutePrefix(QStringLiteral("/datasheet/"), [state](const TestSite::Request &r) {
        const QString name = nameAfter(r.path, QStringLiteral("/datasheet/"), QStringLiteral(".html"));
        const Part part = state->partFor(name);
        TestSite::Reply reply;
        reply.body = PartPageHtml(state->site->BaseUrl() + QStringLiteral("/pdfpage/") + name, part.StatedSize);
        // The tweak comes last, so it can override whatever the normal reply has set.
        apply(part.PartPage, reply);
        return reply;
    });
    site.RoutePrefix(QStringLiteral("/pdfpage/"), [state](const TestSite::Request &r) {
        const QString name = nameAfter(r.path, QStringLiteral("/pdfpage/"), {});
        const Part part = state->partFor(name);
        TestSite::Reply reply;
        reply.body = HostPageHtml(QStringLiteral("/data/") + name + QStringLiteral(".pdf"));
        apply(part.HostPage, reply);
        return reply;
    });
    site.RoutePrefix(QStringLiteral("/data/"), [state](const TestSite::Request &r) {
        const QString name = nameAfter(r.path, QStringLiteral("/data/"), QStringLiteral(".pdf"));
        const Part part = state->partFor(name);
        TestSite::Reply reply;
        reply.contentType = "application/pdf";
        reply.body = part.Pdf;
        apply(part.PdfFile, reply);
        return reply;
    });
}

// Handlers look names up per request, so this also works once the site is serving; a repeated name
// replaces the earlier Part.
void DownloadRoutes::Add(const QString &name, const Part &part) { m_state->parts.insert(name, part); }

QString DownloadRoutes::PartPageUrl(const QString &name) const { return m_site.BaseUrl() + PartPagePath(name); }

AppConfig DownloadRoutes::Config() const
{
    AppConfig config = AppConfig::Defaults();
    // Drops the scheme so that the marker is taken from the host itself.
    const QString host = m_site.BaseUrl().mid(int(qstrlen("http://")));
    config.PdfHostMarker = host.left(4);
    config.PdfHostBaseUrl = m_site.BaseUrl();
    config.SiteTitlePhrase = m_state->phrase;
    return config;
}

// Resets the content type too, because the PDF route would otherwise send this HTML as
// application/pdf.
DownloadRoutes::Tweak DownloadRoutes::ErrorStatus(int status)
{
    return [status](TestSite::Reply &r) {
        r.status = status;
        r.contentType = "text/html";
        r.body = "<html><body>error " + QByteArray::number(status) + "</body></html>";
    };
}

DownloadRoutes::Tweak DownloadRoutes::Body(const QByteArray &body)
{
    return [body](TestSite::Reply &r) { r.body = body; };
}

DownloadRoutes::Tweak DownloadRoutes::DropAfter(qint64 bytes)
{
    return [bytes](TestSite::Reply &r) { r.dropAfterBytes = bytes; };
}

DownloadRoutes::Tweak DownloadRoutes::NoContentLength()
{
    return [](TestSite::Reply &r) { r.sendContentLength = false; };
}

DownloadRoutes::Tweak DownloadRoutes::NeverAnswer()
{
    return [](TestSite::Reply &r) { r.neverAnswer = true; };
}

DownloadRoutes::Tweak DownloadRoutes::Slow(int pieceBytes, int delayMs)
{
    return [pieceBytes, delayMs](TestSite::Reply &r) {
        r.chunkBytes = pieceBytes;
        r.chunkDelayMs = delayMs;
    };
}

// The second tweak runs on the first one's result and wins where both set the same field:
// Both(ErrorStatus(500), Body("x")) answers 500 with body "x". Either may be empty.
DownloadRoutes::Tweak DownloadRoutes::Both(Tweak a, Tweak b)
{
    return [a, b](TestSite::Reply &r) {
        apply(a, r);
        apply(b, r);
    };
}

// The stated size is plain text, not worked out from the PDF, so a test can make the two disagree.
QByteArray DownloadRoutes::PartPageHtml(const QString &hostPageLink, const QString &statedSize)
{
    return "<html><head><title>Part datasheet</title></head><body>\n"
           "<div class=\"part\"><a href=\"" + hostPageLink.toUtf8() + "\" target=\"_blank\">Download PDF</a></div>\n"
           "<table class=\"info\"><tr><td class=\"label\">File Size</td><td class=\"value\">"
        + statedSize.toUtf8() + "</td></tr>\n<tr><td class=\"label\">Pages</td><td class=\"value\">4</td></tr></table>\n"
                                "</body></html>\n";
}

QByteArray DownloadRoutes::HostPageHtml(const QString &dataPath)
{
    return "<html><head><title>PDF</title></head><body>\n<p>Your file is ready.</p>\n"
           "<a class=\"file\" href=\"" + dataPath.toUtf8() + "\">Open the PDF</a>\n</body></html>\n";
}

QByteArray DownloadRoutes::SmallPdf(const QString &phrase, int copies)
{
    return assemble(xmp(phrase, copies), 64, false);
}

QByteArray DownloadRoutes::LargePdf(qint64 bytes, const QString &phrase)
{
    const QByteArray metadata = xmp(phrase, 1);
    // Builds the file once without filler to learn how much the fixed parts take up.
    const qint64 frame = assemble(metadata, 0, false).size();
    // Rounds the rest down to a multiple of 4, for example 1003 to 1000. A request smaller than
    // the frame gets no filler but still a whole PDF. The result is only near the requested size,
    // as longer /Length and startxref numbers add a few bytes.
    return assemble(metadata, std::max<qint64>(0, bytes - frame) & ~qint64(3), true);
}
