#pragma once
#include <QString>

// Hands a file path or web address to the desktop (associated program, browser).
// The result is not looked at by the callers; it is returned for tests and logs.
bool ShellOpen(const QString &target);
