// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/system.h"

// Carries a parsed call to a loaded store and back: it reads one file, standard input or a stack
// of layers, finds the section an edit is meant for, and writes the result. load_call parts the
// two ways of loading, by layers or by one name; lock_and_load puts the lock before either, so
// that nobody else's save falls between the read and the write. Steps that can fail print their
// own message on standard error and return an exit status, which the caller only has to pass on.
// Standard output is left to data.
int usage_error(const std::string& what, const Command* command)
{
    std::string line = command != nullptr
                           ? std::string("usage: inifile ") + command->name + " " + command->arguments +
                                 " [OPTION]... (inifile " + command->name + " --help)\n"
                           : std::string("usage: inifile COMMAND [OPTION]... ARGUMENT... (inifile --help)\n");
    std::fprintf(stderr, "inifile: %s\n%s", what.c_str(), line.c_str());
    return kUsage;
}

// Written by length rather than as a C string, so that a NUL byte inside the text does not end the
// output.
void out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string read_all(std::FILE* file)
{
    std::string bytes;
    char block[65536];
    std::size_t got = 0;
    // Each round appends just the count that fread gave, so a short last block adds no leftovers
    // of the block before it, and NUL bytes are kept.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.append(block, got);
    }
    return bytes;
}

std::string where(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }

std::string reason_text(int reason)
{
    std::string text(ini_reason_text(reason));
    if (reason == INI_REASON_TEXT_TOO_LONG) {
        text += " (a name, key, value or comment holds at most " + std::to_string(INI_TEXT_MAX) + " bytes)";
    }
    return text;
}

std::string reason_of(const inifile::Store& store)
{
    inifile::Error error = store.error();
    std::string text = reason_text(error.reason);
    // A shadowed change is refused because of an assignment elsewhere, so the place of that one is
    // added; the other reasons are told without a place here, and the load functions put it in
    // front themselves.
    if (error.reason == INI_REASON_SHADOWED && !error.file.empty()) {
        text += " (" + where(std::string(error.file), error.line) + ")";
    }
    return text;
}

// Lists the files in the store's layers without loading them; load_layers goes on from there.
// Options are taken in the order of the command line, which is the order of the layers, lowest
// first.
int add_layers(inifile::Store* store, const Call& call)
{
    inifile::Layers layers(*store);
    auto refused = [&](const std::string& what) {
        std::fprintf(stderr, "inifile: %s: cannot list its layers: %s\n", what.c_str(), reason_of(*store).c_str());
        return kFailed;
    };
    // Without layer options the named file becomes the only layer, so that a caller can treat both
    // kinds of call alike.
    if (!call.layered()) {
        return layers.file(call.args[0]) ? kDone : refused(call.args[0]);
    }
#ifdef _WIN32
    const char part = ';';
#else
    const char part = ':';
#endif
    const std::string* given = call.value("--dirs");
    std::string dirs =
        given != nullptr ? *given : std::string("/etc") + part + "/run" + part + "/usr/local/lib" + part + "/usr/lib";
    // The root without a "/" at its end, so that each folder's name has one
    // "/" where they join, as --to must give it.
    const std::string* rootGiven = call.value("--root");
    std::string root = rootGiven != nullptr ? *rootGiven : "";
    // A root of "/" ends up empty, the same as no root; "/img//" becomes "/img".
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    std::vector<std::string> folders;
    for (std::size_t begin = 0; begin <= dirs.size();) {
        // A missing separator gives npos, which min turns into the end of the text. For
        // "/etc:/run" the parts end at 4 and 9; begin is then 10, past the size, and the loop
        // stops. Empty parts, as in "a::b", are dropped below.
        std::size_t end = std::min(dirs.find(part, begin), dirs.size());
        std::string dir = dirs.substr(begin, end - begin);
        if (!dir.empty()) {
            // With the root "/img", "/etc" becomes "/img/etc" and "conf" becomes "/img/conf";
            // without a root both stay as they were given.
            folders.push_back(root.empty() || dir[0] == '/' ? root + dir : std::string(root).append("/").append(dir));
        }
        begin = end + 1;
    }
    // The views point into the strings of folders, which must therefore not change or go away
    // until the searches below are done.
    std::vector<std::string_view> views(folders.begin(), folders.end());
    // The folders were settled before this loop, so --dirs and --root hold for each --search, even
    // one that stands before them on the command line. Options that name no layer pass through
    // with listed still true.
    for (const auto& [name, value] : call.options) {
        bool listed = true;
        if (name == "--layer") {
            listed = layers.file(value);
        } else if (name == "--dropins") {
            listed = layers.file(value) && layers.dropins(value + ".d", ".conf");
        } else if (name == "--search") {
            listed = layers.search(views, value, ".conf");
        }
        if (!listed) {
            return refused(value);
        }
    }
    return kDone;
}

std::vector<inifile::Layer> layers_of(const inifile::Store& store)
{
    std::vector<inifile::Layer> layers;
    IniLayerInfo info{};
    // Any result but 1 ends the walk, so the index needs no count of the layers beforehand.
    for (int i = 0; ini_store_layer(store.c_store(), i, &info) == 1; ++i) {
        layers.push_back({info.fileName, info.state});
    }
    return layers;
}

int load_layers(inifile::Store* store, const Call& call)
{
    // The test relies on kDone being 0: any other status has already been told to the user and
    // goes straight up.
    if (int status = add_layers(store, call)) {
        return status;
    }
    inifile::Layers layers(*store);
    const std::string* to = call.value("--to");
    // The layer to change is picked after the list is complete, since --to is matched against it,
    // and before the load, so that a wrong name fails without reading the files.
    if (to != nullptr && !layers.write_to(*to)) {
        std::fprintf(stderr,
                     "inifile: %s: no layer to change: --to takes a file that inifile layers lists as read or "
                     "missing, or a new drop-in in one of their folders\n",
                     to->c_str());
        return kFailed;
    }
    if (!layers.load(call.readOptions())) {
        inifile::Error error = store->error();
        // An error that names no file is told under the call's first argument, which
        // run_command_line filled with the --to file or the first layer named.
        std::string file = error.file.empty() ? call.args[0] : std::string(error.file);
        std::fprintf(stderr, "inifile: %s: %s\n", where(file, error.line).c_str(), reason_of(*store).c_str());
        return kCannotLoad;
    }
    return kDone;
}

// missingIsEmpty and keep count for a single file alone; the layered path does not use them.
int load_call(inifile::Store* store, const Call& call, bool missingIsEmpty, Keep keep)
{
    return call.layered() ? load_layers(store, call)
                          : load(store, call.args[0], call.readOptions(), missingIsEmpty, keep);
}

// Fills bytes only when standard input is read into memory here, which lets load try the same
// input a second time. In every other case bytes is left as it was.
bool load_from(inifile::Store* store, const std::string& file, unsigned options, std::string* bytes, Keep keep)
{
    if (file == "-") {
        // Read as it comes where the system names it, so that a failing
        // line ends the read; the bytes are then not kept.
        if (const char* input = standard_input_name()) {
            return store->load(input, options);
        }
        *bytes = read_all(stdin);
        return store->load_buffer(*bytes, options);
    }
    // No section named in keep means the whole file is loaded; otherwise toEdit chooses between
    // the load that an edit needs and the one for reading a section.
    if (keep.only == nullptr) {
        return store->load(file, options);
    }
    return keep.toEdit ? store->load_for_edit(file, *keep.only, options)
                       : store->load_section(file, *keep.only, options);
}

int load(inifile::Store* store, const std::string& file, unsigned options, bool missingIsEmpty, Keep keep)
{
    std::string bytes;
    if (load_from(store, file, options, &bytes, keep)) {
        return kDone;
    }
    // Only a file that is not there counts as empty; one that exists but fails to load is still an
    // error, so that an edit cannot replace it with a nearly empty one.
    if (missingIsEmpty && store->error().reason == INI_REASON_FILE_NOT_FOUND) {
        return kDone;
    }
    std::string remedy;
    if (options == inifile::strict && store->error().line > 0) {
        // Only the strict format fails where the common dialect reads the
        // file: then there is one thing to do.
        inifile::Store common;
        // Input read through the system's name is used up and was not kept, so the second try is
        // left out there. It runs on a store of its own, which leaves the first error in *store
        // for the message below.
        bool kept = file != "-" || standard_input_name() == nullptr;
        bool reads = kept && (file == "-" ? common.load_buffer(bytes, kDialect) : common.load(file, kDialect));
        remedy = reads ? " (without --strict, the file is read as INI files commonly are)" : "";
    }
    std::fprintf(stderr, "inifile: %s: %s%s\n", where(file, store->error().line).c_str(), reason_of(*store).c_str(),
                 remedy.c_str());
    return kCannotLoad;
}

// The caller owns the lock and must keep it alive until after its save, because the lock goes when
// the object does. With layers, args[0] is the --to file, so the layer that changes is the one
// locked.
int lock_and_load(FileLock* lock, inifile::Store* store, const Call& call, bool missingIsEmpty, const std::string* only)
{
    const std::string& file = call.args[0];
    if (file != "-" && !lock->acquire(file.c_str())) {
        std::fprintf(stderr, "inifile: %s: cannot lock: %s\n", file.c_str(), std::strerror(errno));
        return kFailed;
    }
    return load_call(store, call, missingIsEmpty, Keep{only, true});
}

void tell_change(const std::string& file, bool changed)
{
    std::fprintf(stderr, "inifile: %s: %s\n", file.c_str(), changed ? "changed" : "unchanged");
}

int save(inifile::Store* store, const std::string& file, bool verbose)
{
    // A save that leaves the file's bytes as they are writes nothing: the
    // file keeps its number and times, and so it is known to be unchanged.
    FileState before = verbose && file != "-" ? file_state(file.c_str()) : FileState{};
    if (file == "-") {
        // Only an empty store has an empty form; any other is empty when refused.
        std::string text = store->format();
        if (!text.empty() || store->empty()) {
            out(text);
            return kDone;
        }
    } else if (store->save()) {
        if (verbose) {
            // The state is read again after the save and compared with the one before it. An empty
            // state before counts as a change too, as there was nothing to compare with.
            tell_change(file, !(file_state(file.c_str()) == before) || before == FileState{});
        }
        return kDone;
    }
    std::fprintf(stderr, "inifile: %s: not saved: %s\n", file.c_str(), reason_of(*store).c_str());
    return kFailed;
}

int count_blocks(const inifile::Store& store, const std::string& name)
{
    int count = 0;
    // Blocks are numbered from 0 without gaps, so the first index that gives none is also the
    // count.
    while (store.block(name, count)) {
        ++count;
    }
    return count;
}

// Without --block and --where it returns kDone and leaves picked as it was, so the caller has to
// look at picked as well as at the status.
int pick_block(const inifile::Store& store, const Call& call, const std::string& name,
               std::optional<inifile::Section>* picked)
{
    const std::string& file = call.args[0];
    int count = count_blocks(store, name);
    if (const std::string* number = call.value("--block")) {
        // The options' check let through a number from 1 on, or "new".
        int index = std::stoi(*number) - 1;
        *picked = store.block(name, index);
        if (!*picked) {
            std::fprintf(stderr, "inifile: %s: no section [%s] number %s: %d hold the name\n", file.c_str(),
                         name.c_str(), number->c_str(), count);
            return kFailed;
        }
        return kDone;
    }
    const std::string* pair = call.value("--where");
    if (pair == nullptr) {
        return kDone;
    }
    std::string key = pair->substr(0, pair->find('='));
    // The first "=" parts the two, so "a=b=c" means key "a" with value "b=c", and "a=" an empty
    // value. check_blocks has made sure that there is an "="; without one this substr would throw.
    std::string value = pair->substr(key.size() + 1);
    int matched = 0;
    for (int i = 0; i < count; ++i) {
        inifile::Section s = *store.block(name, i);
        inifile::Entries entries = s.entries();
        // One matching assignment is enough, and a section that repeats the pair still counts
        // once.
        if (std::any_of(entries.begin(), entries.end(),
                        [&](inifile::Entry e) { return e.key() == key && e.value() == value; })) {
            *picked = s;
            ++matched;
        }
    }
    // None and several are both refused. After several, picked holds the last match, so it is
    // cleared lest the caller change that one.
    if (matched != 1) {
        picked->reset();
        std::fprintf(stderr, "inifile: %s: %d of the %d sections [%s] have %s: --where picks one alone\n", file.c_str(),
                     matched, count, name.c_str(), pair->c_str());
        return kFailed;
    }
    return kDone;
}

int several_sections(const std::string& file, const std::string& name, int count)
{
    std::fprintf(stderr,
                 "inifile: %s: %d sections [%s]: --block N (from 1) or --where KEY=VALUE names the one to change\n",
                 file.c_str(), count, name.c_str());
    return kFailed;
}
