// SPDX-License-Identifier: MIT
// The inputs of the benchmark, made here and the same on every run: files
// that every contender parses alike (no empty lines, key=value without
// blanks, comment lines above some sections and entries, and a section Main
// holding PLC=5 in the middle of the file).
#ifndef INIFILE_BENCH_SHAPES_H
#define INIFILE_BENCH_SHAPES_H

#include <string>
#include <vector>

struct Shape {
    std::string name;
    int sections;
    int keys; // per section
};

// typical, large, wide and many.
std::vector<Shape> bench_shapes();

// The file's bytes, with LF line ends.
std::string bench_make_file(const Shape& shape);

#endif
