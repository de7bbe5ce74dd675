#pragma once
#include <QString>

// A small tmpfs mounted on a test's own folder, for faults a real disk will not give on demand
// (a full disk, a read-only file system). Needs the right to mount (root in a container that
// allows it); Mount() says why not otherwise, so the test can skip with that reason.
class ScratchMount {
public:
    ScratchMount() = default;
    ~ScratchMount(); // unmounts
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    // Mounts a tmpfs of `bytes` on the existing folder `path`. False with the reason in `why`.
    bool Mount(const QString &path, qint64 bytes, QString *why);
    // Remounts it read-only (or writable again).
    bool SetReadOnly(bool readOnly, QString *why);
    bool Unmount(QString *why = nullptr);

    QString Path() const { return m_path; }

private:
    QString m_path;
};
