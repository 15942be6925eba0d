// SPDX-License-Identifier: MIT
// What is measured: the load of a file, one lookup of Main/PLC and the save,
// for this library and for the libraries a user might pick instead.
#ifndef INIFILE_BENCH_CONTENDERS_H
#define INIFILE_BENCH_CONTENDERS_H

#include <string>
#include <vector>

struct Contender {
    const char* name;
    void (*load)(const char* path);
    // Returns the value of PLC in Main, to be checked.
    std::string (*lookup)();
    void (*save)(const char* path);
    // After each round: what the contender frees between two loads.
    void (*release)();
    // After the last round: whatever it kept from one round to the next;
    // null where `release` leaves nothing.
    void (*end)();
};

// This library, inih feeding a std::unordered_map, SimpleIni, iniparser, and
// the floor that only reads the bytes, finds the value and writes the bytes
// back.
std::vector<Contender> bench_contenders();

#endif
