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

namespace {
// A text too long to be a name stays too long once trimmed, though only its start is kept.
QString keptText(const XmlWalker::Text &t)
{
    QString text = t.text.trimmed();
    if (t.tooLong && text.size() <= MaxNameChars)
        text = text.leftJustified(MaxNameChars + 1, QChar(0x2026));
    return text;
}
} // namespace

// <export><components><comp ref="U1"><value>LM317</value><fields><field name="MPN">LM317T</field>
// </fields><property name="dnp"/></comp>...
Outcome<void> readXml(QIODevice *device, const QString &label, QList<KiCad::Symbol> *symbols, Collector &names)
{
    // The XML reader holds a whole text node at once: a hostile one could be any size.
    if (device->size() > MaxXmlBytes)
        return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: too large for an XML parts list (%2 MB; at most %3 MB)")
                                       .arg(label).arg(device->size() >> 20).arg(MaxXmlBytes >> 20));
    device->seek(0);
    QXmlStreamReader xml(device);
    XmlWalker walker(&xml);
    std::optional<KiCad::Symbol> comp;
    QList<KiCad::Symbol> read; // held until the whole file is known to be sound
    bool root = true;
    while (walker.Going()) {
        if (walker.Next() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.name() == QLatin1String("comp") && comp) {
                read.append(*std::move(comp));
                comp.reset();
            }
            continue;
        }
        const auto name = xml.name();
        if (std::exchange(root, false) && name != QLatin1String("export"))
            return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: an XML file of another kind (<%2>). %3")
                                           .arg(label, name.left(40).toString(), FormatsRead()));
        if (name == QLatin1String("comp")) {
            comp = KiCad::Symbol{};
            comp->File = label;
            comp->Line = xml.lineNumber();
            comp->Reference = xml.attributes().value(QLatin1String("ref")).left(MaxNameChars).toString();
        } else if (comp && name == QLatin1String("value")) {
            comp->Value = keptText(walker.ElementText());
        } else if (comp && name == QLatin1String("field")) {
            KiCad::Property p;
            p.Name = xml.attributes().value(QLatin1String("name")).left(MaxNameChars).toString();
            p.Line = xml.lineNumber();
            p.Value = keptText(walker.ElementText());
            comp->Properties << p;
        } else if (comp && name == QLatin1String("property")) {
            const QString property = xml.attributes().value(QLatin1String("name")).toString().toLower();
            if (property == QLatin1String("dnp"))
                comp->Dnp = true;
            else if (property == QLatin1String("exclude_from_bom"))
                comp->InBom = false;
        }
    }
    if (walker.TooDeep())
        return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: not a readable parts list: elements nested more than %2 deep (line %3)")
                                       .arg(label).arg(MaxXmlDepth).arg(xml.lineNumber()));
    if (xml.hasError()) {
        const QString what = QStringLiteral("XML error: %1").arg(xml.errorString());
        if (read.isEmpty())
            return Outcome<void>::Fail(
                QCoreApplication::translate("PartsList", "%1: not a readable parts list (line %2: %3)").arg(label).arg(xml.lineNumber()).arg(what));
        names.Note(xml.lineNumber(), what + QStringLiteral("; the parts before it are read"));
    }
    for (KiCad::Symbol &s : read)
        s.Properties.prepend(KiCad::Property{QStringLiteral("Value"), s.Value, s.Line});
    *symbols = std::move(read);
    return {};
}

} // namespace PartsListReader::detail
