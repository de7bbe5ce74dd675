#include "appconfig.h"
#include "siteconfig.h"

#include "codepage.h"
#include "editdistance.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {
// Process-wide: see services/processwide.h.
AppConfig &current()
{
    // Built on first use, so Current() is valid even before start-up has called SetCurrent. Later
    // assignments overwrite this same object, and references already handed out see the new
    // values.
    static AppConfig config = AppConfig::Defaults();
    return config;
}

bool isAscii(const QString &s)
{
    // Printable ASCII only: a tab or DEL fails too. An empty string passes, so callers check the
    // length themselves.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

struct Rule {
    const char *key;
    QString AppConfig::*field;
    bool (*valid)(const QString &);
    const char *description;
    bool address = false; // a trailing "/" is dropped
};

bool anyText(const QString &) { return true; }
bool fourChars(const QString &v) { return v.size() == 4 && isAscii(v); }
bool eightChars(const QString &v) { return v.size() == 8; }
bool phrase(const QString &v) { return v.size() == 44 && isAscii(v); }
// Addresses are taken with or without a trailing "/" (it is dropped: paths are appended).
bool baseUrl(const QString &v)
{
    return (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://")))
        && QUrl(v).isValid() && !QUrl(v).host().isEmpty();
}
// The maker's site opens in the browser: an http(s) address with a host, blanks and other
// characters a URL cannot hold are escaped when it is opened.
bool webAddress(const QString &v)
{
    const QUrl url(v, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}
bool pdfHost(const QString &v) { return v.startsWith(QLatin1String("http://")) && baseUrl(v); }
bool codePage(const QString &v) { return CodePage::IsKnown(v); }
bool language(const QString &v)
{
    return v.isEmpty() || v == QLatin1String("en") || v == QLatin1String("zh_CN");
}

const Rule rules[] = {
    {"Search/SearchHostBase", &AppConfig::SearchHostBase, baseUrl,
     QT_TRANSLATE_NOOP("AppConfig", "must be an address that starts with http:// or https://"), true},
    {"Search/PdfHostMarker", &AppConfig::PdfHostMarker, fourChars,
     QT_TRANSLATE_NOOP("AppConfig", "must be exactly 4 ASCII characters")},
    {"Search/PdfHostBaseUrl", &AppConfig::PdfHostBaseUrl, pdfHost,
     QT_TRANSLATE_NOOP("AppConfig", "must be an address that starts with http://"), true},
    {"Search/SiteTitlePhrase", &AppConfig::SiteTitlePhrase, phrase,
     QT_TRANSLATE_NOOP("AppConfig", "must be exactly 44 printable ASCII characters")},
    {"Update/UpdateServerBase", &AppConfig::UpdateServerBase, baseUrl,
     QT_TRANSLATE_NOOP("AppConfig", "must be an address that starts with http:// or https://"), true},
    {"Update/CloseCommand", &AppConfig::CloseCommand, eightChars,
     QT_TRANSLATE_NOOP("AppConfig", "must be exactly 8 characters")},
    {"Maker/MakerWebAddress", &AppConfig::MakerWebAddress, webAddress,
     QT_TRANSLATE_NOOP("AppConfig", "must be a web address that starts with http:// or https://")},
    {"Maker/MakerCompanyName", &AppConfig::MakerCompanyName, anyText, ""},
    {"Maker/SupportMessengerId", &AppConfig::SupportMessengerId, anyText, ""},
    {"Maker/SupportEmailAddress", &AppConfig::SupportEmailAddress, anyText, ""},
    {"Text/CodePage", &AppConfig::CodePage, codePage,
     QT_TRANSLATE_NOOP("AppConfig", "must name an encoding this system knows in which ASCII characters are single bytes, such as GBK")},
    {"Text/Language", &AppConfig::Language, language,
     QT_TRANSLATE_NOOP("AppConfig", "must be empty, en or zh_CN")},
};
const Rule *ruleFor(const QString &key)
{
    for (const Rule &rule : rules)
        if (key == QLatin1String(rule.key))
            return &rule;
    return nullptr;
}

QString normalised(const Rule &rule, QString value)
{
    if (rule.address)
        while (value.endsWith(QLatin1Char('/')) && !value.endsWith(QLatin1String("://")))
            value.chop(1);
    return value;
}

// "[Search] SearchHostBase" for "Search/SearchHostBase".
QString shown(const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? key : QStringLiteral("[%1] %2").arg(key.left(slash), key.mid(slash + 1));
}

// A key no rule knows, said so with the known key it most likely means.
QString unknownKey(const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QString() : key.left(slash);
    const QString name = key.mid(slash + 1);
    QString best;
    int bestDistance = 4; // further than this is no misspelling
    for (const Rule &rule : rules) {
        const QString known = QString::fromLatin1(rule.key);
        const QString knownName = known.mid(known.indexOf(QLatin1Char('/')) + 1);
        int d = EditDistance(name.toLower(), knownName.toLower());
        if (d == 0 && known.compare(key, Qt::CaseInsensitive) != 0)
            d = 1; // the right name in another section
        if (d < bestDistance) {
            bestDistance = d;
            best = known;
        }
    }
    const bool knownSection = std::any_of(std::begin(rules), std::end(rules), [&](const Rule &rule) {
        return QString::fromLatin1(rule.key).startsWith(section + QLatin1Char('/'), Qt::CaseInsensitive);
    });
    QString text = section.isEmpty() ? QCoreApplication::translate("AppConfig", "Config.ini: unknown key %1 outside a section").arg(name)
        : knownSection ? QCoreApplication::translate("AppConfig", "Config.ini: unknown key %1 in [%2]").arg(name, section)
                       : QCoreApplication::translate("AppConfig", "Config.ini: unknown key %1 in unknown section [%2]").arg(name, section);
    if (!best.isEmpty())
        text += QCoreApplication::translate("AppConfig", ": did you mean %1?").arg(shown(best));
    return text;
}
} // namespace

AppConfig AppConfig::Defaults()
{
    AppConfig c;
    c.SearchHostBase = QStringLiteral("http://search.example.com");
    c.PdfHostMarker = QStringLiteral("pdfh");
    c.PdfHostBaseUrl = QStringLiteral("http://pdfhost.example.com");
    c.SiteTitlePhrase = QStringLiteral("Datasheet served by the example search site");
    // The text above has 43 characters, so one "." is added to reach the 44 that phrase() demands.
    // Defaults never pass through the rules: a longer text here would go unnoticed.
    c.SiteTitlePhrase += QString(44 - c.SiteTitlePhrase.size(), QLatin1Char('.'));
    c.UpdateServerBase = QStringLiteral("http://update.example.com");
    c.CloseCommand = QStringLiteral("AppClose");
    c.MakerWebAddress = QStringLiteral("http://example.com");
    c.MakerCompanyName = QStringLiteral("Tessivane");
    c.SupportMessengerId = QStringLiteral("10000");
    c.SupportEmailAddress = QStringLiteral("support@example.com");
    return c;
}

Outcome<AppConfig::Loaded> AppConfig::Load(const QString &path)
{
    if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return Outcome<Loaded>::Fail(regular.reason());
    Loaded loaded{Defaults(), {}};
    if (!QFileInfo(path).isFile())
        return loaded;
    AppConfig &config = loaded.Config;
    QStringList &problems = loaded.Problems;
    QSettings ini(path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys())
        if (!ruleFor(key))
            problems.append(unknownKey(key));
    for (const Rule &rule : rules) {
        const QString key = QString::fromLatin1(rule.key);
        if (!ini.contains(key))
            continue;
        // QSettings splits an unquoted value at commas; such a value is still one text here.
        const QVariant raw = ini.value(key);
        const QString value = normalised(rule, raw.typeId() == QMetaType::QStringList
                                                   ? raw.toStringList().join(QLatin1Char(','))
                                                   : raw.toString());
        if (rule.valid(value)) {
            config.*rule.field = value;
        } else {
            problems.append(QCoreApplication::translate("AppConfig", "Config.ini: %1 = \"%2\" %3; the default is used.")
                                .arg(key, value, QCoreApplication::translate("AppConfig", rule.description)));
        }
    }
    return loaded;
}

Outcome<void> AppConfig::Check(const QString &key, const QString &value)
{
    const Rule *rule = ruleFor(key);
    if (!rule)
        return Outcome<void>::Fail(unknownKey(key));
    if (!rule->valid(normalised(*rule, value)))
        return Outcome<void>::Fail(QCoreApplication::translate("AppConfig", rule->description));
    return {};
}

QString AppConfig::Normalised(const QString &key, const QString &value)
{
    const Rule *rule = ruleFor(key);
    return rule ? normalised(*rule, value) : value;
}

bool AppConfig::SiteSetUp() const { return SearchHostBase != Defaults().SearchHostBase; }

Outcome<void> SaveSiteConfig(const QString &path, const AppConfig &config)
{
    if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return regular;
    QSettings ini(path, QSettings::IniFormat);
    for (const char *key : {"Search/SearchHostBase", "Search/PdfHostMarker", "Search/PdfHostBaseUrl", "Update/UpdateServerBase"})
        ini.setValue(QLatin1String(key), config.*ruleFor(QLatin1String(key))->field);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return Outcome<void>::Fail(QCoreApplication::translate("AppConfig", "%1 could not be written").arg(path));
    return {};
}

const AppConfig &AppConfig::Current() { return current(); }

void AppConfig::SetCurrent(const AppConfig &config) { current() = config; }

QString ConfigProblemsText(const QStringList &problems)
{
    return QCoreApplication::translate("AppConfig", "Config.ini has %n problem(s); the default is used where a value is wrong:",
                                       nullptr, int(problems.size()))
        + QStringLiteral("\n\n\u2022 ") + problems.join(QStringLiteral("\n\u2022 "));
}
