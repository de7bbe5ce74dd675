#pragma once
#include "outcome.h"

#include <QString>
#include <QStringList>

// Values the site, the update server and the maker supply; read once at start-up from
// Config.ini (INI format) in the data folder. A missing file or key means the built-in default.
struct AppConfig {
    // [Search]
    QString SearchHostBase;   // scheme and host, no trailing "/" (dropped when read)
    QString PdfHostMarker;    // 4 characters
    QString PdfHostBaseUrl;   // "http://" + host, no trailing "/"
    QString SiteTitlePhrase;  // 44 ASCII characters
    // [Update]
    QString UpdateServerBase; // scheme and host, no trailing "/"
    QString CloseCommand;     // 8 characters, shared with the updater
    // [Maker]
    QString MakerWebAddress;
    QString MakerCompanyName;
    QString SupportMessengerId;
    QString SupportEmailAddress;
    // [Text]
    QString CodePage;         // empty: the system's encoding
    QString Language;         // empty: the built-in texts; "en" or "zh_CN": every text in that language

    static AppConfig Defaults();

    // A file read: every value that breaks its form is replaced by its default and described in
    // Problems (one line naming the key and the rule).
    struct Loaded;
    // Reads `path` (a missing file: the defaults, no problems). Something at `path` that is not a
    // regular file is not opened: fails with the message naming it.
    static Outcome<Loaded> Load(const QString &path);

    // Whether `value` can be the value of `key` ("Search/SearchHostBase"); if not, why, in the
    // words of the problems above. An unknown key is named with the one it likely means.
    static Outcome<void> Check(const QString &key, const QString &value);
    // `value` as it is taken for `key` (an address without its trailing "/").
    static QString Normalised(const QString &key, const QString &value);

    // Whether a datasheet site was set up (the search host is not the built-in placeholder).
    bool SiteSetUp() const;

    // The configuration of this run (set once by start-up; defaults until then).
    static const AppConfig &Current();
    static void SetCurrent(const AppConfig &config);
};

struct AppConfig::Loaded {
    AppConfig Config;
    QStringList Problems;
};

// The problems of a Config.ini as one message: a line each, under a line that says what happens.
QString ConfigProblemsText(const QStringList &problems);
