#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Names of saved datasheets: the name derived from a part page's address, the numbered
// candidates when it is taken, and moving a finished file onto the first free candidate.
namespace FileNames {

// The longest file name the file system takes (bytes of the encoded name; UTF-16 units on Windows).
constexpr int MaxNameLength = 255;

// The text after the last "/" of the address, cut before its first ".", followed by ".pdf";
// characters a file name cannot hold become "_", an empty base becomes "_", and a base too long
// for the file system is shortened. Nothing when that text holds no ".".
std::optional<QString> DerivedPdfName(const QString &pageUrl);

// Candidate n for `name`: n = 0 is the name itself, otherwise "(n)" goes before the last ".",
// the part before it shortened as far as needed to fit MaxNameLength.
QString NumberedName(const QString &name, int n);

// Renames `from` to `to` only when `to` does not exist; never replaces a file, even one that
// another program creates at the same moment.
enum class MoveResult { Moved, TargetExists, Failed };
MoveResult RenameNoReplace(const QString &from, const QString &to, QString *error);
#ifdef Q_OS_UNIX
// The same with both names relative to the open folder `dirFd` (or AT_FDCWD).
MoveResult RenameNoReplaceAt(int dirFd, const QByteArray &from, const QByteArray &to, QString *error);
#endif

// Tries the candidates of `name` in turn with `rename`, which must never replace a file: the
// candidate it moved to, or nothing with `error` set.
using Renamer = std::function<MoveResult(const QString &candidate, QString *error)>;
std::optional<QString> MoveToFirstFree(const QString &name, const Renamer &rename, QString *error);

// Moves `source` into `folder` under the first free candidate of `name`. Returns the name used,
// or nothing with `error` set (the source then stays where it was).
std::optional<QString> MoveToFreeName(const QString &source, const QString &folder, const QString &name,
                                      QString *error);

// Folder text and name joined the way every saved path is built (the folder is used unchanged).
QString JoinPath(const QString &folder, const QString &name);

} // namespace FileNames
