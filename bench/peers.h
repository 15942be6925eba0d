// SPDX-License-Identifier: MIT
// The peers, each in a file of its own: their headers share names with this
// library's.
#ifndef INIFILE_BENCH_PEERS_H
#define INIFILE_BENCH_PEERS_H
#include "bench/contenders.h"
Contender bench_inih();
Contender bench_simpleini();
Contender bench_iniparser();
Contender bench_floor();
#endif
