#include "commands.h"

#include <cstdio>

int RunFetchCommand(int, char *[])
{
    std::fputs("vellumar fetch: not available in this build\n", stderr);
    return 2;
}

int RunSearchCommand(int, char *[])
{
    std::fputs("vellumar search: not available in this build\n", stderr);
    return 2;
}
