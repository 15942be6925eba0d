// SPDX-License-Identifier: MIT
// Timing and memory figures for the benchmark.
#ifndef INIFILE_BENCH_MEASURE_H
#define INIFILE_BENCH_MEASURE_H

#include <chrono>
#include <cstddef>
#include <vector>

struct Figure {
    double median, min, max; // nanoseconds
};

// Median, min and max of the samples.
Figure bench_figure(std::vector<double> samples);

inline double bench_now_ns()
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#endif
