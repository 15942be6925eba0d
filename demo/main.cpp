// SPDX-License-Identifier: MIT
// The console program: loads "sample.ini" from the working directory, shows
// the value of PLC in section Main and the last error, and closes the store,
// writing it back only when the load succeeded.
#include <cstdio>

#include <inifile/inifile.h>

int main()
{
    std::printf("Window version\n");
    int loaded = ini_load("sample.ini");
    std::printf("value : %s\n", ini_get_value("Main", "PLC"));
    const char* error = ini_last_error();
    std::printf("last error is %s\n", error != nullptr ? error : "(null)");
    // A file that failed to load is never overwritten with the part that was read.
    if (loaded == 1) {
        ini_close_and_save();
    } else {
        ini_close(0);
    }
    return 0;
}
