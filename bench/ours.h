// SPDX-License-Identifier: MIT
#ifndef INIFILE_BENCH_OURS_H
#define INIFILE_BENCH_OURS_H
#include "bench/contenders.h"
// Its load and save throw a std::string when they fail.
Contender bench_ours();
#endif
