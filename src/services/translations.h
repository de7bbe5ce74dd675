#pragma once
#include <QString>

// The program's texts in the language of `[Text] Language` (Config.ini). The built-in texts are
// the untranslated ones; "en" and "zh_CN" load vellumar_<language>.qm from the resources.
namespace Translations {

QString ResourcePath(const QString &language); // ":/i18n/vellumar_<language>.qm"

// Installs the translators for `language` on the application: the program's own and Qt's (the
// standard buttons' captions) where the system has it. A second call replaces the first. Empty:
// removes them, so every text is the built-in one. False when the program has no translation for
// the language, which leaves the built-in texts.
bool Install(const QString &language);

} // namespace Translations
