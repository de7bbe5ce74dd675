#include "demodatasheet.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <cmath>

namespace {
struct Row {
    const char *parameter, *condition, *min, *typ, *max, *unit;
};

const Row characteristics[] = {
    {"Supply voltage", "", "2.7", "", "36", "V"},
    {"Quiescent current", "per channel, no load", "", "1.1", "1.6", "mA"},
    {"Input offset voltage", "TA = 25 °C", "", "0.3", "2.5", "mV"},
    {"Noise density", "f = 1 kHz", "", "4.5", "", "nV/√Hz"},
    {"Output current", "short circuit", "", "35", "", "mA"},
    {"Operating temperature", "", "-40", "", "125", "°C"},
};

// Paragraphs of the kind every datasheet has, each naming the part.
QStringList sections(const SearchRoutes::Part &part)
{
    const QString p = part.PartNo;
    return {
        QStringLiteral("<h2>1 Features</h2><ul><li>%1</li><li>Wide supply range from 2.7 V to 36 V</li>"
                       "<li>Low quiescent current: 1.1 mA per channel</li><li>Rail-to-rail output swing</li>"
                       "<li>Operating temperature range: -40 °C to 125 °C</li><li>Small SOIC-8 and TSSOP-8 packages</li></ul>")
            .arg(part.Description),
        QStringLiteral("<h2>2 Applications</h2><p>The %1 suits battery-powered instruments, audio front ends, "
                       "sensor interfaces, active filters and industrial control loops. Its low noise and wide "
                       "supply range let one design serve several product lines.</p>")
            .arg(p),
        QStringLiteral("<h2>3 Description</h2><p>The %1 is a %2. It is built in a proprietary bipolar process "
                       "that keeps the input offset voltage below 2.5 mV over the whole temperature range. "
                       "Each %1 is tested at wafer level and again after assembly.</p><p>Unlike earlier "
                       "devices, the %1 needs no external compensation and stays stable with capacitive "
                       "loads of up to 500 pF.</p>")
            .arg(p, part.Description.toLower()),
        QStringLiteral("<h2>4 Pin configuration</h2><p>Pin 1 OUT A, pin 2 IN- A, pin 3 IN+ A, pin 4 V-, "
                       "pin 5 IN+ B, pin 6 IN- B, pin 7 OUT B, pin 8 V+. The exposed pad of the %1 may be left "
                       "floating or tied to V-.</p>")
            .arg(p),
        QStringLiteral("<h2>5 Application information</h2><p>Decouple each supply pin of the %1 with a 100 nF "
                       "ceramic capacitor placed close to the device. Keep the feedback network short; a "
                       "guard ring around the inputs reduces leakage on humid boards. For gains below 2, add "
                       "a small capacitor across the feedback resistor.</p><p>Thermal shutdown protects the "
                       "%1 when the output is shorted; the device recovers once the die cools down.</p>")
            .arg(p),
        QStringLiteral("<h2>6 Layout guidelines</h2><p>Route the input traces of the %1 away from the output "
                       "and supply traces. Use a solid ground plane under the device. Place the gain-setting "
                       "resistors next to the inverting input to keep its parasitic capacitance low.</p>")
            .arg(p),
        QStringLiteral("<h2>7 Ordering information</h2><p>%1D: SOIC-8, tube of 75. %1DR: SOIC-8, reel of 2500. "
                       "%1PW: TSSOP-8, tube of 150. %1PWR: TSSOP-8, reel of 2000.</p><p>Revision history: "
                       "revision B adds the noise curves; revision A is the first release of the %1 data "
                       "sheet.</p>")
            .arg(p),
    };
}

QString tableHtml()
{
    QString html = QStringLiteral("<h2>Electrical characteristics</h2><p>VS = ±15 V, TA = 25 °C unless noted.</p>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
                                  "<tr><th>Parameter</th><th>Conditions</th><th>Min</th><th>Typ</th><th>Max</th>"
                                  "<th>Unit</th></tr>");
    for (const Row &row : characteristics)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"center\">%3</td><td align=\"center\">%4</td>"
                               "<td align=\"center\">%5</td><td>%6</td></tr>")
                    .arg(QString::fromUtf8(row.parameter), QString::fromUtf8(row.condition), QString::fromUtf8(row.min),
                         QString::fromUtf8(row.typ), QString::fromUtf8(row.max), QString::fromUtf8(row.unit));
    return html + QStringLiteral("</table>");
}
} // namespace

QByteArray DemoDatasheet(const SearchRoutes::Part &part, const QString &titlePhrase)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(titlePhrase);
    writer.setCreator(QStringLiteral("Vellumar demo site"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);

    // Two to four pages, by the part: the first with the features and the table, then the
    // description, the application notes and the ordering information.
    const QStringList all = sections(part);
    const int pages = 2 + part.Number % 3;
    const QString newPage = QStringLiteral("<div style=\"page-break-before: always\"></div>");
    QString html = QStringLiteral("<h1>%1</h1><p><b>%2</b></p><hr/>").arg(part.PartNo, part.Description);
    html += all[0] + all[1] + tableHtml();
    html += newPage + all[2] + all[3];
    if (pages >= 3)
        html += newPage + all[4] + all[5];
    if (pages >= 4)
        html += newPage + all[6] + tableHtml(); // the table again, over temperature
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Sans Serif"), 11));
    document.setHtml(html);
    document.setPageSize(QSizeF(writer.width(), writer.height()));
    document.print(&writer);
    return pdf;
}

QString StatedSize(qint64 bytes) { return QStringLiteral("%1 KB").arg(std::ceil(bytes / 1024.0)); }
