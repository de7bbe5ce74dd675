#include "settingsfile.h"

#include "services/datapaths.h"
#include "services/filewrite.h"
#include "services/shellops.h"
#include "services/regularfile.h"

#include "services/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>
#include <optional>
#include <utility>

namespace {
// The file is tiny; anything much larger is not one of ours and is not read whole.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

class FieldReader {
public:
    explicit FieldReader(const QString &text) : m_text(text) {}

    // Skips spaces; a quoted field runs to the next quote, any other to a comma, space or line end.
    // Returns nullopt when the text has ended before a field.
    std::optional<QString> next(bool numeric)
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
        if (m_pos >= m_text.size())
            return std::nullopt;
        QString field;
        if (m_text.at(m_pos) == QLatin1Char('"')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
            if (close < 0)
                return std::nullopt; // a quoted field cut short
            field = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && !isEnd(m_text.at(m_pos), numeric))
                ++m_pos;
            field = m_text.mid(start, m_pos - start);
        }
        skipSeparator();
        return field;
    }

private:
    static bool isEnd(QChar c, bool numeric)
    {
        return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || (numeric && c == QLatin1Char(' '));
    }

    void skipSeparator()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(',')) {
            ++m_pos;
        } else {
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\r'))
                ++m_pos;
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\n'))
                ++m_pos;
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

std::optional<int> state(const std::optional<QString> &field)
{
    if (!field)
        return std::nullopt;
    bool ok = false;
    const int value = field->trimmed().toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return value;
}
} // namespace

QByteArray SettingsBytes(const SettingsValues &v)
{
    const QString text = QStringLiteral("%1,%2,%3,%4\r\n\"%5\"\r\n")
                             .arg(v.AutoUpdata)
                             .arg(v.AutoScanFolder)
                             .arg(v.AutoDownLoad)
                             .arg(v.AutoOpen)
                             .arg(v.SaveFolder);
    return CodePage::Encode(text);
}

std::optional<SettingsValues> ParseSettings(const QByteArray &bytes)
{
    const QString text = CodePage::Decode(bytes);
    FieldReader reader(text);
    SettingsValues values;
    int *states[] = {&values.AutoUpdata, &values.AutoScanFolder, &values.AutoDownLoad, &values.AutoOpen};
    for (int *target : states) {
        const auto value = state(reader.next(true));
        if (!value)
            return std::nullopt;
        *target = *value;
    }
    const auto folder = reader.next(false);
    if (!folder)
        return std::nullopt;
    values.SaveFolder = *folder;
    return values;
}

Outcome<SettingsValues> ReadSettingsFile(const QString &path)
{
    if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return Outcome<SettingsValues>::Fail(regular.reason());
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Outcome<SettingsValues>::Fail(QString());
    if (const std::optional<SettingsValues> values = ParseSettings(file.read(kMaxSettingsBytes)))
        return *values;
    return Outcome<SettingsValues>::Fail(QString());
}

Outcome<void> WriteSettingsFile(const QString &path, const SettingsValues &values)
{
    if (Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return regular;
    return WriteFileWhole(path, SettingsBytes(values));
}

QString SaveFolderOrDesktop(const QString &saved)
{
    return ShellOps::FolderExists(saved) ? saved : ShellOps::DesktopFolder();
}

QString WindowSaveFolder()
{
    const Outcome<SettingsValues> settings = ReadSettingsFile(DataPaths::SettingsFile());
    return SaveFolderOrDesktop(settings ? settings->SaveFolder : QString());
}

namespace {
// Process-wide: see services/processwide.h.
std::mutex g_lastKnownLock;
std::optional<std::pair<QString, SettingsValues>> g_lastKnown;
} // namespace

void PublishLastKnownSettings(const QString &path, const SettingsValues &values)
{
    const std::lock_guard<std::mutex> lock(g_lastKnownLock);
    g_lastKnown.emplace(path, values);
}

void ForgetLastKnownSettings()
{
    const std::lock_guard<std::mutex> lock(g_lastKnownLock);
    g_lastKnown.reset();
}

Outcome<void> WriteLastKnownSettings()
{
    std::optional<std::pair<QString, SettingsValues>> known;
    {
        const std::lock_guard<std::mutex> lock(g_lastKnownLock);
        known = g_lastKnown;
    }
    if (!known)
        return Outcome<void>::Fail(QString());
    return WriteSettingsFile(known->first, known->second);
}
