#pragma once
#include <QLocale>
#include <QString>

#include <optional>

// The program's texts in the language of `[Text] Language` (Config.ini). The built-in texts are
// the untranslated ones; "en" and "zh_CN" load vellumar_<language>.qm from the resources.
namespace Translations {

QString ResourcePath(const QString &language); // ":/i18n/vellumar_<language>.qm"

// Installs the translators for `language` on the application: the program's own and Qt's (the
// standard buttons' captions) where the system has it. A second call replaces the first. Empty:
// removes them, so every text is the built-in one. False when the program has no translation for
// the language, which leaves the built-in texts.
bool Install(const QString &language);

// The language Install put in place; empty for the built-in texts.
QString Installed();

// The language a run starts in: the user's choice when made (empty: the built-in texts); else
// the administrator's default (Config.ini's [Text] Language) when set; else the system's
// language when the program has it (Chinese, English); else the built-in texts.
QString Choose(const std::optional<QString> &userChoice, const QString &adminDefault, const QLocale &system);

} // namespace Translations
