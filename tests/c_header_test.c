/* SPDX-License-Identifier: MIT */
/* The public header compiles as C, from C89 on, and as C++ from C++98 on
 * (this file built as both), and a C program sees the library as a C++ one
 * does, starting from the state of a process that has done nothing. */
#include <stdio.h>
#include <string.h>

#include <inifile/inifile.h>

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        failures++;
    }
}

int main(void)
{
    const IniStore* walked;
    IniStore* store;
    long port = 0;
    int on = 0;
    IniLoad request = INI_LOAD_INIT;
    static const char data[] = "[server]\nport=9090 ; the port\nworkers=4\n";

    check(ini_get_store() == NULL, "no store before the first load");
    check(ini_default_store() == NULL, "no default store before the first load");
    check(ini_last_error() == NULL, "no error before the first load");
    check(strcmp(ini_get_value("Main", "PLC"), "") == 0, "empty value before the first load");

    ini_create_store();
    ini_add_entry("Main", "PLC", "5", "plc");
    check(strcmp(ini_get_value("Main", "PLC"), "5") == 0, "value added");
    walked = ini_get_store();
    check(walked != NULL && walked->sectionCount == 1, "one section");
    check(walked != NULL && strcmp(walked->firstSection->firstEntry->comment, "#plc") == 0, "comment stored");

    /* The default store goes to the store calls as it is. */
    store = ini_default_store();
    check(store == walked, "one default store");
    check(ini_store_add_entry(store, "Main", "On", "yes", "") == 1, "an add reports");
    check(ini_store_read_bool(store, "Main", "On", &on) == 1 && on == 1, "a truth value read");
    check(ini_store_add_section(store, NULL, "") == 0 && ini_store_last_error_reason(store) == INI_REASON_NULL_TEXT,
          "a refused add reports its reason");

    check(ini_load("") == 0 && ini_last_error() == INI_ERROR_LOAD, "empty name fails to load");
    ini_close(0);
    check(ini_get_store() == NULL, "no store after close");

    store = ini_store_new();
    check(ini_store_load_buffer(store, data, sizeof data - 1) == 1, "a buffer loads");
    check(ini_store_read_long(store, "server", "port", &port) == -1 && port == 0, "a value that is not a number");
    check(ini_store_read_long(store, "server", "workers", &port) == 1 && port == 4, "a number");
    check(ini_store_read_long(store, "server", "absent", &port) == 0 && port == 4, "an absent key");
    check(strcmp(ini_store_get_text(store, "server", "host", "localhost"), "localhost") == 0, "a text's fallback");
    request.options = INI_READ_COMMON;
    request.section = "server";
    request.keep = INI_KEEP_SECTION_TO_EDIT;
    check(ini_store_load_bytes(store, data, sizeof data - 1, &request) == 1 &&
              ini_store_find_section(store, "server")->entryCount == 2,
          "a load request");
    ini_store_free(store);

    printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
