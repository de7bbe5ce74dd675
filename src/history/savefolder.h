#pragma once
#include <QString>

// Set.ini and History.log cannot hold a double quote or a line break in a path (the quote ends
// the field, the line break ends the record), so such a folder cannot be a save folder.
// Returns how to name the first such character to the user, or an empty text when the folder
// name is fine.
QString UnstorableFolderCharacter(const QString &folder);
