// SPDX-License-Identifier: MIT
#include "bench/contenders.h"

#include "bench/ours.h"
#include "bench/peers.h"

std::vector<Contender> bench_contenders()
{
    // Keep this order: the tables take inih at 1, floor at 4.
    return {bench_ours(), bench_inih(), bench_simpleini(), bench_iniparser(), bench_floor()};
}
