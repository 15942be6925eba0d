// Loads, looks up and saves generated files with this library and its
// peers, side by side in one run, and prints the figures as a table.
//
//   ini-bench                   the whole table
//   ini-bench --write DIR       writes the input files to DIR
//   ini-bench --once FILE NAME  one load, lookup and save of FILE by contender
//                               NAME ("none": nothing), for instruction counts
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <inifile/inifile.h>

#include "bench/contenders.h"
#include "bench/heap.h"
#include "bench/measure.h"
#include "bench/shapes.h"

namespace {

struct Timings {
    Figure load, lookup, save;
};

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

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

// The heap's peak over one load, lookup and save.
std::size_t heap_of(const Contender& c, const std::string& in, const std::string& out)
{
    bench_heap_mark();
    c.load(in.c_str());
    c.lookup();
    c.save(out.c_str());
    std::size_t peak = bench_heap_peak();
    c.release();
    return peak;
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

// The temporary folder of the run; on a memory file system when there is one,
// so that the figures are of the libraries and not of the disk.
std::string make_folder(const char* base)
{
    std::string pattern = std::string(base) + "/inifile-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void table(const std::string& folder)
{
    std::vector<Contender> contenders = bench_contenders();
    std::printf("load, one lookup of Main/PLC, save: median [min-max] of repeated runs; files in %s\n", folder.c_str());
    std::printf("ratios are to the floor and to inih+map; memory is the heap's peak over a load, lookup and save\n\n");
    for (const Shape& shape : bench_shapes()) {
        std::string bytes = bench_make_file(shape);
        std::string in = folder + "/" + shape.name + ".ini";
        std::string out = folder + "/" + shape.name + ".out.ini";
        write_file(in, bytes);
        std::printf("%s: %d sections of %d keys, %zu bytes\n", shape.name.c_str(), shape.sections, shape.keys,
                    bytes.size());
        std::printf("  %-10s %-30s %-13s %-26s %-30s %-13s %s\n", "", "load", "floor inih", "lookup", "save",
                    "floor inih", "memory");
        std::vector<Timings> timings;
        for (const Contender& c : contenders) {
            timings.push_back(time_contender(c, in, out, 1.5e9));
        }
        const Timings& floor = timings[3];
        const Timings& inih = timings[1];
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const Timings& t = timings[i];
            long kib = static_cast<long>(heap_of(contenders[i], in, out) / 1024);
            std::printf("  %-10s %-30s %s %s  %-26s %-30s %s %s  %6ld KiB\n", contenders[i].name, shown(t.load).c_str(),
                        ratio(t.load.median, floor.load.median).c_str(), ratio(t.load.median, inih.load.median).c_str(),
                        shown(t.lookup).c_str(), shown(t.save).c_str(), ratio(t.save.median, floor.save.median).c_str(),
                        ratio(t.save.median, inih.save.median).c_str(), kib);
        }
        long records = static_cast<long>(shape.sections) * static_cast<long>(sizeof(IniSection)) +
                       static_cast<long>(shape.sections) * shape.keys * static_cast<long>(sizeof(IniEntry));
        std::printf("  inifile's records take %ld KiB (%zu bytes a section, %zu an entry)\n\n", records / 1024,
                    sizeof(IniSection), sizeof(IniEntry));
    }
}

// How the load grows where the design walks lists: each new key walks the
// keys of its section (wide), each new header walks the sections (many).
void growth(const std::string& folder)
{
    std::vector<Contender> contenders = bench_contenders();
    std::printf("growth of the load with the size (median):\n");
    for (const Shape& full : bench_shapes()) {
        if (full.name != "wide" && full.name != "many") {
            continue;
        }
        const bool wide = full.name == "wide";
        const int n = wide ? full.keys : full.sections;
        std::printf("  %s:\n", full.name.c_str());
        double previous[2] = {0, 0};
        double half[2] = {0, 0};
        for (int part : {4, 2, 1}) {
            Shape shape = full;
            (wide ? shape.keys : shape.sections) = n / part;
            std::string in = folder + "/growth.ini";
            std::string out = folder + "/growth.out.ini";
            write_file(in, bench_make_file(shape));
            std::printf("    n=%-6d", n / part);
            for (int c = 0; c < 2; ++c) {
                double t = time_contender(contenders[static_cast<std::size_t>(c)], in, out, 1e9).load.median;
                std::printf("  %s %10.2f ms", contenders[static_cast<std::size_t>(c)].name, t / 1e6);
                if (previous[c] > 0) {
                    std::printf(" (x%.2f)", t / previous[c]);
                }
                if (part == 2) {
                    half[c] = t;
                }
                if (part == 1 && c == 0) {
                    // T(n) = a n + b n^2/2: b is the cost of one name comparison.
                    double perComparison = 4 * (t - 2 * half[c]) / (static_cast<double>(n) * n);
                    std::printf(" [%.2f ns per name comparison, %.0f comparisons]", perComparison,
                                static_cast<double>(n) * (n - 1) / 2);
                }
                previous[c] = t;
            }
            std::printf("\n");
        }
    }
    std::printf("\n");
}

// The console program's whole run on the disk: load, lookup, crash-safe save
// and release, against the floor with the same one fsync and rename.
void whole_run()
{
    std::string folder = make_folder(".");
    Shape typical = bench_shapes()[0];
    std::string path = folder + "/sample.ini";
    std::string bytes = bench_make_file(typical);
    write_file(path, bytes);
    std::vector<double> ours, floor;
    for (int i = 0; i < 200; ++i) {
        double t0 = bench_now_ns();
        ini_load(path.c_str());
        ini_get_value("Main", "PLC");
        ini_close_and_save();
        double t1 = bench_now_ns();

        std::FILE* in = std::fopen(path.c_str(), "rb");
        std::string read(bytes.size() + 64, '\0');
        read.resize(std::fread(read.data(), 1, read.size(), in));
        std::fclose(in);
        (void)read.find("\nPLC=");
        std::string temp = path + ".tmp";
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        (void)!write(fd, read.data(), read.size());
        fsync(fd);
        close(fd);
        std::rename(temp.c_str(), path.c_str());
        double t2 = bench_now_ns();
        ours.push_back(t1 - t0);
        floor.push_back(t2 - t1);
    }
    Figure o = bench_figure(ours);
    Figure f = bench_figure(floor);
    std::printf("typical, whole run on disk (load, lookup, crash-safe save, release):\n");
    std::printf("  inifile    %s\n  floor      %s  (read, find, write, fsync, rename)\n  ratio      %s\n\n",
                shown(o).c_str(), shown(f).c_str(), ratio(o.median, f.median).c_str());
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

int remove_one(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void remove_folder(const std::string& folder) { nftw(folder.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS); }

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
    std::string folder = make_folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    table(folder);
    growth(folder);
    whole_run();
    remove_folder(folder);
    return 0;
}
