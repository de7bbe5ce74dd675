#pragma once

#include <QString>

// Edits that turn `a` into `b` (insert, delete or replace one character): how near a mistyped
// command or Config.ini key is to a known one.
int EditDistance(const QString &a, const QString &b);
