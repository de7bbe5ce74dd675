/*
 * Holds the run's configuration and checks what Config.ini supplies against a table of per-key
 * rules. Load starts from Defaults() and overwrites a field only when its key is present and its
 * rule accepts the text, so a bad value costs just that one setting. Load only returns its result:
 * Current() goes on giving the defaults until SetCurrent stores a configuration in the shared
 * object.
 */
#include "appconfig.h"

#include "codepage.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {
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

// Ties an ini key to the member it fills. The description is kept untranslated and is translated
// only when a problem is reported; it has to read as the end of a sentence that starts with the
// key and value.
struct Rule {
    const char *key;
    QString AppConfig::*field;
    bool (*valid)(const QString &);
    const char *description;
};

bool anyText(const QString &) { return true; }
bool fourChars(const QString &v) { return v.size() == 4 && isAscii(v); }
// Counts UTF-16 units and, unlike fourChars and phrase, accepts non-ASCII text.
bool eightChars(const QString &v) { return v.size() == 8; }
bool phrase(const QString &v) { return v.size() == 44 && isAscii(v); }
bool baseUrl(const QString &v)
{
    return (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://")))
        && !v.endsWith(QLatin1Char('/'));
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
bool pdfHost(const QString &v) { return v.startsWith(QLatin1String("http://")) && !v.endsWith(QLatin1Char('/')); }
// An empty name passes, since IsKnown takes it as the system's encoding.
bool codePage(const QString &v) { return CodePage::IsKnown(v); }
bool language(const QString &v)
{
    return v.isEmpty() || v == QLatin1String("en") || v == QLatin1String("zh_CN");
}

const Rule rules[] = {
    {"Search/SearchHostBase", &AppConfig::SearchHostBase, baseUrl,
     QT_TRANSLATE_NOOP("AppConfig", "must start with http:// or https:// and have no trailing /")},
    {"Search/PdfHostMarker", &AppConfig::PdfHostMarker, fourChars,
     QT_TRANSLATE_NOOP("AppConfig", "must be exactly 4 ASCII characters")},
    {"Search/PdfHostBaseUrl", &AppConfig::PdfHostBaseUrl, pdfHost,
     QT_TRANSLATE_NOOP("AppConfig", "must start with http:// and have no trailing /")},
    {"Search/SiteTitlePhrase", &AppConfig::SiteTitlePhrase, phrase,
     QT_TRANSLATE_NOOP("AppConfig", "must be exactly 44 printable ASCII characters")},
    {"Update/UpdateServerBase", &AppConfig::UpdateServerBase, baseUrl,
     QT_TRANSLATE_NOOP("AppConfig", "must start with http:// or https:// and have no trailing /")},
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

AppConfig AppConfig::Load(const QString &path, QStringList *problems, QString *fileError)
{
    AppConfig config = Defaults();
    if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular) {
        if (fileError)
            *fileError = regular.reason();
        return config;
    }
    // A missing file passes the check above and ends here: plain defaults, with no error reported.
    if (!QFileInfo(path).isFile())
        return config;
    QSettings ini(path, QSettings::IniFormat);
    for (const Rule &rule : rules) {
        const QString key = QString::fromLatin1(rule.key);
        if (!ini.contains(key))
            continue;
        // QSettings splits an unquoted value at commas; such a value is still one text here.
        const QVariant raw = ini.value(key);
        // For example, an unquoted A,B arrives as the list "A", "B" and is joined to "A,B" again
        // before the rule sees it.
        const QString value = raw.typeId() == QMetaType::QStringList
            ? raw.toStringList().join(QLatin1Char(','))
            : raw.toString();
        if (rule.valid(value)) {
            config.*rule.field = value;
        } else if (problems) {
            // All three texts go into one arg() call, so a "%1" inside the user's value is not
            // taken for a placeholder. The field still holds its default, and the loop goes on to
            // the next key.
            problems->append(QCoreApplication::translate("AppConfig", "Config.ini: %1 = \"%2\" %3; the default is used.")
                                 .arg(key, value, QCoreApplication::translate("AppConfig", rule.description)));
        }
    }
    return config;
}

const AppConfig &AppConfig::Current() { return current(); }

void AppConfig::SetCurrent(const AppConfig &config) { current() = config; }
