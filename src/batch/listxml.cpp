#include "listrows.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace PartsListReader::detail {

// The first part-number field of each <comp> that has one, else its <value>.
Outcome<void> readXml(QIODevice *device, const QString &label, PartsList *list, Collector &names)
{
    // The XML reader holds a whole text node at once: a hostile one could be any size.
    if (device->size() > MaxXmlBytes)
        return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: too large for an XML parts list (%2 MB; at most %3 MB)")
                                       .arg(label).arg(device->size() >> 20).arg(MaxXmlBytes >> 20));
    device->seek(0);
    QXmlStreamReader xml(device);
    const QStringList keys = [] {
        QStringList k;
        for (const QString &h : PartHeaders())
            if (h != QLatin1String("Part") && h != QLatin1String("Value"))
                k << headerKey(h);
        return k;
    }();
    bool inComp = false;
    QString value;
    QString field;
    int fieldRank = int(keys.size());
    QString fieldName;
    QString column;
    qint64 comps = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.name() == QLatin1String("comp") && inComp) {
                inComp = false;
                ++comps;
                const bool byField = !field.trimmed().isEmpty();
                if (byField && column.isEmpty())
                    column = fieldName;
                if (!names.Add(byField ? field : value))
                    break;
            }
            continue;
        }
        const auto name = xml.name();
        if (name == QLatin1String("comp")) {
            inComp = true;
            value.clear();
            field.clear();
            fieldRank = int(keys.size());
        } else if (inComp && name == QLatin1String("value")) {
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (inComp && name == QLatin1String("field")) {
            const QString attribute = xml.attributes().value(QLatin1String("name")).toString();
            const int rank = int(keys.indexOf(headerKey(attribute)));
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (rank >= 0 && rank < fieldRank && !text.trimmed().isEmpty()) {
                fieldRank = rank;
                field = text;
                fieldName = attribute;
            }
        }
    }
    list->Column = column.isEmpty() ? QStringLiteral("value") : column;
    if (xml.hasError()) {
        const QString what = QStringLiteral("XML error: %1").arg(xml.errorString());
        if (comps == 0)
            return Outcome<void>::Fail(
                QCoreApplication::translate("PartsList", "%1: not a readable parts list (line %2: %3)").arg(label).arg(xml.lineNumber()).arg(what));
        names.Note(xml.lineNumber(), what + QStringLiteral("; the parts before it are read"));
    }
    return {};
}

} // namespace PartsListReader::detail
