#pragma once
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// The hidden file a PDF streams into inside the save folder ("." name, ".part" suffix, so the
// folder scan never lists it). Removed again unless it was moved away; every failure comes
// back as a short reason.
class PartFile {
public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates a fresh hidden file in `folder`; empty on success, otherwise the reason.
    QString Create(const QString &folder);
    QString Write(const QByteArray &data);
    QString Close();
    // "%PDF-" within the first 1024 bytes and "%%EOF" within the last 1024; empty when it is so.
    QString CheckPdf();

    // Forgets the file without removing it (it has been moved to its final name).
    void Release();
    void Remove();

    bool IsOpen() const { return m_file && m_file->isOpen(); }
    // The file was removed by someone else (with its folder, say) while it was being written:
    // the writes still succeed, into a file nobody can reach.
    bool Lost() const;
    QString Path() const { return m_path; }
    qint64 Size() const { return m_size; }

    // The reason a failed write, flush or open of `file` gives.
    static QString WriteFailure(const QFileDevice &file);
    static QString CreateFailure(const QString &folder, const QFileDevice &file);

private:
    std::unique_ptr<QFile> m_file;
    QString m_path;
    qint64 m_size = 0;
};
