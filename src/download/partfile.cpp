#include "partfile.h"

#include "filenames.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

PartFile::~PartFile() { Remove(); }

QString PartFile::WriteFailure(const QFileDevice &file)
{
    // Qt reports a full disk (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("disk full");
    if (file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("no permission");
    return QStringLiteral("cannot write the file: ") + file.errorString();
}

QString PartFile::CreateFailure(const QString &folder, const QFileDevice &file)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return QStringLiteral("save folder not found");
    if (!info.isWritable() || file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("no permission");
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("disk full");
    return QStringLiteral("cannot create the file: ") + file.errorString();
}

QString PartFile::Create(const QString &folder)
{
    Remove();
    QTemporaryFile temp(FileNames::JoinPath(folder, QStringLiteral(".vellumar-XXXXXX.part")));
    temp.setAutoRemove(false);
    if (!temp.open())
        return CreateFailure(folder, temp);
    m_path = temp.fileName();
    temp.close();
    // Unbuffered: each piece goes straight to the disk, so a full disk shows at once.
    m_file = std::make_unique<QFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString why = CreateFailure(folder, *m_file);
        Remove();
        return why;
    }
    m_size = 0;
    return {};
}

QString PartFile::Write(const QByteArray &data)
{
    if (!IsOpen())
        return QStringLiteral("cannot write the file: not open");
    // A write the disk could take only part of ends short without an error; going on with the
    // rest gives the error (a full disk) or finishes the piece.
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 more = m_file->write(data.constData() + written, data.size() - written);
        if (more <= 0)
            return WriteFailure(*m_file);
        written += more;
    }
    m_size += data.size();
    return {};
}

QString PartFile::Close()
{
    if (!IsOpen())
        return {};
    const bool flushed = m_file->flush();
    m_file->close();
    if (!flushed || m_file->error() != QFileDevice::NoError)
        return WriteFailure(*m_file);
    return {};
}

QString PartFile::CheckPdf()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the file back: ") + file.errorString();
    const qint64 size = file.size();
    const QByteArray head = file.read(1024);
    if (!head.contains("%PDF-"))
        return QStringLiteral("not a PDF");
    if (!file.seek(std::max<qint64>(0, size - 1024)))
        return QStringLiteral("cannot read the file back: ") + file.errorString();
    if (!file.read(1024).contains("%%EOF"))
        return QStringLiteral("PDF cut short");
    return {};
}

bool PartFile::Lost() const { return !m_path.isEmpty() && !QFileInfo::exists(m_path); }

void PartFile::Release()
{
    m_file.reset();
    m_path.clear();
}

void PartFile::Remove()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
