#pragma once
#include "services/outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Names of saved datasheets: the name derived from a part page's address, the numbered
// candidates when it is taken, and moving a finished file onto the first free candidate.
namespace FileNames {

// The longest file name the file system takes (bytes of the encoded name; UTF-16 units on Windows).
constexpr int MaxNameLength = 255;

// The text after the last "/" of the address, cut before its last ".", followed by ".pdf";
// characters a file name cannot hold become "_", leading dots go, an empty base becomes "_",
// and a base too long for the file system is shortened. Nothing when that text holds no ".".
std::optional<QString> DerivedPdfName(const QString &pageUrl);

// Candidate n for `name`: n = 0 is the name itself, otherwise "(n)" goes before the last ".",
// the part before it shortened as far as needed to fit MaxNameLength.
QString NumberedName(const QString &name, int n);

// Renames `from` to `to` only when `to` does not exist; never replaces a file, even one that
// another program creates at the same moment. Fails when the file system refuses the move.
enum class MoveResult { Moved, TargetExists };
Outcome<MoveResult> RenameNoReplace(const QString &from, const QString &to);
#ifdef Q_OS_UNIX
// The same with both names relative to the open folder `dirFd` (or AT_FDCWD).
Outcome<MoveResult> RenameNoReplaceAt(int dirFd, const QByteArray &from, const QByteArray &to);
#endif

// Tries the candidates of `name` in turn with `rename`, which must never replace a file: the
// candidate it moved to, or the first failure.
using Renamer = std::function<Outcome<MoveResult>(const QString &candidate)>;
Outcome<QString> MoveToFirstFree(const QString &name, const Renamer &rename);

// Moves `source` into `folder` under the first free candidate of `name`. Returns the name used;
// on failure the source stays where it was.
Outcome<QString> MoveToFreeName(const QString &source, const QString &folder, const QString &name);

// Folder text and name joined the way every saved path is built (the folder is used unchanged).
QString JoinPath(const QString &folder, const QString &name);

// The file a download of `pageUrl` into `folder` would be saved as, when it is there already.
std::optional<QString> SavedCopy(const QString &pageUrl, const QString &folder);

} // namespace FileNames
