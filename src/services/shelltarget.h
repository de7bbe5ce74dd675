#pragma once
#include <QString>
#include <QUrl>

// What the desktop gets for a text to open: a web address (http or https, any letter case,
// blanks around it ignored) as a URL, parsed tolerantly so that a blank or a non-ASCII letter is
// escaped rather than turning it into a file name; anything else as a local file, also a
// relative path or a name that merely looks like an address ("www.example.com").
QUrl ShellTargetUrl(const QString &target);
