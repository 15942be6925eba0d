// SPDX-License-Identifier: MIT
// The temporary names of a save where the system gives no randomness.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <set>
#include <string>
#include <sys/types.h>

#include <inifile/inifile.h>

#include "support.h"

// This binary links with --wrap=getrandom, which always fails as on a
// kernel without the call, and --wrap=renameat, which keeps the name of
// each file renamed over a saved one.
namespace {
std::multiset<std::string> ini_test_renamed;
} // namespace

extern "C" ssize_t __wrap_getrandom(void*, std::size_t,
                                    unsigned) // NOLINT(bugprone-reserved-identifier): named by the linker
{
    errno = ENOSYS;
    return -1;
}

extern "C" int __real_renameat(int, const char*, int, const char*); // NOLINT(bugprone-reserved-identifier)
extern "C" int __wrap_renameat(int from, const char* old, int to,
                               const char* name) // NOLINT(bugprone-reserved-identifier)
{
    ini_test_renamed.insert(old);
    return __real_renameat(from, old, to, name);
}

namespace {

// The names come from the clock then: a save a moment after another one,
// or beside a leftover of one that was killed, needs a name of its own.
TEST(Randomness, WithoutTheSystemsEachSaveHasItsOwnTemporaryName)
{
    TempDir dir;
    const std::string path = dir.file("saved.ini");
    write_bytes(path, "[Old]\n");
    ini_create_store();
    ini_add_section("New", "");
    const int saves = 20;
    for (int i = 0; i < saves; ++i) {
        ASSERT_EQ(ini_write_file(path.c_str()), 1);
    }
    ini_close(0);
    EXPECT_EQ(ini_test_renamed.size(), static_cast<std::size_t>(saves));
    // Names drawn from 62 letters twelve times: any repeat is a fault.
    EXPECT_EQ(std::set<std::string>(ini_test_renamed.begin(), ini_test_renamed.end()).size(), ini_test_renamed.size());
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
}

} // namespace
