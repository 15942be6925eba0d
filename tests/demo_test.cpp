// SPDX-License-Identifier: MIT
// The console program run as a user runs it: in a folder of its own, with or
// without "sample.ini", comparing its output, its exit status and the file it
// leaves, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace {

using DemoRun = ProgramRun;

// Runs the program with `args` in `folder`.
DemoRun run_demo(const std::string& folder, const std::vector<std::string>& args = {})
{
    DemoRun run = run_program(INI_DEMO_PATH, args, folder);
    run.out = from_text_stream(run.out);
    return run;
}

std::string output(const std::string& value, const std::string& error)
{
    return "Window version\nvalue : " + value + "\nlast error is " + error + "\n";
}

struct DemoCase {
    const char* name;
    std::optional<std::string> file; // "sample.ini" before the run; none: absent
    std::vector<std::string> args;
    std::string out;
    std::optional<std::string> after; // "sample.ini" after the run; none: absent
};

const DemoCase kDemoCases[] = {
    {"no file", std::nullopt, {}, output("", "initial parse file error"), std::nullopt},
    {"clean file", "[Main]\nPLC=5\n", {}, output("5", "(null)"), "[Main]\r\nPLC=5\r\n"},
    {"arguments change nothing",
     "[Main]\nPLC=5\n",
     {"-h", "--help", "other.ini"},
     output("5", "(null)"),
     "[Main]\r\nPLC=5\r\n"},
    {"no section Main", "[Other]\nPLC=5\n", {}, output("", "(null)"), "[Other]\r\nPLC=5\r\n"},
    {"no key PLC", "[Main]\nplc=5\nPLC =6\n", {}, output("", "(null)"), "[Main]\r\nplc=5\r\nPLC =6\r\n"},
    {"name differing in case", "[main]\nPLC=5\n", {}, output("", "(null)"), "[main]\r\nPLC=5\r\n"},
    {"empty value", "[Main]\nPLC=\n", {}, output("", "(null)"), "[Main]\r\nPLC=\r\n"},
    {"failing line after PLC leaves the file as it was",
     "[Main]\nPLC=5\n\nX=1\n",
     {},
     output("5", "initial parse file error"),
     "[Main]\nPLC=5\n\nX=1\n"},
    {"format characters print as they are",
     "[Main]\nPLC=%s%d%n%%\n",
     {},
     output("%s%d%n%%", "(null)"),
     "[Main]\r\nPLC=%s%d%n%%\r\n"},
    {"comments keep their markers",
     "# top\n[Main]\n;plc\nPLC=5\n#end\n",
     {},
     output("5", "(null)"),
     "# top\r\n[Main]\r\n;plc\r\nPLC=5\r\n#end\r\n"},
};

void PrintTo(const DemoCase& c, std::ostream* out) { *out << c.name; }

class Demo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(Demo, OutputFileAndStatus)
{
    const DemoCase& c = GetParam();
    TempDir dir;
    std::string sample = dir.file("sample.ini");
    if (c.file) {
        write_bytes(sample, *c.file);
    }
    DemoRun run = run_demo(dir.path(), c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_bytes(sample), c.after);

    // A second run over what the first left gives the same output and bytes.
    if (c.after) {
        DemoRun again = run_demo(dir.path(), c.args);
        EXPECT_EQ(again.out, c.out);
        EXPECT_EQ(read_bytes(sample), c.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Demo, ::testing::ValuesIn(kDemoCases),
                         [](const ::testing::TestParamInfo<DemoCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ? *p : '_';
                             }
                             return name;
                         });

TEST(DemoExample, ShippedSampleIsRewrittenUnchanged)
{
    std::string shipped = read_bytes(INI_SAMPLE_PATH).value();
    TempDir dir;
    write_bytes(dir.file("sample.ini"), shipped);
    DemoRun run = run_demo(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, output("5", "(null)"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_bytes(dir.file("sample.ini")), shipped);
}

} // namespace

namespace {

// Files no one means to write: the program reports them, exits with 0 and
// leaves them as they were.
class HostileFile : public ::testing::Test {
protected:
    void expect_refused(const std::string& bytes, const std::string& value = "")
    {
        std::string sample = dir.file("sample.ini");
        write_bytes(sample, bytes);
        DemoRun run = run_demo(dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, output(value, "initial parse file error"));
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(read_bytes(sample) == bytes) << "the file was changed";
    }
    TempDir dir;
};

TEST_F(HostileFile, OneLineOf64MegabytesWithoutLineEnd) { expect_refused(std::string(64 << 20, 'x')); }

TEST_F(HostileFile, NulBytes) { expect_refused(std::string(4096, '\0')); }

TEST_F(HostileFile, RandomBytes)
{
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    expect_refused(bytes);
}

TEST_F(HostileFile, MillionLinesFailingOnTheLast)
{
    // A million entries in a thousand sections, then a line without "=":
    // all is read, then released without writing.
    std::string bytes = "[Main]\nPLC=5\n";
    for (int s = 0; s < 1000; ++s) {
        bytes += "[s" + std::to_string(s) + "]\n";
        for (int k = 0; k < 999; ++k) {
            bytes += std::to_string(k) + "=v\n";
        }
    }
    bytes += "broken\n";
    expect_refused(bytes, "5");
}

TEST_F(HostileFile, SampleThatIsAFolder)
{
    std::string sample = dir.file("sample.ini");
    make_folder(sample);
    DemoRun run = run_demo(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, output("", "initial parse file error"));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(sample)));
}

TEST_F(HostileFile, EndingInTheMiddleOfCrLf)
{
    // The last CR has no LF after it, so it is a character of the value; the
    // file loads and is written back with that CR before its line end.
    std::string sample = dir.file("sample.ini");
    write_bytes(sample, "[Main]\r\nPLC=5\r");
    DemoRun run = run_demo(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, output("5\r", "(null)"));
    EXPECT_EQ(read_bytes(sample), std::string("[Main]\r\nPLC=5\r\r\n"));
}

} // namespace
