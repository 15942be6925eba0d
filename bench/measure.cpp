#include "bench/measure.h"

#include <algorithm>
#include <cstdint>

Figure bench_figure(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::size_t n = samples.size();
    double median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {median, samples.front(), samples.back()};
}

double bench_walk_step_ns(std::size_t stride, std::size_t count)
{
    struct Link {
        Link* next;
        unsigned mark;
    };
    std::vector<char> memory(stride * count + alignof(Link));
    char* base = memory.data() + (alignof(Link) - reinterpret_cast<std::uintptr_t>(memory.data()) % alignof(Link));
    for (std::size_t i = 0; i < count; ++i) {
        Link* link = reinterpret_cast<Link*>(base + i * stride);
        link->next = i + 1 < count ? reinterpret_cast<Link*>(base + (i + 1) * stride) : nullptr;
        link->mark = static_cast<unsigned>(i);
    }
    const int rounds = 500;
    unsigned found = 0;
    double start = bench_now_ns();
    for (int r = 0; r < rounds; ++r) {
        for (const Link* link = reinterpret_cast<const Link*>(base); link != nullptr; link = link->next) {
            found += link->mark == 7 ? 1 : 0;
        }
    }
    double steps = static_cast<double>(rounds) * static_cast<double>(count);
    return (bench_now_ns() - start) / steps + (found == 0 ? 1e-9 : 0);
}
