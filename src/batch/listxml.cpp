#include "listrows.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace PartsListReader::detail {
namespace {

// Text of an element, its children's included. Qt's readElementText(IncludeChildElements)
// recurses once per nested element, so a file of deeply nested tags ends the program; this loop
// keeps a depth count instead and keeps no more than a part name can be.
class XmlWalker {
public:
    explicit XmlWalker(QXmlStreamReader *xml) : m_xml(xml) {}

    // The next token; a start element deeper than MaxXmlDepth makes TooDeep() true.
    QXmlStreamReader::TokenType Next()
    {
        const QXmlStreamReader::TokenType token = m_xml->readNext();
        if (token == QXmlStreamReader::StartElement && ++m_depth > MaxXmlDepth)
            m_tooDeep = true;
        else if (token == QXmlStreamReader::EndElement)
            --m_depth;
        return token;
    }

    bool Going() const { return !m_xml->atEnd() && !m_tooDeep; }
    bool TooDeep() const { return m_tooDeep; }

    struct Text {
        QString text;         // without its leading blanks, at most MaxNameChars + 1 characters
        bool tooLong = false; // more than MaxNameChars once trimmed
    };

    // Called on a start element: reads up to its end element.
    Text ElementText()
    {
        Text out;
        const int depth = m_depth;
        while (Going()) {
            const QXmlStreamReader::TokenType token = Next();
            if (token == QXmlStreamReader::EndElement && m_depth < depth)
                break;
            if (token != QXmlStreamReader::Characters || out.tooLong)
                continue;
            QStringView piece = m_xml->text();
            if (out.text.isEmpty())
                piece = piece.trimmed().isEmpty() ? QStringView() : piece.mid(leadingBlanks(piece));
            const qsizetype room = std::max<qsizetype>(0, MaxNameChars + 1 - out.text.size());
            out.text += piece.left(room);
            // Blanks past the limit may still be trimmed away; anything else makes it too long.
            if (!piece.mid(room).trimmed().isEmpty())
                out.tooLong = true;
        }
        if (!out.tooLong && out.text.trimmed().size() > MaxNameChars)
            out.tooLong = true;
        return out;
    }

private:
    static qsizetype leadingBlanks(QStringView s)
    {
        qsizetype i = 0;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        return i;
    }

    QXmlStreamReader *m_xml;
    int m_depth = 0;
    bool m_tooDeep = false;
};

} // namespace

// The first part-number field of each <comp> that has one, else its <value>.
Outcome<void> readXml(QIODevice *device, const QString &label, PartsList *list, Collector &names)
{
    // The XML reader holds a whole text node at once: a hostile one could be any size.
    if (device->size() > MaxXmlBytes)
        return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: too large for an XML parts list (%2 MB; at most %3 MB)")
                                       .arg(label).arg(device->size() >> 20).arg(MaxXmlBytes >> 20));
    device->seek(0);
    QXmlStreamReader xml(device);
    XmlWalker walker(&xml);
    const QStringList keys = [] {
        QStringList k;
        for (const QString &h : PartHeaders())
            if (h != QLatin1String("Part") && h != QLatin1String("Value"))
                k << headerKey(h);
        return k;
    }();
    struct Comp {
        XmlWalker::Text value;
        XmlWalker::Text field;
        int fieldRank = 0;
        QString fieldName;
        qint64 line = 0;
    };
    std::optional<Comp> comp;
    QList<std::pair<Comp, bool>> read; // held until the whole file is known to be sound
    while (walker.Going()) {
        if (walker.Next() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.name() == QLatin1String("comp") && comp) {
                const bool byField = !comp->field.text.trimmed().isEmpty() || comp->field.tooLong;
                read.append({*std::move(comp), byField});
                comp.reset();
            }
            continue;
        }
        const auto name = xml.name();
        if (name == QLatin1String("comp")) {
            comp = Comp{};
            comp->fieldRank = int(keys.size());
            comp->line = xml.lineNumber();
        } else if (comp && name == QLatin1String("value")) {
            comp->value = walker.ElementText();
        } else if (comp && name == QLatin1String("field")) {
            const QString attribute = xml.attributes().value(QLatin1String("name")).toString();
            const int rank = int(keys.indexOf(headerKey(attribute)));
            XmlWalker::Text text = walker.ElementText();
            if (rank >= 0 && rank < comp->fieldRank && (text.tooLong || !text.text.trimmed().isEmpty())) {
                comp->fieldRank = rank;
                comp->field = std::move(text);
                comp->fieldName = attribute;
            }
        }
    }
    if (walker.TooDeep())
        return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: not a readable parts list: elements nested more than %2 deep (line %3)")
                                       .arg(label).arg(MaxXmlDepth).arg(xml.lineNumber()));
    QString column;
    for (const auto &[c, byField] : std::as_const(read)) {
        const XmlWalker::Text &text = byField ? c.field : c.value;
        if (byField && column.isEmpty())
            column = c.fieldName;
        if (text.tooLong)
            names.TooLong(c.line);
        else if (!names.Add(text.text, c.line))
            break;
    }
    list->Column = column.isEmpty() ? QStringLiteral("value") : column;
    if (xml.hasError()) {
        const QString what = QStringLiteral("XML error: %1").arg(xml.errorString());
        if (read.isEmpty())
            return Outcome<void>::Fail(
                QCoreApplication::translate("PartsList", "%1: not a readable parts list (line %2: %3)").arg(label).arg(xml.lineNumber()).arg(what));
        names.Note(xml.lineNumber(), what + QStringLiteral("; the parts before it are read"));
    }
    return {};
}

} // namespace PartsListReader::detail
