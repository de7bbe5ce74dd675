#include "desktopopener.h"

#include "msgboxex.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {
// xdg-open's exit code for "no method available for opening" the file.
constexpr int NoMethod = 3;
constexpr int QueryTimeoutMs = 3000;

bool isPdf(const QString &path) { return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

// The last line the program wrote on its error output, without control characters.
QString lastLine(const QByteArray &output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString line = lines.isEmpty() ? QString() : lines.last().trimmed();
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return line;
}
} // namespace

DesktopOpener::DesktopOpener(QObject *parent) : DesktopOpener(Programs(), parent) {}

DesktopOpener::DesktopOpener(Programs programs, QObject *parent) : QObject(parent), m_programs(std::move(programs)) {}

DesktopOpener::~DesktopOpener()
{
    if (m_installed)
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void DesktopOpener::Install()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    m_installed = true;
}

QString DesktopOpener::FailureText(const QString &path, int exitCode, const QString &errorOutput,
                                   const QString &defaultProgram)
{
    if (exitCode == 0)
        return {};
    if (exitCode == NoMethod || defaultProgram.isEmpty())
        return isPdf(path) ? tr("没有可以打开 PDF 文件的程序：请安装 PDF 阅读器。")
                           : tr("没有可以打开 %1 的程序。").arg(QDir::toNativeSeparators(path));
    const QString detail = errorOutput.isEmpty() ? tr("%1 结束，代码 %2").arg(defaultProgram).arg(exitCode)
                                                 : QStringLiteral("%1: %2").arg(defaultProgram, errorOutput);
    return tr("无法打开 %1：%2").arg(QDir::toNativeSeparators(path), detail);
}

QString DesktopOpener::defaultProgramFor(const QString &path) const
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(m_programs.MimeQuery, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(QueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    return lastLine(query.readAllStandardOutput());
}

void DesktopOpener::open(const QUrl &url)
{
    const QString path = url.toLocalFile();
    auto *opener = new QProcess(this);
    opener->setProcessChannelMode(QProcess::SeparateChannels);
    opener->setStandardOutputFile(QProcess::nullDevice());
    const auto done = [this, opener, path](int exitCode) {
        opener->deleteLater();
        const QString errors = lastLine(opener->readAllStandardError());
        const QString failure = exitCode == 0 ? QString()
                                              : FailureText(path, exitCode, errors,
                                                            exitCode == NoMethod ? QString() : defaultProgramFor(path));
        if (!failure.isEmpty())
            MsgBoxEx(failure, MsgBox::OkOnly | MsgBox::WarningIcon);
        emit Opened(failure);
    };
    connect(opener, &QProcess::finished, this, [done](int exitCode, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit ? exitCode : -1);
    });
    connect(opener, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(NoMethod); // no opener at all: nothing opens the file
    });
    opener->start(m_programs.Open, {path});
}
