#include "shell/ui/frmmain.h"

// The update check and the maker links arrive with the update issue.
void frmMain::UpdateCheck() {}

void frmMain::LabQQ_Click() {}

void frmMain::LblCompany_Click() {}
