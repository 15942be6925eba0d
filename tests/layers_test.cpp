// SPDX-License-Identifier: MIT
// Several files read as one: the search over folders and its masks, the
// merged view and where each assignment came from, and the edits that go
// to one layer and leave every other file as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#ifndef _WIN32
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include <inifile/inifile.h>

#include "support.h"

namespace {

// A file of a scratch root: its bytes, or a link to /dev/null ("@null"), or
// a folder ("@folder").
struct RootFile {
    // Relative to the scratch root, with forward slashes; make_root creates the folders above it.
    const char* path;
    // Never null, as make_root builds a std::string from it. An empty string makes an empty file,
    // which the search takes as a mask.
    const char* bytes;
};

// The configuration search's own example: five drop-ins in three folders,
// two of them overridden, and a main file overridden by /etc's.
const std::vector<RootFile> kExample = {
    {"usr/lib/foo.conf", "[Main]\nA=lib\nB=lib\n"},
    {"etc/foo.conf", "[Main]\nA=etc\nList=y\n"},
    {"usr/lib/foo.conf.d/a.conf", "[Main]\nC=lib-a\n"},
    // The lines around an edit stay as typed.
    {"etc/foo.conf.d/a.conf", "# local\n[Main]\nC = etc-a\n\n# end\n"},
    {"run/foo.conf.d/b.conf", "[Main]\nList=\nList=z\n"},
    {"usr/lib/foo.conf.d/c.conf", "[Main]\nD=c\n[Other]\nE=1\n"},
    // Neither a sub-folder of a drop-in folder nor a name without the suffix is a drop-in.
    {"etc/foo.conf.d/sub.conf", "@folder"},
    {"etc/foo.conf.d/sub.conf/x.conf", "[Main]\nA=sub\n"},
    {"etc/foo.conf.d/README", "[Main]\nA=readme\n"},
};

void make_root(const TempDir& dir, const std::vector<RootFile>& files)
{
    for (const RootFile& f : files) {
        std::filesystem::path path = dir.file(f.path);
        // A folder that exists already is no error, so entries may share folders and "@folder" may
        // come before or after a file inside it.
        std::filesystem::create_directories(path.parent_path());
        // Copied into a string so that the markers are compared by content; == on two char
        // pointers would compare addresses.
        std::string bytes = f.bytes;
        if (bytes == "@folder") {
            std::filesystem::create_directories(path);
        } else if (bytes == "@null") {
            // The rows with "@null" are compiled out on Windows, so this branch runs where
            // /dev/null exists.
            std::filesystem::create_symlink("/dev/null", path);
        } else {
            write_bytes(path.string(), bytes);
        }
    }
}

// Indexed by IniLayerInfo's state, so the order must follow the values of that field.
const char* const kStates[] = {"read", "missing", "masked", "overridden"};

// The layers of `store`, one line each: the file under the root, its state.
std::string listing(const IniStore* store, const TempDir& dir)
{
    std::string out;
    for (int i = 0; i < ini_store_layer_count(store); ++i) {
        IniLayerInfo info{};
        EXPECT_EQ(ini_store_layer(store, i, &info), 1);
        // Cuts the root and the separator after it: with a root of 6 characters such as /tmp/r,
        // substr(7) turns /tmp/r/etc/foo.conf into etc/foo.conf. The file name must therefore
        // begin with dir.path() exactly as given.
        out += std::string(info.fileName).substr(dir.path().size() + 1) + " " + kStates[info.state] + "\n";
    }
    return out;
}

// The search of foo.conf over etc, run and usr/lib of the root.
void add_foo(IniStore* store, const TempDir& dir)
{
    // Named strings, because the pointers taken from them must stay valid until the search has
    // been added.
    std::string etc = dir.file("etc"), run = dir.file("run"), lib = dir.file("usr/lib");
    // Highest priority first: a copy in etc hides one of the same name in run, and either hides
    // the one in usr/lib.
    const char* folders[] = {etc.c_str(), run.c_str(), lib.c_str()};
    // A failed ASSERT leaves this helper alone; the calling test goes on with a store that has no
    // search.
    ASSERT_EQ(ini_store_add_search(store, folders, 3, "foo.conf", ".conf"), 1);
}

struct SearchCase {
    const char* name;
    std::vector<RootFile> files;
    // The expected listing, lowest layer first: the main files, then the drop-ins by name, with an
    // overridden copy just before the one that hides it.
    const char* layers;
    const char* view; // dump_store of the merged view
};

// In the first row B is absent because the overridden usr/lib/foo.conf adds nothing. The three
// List lines stand together although the last two come from a later layer than C: a key keeps its
// first place, and its later assignments join it there. The empty assignment stays visible as an
// entry of its own.
const std::vector<SearchCase> kSearchCases = {
    {"the example: higher copies win, drop-ins in name order", kExample,
     "usr/lib/foo.conf overridden\netc/foo.conf read\nusr/lib/foo.conf.d/a.conf overridden\n"
     "etc/foo.conf.d/a.conf read\nrun/foo.conf.d/b.conf read\nusr/lib/foo.conf.d/c.conf read\n",
     "[Main]\n  A=etc\n  List=y\n  List=\n  List=z\n  C=etc-a\n  D=c\n[Other]\n  E=1\n"},
    {"an empty main file masks the one below and keeps its drop-ins",
     {{"usr/lib/foo.conf", "[Main]\nA=lib\n"}, {"etc/foo.conf", ""}, {"usr/lib/foo.conf.d/a.conf", "[Main]\nC=1\n"}},
     "usr/lib/foo.conf overridden\netc/foo.conf masked\nusr/lib/foo.conf.d/a.conf read\n",
     "[Main]\n  C=1\n"},
    {"an empty drop-in masks the one of its name below",
     {{"usr/lib/foo.conf.d/a.conf", "[Main]\nC=1\n"},
      {"run/foo.conf.d/a.conf", ""},
      {"usr/lib/foo.conf.d/b.conf", "[Main]\nD=2\n"}},
     "etc/foo.conf missing\nusr/lib/foo.conf.d/a.conf overridden\nrun/foo.conf.d/a.conf masked\n"
     "usr/lib/foo.conf.d/b.conf read\n",
     "[Main]\n  D=2\n"},
#ifndef _WIN32
    {"a link to /dev/null masks the main file",
     {{"usr/lib/foo.conf", "[Main]\nA=lib\n"},
      {"run/foo.conf", "@null"},
      {"usr/lib/foo.conf.d/a.conf", "[Main]\nC=1\n"}},
     "usr/lib/foo.conf overridden\nrun/foo.conf masked\nusr/lib/foo.conf.d/a.conf read\n",
     "[Main]\n  C=1\n"},
    {"a link to /dev/null masks a drop-in",
     {{"usr/lib/foo.conf", "[Main]\nA=lib\n"},
      {"usr/lib/foo.conf.d/a.conf", "[Main]\nC=1\n"},
      {"etc/foo.conf.d/a.conf", "@null"}},
     "usr/lib/foo.conf read\nusr/lib/foo.conf.d/a.conf overridden\netc/foo.conf.d/a.conf masked\n",
     "[Main]\n  A=lib\n"},
#endif
    {"no copy at all: the highest folder's main file is missing", {}, "etc/foo.conf missing\n", ""},
    {"global keys of a drop-in stand first, as in a file",
     {{"usr/lib/foo.conf", "[Main]\nA=1\n"}, {"etc/foo.conf.d/a.conf", "G=1\n[Main]\nA=2\n"}},
     "usr/lib/foo.conf read\netc/foo.conf.d/a.conf read\n",
     "[]\n  G=1\n[Main]\n  A=1\n  A=2\n"},
};

TEST(Layers, SearchListsAndMergesAsTheFoldersSay)
{
    for (const SearchCase& c : kSearchCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The files must exist before the load, since the expected states depend on which copies
        // are found.
        make_root(dir, c.files);
        IniStore* store = ini_store_new();
        add_foo(store, dir);
        ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1) << ini_store_last_error_reason(store);
        // The listing shows which files were chosen and the dump what they gave, so a wrong choice
        // of file can be told from a wrong merge.
        EXPECT_EQ(listing(store, dir), c.layers);
        EXPECT_EQ(dump_store(store), c.view);
        // The view writes as one file.
        EXPECT_EQ(ini_store_format(store, nullptr, 0) > 0, c.view[0] != '\0') << ini_store_last_error_reason(store);
        ini_store_free(store);
    }
}

TEST(Layers, OriginsAndTheListRuleFollowLayerThenLineOrder)
{
    TempDir dir;
    make_root(dir, kExample);
    IniStore* store = ini_store_new();
    add_foo(store, dir);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
    EXPECT_STREQ(ini_store_value(store, "Main", "List"), "z");
    IniOrigin origins[4];
    // Three assignments count, the empty one among them; the load keeps all of them and not just
    // the one that wins. The ASSERT also guards the loop below, which reads three elements.
    ASSERT_EQ(ini_store_find_origins(store, "Main", "List", origins, 4), 3u);
    std::string shown;
    for (const IniOrigin& o : std::vector<IniOrigin>(origins, origins + 3)) {
        // Overridden files take a layer number too. The two main files are 0 and 1, the two copies
        // of a.conf 2 and 3, so b.conf is layer 4 although it is the third file read.
        shown += std::string(o.fileName).substr(dir.path().size() + 1) + ":" + std::to_string(o.line) + " layer " +
                 std::to_string(o.layer) + (o.wins != 0 ? " wins" : "") + "\n";
    }
    EXPECT_EQ(shown, "etc/foo.conf:3 layer 1\nrun/foo.conf.d/b.conf:2 layer 4\nrun/foo.conf.d/b.conf:3 layer 4 wins\n");
    // As snprintf: the count whatever the room.
    EXPECT_EQ(ini_store_find_origins(store, "Main", "List", origins, 1), 3u);
    // With room for one, the array gets the first assignment in layer order, List=y, and not the
    // winning one.
    EXPECT_EQ(origins[0].wins, 0);
    const char* list[4] = {};
    // An empty assignment clears the list gathered so far, across files: y from etc/foo.conf is
    // dropped by the List= in b.conf, which leaves z.
    ASSERT_EQ(ini_store_read_list(store, "Main", "List", list, 4), 1u);
    EXPECT_STREQ(list[0], "z");
    // Each entry of the view knows its file and line.
    const IniEntry* d = ini_find_entry(ini_store_find_section(store, "Main"), "D");
    // The line is counted within c.conf, where D follows the header, and not within the merged
    // view.
    EXPECT_EQ(ini_entry_line(d), 2);
    EXPECT_EQ(std::string(ini_entry_file(store, d)), dir.file("usr/lib/foo.conf.d/c.conf"));
    ini_store_free(store);

    // A store of one file answers the same calls, its layer 0.
    std::string one = dir.file("one.ini");
    write_bytes(one, "[s]\nk=1\nk=\nk=2\nk=3\n");
    store = ini_store_new();
    ASSERT_EQ(ini_store_load_with(store, one.c_str(), INI_READ_COMMON), 1);
    // Room for one item but a count of 2: the return value tells how large the array would have to
    // be.
    ASSERT_EQ(ini_store_read_list(store, "s", "k", list, 1), 2u);
    EXPECT_STREQ(list[0], "2");
    ASSERT_EQ(ini_store_find_origins(store, "s", "k", origins, 4), 4u);
    EXPECT_EQ(origins[3].line, 5);
    EXPECT_EQ(origins[3].wins, 1);
    EXPECT_EQ(std::string(origins[3].fileName), one);
    // An entry that no file holds yet has no line.
    ASSERT_EQ(ini_store_set_value(store, "s", "new", "1"), 1);
    const IniEntry* added = ini_find_entry(ini_store_find_section(store, "s"), "new");
    EXPECT_EQ(ini_entry_line(added), 0);
    // The file of such an entry is an empty string and not null, so it can be printed or compared
    // without a check.
    EXPECT_STREQ(ini_entry_file(store, added), "");
    ini_store_free(store);
}

TEST(Layers, PlainLayersAndDropInFoldersLoadInOrder)
{
    TempDir dir;
    // 20-b.conf is created before 10-a.conf, so the expected order has to come from the names and
    // not from the order of creation.
    make_root(dir, {{"base.ini", "[s]\nk=base\nj=base\n"},
                    {"d/20-b.conf", "[s]\nk=b\n"},
                    {"d/10-a.conf", "[s]\nk=a\nj=a\n"},
                    {"d/sub.conf", "@folder"},
                    {"d/x.txt", "[s]\nk=x\n"}});
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_add_layer(store, dir.file("base.ini").c_str()), 1);
    // Adding a file that does not exist succeeds; it keeps its place in the listing as missing,
    // and the load does not fail over it.
    ASSERT_EQ(ini_store_add_layer(store, dir.file("none.ini").c_str()), 1);
    ASSERT_EQ(ini_store_add_dropins(store, dir.file("d").c_str(), ".conf"), 1);
    // A drop-in folder that does not exist is no error either, but unlike a missing plain layer it
    // leaves no line in the listing.
    ASSERT_EQ(ini_store_add_dropins(store, dir.file("absent").c_str(), ".conf"), 1);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
    EXPECT_EQ(listing(store, dir), "base.ini read\nnone.ini missing\nd/10-a.conf read\nd/20-b.conf read\n");
    // The last layer that holds the key wins: k goes base, a, b. 20-b.conf has no j, so j stays at
    // the value from 10-a.conf.
    EXPECT_STREQ(ini_store_value(store, "s", "k"), "b");
    EXPECT_STREQ(ini_store_value(store, "s", "j"), "a");
    // The strict format reads them too, keeping no lines; long texts merge whole.
    ASSERT_EQ(ini_store_load_layers(store, 0), 1);
    // With options 0 a key has one entry in the view, holding the last value, where
    // INI_READ_COMMON keeps every assignment as its own entry.
    EXPECT_EQ(dump_store(store), "[s]\n  k=b\n  j=a\n");
    std::string longValue(300, 'v');
    write_bytes(dir.file("d/30-c.conf"), "[s]\nj=" + longValue + "\n");
    // Added by its own path, so the check below does not depend on whether the load looks into the
    // folder d again.
    ASSERT_EQ(ini_store_add_layer(store, dir.file("d/30-c.conf").c_str()), 1);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON | INI_READ_LONG_TEXTS), 1);
    EXPECT_EQ(ini_store_value(store, "s", "j"), longValue);
    ini_store_free(store);
}

// A key alone stays one in the merged view: no value, and written alone.
TEST(Layers, BareKeysMergeWithoutAValue)
{
    TempDir dir;
    // "switch" has no equals sign, "k=" has one with nothing behind it; the merge has to keep the
    // two apart.
    make_root(dir, {{"base.ini", "[s]\nswitch\nk=\n"}, {"top.ini", "[s]\nother\n"}});
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_add_layer(store, dir.file("base.ini").c_str()), 1);
    ASSERT_EQ(ini_store_add_layer(store, dir.file("top.ini").c_str()), 1);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON | INI_READ_BARE_KEYS), 1);
    const IniSection* s = ini_store_find_section(store, "s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(s, "switch")), 0);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(s, "other")), 0);
    // An empty value is still a value, so this gives 1 where the keys alone give 0.
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(s, "k")), 1);
    char buffer[64] = {0};
    // The returned length leaves out the terminating zero. The two [s] sections come out as one,
    // with the keys of base.ini first.
    ASSERT_EQ(ini_store_format(store, buffer, sizeof buffer), std::strlen("[s]\nswitch\nk=\nother\n"));
    EXPECT_STREQ(buffer, "[s]\nswitch\nk=\nother\n");
    // An added key alone goes to the write layer, and where it would take.
    EXPECT_EQ(ini_store_add_bare_key(store, "s", "new"), 0);
    // The load alone does not choose a layer to write, so edits are refused until one is set.
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    ASSERT_EQ(ini_store_set_write_layer(store, dir.file("base.ini").c_str()), 1);
    // top.ini lies above base.ini and holds this key already, so the addition would change nothing
    // in the view. The error names the file and line that stand in the way.
    EXPECT_EQ(ini_store_add_bare_key(store, "s", "other"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_SHADOWED);
    EXPECT_EQ(std::string(ini_store_last_error_file(store)), dir.file("top.ini"));
    EXPECT_EQ(ini_store_last_error_line(store), 2);
    // No layer above base.ini holds "new", so this edit takes effect and is accepted.
    ASSERT_EQ(ini_store_add_bare_key(store, "s", "new"), 1);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(ini_store_find_section(store, "s"), "new")), 0);
    ASSERT_EQ(ini_store_save(store), 1);
    // The save writes the layer's own content and not the merged view: "other" from top.ini must
    // not turn up here.
    EXPECT_EQ(read_bytes(dir.file("base.ini")).value_or(""), "[s]\nswitch\nk=\nnew\n");
    EXPECT_EQ(read_bytes(dir.file("top.ini")).value_or(""), "[s]\nother\n");
    ini_store_free(store);
}

TEST(Layers, FailedLoadTellsTheFileAndLineAndKeepsTheStore)
{
    TempDir dir;
    make_root(dir, {{"a.ini", "[s]\nk=1\n"}, {"b.ini", "[s]\nk=2\nno separator\n"}});
    IniStore* store = ini_store_new();
    // The length is that of the text without its terminating zero: 6 bytes for the header line and
    // 4 for x=1, 10 together.
    ASSERT_EQ(ini_store_load_buffer_with(store, "[old]\nx=1\n", 10, INI_READ_COMMON), 1);
    ASSERT_EQ(ini_store_add_layer(store, dir.file("a.ini").c_str()), 1);
    ASSERT_EQ(ini_store_add_layer(store, dir.file("b.ini").c_str()), 1);
    EXPECT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 0);
    EXPECT_EQ(ini_store_last_error(store), INI_ERROR_LOAD);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_EQUALS);
    // Lines are counted from the start of the failing file; the two lines of a.ini before it do
    // not add to the number.
    EXPECT_EQ(ini_store_last_error_line(store), 3);
    EXPECT_EQ(std::string(ini_store_last_error_file(store)), dir.file("b.ini"));
    // All or nothing: a.ini and the first two lines of b.ini were good, yet none of their values
    // may replace what the store held.
    EXPECT_EQ(dump_store(store), "[old]\n  x=1\n");
    ini_store_free(store);
}

// A file's bytes and inode, to tell that it was neither written nor replaced.
struct Snapshot {
    std::string bytes;
    // Stays 0 on Windows, where the comparison then rests on the bytes alone. Elsewhere it reveals
    // a file replaced by a new one with the same content.
    unsigned long long inode;
    bool operator==(const Snapshot& o) const { return bytes == o.bytes && inode == o.inode; }
};

// A path as the snapshot names it, whichever separators it was given with.
std::string normal(const std::filesystem::path& path) { return path.lexically_normal().generic_string(); }

// Folders are not recorded, so a folder made by a save does not count as a change; a new file
// does.
std::map<std::string, Snapshot> snapshot(const TempDir& dir)
{
    std::map<std::string, Snapshot> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (e.is_regular_file()) {
            unsigned long long inode = 0;
#ifndef _WIN32
            struct stat status;
            if (stat(e.path().string().c_str(), &status) == 0) {
                inode = status.st_ino;
            }
#endif
            // The key is normalised so that it can be compared with the target path of the edit
            // test. If a listed file cannot be read, value() throws and the test fails.
            out[normal(e.path())] = {read_bytes(e.path().string()).value(), inode};
        }
    }
    return out;
}

// Which store call a row makes. ADD_VALUE_TO adds one more assignment to a key, RESET leaves a
// single empty one, and ADD_KEY adds a key as a new entry.
enum LayerEdit { SET_VALUE, ADD_VALUE_TO, RESET, REMOVE, ADD_KEY };

struct EditCase {
    const char* name;
    const char* writeLayer; // under the root; null for none
    LayerEdit edit;
    const char* key; // of [Main]
    const char* value;
    int result;
    // May be 0 beside a result of 0: removing a key that is not there changes nothing but sets no
    // reason.
    int reason;
    const char* blockingFile; // under the root, for a shadowed edit
    // Compared when blockingFile is set; the other rows leave it at 0.
    int blockingLine;
    const char* written;   // the write layer's bytes after the save; null: unchanged or absent
    // Empty both for a key that was reset and for one that is gone, since ini_store_value gives ""
    // for either.
    const char* reread;    // the key's value read back from the layers
    bool withoutRunFolder; // run/foo.conf.d does not exist before the save
};

const std::vector<EditCase> kEditCases = {
    {"a set in an existing layer", "etc/foo.conf.d/a.conf", SET_VALUE, "C", "new", 1, 0, nullptr, 0,
     "# local\n[Main]\nC = new\n\n# end\n", "new", false},
    {"an add of a key to an existing layer", "etc/foo.conf.d/a.conf", ADD_KEY, "F", "1", 1, 0, nullptr, 0,
     "# local\n[Main]\nC = etc-a\nF = 1\n\n# end\n", "1", false},
    {"an added value in the top layer", "run/foo.conf.d/b.conf", ADD_VALUE_TO, "List", "w", 1, 0, nullptr, 0,
     "[Main]\nList=\nList=z\nList=w\n", "w", false},
    {"a set shadowed by a drop-in above", "etc/foo.conf", SET_VALUE, "C", "x", 0, INI_REASON_SHADOWED,
     "etc/foo.conf.d/a.conf", 3, nullptr, "etc-a", false},
    {"an add shadowed by a drop-in above", "etc/foo.conf", ADD_VALUE_TO, "List", "x", 0, INI_REASON_SHADOWED,
     "run/foo.conf.d/b.conf", 3, nullptr, "z", false},
    {"an added value in a new drop-in", "etc/foo.conf.d/z.conf", ADD_VALUE_TO, "List", "w", 1, 0, nullptr, 0,
     "[Main]\nList=w\n", "w", false},
    {"a reset in a new drop-in", "etc/foo.conf.d/z.conf", RESET, "List", nullptr, 1, 0, nullptr, 0, "[Main]\nList=\n",
     "", false},
    {"a new drop-in in a folder made by the save", "run/foo.conf.d/zz.conf", SET_VALUE, "D", "run", 1, 0, nullptr, 0,
     "[Main]\nD=run\n", "run", true},
    {"a removal that leaves nothing below to show", "etc/foo.conf.d/a.conf", REMOVE, "C", nullptr, 1, 0, nullptr, 0,
     "# local\n[Main]\n\n# end\n", "", false},
    {"a removal from a new drop-in, which makes no file", "etc/foo.conf.d/z.conf", REMOVE, "Nope", nullptr, 0, 0,
     nullptr, 0, nullptr, "", false},
    {"a removal that a lower layer would show through", "run/foo.conf.d/b.conf", REMOVE, "List", nullptr, 0,
     INI_REASON_SHADOWED, "etc/foo.conf", 3, nullptr, "z", false},
    {"a reset where the removal is refused", "run/foo.conf.d/b.conf", RESET, "List", nullptr, 1, 0, nullptr, 0,
     "[Main]\nList=\n", "", false},
    {"a set with no write layer", nullptr, SET_VALUE, "A", "x", 0, INI_REASON_NO_LAYER, nullptr, 0, nullptr, "etc",
     false},
};

TEST(Layers, EditsChangeTheWriteLayerAloneAndOnlyWhereTheyTake)
{
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A copy, because a row may take an entry out and kExample serves the other rows and
        // tests.
        std::vector<RootFile> files = kExample;
        if (c.withoutRunFolder) {
            // Entry 4 is run/foo.conf.d/b.conf, the one file under run, so without it the save has
            // to create run as well. The index must follow any change in the order of kExample.
            files.erase(files.begin() + 4);
        }
        make_root(dir, files);
        // Taken before a store exists, so a file touched by the load would show as well as one
        // touched by the save.
        std::map<std::string, Snapshot> before = snapshot(dir);
        IniStore* store = ini_store_new();
        add_foo(store, dir);
        ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
        // Brought to the same form as the keys of the snapshot. With no write layer it is empty
        // and matches no path, so every file is then compared.
        std::string target = c.writeLayer != nullptr ? normal(dir.file(c.writeLayer)) : "";
        if (c.writeLayer != nullptr) {
            ASSERT_EQ(ini_store_set_write_layer(store, dir.file(c.writeLayer).c_str()), 1);
        }
        int result = 0;
        switch (c.edit) {
        case SET_VALUE:
            result = ini_store_set_value(store, "Main", c.key, c.value);
            break;
        case ADD_VALUE_TO:
            result = ini_store_add_value(store, "Main", c.key, c.value);
            break;
        case RESET:
            result = ini_store_reset_value(store, "Main", c.key);
            break;
        case REMOVE:
            result = ini_store_remove_entry(store, "Main", c.key);
            break;
        case ADD_KEY:
            result = ini_store_add_entry(store, "Main", c.key, c.value, "");
            break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason);
        if (c.blockingFile != nullptr) {
            EXPECT_EQ(std::string(ini_store_last_error_file(store)), dir.file(c.blockingFile));
            EXPECT_EQ(ini_store_last_error_line(store), c.blockingLine);
        }
        if (c.writeLayer != nullptr) {
            // A refused edit does not make the save fail. It has nothing to write then, and the
            // snapshot checks that the file was not even replaced.
            EXPECT_EQ(ini_store_save(store), 1) << ini_store_last_error_reason(store);
        } else {
            EXPECT_EQ(ini_store_save(store), 0);
            EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
        }
        ini_store_free(store);
        std::map<std::string, Snapshot> after = snapshot(dir);
        for (const auto& [path, was] : before) {
            // The target is skipped just when new bytes are expected for it; after a refused edit
            // it must be as untouched as the rest.
            if (path != target || c.written == nullptr) {
                EXPECT_TRUE(after.count(path) == 1 && after[path] == was) << path;
            }
        }
        if (c.written != nullptr) {
            EXPECT_EQ(read_bytes(target).value_or("(none)"), c.written);
        } else if (before.count(target) == 0) {
            EXPECT_FALSE(read_bytes(target).has_value());
        }
        // The loop above looks at files that were there before, so a stray new one is caught here
        // by the count. kExample makes 8 files; a new z.conf gives 9, and any other extra file
        // fails.
        EXPECT_EQ(after.size(), before.size() + (c.written != nullptr && before.count(target) == 0 ? 1 : 0));
        // A second store reads the files again, so the value checked is the one that reached the
        // disk and not one kept in memory.
        IniStore* reread = ini_store_new();
        add_foo(reread, dir);
        ASSERT_EQ(ini_store_load_layers(reread, INI_READ_COMMON), 1);
        EXPECT_STREQ(ini_store_value(reread, "Main", c.key), c.reread);
        ini_store_free(reread);
    }
}

TEST(Layers, WriteLayerMustBeOneWhereEditsTake)
{
    TempDir dir;
    make_root(dir, kExample);
    IniStore* store = ini_store_new();
    add_foo(store, dir);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
    // In turn: a main file hidden by etc's copy, a drop-in hidden the same way, a new drop-in that
    // etc's a.conf would hide, a name without the suffix, and a folder outside the search. An edit
    // in any of them would not show in the view.
    for (const char* refused : {"usr/lib/foo.conf", "usr/lib/foo.conf.d/a.conf", "run/foo.conf.d/a.conf",
                                "etc/foo.conf.d/z.txt", "elsewhere/z.conf"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(ini_store_set_write_layer(store, dir.file(refused).c_str()), 0);
        EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    }
    // A layer listed since the load holds nothing yet: it takes edits from the next load.
    std::string late = dir.file("late.ini");
    write_bytes(late, "[Main]\nA=late\n");
    ASSERT_EQ(ini_store_add_layer(store, late.c_str()), 1);
    // Accepted at once because the file is listed; the refusal comes with the first edit.
    ASSERT_EQ(ini_store_set_write_layer(store, late.c_str()), 1);
    EXPECT_EQ(ini_store_set_value(store, "Main", "A", "x"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    EXPECT_EQ(ini_store_save(store), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    // The new layer was added last and so lies above etc/foo.conf, which also assigns A. That is
    // why the same edit, refused before, is now accepted.
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
    ASSERT_EQ(ini_store_set_value(store, "Main", "A", "x"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(late).value_or(""), "[Main]\nA=x\n");
    ini_store_free(store);
}

// Once saved, a new drop-in is a file like any other: a later save writes
// it, emptied too, and the listing says it was read.
TEST(Layers, NewDropInOnceSavedIsWrittenAgain)
{
    TempDir dir;
    make_root(dir, kExample);
    IniStore* store = ini_store_new();
    add_foo(store, dir);
    std::string made = dir.file("etc/foo.conf.d/z.conf");
    // Set before the load and for a file that does not exist; the name and folder fit the search,
    // which is enough.
    ASSERT_EQ(ini_store_set_write_layer(store, made.c_str()), 1);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
    ASSERT_EQ(ini_store_set_value(store, "New", "k", "1"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(made).value_or(""), "[New]\nk=1\n");
    EXPECT_EQ(listing(store, dir).find("etc/foo.conf.d/z.conf read\n") != std::string::npos, true)
        << listing(store, dir);
    ASSERT_EQ(ini_store_remove_section(store, "New"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    // The save leaves an empty file instead of deleting it; the fallback text tells an empty file
    // from a missing one.
    EXPECT_EQ(read_bytes(made).value_or("(none)"), "");
    ini_store_free(store);
    IniStore* reread = ini_store_new();
    add_foo(reread, dir);
    ASSERT_EQ(ini_store_load_layers(reread, INI_READ_COMMON), 1);
    EXPECT_EQ(ini_store_find_section(reread, "New"), nullptr);
    ini_store_free(reread);
}

// The view merges the sections of a name, so no block of it can be named
// there; the write layer's own sections of a name keep edits by name out.
TEST(Layers, SectionBlocksMergeAndTheBlockCallsAreRefused)
{
    TempDir dir;
    // Two sections of one name within the write layer, a third below it in base.ini.
    const char* top = "[Peer]\nPublicKey=p1\n[Peer]\nPublicKey=p2\n";
    make_root(dir, {{"base.ini", "[Peer]\nPublicKey=p0\nAllowedIPs=a\n"}, {"top.ini", top}});
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_add_layer(store, dir.file("base.ini").c_str()), 1);
    ASSERT_EQ(ini_store_add_layer(store, dir.file("top.ini").c_str()), 1);
    ASSERT_EQ(ini_store_set_write_layer(store, dir.file("top.ini").c_str()), 1);
    ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON | INI_READ_SECTION_BLOCKS), 1);
    // The last assignment wins across the merged blocks, p0, p1, p2 in layer and line order.
    EXPECT_STREQ(ini_store_value(store, "Peer", "PublicKey"), "p2");
    IniSection* peer = ini_store_find_block(store, "Peer", 0);
    ASSERT_NE(peer, nullptr);
    // Three [Peer] sections in the files are one in the view, so there is no second block to find.
    EXPECT_EQ(ini_store_find_block(store, "Peer", 1), nullptr);
    // A write layer is set, yet the reason is INI_REASON_NO_LAYER: a block of the merged view
    // belongs to no single layer that could take the edit. The other block calls below are refused
    // alike.
    EXPECT_EQ(ini_store_set_block_value(store, peer, "k", "v"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    EXPECT_EQ(ini_store_add_block_value(store, peer, "k", "v"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    EXPECT_EQ(ini_store_remove_block_entry(store, peer, "AllowedIPs"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    EXPECT_EQ(ini_store_remove_block(store, peer), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    EXPECT_EQ(ini_store_add_block(store, "Peer", ""), nullptr);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_LAYER);
    // Endpoint is assigned nowhere, so nothing shadows it. It is refused because top.ini has two
    // [Peer] sections and the name does not say which should get the key.
    EXPECT_EQ(ini_store_set_value(store, "Peer", "Endpoint", "x"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_SEVERAL_SECTIONS);
    EXPECT_EQ(ini_store_save(store), 1);
    // After six refused edits the save succeeds and the file must hold the same bytes as before.
    EXPECT_EQ(read_bytes(dir.file("top.ini")).value_or(""), top);
    EXPECT_STREQ(ini_store_value(store, "Peer", "AllowedIPs"), "a");
    ini_store_free(store);
}

// An assignment and its line, as a scan reports it and as a store holds it.
struct Placed {
    std::string section, key;
    int line;
    bool operator==(const Placed& o) const { return section == o.section && key == o.key && line == o.line; }
    // Orders by line alone, which serves for sorting the entries of one section read from one
    // file. It is not in step with ==, which compares the names too.
    bool operator<(const Placed& o) const { return line < o.line; }
};
using PlacedSections = std::vector<std::pair<std::string, std::vector<Placed>>>;

// The assignments that a scan reports, grouped under their section's first
// appearance, as a store read with options holds them.
int collect_placed(void* user, const IniScanEvent* e)
{
    // Other events are passed over, so a section without entries is not recorded; placed_entries
    // adds nothing for such a section either, and the two lists agree.
    if (e->kind == INI_SCAN_ENTRY) {
        auto* sections = static_cast<PlacedSections*>(user);
        // The texts are taken by pointer and length, so nothing here relies on a terminating zero.
        std::string name(e->section, e->sectionLength);
        auto at = std::find_if(sections->begin(), sections->end(), [&name](const auto& s) { return s.first == name; });
        if (at == sections->end()) {
            sections->push_back({name, {}});
            // push_back may move the elements and make the old iterator invalid, so it is taken
            // afresh.
            at = sections->end() - 1;
        }
        at->second.push_back({name, std::string(e->key, e->keyLength), e->line});
    }
    return 1;
}

// Every entry of `store` with its line, section by section; `byLine` puts
// each section's in line order (the view of layers puts a key's
// assignments together).
std::vector<Placed> placed_entries(const IniStore* store, bool byLine)
{
    std::vector<Placed> out;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        std::vector<Placed> section;
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            section.push_back({ini_section_name(s), ini_entry_key(e), ini_entry_line(e)});
        }
        if (byLine) {
            std::stable_sort(section.begin(), section.end());
        }
        out.insert(out.end(), section.begin(), section.end());
    }
    return out;
}

TEST(LayersDifferential, EntryLinesAreTheScansOverFixturesAndCorpora)
{
    std::vector<std::filesystem::path> files = fixture_files(INI_SOURCE_DIR);
    const unsigned optionSets[] = {INI_READ_COMMON,
                                   INI_READ_COMMON | INI_READ_LONG_TEXTS,
                                   INI_READ_COMMON | INI_READ_INLINE_COMMENTS,
                                   INI_READ_BLANK_LINES | INI_READ_CONTINUATION,
                                   INI_READ_COMMON | INI_READ_BARE_KEYS,
                                   INI_READ_CONTINUATION | INI_READ_BARE_KEYS};
    int entries = 0;
    for (const auto& path : files) {
        std::string bytes = read_bytes(path.string()).value();
        for (unsigned options : optionSets) {
            SCOPED_TRACE(path.filename().string() + " options " + std::to_string(options));
            PlacedSections sections;
            // Cleared first, so a reason of 0 after the scan means that no line failed.
            IniScanError error{};
            // The result is not looked at: files that fail are compared as well, by the entries
            // reported before the failing line.
            ini_scan_buffer(bytes.data(), bytes.size(), options, collect_placed, &sections, &error);
            std::vector<Placed> scanned;
            for (const auto& s : sections) {
                scanned.insert(scanned.end(), s.second.begin(), s.second.end());
            }
            IniStore* store = ini_store_new();
            ini_store_load_buffer_with(store, bytes.data(), bytes.size(), options);
            // Holds for a failed load too, so a load from a buffer has to leave the entries before
            // the failing line in the store, unlike a failed load of layers. The order is compared
            // as it stands, without sorting.
            EXPECT_EQ(scanned, placed_entries(store, false));
            // The same file as the one layer of a store: its lines and its name.
            ASSERT_EQ(ini_store_add_layer(store, path.string().c_str()), 1);
            // Either outcome is checked against the scan: a load that succeeds needs a scan
            // without an error, and one that fails must name the line where the scan stopped.
            if (ini_store_load_layers(store, options) == 1) {
                EXPECT_EQ(error.reason, 0);
                EXPECT_EQ(scanned, placed_entries(store, true));
                for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
                    for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
                        EXPECT_EQ(ini_entry_file(store, e), path.string());
                    }
                }
            } else {
                EXPECT_EQ(ini_store_last_error_line(store), error.line);
            }
            entries += static_cast<int>(scanned.size());
            ini_store_free(store);
        }
    }
    // Without any fixture files the loops would check nothing and the test would pass; this makes
    // it fail.
    EXPECT_GT(entries, 0);
}

} // namespace
