#include "translations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

namespace Translations {

QString ResourcePath(const QString &language)
{
    return QStringLiteral(":/i18n/vellumar_%1.qm").arg(language);
}

bool Install(const QString &language)
{
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    if (language.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(ResourcePath(language)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

} // namespace Translations
