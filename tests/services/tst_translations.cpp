#include "services/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The .ts files against the sources: every text the program shows has a finished translation in
// each language, the report's fixed words are never offered for translation, and each language
// loads.
namespace {
struct Message {
    QString Context;
    QString Source;
    QString Comment;
    QString Translation;
    QStringList Forms; // the plural forms, for a text with a count
    bool Finished = false;
};

QString key(const Message &m) { return m.Context + QChar(0) + m.Source + QChar(0) + m.Comment; }

// An element's text; lupdate writes control characters as <byte value="xd"/>.
QString readText(QXmlStreamReader &xml)
{
    const QString element = xml.name().toString();
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == element)
            break;
        if (xml.isCharacters())
            text += xml.text();
        if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            const QString value = xml.attributes().value(QLatin1String("value")).toString();
            text += QChar(value.startsWith(QLatin1Char('x')) ? value.mid(1).toUInt(nullptr, 16) : value.toUInt());
        }
    }
    return text;
}

// The translation's text: its characters, or its plural forms; `complete` false when a form is empty.
QString readTranslation(QXmlStreamReader &xml, bool *complete, QStringList *formList)
{
    QString text;
    QString forms;
    bool plural = false;
    *complete = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
            break;
        if (xml.isCharacters())
            text += xml.text();
        if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16));
        if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
            const QString form = readText(xml);
            *complete = *complete && !form.isEmpty();
            forms += form;
            *formList << form;
            plural = true;
        }
    }
    return plural ? forms : text;
}

// One <message>; an empty Source for an entry that is no longer a text of the program.
Message readMessage(QXmlStreamReader &xml, const QString &context)
{
    Message m;
    m.Context = context;
    bool gone = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("source")) {
            m.Source = readText(xml);
        } else if (xml.name() == QLatin1String("comment")) {
            m.Comment = readText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            gone = type == QLatin1String("obsolete") || type == QLatin1String("vanished");
            bool complete = true;
            m.Translation = readTranslation(xml, &complete, &m.Forms);
            m.Finished = type.isEmpty() && complete && !m.Translation.isEmpty();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (gone)
        m.Source.clear();
    return m;
}

QList<Message> readTs(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            const Message m = readMessage(xml, context);
            if (!m.Source.isEmpty())
                messages.append(m);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

QStringList languages() { return {QStringLiteral("en"), QStringLiteral("zh_CN")}; }
QString tsPath(const QString &language)
{
    return QDir(QStringLiteral(VELLUMAR_TS_DIR)).filePath(QStringLiteral("vellumar_%1.ts").arg(language));
}
} // namespace

class tst_Translations : public QObject {
    Q_OBJECT

    QList<Message> m_scanned; // what lupdate finds in the sources now

private slots:
    void initTestCase()
    {
        QTemporaryDir dir;
        const QString scan = dir.filePath(QStringLiteral("scan.ts"));
        QProcess lupdate;
        lupdate.start(QStringLiteral(VELLUMAR_LUPDATE),
                      {QStringLiteral(VELLUMAR_SRC_DIR), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-silent"), QStringLiteral("-ts"), scan});
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());
        QString error;
        m_scanned = readTs(scan, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!m_scanned.isEmpty());
    }

    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : languages())
            QTest::newRow(qPrintable(language)) << language;
    }
    void everyTextIsTranslated()
    {
        QFETCH(QString, language);
        QString error;
        const QList<Message> messages = readTs(tsPath(language), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QHash<QString, Message> byKey;
        QStringList unfinished;
        for (const Message &m : messages) {
            byKey.insert(key(m), m);
            if (!m.Finished)
                unfinished << m.Context + QLatin1String(": ") + m.Source;
        }
        QVERIFY2(unfinished.isEmpty(), qPrintable(QLatin1String("unfinished: ") + unfinished.join(QLatin1String(" | "))));
        QStringList missing;
        for (const Message &m : std::as_const(m_scanned))
            if (!byKey.contains(key(m)))
                missing << m.Context + QLatin1String(": ") + m.Source;
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QLatin1String("not in the .ts file (build update_translations): ") + missing.join(QLatin1String(" | "))));
    }

    // Other tools read the report; its labels are the same in every language.
    void reportWordsAreNotTranslated()
    {
        const QStringList fixed{" Search: ", " Result: ", " Start: ", " About: ", " Save As: ",
                                " Cancelled: ", " Failed: "};
        for (const Message &m : std::as_const(m_scanned))
            QVERIFY2(!fixed.contains(m.Source), qPrintable(m.Context + QLatin1String(": ") + m.Source));
    }

    void eachLanguageLoads_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("built-in") << QString();
        for (const QString &language : languages())
            QTest::newRow(qPrintable(language)) << language;
    }
    void eachLanguageLoads()
    {
        QFETCH(QString, language);
        QVERIFY(Translations::Install(language));
        QString error;
        const QList<Message> messages = readTs(tsPath(language.isEmpty() ? languages().first() : language), &error);
        for (const Message &m : messages) {
            const char *comment = m.Comment.isEmpty() ? nullptr : qPrintable(m.Comment);
            if (!m.Forms.isEmpty()) {
                // A text with a count: its first form, for one.
                const QString shown = QCoreApplication::translate(qPrintable(m.Context), qPrintable(m.Source), comment, 1);
                QString expected = language.isEmpty() ? m.Source : m.Forms.first();
                QCOMPARE(shown, expected.replace(QLatin1String("%n"), QLatin1String("1")));
                continue;
            }
            const QString shown = QCoreApplication::translate(qPrintable(m.Context), qPrintable(m.Source), comment);
            QCOMPARE(shown, language.isEmpty() ? m.Source : m.Translation);
        }
        QVERIFY(Translations::Install(QString()));
    }

    // The message boxes' buttons come from Qt's own translations.
    void standardButtonsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::newRow("built-in") << QString() << QStringLiteral("&Yes");
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << QStringLiteral("是(&Y)");
    }
    void standardButtonsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        if (!language.isEmpty()
            && !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") + language + QStringLiteral(".qm")))
            QSKIP("Qt's translations are not installed (scripts/setup-deps installs them)");
        QVERIFY(Translations::Install(language));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        QVERIFY(Translations::Install(QString()));
    }

    // The user's choice first, then the administrator's default, then the system's language
    // where the program has it.
    void startLanguage_data()
    {
        QTest::addColumn<QString>("choice"); // "-": none made
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing set, English system") << "-" << "" << "en_GB" << "en";
        QTest::newRow("nothing set, Chinese system") << "-" << "" << "zh_CN" << "zh_CN";
        QTest::newRow("nothing set, German system") << "-" << "" << "de_DE" << "";
        QTest::newRow("nothing set, C locale") << "-" << "" << "C" << "";
        QTest::newRow("administrator's default over the system") << "-" << "zh_CN" << "en_US" << "zh_CN";
        QTest::newRow("user's choice over both") << "en" << "zh_CN" << "zh_CN" << "en";
        QTest::newRow("built-in chosen over both") << "" << "en" << "en_US" << "";
    }
    void startLanguage()
    {
        QFETCH(QString, choice);
        QFETCH(QString, admin);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        const std::optional<QString> made = choice == QLatin1String("-") ? std::nullopt : std::optional<QString>(choice);
        QCOMPARE(Translations::Choose(made, admin, QLocale(system)), expected);
    }

    void unknownLanguageKeepsTheBuiltInTexts()
    {
        QVERIFY(Translations::Install(QStringLiteral("zh_CN")));
        QVERIFY(!Translations::Install(QStringLiteral("de")));
        QString error;
        for (const Message &m : readTs(tsPath(QStringLiteral("zh_CN")), &error))
            QCOMPARE(QCoreApplication::translate(qPrintable(m.Context), qPrintable(m.Source)), m.Source);
    }
};

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
