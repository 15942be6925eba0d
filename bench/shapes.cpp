// SPDX-License-Identifier: MIT
#include "bench/shapes.h"

// Lists the sizes to measure and builds each one's text from its counters alone, so equal shapes
// give equal bytes.
std::vector<Shape> bench_shapes()
{
    return {{"typical", 30, 15}, {"large", 1000, 50}, {"wide", 1, 20000}, {"many", 20000, 2}};
}

std::string bench_make_file(const Shape& shape)
{
    std::string out;
    // Of 30 sections, number 15 is Main; a single section gives 0, so it is Main itself.
    const int main = shape.sections / 2;
    for (int s = 0; s < shape.sections; ++s) {
        if (s % 4 == 0) {
            out += "# settings of group " + std::to_string(s) + ", read at start\n";
        }
        out += s == main ? std::string("[Main]\n") : "[group" + std::to_string(s) + "]\n";
        if (s == main) {
            out += "PLC=5\n";
        }
        // PLC counts as one of Main's keys: with 15, setting0 to setting13 follow it.
        for (int k = 0; k < shape.keys - (s == main ? 1 : 0); ++k) {
            if (k % 5 == 0) {
                out += "; what setting " + std::to_string(k) + " is for, and its unit\n";
            }
            out += "setting" + std::to_string(k) + "=value " + std::to_string(s * 31 + k) + " of the setting in use\n";
        }
    }
    return out;
}
