#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {
// Process-wide: see services/processwide.h.
QString &installedLanguage()
{
    static QString language;
    return language;
}

std::vector<std::unique_ptr<QTranslator>> &installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool load(const QString &file, const QString &folder = {})
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
    return true;
}
} // namespace

namespace Translations {

QString ResourcePath(const QString &language)
{
    return QStringLiteral(":/i18n/vellumar_%1.qm").arg(language);
}

bool Install(const QString &language)
{
    for (const auto &translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    installedLanguage().clear();
    if (language.isEmpty())
        return true;
    if (!load(ResourcePath(language)))
        return false;
    installedLanguage() = language;
    // Qt's own texts (the message boxes' buttons, the edit boxes' menus), where the system has
    // them; without them those stay in English.
    load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return true;
}

QString Installed() { return installedLanguage(); }

QString Choose(const std::optional<QString> &userChoice, const QString &adminDefault, const QLocale &system)
{
    if (userChoice)
        return *userChoice;
    if (!adminDefault.isEmpty())
        return adminDefault;
    switch (system.language()) {
    case QLocale::Chinese: return QStringLiteral("zh_CN");
    case QLocale::English: return QStringLiteral("en");
    default: return {};
    }
}

} // namespace Translations
