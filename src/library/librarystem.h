#pragma once
#include <QString>
#include <QStringView>

namespace LibraryText {

// The stem of an English word in lower-case ASCII letters (Porter's algorithm): "regulators",
// "regulated" and "regulation" all give "regul". Other words come back unchanged.
QString Stem(QStringView word);

} // namespace LibraryText
