#include "shell/ui/frmmain.h"

// The dispatcher and the completion handling arrive with the download flow.
void frmMain::PButtonDownLoad_Click() {}

void frmMain::MyDownLoad_StateChanged(int, int) {}
