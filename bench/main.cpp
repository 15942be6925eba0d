// SPDX-License-Identifier: MIT
// Loads, looks up and saves generated files with this library and its
// peers, side by side in one run, and prints the figures as a table.
//
//   ini-bench                   the whole table
//   ini-bench --write DIR       writes the input files to DIR
//   ini-bench --csv FILE        the whole table, and each load's figure in FILE
//   ini-bench --once FILE NAME  one load, lookup and save of FILE by contender
//                               NAME ("none": nothing), or one load by the
//                               limit NAME, for instruction counts
//   ini-bench --once-load FILE NAME
//                               the same, the load and release alone
//   ini-bench --rss FILE NAME   the same, and the process's peak resident size
//   ini-bench --check           every contender and limit once on each shape,
//                               checked for the right values
//   ini-bench --reloads FILE defaults|kept store|ini_load|fresh [mixed]
//                               20 loads of FILE, for the reload table
//   ini-bench --whole           the whole runs alone (the last block of the table)
//   ini-bench --layers          the layers alone (the block before the whole runs)
//   ini-bench --once-layers DIR N layers|one|none
//                               one load of the N layers that --layers makes of
//                               large in DIR, or of the one file of their bytes,
//                               or none, for instruction counts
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <inifile/inifile.h>

#include "bench/contenders.h"
#include "bench/heap.h"
#include "bench/limits.h"
#include "bench/measure.h"
#include "bench/peers.h"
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

// Repeats load, lookup and save of every contender for about `budget`
// nanoseconds, in rounds that run each once, each round starting one
// further along: every figure is of the same minutes of the machine's load.
std::vector<Timings> time_side_by_side(const std::vector<Contender>& all, const std::string& in, const std::string& out,
                                       double budget)
{
    const std::size_t n = all.size();
    std::vector<std::vector<double>> load(n), lookup(n), save(n);
    double start = bench_now_ns();
    for (std::size_t round = 0; round < 5 || (bench_now_ns() - start < budget && round < 400); ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t i = (round + k) % n;
            const Contender& c = all[i];
            double t0 = bench_now_ns();
            c.load(in.c_str());
            double t1 = bench_now_ns();
            std::string value = c.lookup();
            double t2 = bench_now_ns();
            if (c.save != nullptr) {
                c.save(out.c_str());
            }
            double t3 = bench_now_ns();
            c.release();
            if (value != "5") {
                std::fprintf(stderr, "%s: PLC is '%s'\n", c.name, value.c_str());
                std::exit(1);
            }
            load[i].push_back(t1 - t0);
            lookup[i].push_back(t2 - t1);
            save[i].push_back(t3 - t2);
        }
    }
    for (const Contender& c : all) {
        if (c.end != nullptr) {
            c.end();
        }
    }
    std::vector<Timings> timings;
    for (std::size_t i = 0; i < n; ++i) {
        timings.push_back({bench_figure(load[i]), bench_figure(lookup[i]), bench_figure(save[i])});
    }
    return timings;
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

// The peak resident size of this process so far (KiB): its memory's own
// high-water mark, which, unlike getrusage's, does not start from that of
// the process that spawned it.
long own_peak_rss()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// The peak resident size of one load by `name` in a fresh process, less
// that of a process that loads nothing (KiB): the median of five pairs.
long peak_rss(const std::string& self, const char* name, const std::string& in)
{
    auto peak = [&self, &in](const char* contender) {
        std::string command = self + " --rss " + in + " " + contender;
        std::FILE* pipe = popen(command.c_str(), "r");
        long kib = 0;
        bool read = pipe != nullptr && std::fscanf(pipe, "%ld", &kib) == 1;
        if (pipe == nullptr || pclose(pipe) != 0 || !read) {
            std::fprintf(stderr, "%s failed on %s\n", contender, in.c_str());
            std::exit(1);
        }
        return static_cast<double>(kib);
    };
    std::vector<double> peaks;
    for (int i = 0; i < 5; ++i) {
        peaks.push_back(peak(name) - peak("none"));
    }
    return static_cast<long>(bench_figure(peaks).median);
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
    if (c.end != nullptr) {
        c.end();
    }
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
    const std::vector<Contender> limits = bench_limits();
    std::vector<Contender> all = contenders;
    all.insert(all.end(), limits.begin(), limits.end());
    const std::size_t inih = 1;
    const std::size_t floor = 4;
    const std::size_t peers = 4; // inifile and the three peers: the loads given against the limits
    std::printf("load, one lookup of Main/PLC, save: median [min-max] of repeated runs in one process, whose\n"
                "heap is kept between runs, every contender and limit once a round; cold: load, lookup and\n"
                "save in a fresh process, less an empty one. Ratios are to the floor and to inih+map.\n"
                "Heap: its peak over one load, lookup and save; peak RSS: of one load in a fresh process,\n"
                "less a process that loads nothing (median of 5), and as a multiple of inih+map's.\n"
                "Files in %s\n\n",
                folder.c_str());
    for (const Shape& shape : bench_shapes()) {
        std::string bytes = bench_make_file(shape);
        std::string in = folder + "/" + shape.name + ".ini";
        std::string out = folder + "/" + shape.name + ".out.ini";
        write_file(in, bytes);
        bench_limits_expect(bytes);
        std::printf("%s: %d sections of %d keys, %zu bytes\n", shape.name.c_str(), shape.sections, shape.keys,
                    bytes.size());
        std::printf("  %-10s %-30s %-13s %-22s %-30s %-13s %-30s %-13s %-10s %s\n", "", "load", "floor inih", "lookup",
                    "save", "floor inih", "cold", "floor inih", "heap", "peak RSS  inih");
        std::vector<Timings> timings = time_side_by_side(all, in, out, 1.5e9 * static_cast<double>(contenders.size()));
        std::vector<Figure> cold;
        for (std::size_t i = 0; i < all.size(); ++i) {
            csv_row(all[i].name, shape.name, bytes.size(), timings[i].load);
        }
        for (const Contender& c : contenders) {
            cold.push_back(time_cold(self, c.name, in, 1.5e9));
        }
        std::vector<Heap> heap;
        std::vector<long> rss;
        for (const Contender& c : contenders) {
            heap.push_back(heap_of(c, in, out));
            rss.push_back(peak_rss(self, c.name, in));
        }
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const Timings& t = timings[i];
            long kib = static_cast<long>(heap[i].peak / 1024);
            std::printf(
                "  %-10s %-30s %s %s  %-22s %-30s %s %s  %-30s %s %s  %6ld KiB  %6ld KiB %s\n", contenders[i].name,
                shown(t.load).c_str(), ratio(t.load.median, timings[floor].load.median).c_str(),
                ratio(t.load.median, timings[inih].load.median).c_str(), shown(t.lookup).c_str(), shown(t.save).c_str(),
                ratio(t.save.median, timings[floor].save.median).c_str(),
                ratio(t.save.median, timings[inih].save.median).c_str(), shown(cold[i]).c_str(),
                ratio(cold[i].median, cold[floor].median).c_str(), ratio(cold[i].median, cold[inih].median).c_str(),
                kib, rss[i], ratio(static_cast<double>(rss[i]), static_cast<double>(rss[inih])).c_str());
        }
        std::printf("  the limits, load only, in the same rounds; each load above as a multiple of each:\n");
        std::printf("  %-10s %-30s", "", "load");
        for (std::size_t p = 0; p < peers; ++p) {
            std::printf(" %9s", contenders[p].name);
        }
        std::printf("\n");
        for (std::size_t l = 0; l < limits.size(); ++l) {
            const Figure& limit = timings[contenders.size() + l].load;
            std::printf("  %-10s %-30s", limits[l].name, shown(limit).c_str());
            for (std::size_t p = 0; p < peers; ++p) {
                std::printf(" %8.2fx", timings[p].load.median / limit.median);
            }
            std::printf("\n");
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
    std::printf("growth of the load with the size (median of repeated runs in one process, the two\n"
                "contenders in the same rounds; x: the factor per doubling of the size):\n");
    for (const Shape& full : bench_shapes()) {
        if (full.name != "wide" && full.name != "many") {
            continue;
        }
        const bool wide = full.name == "wide";
        std::printf("  %s:\n", full.name.c_str());
        double previous[2] = {0, 0};
        int previousSize = 0;
        for (int size : {5000, 10000, 20000, 40000, 80000, 160000, 320000}) {
            Shape shape = full;
            (wide ? shape.keys : shape.sections) = size;
            std::string in = folder + "/growth.ini";
            std::string out = folder + "/growth.out.ini";
            std::string bytes = bench_make_file(shape);
            write_file(in, bytes);
            std::printf("    n=%-6d", size);
            std::vector<Timings> both = time_side_by_side({contenders[0], contenders[1]}, in, out, 2e9);
            for (std::size_t c = 0; c < 2; ++c) {
                Figure load = both[c].load;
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

// Whole runs on the disk, process and all, each against its floor program,
// in the same rounds: the console program (load, lookup, print, crash-safe
// save and release) against one that reads, finds, prints and writes the
// bytes back with the same one fsync and rename; the tool's get against one
// that reads, finds and prints; the tool's set against one that locks,
// reads, puts the value in place and writes with the same syncs.
void whole_run()
{
    std::string folder = make_folder(".");
    write_file(folder + "/sample.ini", bench_make_file(bench_shapes()[0]));
    const std::string file = "sample.ini"; // each program runs in the folder
    struct Run {
        const char* name;
        std::vector<std::string> (*args)(const std::string& file, int round);
        std::vector<double> times;
    };
    // set writes 5 and 7 in turn, so that every set changes the file.
    std::vector<Run> runs = {
        {"ini-demo", [](const std::string&, int) { return std::vector<std::string>{INI_DEMO_PATH}; }, {}},
        {"floor", [](const std::string&, int) { return std::vector<std::string>{INI_FLOOR_RUN_PATH}; }, {}},
        {"inifile get",
         [](const std::string& f, int) {
             return std::vector<std::string>{INI_TOOL_PATH, "get", f, "Main", "PLC"};
         },
         {}},
        {"floor get",
         [](const std::string& f, int) {
             return std::vector<std::string>{INI_FLOOR_RUN_PATH, "get", f, "Main", "PLC"};
         },
         {}},
        {"inifile set",
         [](const std::string& f, int r) {
             return std::vector<std::string>{INI_TOOL_PATH, "set", f, "Main", "PLC", r % 2 == 0 ? "7" : "5"};
         },
         {}},
        {"floor set",
         [](const std::string& f, int r) {
             return std::vector<std::string>{INI_FLOOR_RUN_PATH, "set", f, "Main", "PLC", r % 2 == 0 ? "7" : "5"};
         },
         {}},
    };
    for (int round = 0; round < 200; ++round) {
        for (Run& r : runs) {
            double t0 = bench_now_ns();
            if (!run(r.args(file, round), folder)) {
                std::fprintf(stderr, "the whole run of %s failed\n", r.name);
                std::exit(1);
            }
            r.times.push_back(bench_now_ns() - t0);
        }
    }
    std::printf("typical, whole runs on disk, process included, each against its floor in the same rounds:\n");
    const char* floors[] = {"read, find, print, write, fsync, rename, fsync of the folder", "read, find, print",
                            "lock, read, put the value in, write, fsync, rename, fsync of the folder"};
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        Figure o = bench_figure(runs[i].times);
        Figure f = bench_figure(runs[i + 1].times);
        std::printf("  %-12s %s\n  %-12s %s  (%s)\n  ratio        %s\n", runs[i].name, shown(o).c_str(),
                    runs[i + 1].name, shown(f).c_str(), floors[i / 2], ratio(o.median, f.median).c_str());
    }
    std::printf("\n");
    remove_folder(folder);
}

// The file `bytes` cut into `count` files of about as many assignments
// each, in order: a file that starts inside a section opens with its
// header again, so that the files read as one give the same entries.
std::vector<std::string> split_layers(const std::string& bytes, int count)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    std::size_t assignments = 0;
    for (const std::string& line : lines) {
        assignments += line.find('=') != std::string::npos && line[0] != '#' && line[0] != ';' ? 1 : 0;
    }
    std::vector<std::string> files(static_cast<std::size_t>(count));
    std::string header;
    std::size_t seen = 0;
    std::size_t file = 0;
    for (const std::string& line : lines) {
        bool assignment = line.find('=') != std::string::npos && line[0] != '#' && line[0] != ';';
        // The next file starts at the comment or line that comes after its share.
        std::size_t due = (seen * static_cast<std::size_t>(count)) / assignments;
        if (due > file && (line[0] == '[' || line[0] == '#' || line[0] == ';' || assignment)) {
            file = due;
            if (line[0] != '[' && line[0] != '#') {
                files[file] += header;
            }
        }
        if (line[0] == '[') {
            header = line;
        }
        files[file] += line;
        seen += assignment ? 1 : 0;
    }
    return files;
}

// The layer files of `count` layers of `bytes` in `folder`, named so that
// their byte order is their order; their paths, and the one file of them all.
std::vector<std::string> write_layers(const std::string& folder, const std::string& bytes, int count,
                                      std::string* whole)
{
    std::vector<std::string> paths;
    std::string all;
    int i = 0;
    for (const std::string& part : split_layers(bytes, count)) {
        char name[32];
        std::snprintf(name, sizeof name, "/%03d.conf", i++);
        paths.push_back(folder + name);
        write_file(paths.back(), part);
        all += part;
    }
    *whole = folder + "/whole.ini";
    write_file(*whole, all);
    return paths;
}

// One store kept across the rounds, as a program that reloads its settings:
// the layers listed once and loaded each round, against one load of the
// same bytes from one file and an open and close of each layer's file.
void layers_table(const std::string& folder)
{
    std::printf("layers: the file cut into N files of as many assignments each, listed once and loaded by\n"
                "ini_store_load_layers (INI_READ_COMMON) into a store kept across the rounds, against one\n"
                "load of the same bytes from one file into such a store and an open and close of each of\n"
                "the N files, side by side in the same rounds: median [min-max]\n");
    for (const Shape& shape : bench_shapes()) {
        std::string bytes = bench_make_file(shape);
        std::printf("  %s, %zu bytes:\n", shape.name.c_str(), bytes.size());
        for (int count : {1, 8, 64}) {
            std::string sub = folder + "/layers-" + shape.name + "-" + std::to_string(count);
            mkdir(sub.c_str(), 0755);
            std::string whole;
            std::vector<std::string> paths = write_layers(sub, bytes, count, &whole);
            IniStore* layered = ini_store_new();
            IniStore* one = ini_store_new();
            for (const std::string& path : paths) {
                ini_store_add_layer(layered, path.c_str());
            }
            std::vector<double> layerTimes, oneTimes, openTimes;
            double start = bench_now_ns();
            for (int round = 0; round < 5 || (bench_now_ns() - start < 3e9 && round < 2000); ++round) {
                for (int k = 0; k < 2; ++k) {
                    if ((round + k) % 2 == 0) {
                        double t0 = bench_now_ns();
                        int loaded = ini_store_load_layers(layered, INI_READ_COMMON);
                        layerTimes.push_back(bench_now_ns() - t0);
                        if (loaded != 1 || std::strcmp(ini_store_value(layered, "Main", "PLC"), "5") != 0) {
                            std::fprintf(stderr, "layers of %s: PLC is not 5\n", shape.name.c_str());
                            std::exit(1);
                        }
                    } else {
                        double t0 = bench_now_ns();
                        int loaded = ini_store_load_with(one, whole.c_str(), INI_READ_COMMON);
                        double t1 = bench_now_ns();
                        for (const std::string& path : paths) {
                            close(open(path.c_str(), O_RDONLY));
                        }
                        double t2 = bench_now_ns();
                        oneTimes.push_back(t2 - t0);
                        openTimes.push_back(t2 - t1);
                        if (loaded != 1 || std::strcmp(ini_store_value(one, "Main", "PLC"), "5") != 0) {
                            std::fprintf(stderr, "%s: PLC is not 5\n", whole.c_str());
                            std::exit(1);
                        }
                    }
                }
            }
            Figure layers = bench_figure(layerTimes), plain = bench_figure(oneTimes);
            std::printf("    N=%-3d layers %s  one load and opens %s (opens %s)  ratio %s\n", count,
                        shown(layers).c_str(), shown(plain).c_str(), shown(bench_figure(openTimes)).c_str(),
                        ratio(layers.median, plain.median).c_str());
            ini_store_free(layered);
            ini_store_free(one);
        }
    }
    std::printf("\n");
}

// One load of large cut into `count` layers as layers_table cuts it: by
// ini_store_load_layers ("layers"), of the one file of the same bytes
// ("one"), or none, the files written alike.
int once_layers(const char* folder, int count, const std::string& how)
{
    std::string whole;
    std::vector<std::string> paths = write_layers(folder, bench_make_file(bench_shapes()[1]), count, &whole);
    if (how == "none") {
        return 0;
    }
    IniStore* store = ini_store_new();
    int loaded = 0;
    if (how == "one") {
        loaded = ini_store_load_with(store, whole.c_str(), INI_READ_COMMON);
    } else {
        for (const std::string& path : paths) {
            ini_store_add_layer(store, path.c_str());
        }
        loaded = ini_store_load_layers(store, INI_READ_COMMON);
    }
    ini_store_free(store);
    return loaded == 1 ? 0 : 1;
}

int once(const char* file, const char* name, bool loadOnly)
{
    for (const Contender& c : bench_contenders()) {
        if (std::strcmp(c.name, name) == 0) {
            c.load(file);
            if (!loadOnly) {
                c.lookup();
                c.save((std::string(file) + ".out").c_str());
            }
            c.release();
            if (c.end != nullptr) {
                c.end();
            }
            return 0;
        }
    }
    for (const Contender& c : bench_limits()) {
        if (std::strcmp(c.name, name) == 0) {
            c.load(file);
            c.release();
            return 0;
        }
    }
    return std::strcmp(name, "none") == 0 ? 0 : 2;
}

// Every contender and limit once on every shape, each checked for the
// right values, as CI runs them; 0 when all are right.
int check()
{
    std::vector<Contender> all = bench_contenders();
    const std::vector<Contender> limits = bench_limits();
    all.insert(all.end(), limits.begin(), limits.end());
    std::string folder = make_folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    for (const Shape& shape : bench_shapes()) {
        std::string bytes = bench_make_file(shape);
        std::string in = folder + "/" + shape.name + ".ini";
        write_file(in, bytes);
        bench_limits_expect(bytes);
        time_side_by_side(all, in, folder + "/" + shape.name + ".out.ini", 0); // exits on a wrong value
    }
    remove_folder(folder);
    std::printf("every contender and limit read the right values\n");
    return 0;
}

// The heap is kept between runs, for every contender alike, so that the
// in-process figures are of the work and not of the kernel's first touch
// of fresh pages; the cold column shows that part.
void keep_the_heap()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// A program that reloads its configuration: `file` loaded 20 times into
// one store (`store`), into the default store by ini_load, which hands the
// old store's memory to the new one (`ini_load`), or into a fresh store
// each time, made, loaded, read and freed (`fresh`), as a reloading service
// or a short tool does; with `mixed`, inih+map loads and frees the file
// between two loads, as a process whose other allocations come and go.
// Prints the peak resident size before the first load, after it and after
// the last (KiB), the page faults of the first load and of the 19 after it
// (of this library's calls alone), and the first load's time and the
// median of the 19 after.
int reloads(const char* file, bool tuned, const std::string& call, bool mixed)
{
    if (tuned) {
        keep_the_heap();
    }
    bool fresh = call == "fresh";
    bool legacy = call == "ini_load";
    IniStore* kept = legacy || fresh ? nullptr : ini_store_new();
    Contender others = bench_inih();
    long faults = 0;
    auto load = [&] {
        struct rusage at {
        }, after{};
        getrusage(RUSAGE_SELF, &at);
        IniStore* store = fresh ? ini_store_new() : kept;
        bool loaded = legacy ? ini_load(file) == 1 : ini_store_load(store, file) == 1;
        loaded = loaded &&
                 std::strcmp(legacy ? ini_get_value("Main", "PLC") : ini_store_value(store, "Main", "PLC"), "5") == 0;
        if (fresh) {
            ini_store_free(store);
        }
        getrusage(RUSAGE_SELF, &after);
        faults += after.ru_minflt - at.ru_minflt;
        return loaded;
    };
    struct rusage before {
    }, first{}, last{};
    getrusage(RUSAGE_SELF, &before);
    double t0 = bench_now_ns();
    if (!load()) {
        return 1;
    }
    double t1 = bench_now_ns();
    getrusage(RUSAGE_SELF, &first);
    long faultsFirst = faults;
    std::vector<double> times;
    for (int i = 1; i < 20; ++i) {
        if (mixed) {
            others.load(file);
            others.release();
        }
        double t = bench_now_ns();
        if (!load()) {
            return 1;
        }
        times.push_back(bench_now_ns() - t);
    }
    getrusage(RUSAGE_SELF, &last);
    std::printf("%ld %ld %ld %ld %ld %.0f %.0f\n", before.ru_maxrss, first.ru_maxrss, last.ru_maxrss, faultsFirst,
                faults - faultsFirst, t1 - t0, bench_figure(times).median);
    ini_store_free(kept);
    ini_close(0);
    return 0;
}

// Each shape reloaded 20 times in a fresh process, with glibc's defaults and
// with the heap kept as in the rest of the benchmark.
void reload_table(const std::string& self, const std::string& folder)
{
    std::printf("20 loads of one file in a fresh process: peak resident size after the first load and after\n"
                "the 20th (KiB, the process's own before the first: base), and the page faults of the first\n"
                "load and of the 19 after it, the first load's time and the median of the 19 after; \"store\":\n"
                "one store kept, \"ini_load\": the default store, made anew each load from the old one's memory,\n"
                "\"fresh\": a new store each load, freed after it; \"+inih\": inih+map loads and frees the file\n"
                "between two loads\n");
    std::printf("  %-8s %-9s %-14s %8s %9s %9s %7s %12s %12s %10s %10s\n", "shape", "heap", "call", "base", "first",
                "20th", "ratio", "faults 1st", "faults 2-20", "1st load", "2-20 med");
    for (const Shape& shape : bench_shapes()) {
        std::string in = folder + "/" + shape.name + ".ini";
        write_file(in, bench_make_file(shape));
        for (const char* heap : {"defaults", "kept"}) {
            for (const char* call : {"store", "ini_load", "fresh", "store+inih", "fresh+inih"}) {
                std::string name = call;
                bool mixed = name.size() > 5 && name.compare(name.size() - 5, 5, "+inih") == 0;
                std::string command = self + " --reloads " + in + " " + heap + " " +
                                      name.substr(0, mixed ? name.size() - 5 : name.size()) + (mixed ? " mixed" : "");
                std::FILE* pipe = popen(command.c_str(), "r");
                long base = 0, first = 0, last = 0, faultsFirst = 0, faultsAfter = 0;
                double timeFirst = 0, timeAfter = 0;
                bool read = pipe != nullptr && std::fscanf(pipe, "%ld %ld %ld %ld %ld %lf %lf", &base, &first, &last,
                                                           &faultsFirst, &faultsAfter, &timeFirst, &timeAfter) == 7;
                if (pipe == nullptr || pclose(pipe) != 0 || !read) {
                    std::fprintf(stderr, "reloads of %s failed\n", in.c_str());
                    std::exit(1);
                }
                std::printf("  %-8s %-9s %-14s %8ld %9ld %9ld %6.2fx %12ld %12ld %7.2f ms %7.2f ms\n",
                            shape.name.c_str(), heap, call, base, first, last,
                            static_cast<double>(last) / static_cast<double>(first), faultsFirst, faultsAfter,
                            timeFirst / 1e6, timeAfter / 1e6);
            }
        }
    }
    std::printf("\n");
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
        return once(argv[2], argv[3], false);
    }
    if (argc == 2 && std::strcmp(argv[1], "--whole") == 0) {
        whole_run();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--layers") == 0) {
        std::string folder = make_folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        keep_the_heap();
        layers_table(folder);
        remove_folder(folder);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--once-layers") == 0) {
        return once_layers(argv[2], std::atoi(argv[3]), argv[4]);
    }
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        return check();
    }
    if (argc == 4 && std::strcmp(argv[1], "--once-load") == 0) {
        return once(argv[2], argv[3], true);
    }
    if (argc == 4 && std::strcmp(argv[1], "--rss") == 0) {
        int failed = once(argv[2], argv[3], true);
        std::printf("%ld\n", own_peak_rss());
        return failed;
    }
    if ((argc == 5 || (argc == 6 && std::strcmp(argv[5], "mixed") == 0)) && std::strcmp(argv[1], "--reloads") == 0) {
        return reloads(argv[2], std::strcmp(argv[3], "kept") == 0, argv[4], argc == 6);
    }
    if (argc == 3 && std::strcmp(argv[1], "--csv") == 0) {
        csv = std::fopen(argv[2], "w");
        if (csv == nullptr) {
            std::perror(argv[2]);
            return 1;
        }
        std::fprintf(csv, "contender,file,bytes,median_ns,min_ns,max_ns\n");
    }
    std::string folder = make_folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    reload_table(argv[0], folder);
    keep_the_heap();
    table(argv[0], folder);
    growth(folder);
    layers_table(folder);
    whole_run();
    remove_folder(folder);
    if (csv != nullptr) {
        std::fclose(csv);
    }
    return 0;
}
