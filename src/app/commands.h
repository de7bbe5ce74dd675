#pragma once

// The window-less commands of the executable. Each runs its own QCoreApplication and returns the
// process exit status; argv[0] is the program, argv[1] the command's name.
int RunFetchCommand(int argc, char *argv[]);  // vellumar fetch ...
int RunSearchCommand(int argc, char *argv[]); // vellumar search PART
int RunFindCommand(int argc, char *argv[]);   // vellumar find QUERY
int RunIndexWorker(int argc, char *argv[]);   // vellumar --index-worker (text extraction child)
int RunPreviewCommand(int argc, char *argv[]); // vellumar --preview-worker PATH PAGE WIDTH (draws a page)
int RunCheckWorker(int argc, char *argv[]);   // vellumar --check-worker (the downloads' PDF check child)

// Application name, organisation and version, shared by the window and every command, so both
// find the same per-user data folder.
void SetApplicationIdentity();
