#include "shell/ui/frmmain.h"

// History loading and the history list's actions arrive with the history file.
void frmMain::LoadHistory() {}

void frmMain::AppendHistory(const QString &, const QString &, const QString &, const QString &, const QString &) {}

void frmMain::ListHistory_DblClick() {}

void frmMain::ListHistory_ColumnClick(int) {}
