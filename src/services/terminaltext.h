#pragma once
#include <QString>

// Text from a site, a parts list or a file name on its way to a terminal: a control character
// there (ESC above all) would be obeyed, not shown, so a name could set the title, clear the
// screen or move the cursor. Every C0 and C1 control character and DEL becomes '?'; tabs and
// line breaks stay, since the output's own layout uses them.
QString TerminalText(QString text);
