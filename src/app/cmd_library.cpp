#include "commands.h"

#include <cstdio>

int RunFindCommand(int, char *[])
{
    std::fputs("vellumar find: not available in this build\n", stderr);
    return 2;
}

int RunIndexWorker(int, char *[]) { return 2; }
