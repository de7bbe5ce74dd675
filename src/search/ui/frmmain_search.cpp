#include "shell/ui/frmmain.h"

#include <QLineEdit>

// The search command arrives with the page fetcher and the result parser.
void frmMain::SearchCommand() {}

void frmMain::FEditPart_GotFocus() { FEditPart->selectAll(); }

void frmMain::FEditPart_KeyPress(int) {}

void frmMain::ListSearch_DblClick() { PButtonDownLoad_Click(); }
