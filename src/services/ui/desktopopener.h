#pragma once
#include <QObject>
#include <QString>

class QUrl;

// Opens local files with the desktop's program for their type (xdg-open) and, unlike a detached
// start, waits for its answer: when no program opens the type, or the one that does fails, the
// user is told which, instead of nothing happening. Installed as the desktop services' handler for
// "file" addresses, so every ShellOpen of a file goes through it.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    struct Programs {
        QString Open = QStringLiteral("xdg-open");       // opens a file: 0 done, 3 no method, else failed
        QString MimeQuery = QStringLiteral("xdg-mime");  // "query default TYPE": the program's desktop file
    };

    explicit DesktopOpener(QObject *parent = nullptr);
    explicit DesktopOpener(Programs programs, QObject *parent = nullptr);
    ~DesktopOpener() override;

    // The handler of "file" addresses for as long as this lives.
    void Install();

    // The words for a failed open; empty when `exitCode` 0 says it worked.
    // `defaultProgram`: what the desktop names as the program for the file's type.
    static QString FailureText(const QString &path, int exitCode, const QString &errorOutput,
                               const QString &defaultProgram);

public slots:
    void open(const QUrl &url);

signals:
    // After each open: empty when it worked, else what the user was told.
    void Opened(const QString &failure);

private:
    QString defaultProgramFor(const QString &path) const;

    Programs m_programs;
    bool m_installed = false;
};
