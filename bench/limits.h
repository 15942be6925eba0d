// SPDX-License-Identifier: MIT
// The limits: programs that do only part of a load, on the same files, to
// show what the hardware allows. Each is timed in the same rounds as the
// contenders and checked for the right values.
#ifndef INIFILE_BENCH_LIMITS_H
#define INIFILE_BENCH_LIMITS_H

#include <string>
#include <vector>

#include "bench/contenders.h"

// Reading the bytes; one memchr pass over them; splitting the lines into
// section, key, value and comment views; copying the views into records of
// 255-byte fields as this library's, linked as its lists are, with the
// comments and without them. Their lookup gives the value of PLC in Main
// from what their load made, or a text saying what was wrong with it; they
// save nothing (a null save).
std::vector<Contender> bench_limits();

// Tells the limits what the next file holds, from its bytes, for their
// checks.
void bench_limits_expect(const std::string& bytes);

#endif
