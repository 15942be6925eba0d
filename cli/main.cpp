// SPDX-License-Identifier: MIT
// inifile: read and edit INI files from scripts, keeping every comment and
// never losing a file. Built on the library's public calls only.
#include <cstdio>

#include "cli/commands.h"
#include "cli/system.h"

int main(int argc, char** argv)
{
    use_binary_streams();
    int status = run_command_line(program_arguments(argc, argv));
    if (std::fflush(stdout) != 0 && status == kDone) {
        std::fprintf(stderr, "inifile: cannot write standard output\n");
        return kFailed;
    }
    return status;
}
