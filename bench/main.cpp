// SPDX-License-Identifier: MIT
// Loads, looks up and saves generated files with this library and its
// peers, side by side in one run, and prints the figures as a table.
//
//   ini-bench                   the whole table
//   ini-bench --write DIR       writes the input files to DIR
//   ini-bench --csv FILE        the whole table, and each load's figure in FILE
//   ini-bench --once FILE NAME  one load, lookup and save of FILE by contender
//                               NAME ("none": nothing), for instruction counts
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <inifile/inifile.h>

#include "bench/contenders.h"
#include "bench/heap.h"
#include "bench/measure.h"
#include "bench/shapes.h"

namespace {

// Where each load's figure also goes, as CSV (contender, file, bytes, median,
// min and max nanoseconds), for bench/plot; null when not asked for.
std::FILE* csv = nullptr;

void csv_row(const char* contender, const std::string& file, std::size_t bytes, const Figure& load)
{
    if (csv != nullptr) {
        std::fprintf(csv, "%s,%s,%zu,%.0f,%.0f,%.0f\n", contender, file.c_str(), bytes, load.median, load.min,
                     load.max);
    }
}

struct Timings {
    Figure load, lookup, save;
};

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int remove_one(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void remove_folder(const std::string& folder) { nftw(folder.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS); }

std::string make_folder(const std::string& base)
{
    std::string pattern = base + "/inifile-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// Repeats load, lookup and save for about `budget` nanoseconds.
Timings time_contender(const Contender& c, const std::string& in, const std::string& out, double budget)
{
    std::vector<double> load, lookup, save;
    double start = bench_now_ns();
    while (load.size() < 5 || (bench_now_ns() - start < budget && load.size() < 400)) {
        double t0 = bench_now_ns();
        c.load(in.c_str());
        double t1 = bench_now_ns();
        std::string value = c.lookup();
        double t2 = bench_now_ns();
        c.save(out.c_str());
        double t3 = bench_now_ns();
        c.release();
        if (value != "5") {
            std::fprintf(stderr, "%s: PLC is '%s'\n", c.name, value.c_str());
            std::exit(1);
        }
        load.push_back(t1 - t0);
        lookup.push_back(t2 - t1);
        save.push_back(t3 - t2);
    }
    return {bench_figure(load), bench_figure(lookup), bench_figure(save)};
}

// Runs a program in `folder`, its output dropped; false when it failed.
bool run(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One load, lookup and save in a fresh process, as a program that reads its
// configuration once at start meets it: the heap is new and each of its
// pages is touched for the first time. The time of a process that does
// nothing is taken off.
Figure time_cold(const std::string& self, const char* name, const std::string& in, double budget)
{
    std::vector<double> runs, empty;
    double start = bench_now_ns();
    while (runs.size() < 5 || (bench_now_ns() - start < budget && runs.size() < 100)) {
        double t0 = bench_now_ns();
        run({self, "--once", in, "none"}, ".");
        double t1 = bench_now_ns();
        if (!run({self, "--once", in, name}, ".")) {
            std::fprintf(stderr, "%s failed on %s\n", name, in.c_str());
            std::exit(1);
        }
        double t2 = bench_now_ns();
        empty.push_back(t1 - t0);
        runs.push_back(t2 - t1);
    }
    Figure f = bench_figure(runs);
    double base = bench_figure(empty).median;
    return {f.median - base, f.min - base, f.max - base};
}

struct Heap {
    std::size_t store; // in use once the file is loaded
    std::size_t peak;  // the most in use over one load, lookup and save
};

Heap heap_of(const Contender& c, const std::string& in, const std::string& out)
{
    bench_heap_mark();
    c.load(in.c_str());
    std::size_t store = bench_heap_in_use();
    c.lookup();
    c.save(out.c_str());
    std::size_t peak = bench_heap_peak();
    c.release();
    return {store, peak};
}

std::string shown(const Figure& f)
{
    char text[96];
    if (f.median >= 1e6) {
        std::snprintf(text, sizeof text, "%8.2f ms [%.2f-%.2f]", f.median / 1e6, f.min / 1e6, f.max / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%8.1f us [%.1f-%.1f]", f.median / 1e3, f.min / 1e3, f.max / 1e3);
    }
    return text;
}

std::string ratio(double a, double b)
{
    char text[16];
    std::snprintf(text, sizeof text, "%5.2fx", a / b);
    return text;
}

void table(const std::string& self, const std::string& folder)
{
    std::vector<Contender> contenders = bench_contenders();
    const std::size_t inih = 1;
    const std::size_t floor = 3;
    std::printf("load, one lookup of Main/PLC, save: median [min-max] of repeated runs in one process, whose\n"
                "heap is kept between runs; cold: load, lookup and save in a fresh process, less an empty one.\n"
                "Ratios are to the floor and to inih+map. Heap: its peak over one load, lookup and save.\n"
                "Files in %s\n\n",
                folder.c_str());
    for (const Shape& shape : bench_shapes()) {
        std::string bytes = bench_make_file(shape);
        std::string in = folder + "/" + shape.name + ".ini";
        std::string out = folder + "/" + shape.name + ".out.ini";
        write_file(in, bytes);
        std::printf("%s: %d sections of %d keys, %zu bytes\n", shape.name.c_str(), shape.sections, shape.keys,
                    bytes.size());
        std::printf("  %-10s %-30s %-13s %-22s %-30s %-13s %-30s %-13s %s\n", "", "load", "floor inih", "lookup",
                    "save", "floor inih", "cold", "floor inih", "heap");
        std::vector<Timings> timings;
        std::vector<Figure> cold;
        for (const Contender& c : contenders) {
            timings.push_back(time_contender(c, in, out, 1.5e9));
            csv_row(c.name, shape.name, bytes.size(), timings.back().load);
            cold.push_back(time_cold(self, c.name, in, 1.5e9));
        }
        std::vector<Heap> heap;
        for (const Contender& c : contenders) {
            heap.push_back(heap_of(c, in, out));
        }
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const Timings& t = timings[i];
            long kib = static_cast<long>(heap[i].peak / 1024);
            std::printf("  %-10s %-30s %s %s  %-22s %-30s %s %s  %-30s %s %s  %6ld KiB\n", contenders[i].name,
                        shown(t.load).c_str(), ratio(t.load.median, timings[floor].load.median).c_str(),
                        ratio(t.load.median, timings[inih].load.median).c_str(), shown(t.lookup).c_str(),
                        shown(t.save).c_str(), ratio(t.save.median, timings[floor].save.median).c_str(),
                        ratio(t.save.median, timings[inih].save.median).c_str(), shown(cold[i]).c_str(),
                        ratio(cold[i].median, cold[floor].median).c_str(),
                        ratio(cold[i].median, cold[inih].median).c_str(), kib);
        }
        long records = static_cast<long>(shape.sections) * static_cast<long>(sizeof(IniSection)) +
                       static_cast<long>(shape.sections) * shape.keys * static_cast<long>(sizeof(IniEntry));
        std::printf("  inifile's records take %ld KiB (%zu bytes a section, %zu an entry); the loaded store %ld KiB,\n"
                    "  %+.1f %% for the index, the chunks' unused ends and the allocator's own bytes\n\n",
                    records / 1024, sizeof(IniSection), sizeof(IniEntry), static_cast<long>(heap[0].store / 1024),
                    100.0 * (static_cast<double>(heap[0].store) - static_cast<double>(records)) /
                        static_cast<double>(records));
    }
}

// How the load grows with the size where a list grows long: one section
// of many keys (wide), many sections (many). Each line gives the time per
// doubling of the size, which a linear load keeps near 2.
void growth(const std::string& folder)
{
    std::vector<Contender> contenders = bench_contenders();
    std::printf("growth of the load with the size (median of repeated runs in one process; x: the factor\n"
                "per doubling of the size):\n");
    for (const Shape& full : bench_shapes()) {
        if (full.name != "wide" && full.name != "many") {
            continue;
        }
        const bool wide = full.name == "wide";
        std::printf("  %s:\n", full.name.c_str());
        double previous[2] = {0, 0};
        int previousSize = 0;
        for (int size : {5000, 10000, 20000, 80000}) {
            Shape shape = full;
            (wide ? shape.keys : shape.sections) = size;
            std::string in = folder + "/growth.ini";
            std::string out = folder + "/growth.out.ini";
            std::string bytes = bench_make_file(shape);
            write_file(in, bytes);
            std::printf("    n=%-6d", size);
            for (std::size_t c = 0; c < 2; ++c) {
                Figure load = time_contender(contenders[c], in, out, 1e9).load;
                csv_row(contenders[c].name, full.name + std::to_string(size), bytes.size(), load);
                double t = load.median;
                std::printf("  %s %9.2f ms", contenders[c].name, t / 1e6);
                if (previous[c] > 0) {
                    double doublings = std::log2(static_cast<double>(size) / previousSize);
                    std::printf(" (x%.2f)", std::pow(t / previous[c], 1 / doublings));
                }
                previous[c] = t;
            }
            previousSize = size;
            std::printf("\n");
        }
    }
    std::printf("\n");
}

// The console program's whole run on the disk, process and all: load,
// lookup, print, crash-safe save and release; against the floor program that
// reads, finds, prints and writes the bytes back with the same one fsync and
// rename.
void whole_run()
{
    std::string folder = make_folder(".");
    write_file(folder + "/sample.ini", bench_make_file(bench_shapes()[0]));
    std::vector<double> ours, floor;
    for (int i = 0; i < 200; ++i) {
        double t0 = bench_now_ns();
        bool demo = run({INI_DEMO_PATH}, folder);
        double t1 = bench_now_ns();
        bool base = run({INI_FLOOR_RUN_PATH}, folder);
        double t2 = bench_now_ns();
        if (!demo || !base) {
            std::fprintf(stderr, "the whole run failed\n");
            std::exit(1);
        }
        ours.push_back(t1 - t0);
        floor.push_back(t2 - t1);
    }
    Figure o = bench_figure(ours);
    Figure f = bench_figure(floor);
    std::printf("typical, the console program's whole run on disk, process included:\n");
    std::printf("  ini-demo   %s\n  floor      %s  (read, find, print, write, fsync, rename, fsync of the folder)\n  "
                "ratio      %s\n\n",
                shown(o).c_str(), shown(f).c_str(), ratio(o.median, f.median).c_str());
    remove_folder(folder);
}

int once(const char* file, const char* name)
{
    for (const Contender& c : bench_contenders()) {
        if (std::strcmp(c.name, name) == 0) {
            c.load(file);
            c.lookup();
            c.save((std::string(file) + ".out").c_str());
            c.release();
            return 0;
        }
    }
    return std::strcmp(name, "none") == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        for (const Shape& shape : bench_shapes()) {
            write_file(std::string(argv[2]) + "/" + shape.name + ".ini", bench_make_file(shape));
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        return once(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--csv") == 0) {
        csv = std::fopen(argv[2], "w");
        if (csv == nullptr) {
            std::perror(argv[2]);
            return 1;
        }
        std::fprintf(csv, "contender,file,bytes,median_ns,min_ns,max_ns\n");
    }
    // The heap is kept between runs, for every contender alike, so that the
    // in-process figures are of the work and not of the kernel's first touch
    // of fresh pages; the cold column shows that part.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    std::string folder = make_folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    table(argv[0], folder);
    growth(folder);
    whole_run();
    remove_folder(folder);
    if (csv != nullptr) {
        std::fclose(csv);
    }
    return 0;
}
