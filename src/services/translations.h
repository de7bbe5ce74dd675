#pragma once
#include <QString>

// The program's texts in the language of `[Text] Language` (Config.ini). The built-in texts are
// the untranslated ones; "en" and "zh_CN" load vellumar_<language>.qm from the resources.
namespace Translations {

QString ResourcePath(const QString &language); // ":/i18n/vellumar_<language>.qm"

// Installs the translator for `language` on the application (once; a second call replaces the
// first). Empty: removes it, so every text is the built-in one. False when the language has no
// translation file, which leaves the built-in texts.
bool Install(const QString &language);

} // namespace Translations
