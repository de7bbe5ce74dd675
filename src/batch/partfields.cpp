#include "partfields.h"

#include <QRegularExpression>
#include <QSet>

namespace PartFields {
namespace {
// Lower case without blanks, dots, "_" and "-"; "#" and "number" both read as "no", and a
// trailing count (MPN1, "Manufacturer Part Number 2") dropped.
QString key(const QString &name)
{
    QString k;
    for (QChar c : name) {
        if (c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'))
            continue;
        if (c == QLatin1Char('#'))
            k += QLatin1String("no");
        else
            k += c.toLower();
    }
    k.replace(QLatin1String("number"), QLatin1String("no"));
    while (!k.isEmpty() && k.back().isDigit())
        k.chop(1);
    return k;
}
} // namespace

Kind KindOf(const QString &name)
{
    static const QSet<QString> partNumber{
        "mpn", "mpnno", "manufacturerpartno", "manufacturerpart", "manufacturerpn", "manufacturerp/n",
        "mfrpartno", "mfrpart", "mfrpn", "mfrp/n", "mfrno", "mfgpartno", "mfgpart", "mfgpn", "mfgp/n", "mfgno",
        "manfno", "manfpartno", "mnfno", "mrfno", "p/n", "mfpn", "manufacturerpartnumber"};
    static const QSet<QString> plain{"partno", "partnum", "pn"};
    static const QSet<QString> value{"value", "comment", "designation", "val"};
    static const QSet<QString> notFitted{"dnp", "dnf", "donotplace", "donotpopulate", "donotfit", "nofit", "notfitted"};
    static const QSet<QString> fitted{"fitted", "populate", "populated", "fit"};
    const QString k = key(name);
    if (partNumber.contains(k))
        return Kind::PartNumber;
    if (plain.contains(k))
        return Kind::PlainNumber;
    if (k == QLatin1String("part"))
        return Kind::Part;
    if (value.contains(k))
        return Kind::Value;
    if (notFitted.contains(k))
        return Kind::NotFitted;
    if (fitted.contains(k))
        return Kind::Fitted;
    return Kind::Other;
}

QString Collapsed(const QString &header) { return header.simplified(); }

bool SaysNotFitted(const QString &cell)
{
    static const QSet<QString> marks{"dnp", "dnf", "nf", "dni", "nofit", "do not place", "do not populate", "not fitted"};
    return marks.contains(cell.simplified().toLower());
}

bool MarksNotFitted(Kind column, const QString &cell)
{
    const QString c = cell.simplified().toLower();
    static const QSet<QString> truthy{"x", "yes", "y", "1", "true", "dnp", "dnf", "nf", "dni", "not fitted", "do not place"};
    static const QSet<QString> falsy{"no", "n", "0", "false", "dnp", "dnf", "nf", "not fitted", "do not place", "unfitted"};
    if (column == Kind::NotFitted)
        return truthy.contains(c);
    if (column == Kind::Fitted)
        return falsy.contains(c);
    return false;
}

bool IsPassiveValue(const QString &value)
{
    // The value before a package or rating: "100nF_0402_16V", "10k 1%", "4.7uF/25V".
    static const QRegularExpression cut(QStringLiteral("[_ /,]"));
    const QString head = value.trimmed().section(cut, 0, 0, QString::SectionSkipEmpty);
    static const QRegularExpression passive(
        QStringLiteral("^[0-9]+([.,][0-9]+)?\\s*([pnuµμmkKMGRrLl][0-9]*)?\\s*(F|f|H|h|Ω|ohms?|Ohms?|R|V|W|A|%)?$"));
    return passive.match(head).hasMatch();
}

bool IsGenericReference(const QString &reference)
{
    const QString r = reference.trimmed();
    if (r.startsWith(QLatin1Char('#')))
        return true;
    qsizetype end = 0;
    while (end < r.size() && r.at(end).isLetter())
        ++end;
    static const QSet<QString> prefixes{"R", "C", "L", "FB", "J", "P", "TP", "H", "MH", "JP", "SW", "RN", "CN", "FID"};
    return prefixes.contains(r.left(end).toUpper());
}

QStringList SplitCell(const QString &cell)
{
    static const QRegularExpression count(QStringLiteral("^\\s*\\d+\\s*:\\s*"));
    QStringList out;
    for (QString piece : cell.split(QLatin1Char(';'))) {
        piece.remove(count);
        piece = piece.trimmed();
        if (!piece.isEmpty())
            out << piece;
    }
    return out;
}

} // namespace PartFields
