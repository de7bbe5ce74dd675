// CodePage and ShellOps on Windows: the Win32 modules behind the portable headers.
// No windows.h in this file: its DeleteFile macro would rename ShellOps::DeleteFile.
#include "services/codepage.h"
#include "services/shellops.h"
#include "services/win32/win32_codepage.h"
#include "services/win32/win32_shellops.h"

#include <QDir>

#include <string_view>

namespace {
QString g_name;       // as configured; empty: the system's ANSI code page
unsigned g_page = 0;  // 0: the system's ANSI code page

std::wstring wide(const QString &text) { return text.toStdWString(); }
QString qt(const std::wstring &text) { return QString::fromStdWString(text); }
QByteArray bytes(const std::string &s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

// Qualified definitions: a signature that drifts from the header is a compile error.
bool CodePage::IsKnown(const QString &name) { return name.isEmpty() || win32::CodePageFromName(wide(name)) != 0; }

bool CodePage::Select(const QString &name)
{
    if (!IsKnown(name))
        return false;
    g_name = name;
    g_page = name.isEmpty() ? 0 : win32::CodePageFromName(wide(name));
    return true;
}

QString CodePage::Name() { return g_name.isEmpty() ? QStringLiteral("System") : g_name; }

QString CodePage::Decode(const QByteArray &data)
{
    return qt(win32::Decode(std::string_view(data.constData(), static_cast<size_t>(data.size())), g_page));
}

QByteArray CodePage::Encode(const QString &text) { return bytes(win32::Encode(wide(text), g_page)); }

QByteArray CodePage::EncodeSingleBytes(const QString &text, char replacement)
{
    return bytes(win32::EncodeSingleBytes(wide(text), replacement, g_page));
}

QString ShellOps::DesktopFolder() { return qt(win32::DesktopFolder()); }

bool ShellOps::FileExists(const QString &path) { return win32::FileExists(wide(path)); }

bool ShellOps::FolderExists(const QString &path) { return win32::FolderExists(wide(path)); }

Outcome<void> ShellOps::DeleteFile(const QString &path)
{
    std::wstring text;
    if (win32::RemoveFile(wide(path), &text))
        return {};
    return Outcome<void>::Fail(qt(text));
}

Outcome<void> ShellOps::StartProgram(const QString &path)
{
    if (win32::StartProgram(wide(QDir::toNativeSeparators(path)))) // paths from QDir carry "/"
        return {};
    return Outcome<void>::Fail(QStringLiteral("系统无法启动此程序"));
}

