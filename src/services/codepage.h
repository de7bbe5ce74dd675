#pragma once
#include <QByteArray>
#include <QString>

// The program's text code page: every text file (Set.ini, History.log) and every fetched page
// goes through here. By default it is the system locale's encoding; Config.ini may name another
// (for example GBK, so files written on a Chinese system stay readable).
namespace CodePage {

// True when `name` is an encoding this build can convert (ICU names such as GBK, windows-1252)
// and in which every ASCII character is the same single byte (so not UTF-16 or UTF-32).
bool IsKnown(const QString &name);

// Selects the code page for the rest of the run; an empty name means the system's encoding.
// Returns false (and keeps the current one) for an unknown name.
bool Select(const QString &name);

// The name in use ("System" when none was chosen).
QString Name();

QString Decode(const QByteArray &bytes);
QByteArray Encode(const QString &text);

// One byte per character, for fixed-width fields: a character that has no one-byte code
// in the code page becomes `replacement`.
QByteArray EncodeSingleBytes(const QString &text, char replacement);

} // namespace CodePage
