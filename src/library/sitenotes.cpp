#include "sitenotes.h"

#include "history/historyfile.h"
#include "librarytext.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <limits>

namespace {
const QString HistoryStampKey = QStringLiteral("history-stamp");

QString cleanPath(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

// Size and time of History.log: what says it changed since the last look.
QString stampOf(const QFileInfo &info)
{
    return info.exists() ? QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()) : QString();
}
} // namespace

QString SiteNotes::Text(const QString &partNo, const QString &description)
{
    return LibraryText::PageText(partNo.trimmed() + u'\n' + description.trimmed());
}

Outcome<void> SiteNotes::Add(LibraryIndex &index, const SiteNote &note)
{
    if (Outcome<void> kept = index.KeepSiteNote(note); !kept)
        return kept;
    m_notes.removeIf([&note](const SiteNote &n) { return n.Path == note.Path; });
    m_notes.append(note);
    reindex();
    return {};
}

Outcome<void> SiteNotes::Follow(LibraryIndex &index, const QString &historyFile, QHash<QString, LibraryFile> &known)
{
    Outcome<QList<SiteNote>> notes = index.SiteNotes();
    if (!notes)
        return Outcome<void>::Fail(notes.reason());
    m_notes = std::move(*notes);
    reindex();
    const QFileInfo history(historyFile);
    const QString stamp = stampOf(history);
    if (!historyFile.isEmpty() && !m_notes.isEmpty() && stamp != index.Setting(HistoryStampKey)) {
        QSet<QString> wanted;
        for (const SiteNote &note : std::as_const(m_notes))
            wanted.insert(note.Path);
        // Only the notes' paths are looked for: History.log may hold a million records.
        QSet<QString> recorded;
        const Outcome<void> read = ReadHistoryFileInBatches(historyFile, [&](std::vector<HistoryRecord> &&records) {
            for (const HistoryRecord &record : records)
                if (const QString path = cleanPath(record.Path); wanted.contains(path))
                    recorded.insert(path);
            return true;
        });
        if (read) {
            // A note newer than the file's last write may be of a download whose record is on its way.
            const qint64 written = history.exists() ? history.lastModified().toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
            QStringList gone;
            for (const SiteNote &note : std::as_const(m_notes))
                if (!recorded.contains(note.Path) && note.Added < written)
                    gone.append(note.Path);
            if (Outcome<void> dropped = index.DropSiteNotes(gone); !dropped)
                return dropped;
            const QSet<QString> goneSet(gone.cbegin(), gone.cend());
            m_notes.removeIf([&goneSet](const SiteNote &n) { return goneSet.contains(n.Path); });
            reindex();
            if (Outcome<void> kept = index.SetSetting(HistoryStampKey, stamp); !kept)
                return kept;
        }
    }
    for (auto it = known.begin(); it != known.end(); ++it) {
        const QString site = For(it.key());
        if (site == it->Site)
            continue;
        if (Outcome<void> set = index.SetSite(it->Id, site); !set)
            return set;
        it->Site = site;
    }
    return {};
}

void SiteNotes::reindex()
{
    m_byPath.clear();
    m_byName.clear();
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        m_byPath.insert(m_notes[i].Path, i);
        if (const QString name = m_notes[i].Name.toCaseFolded(); !m_byName.contains(name))
            m_byName.insert(name, i);
    }
}

QString SiteNotes::For(const QString &path) const
{
    if (const auto it = m_byPath.constFind(path); it != m_byPath.cend())
        return m_notes[*it].Site;
    if (const auto it = m_byName.constFind(QFileInfo(path).fileName().toCaseFolded()); it != m_byName.cend())
        return m_notes[*it].Site;
    return {};
}
