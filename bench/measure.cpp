// SPDX-License-Identifier: MIT
#include "bench/measure.h"

#include <algorithm>

// Sorts its by-value copy, so the caller's order stays; samples must hold at least one figure.
Figure bench_figure(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::size_t n = samples.size();
    double median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {median, samples.front(), samples.back()};
}
