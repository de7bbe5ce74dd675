#include "shell/ui/frmmain.h"

// The downloaded-files list and the folder scan arrive with the history issue.
void frmMain::OpenDownLoadRow() {}

void frmMain::ListDownLoad_ItemCheck(QTreeWidgetItem *) {}

void frmMain::ChkAutoScanFolder_Click() {}

void frmMain::FolderScan() {}

void frmMain::PButtonPath_Click() {}
