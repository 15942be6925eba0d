// SPDX-License-Identifier: MIT
// The commands that change a file: set, del and merge. Each locks the file
// across its load, change and save, and saves once or not at all.
#include <iterator>
#include <vector>

#include "cli/commands.h"
#include "cli/system.h"

namespace {

// Tells what of FILE, SECTION and KEY ("": the section alone) is absent,
// for --existing; kFailed.
int absent(const inifile::Store& store, const std::string& file, const std::string& section, const std::string& key,
           const char* remedy)
{
    std::string what;
    inifile::Error error = store.error();
    if (error.reason == INI_REASON_FILE_NOT_FOUND) {
        what = std::string(error.reason_text);
    } else if (key.empty() || !store.section(section)) {
        what = "no section [" + section + "]";
    } else {
        what = "no key " + key + " in [" + section + "]";
    }
    std::fprintf(stderr, "inifile: %s: %s%s\n", file.c_str(), what.c_str(), remedy);
    return kFailed;
}

// Whether the layer of a refused removal is below the one --to writes:
// then a lower layer's assignment would show through, which a reset hides.
bool shows_through(const inifile::Store& store, const Call& call)
{
    std::string refusing(store.error().file);
    int at = -1;
    int written = -1;
    std::vector<inifile::Layer> layers = layers_of(store);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        at = layers[i].file == refusing ? static_cast<int>(i) : at;
        written = layers[i].file == call.args[0] ? static_cast<int>(i) : written;
    }
    return at >= 0 && at < written;
}

// Tells that a removal of KEY ("": the section) was refused, with what
// takes instead where a lower layer would show through; kFailed.
int refused_removal(const inifile::Store& store, const Call& call, const std::string& key, const std::string& section)
{
    if (key.empty()) {
        std::fprintf(stderr, "inifile: %s: cannot remove [%s]: %s\n", call.args[0].c_str(), section.c_str(),
                     reason_of(store).c_str());
        return kFailed;
    }
    std::string remedy = store.error().reason == INI_REASON_SHADOWED && call.layered() && shows_through(store, call)
                             ? "; --reset leaves " + key + "= instead, which hides it"
                             : "";
    std::fprintf(stderr, "inifile: %s: cannot remove %s from [%s]: %s%s\n", call.args[0].c_str(), key.c_str(),
                 section.c_str(), reason_of(store).c_str(), remedy.c_str());
    return kFailed;
}

} // namespace

int run_set(const Call& call)
{
    const std::string& file = call.args[0];
    bool bare = call.has("--bare");
    if (call.args.size() == (bare ? 4u : 3u)) {
        return usage_error(bare ? "--bare takes no VALUE" : "missing argument", call.command);
    }
    if (bare && (call.has("--add") || call.has("--all"))) {
        return usage_error("--bare goes without --add and --all", call.command);
    }
    // A key alone is added by the section's name: one of several is not named.
    if (bare && (call.has("--block") || call.has("--where"))) {
        return usage_error("--bare goes without --block and --where", call.command);
    }
    FileLock lock;
    inifile::Store store;
    // The other sections' entries take no record: a save writes their lines
    // as they stand.
    const std::string& section = call.args[1];
    if (int status = lock_and_load(&lock, &store, call, true, &section)) {
        return status;
    }
    const std::string& key = call.args[2];
    const std::string value = bare ? "" : call.args[3];
    std::optional<inifile::Section> block;
    const std::string* number = call.value("--block");
    if (number != nullptr && *number == "new") {
        block = store.add_block(section);
        if (!block) {
            std::fprintf(stderr, "inifile: %s: cannot add a section [%s]: %s\n", file.c_str(), section.c_str(),
                         reason_of(store).c_str());
            return kFailed;
        }
    } else if (int status = pick_block(store, call, section, &block)) {
        return status;
    }
    int count = block ? 1 : count_blocks(store, section);
    if (count > 1) {
        return several_sections(file, section, count);
    }
    if (call.has("--existing") &&
        !(block ? static_cast<bool>(block->at(key)) : store.value(section, key).has_value())) {
        return absent(store, file, section, key, " (without --existing, set adds it)");
    }
    bool done = false;
    if (bare) {
        // A key alone already there stays as it stands; a key with a value
        // keeps it, as which one the user means is not clear.
        std::optional<inifile::Entry> found = store.entry(section, key);
        if (found && found->has_value()) {
            std::fprintf(stderr, "inifile: %s: cannot set %s in [%s] bare: it has a value (del it first)\n",
                         file.c_str(), key.c_str(), section.c_str());
            return kFailed;
        }
        done = found || store.add_bare_key(section, key);
    } else if (call.has("--add")) {
        done = block ? store.add(*block, key, value) : store.add(section, key, value);
    } else if (call.has("--all")) {
        done = store.replace(section, key, value);
    } else {
        done = block ? store.set(*block, key, value) : store.set(section, key, value);
    }
    if (!done) {
        bool several = store.error().reason == INI_REASON_SEVERAL_VALUES;
        std::fprintf(stderr, "inifile: %s: cannot set %s in [%s]: %s%s\n", file.c_str(), key.c_str(), section.c_str(),
                     reason_of(store).c_str(),
                     several ? " (--add adds one more, --all leaves one with the new value)"
                     : store.error().reason == INI_REASON_BARE_KEY ? " (--bare goes without --strict)"
                                                                   : "");
        return kFailed;
    }
    const std::string* comment = call.value("--comment");
    if (comment != nullptr && !store.set_comment(section, key, *comment)) {
        bool several = store.error().reason == INI_REASON_SEVERAL_VALUES;
        std::fprintf(stderr, "inifile: %s: cannot set the comment: %s%s\n", file.c_str(), reason_of(store).c_str(),
                     several ? " (--comment goes with a key assigned once)" : "");
        return kFailed;
    }
    return save(&store, file, call.has("--verbose"));
}

int run_del(const Call& call)
{
    const std::string& file = call.args[0];
    bool existing = call.has("--existing");
    bool whole = call.args.size() == 2;
    const std::string* value = call.value("--value");
    if (value != nullptr && whole) {
        return usage_error("--value goes with KEY", call.command);
    }
    bool reset = call.has("--reset");
    if (reset && (whole || value != nullptr)) {
        return usage_error("--reset goes with KEY, without --value", call.command);
    }
    FileLock lock;
    inifile::Store store;
    const std::string& section = call.args[1];
    // A missing file holds nothing to remove: no error, and no file made.
    if (int status = lock_and_load(&lock, &store, call, true, &section)) {
        return status;
    }
    std::optional<inifile::Section> block;
    if (int status = pick_block(store, call, section, &block)) {
        return status;
    }
    int held = block ? 1 : count_blocks(store, section);
    if (held > 1) {
        return several_sections(file, section, held);
    }
    bool removed = false;
    if (reset && existing && !store.value(section, call.args[2])) {
        return absent(store, file, section, call.args[2], "");
    }
    if (reset) {
        if (ini_store_reset_value(store.c_store(), section.c_str(), call.args[2].c_str()) != 1) {
            std::fprintf(stderr, "inifile: %s: cannot reset %s in [%s]: %s\n", file.c_str(), call.args[2].c_str(),
                         section.c_str(), reason_of(store).c_str());
            return kFailed;
        }
        removed = true;
    } else if (block) {
        removed = whole ? store.remove(*block) : store.remove(*block, call.args[2]);
    } else if (value != nullptr) {
        int count = store.remove_value(section, call.args[2], *value);
        if (count < 0) {
            return refused_removal(store, call, call.args[2], section);
        }
        removed = count > 0;
    } else {
        removed = whole ? store.remove(section) : store.remove(section, call.args[2]);
        // Of layers, a removal that would not take is refused.
        if (!removed && call.layered() && store.error().reason != INI_REASON_NONE) {
            return refused_removal(store, call, whole ? "" : call.args[2], section);
        }
    }
    if (!removed && existing) {
        if (value != nullptr && store.value(section, call.args[2])) {
            std::fprintf(stderr, "inifile: %s: no value %s of %s in [%s]\n", file.c_str(), value->c_str(),
                         call.args[2].c_str(), section.c_str());
            return kFailed;
        }
        return absent(store, file, section, whole ? "" : call.args[2], "");
    }
    bool verbose = call.has("--verbose");
    if (!removed && file != "-") {
        if (verbose) {
            tell_change(file, false);
        }
        return kDone; // nothing changed: the file is not touched
    }
    return save(&store, file, verbose);
}

int run_merge(const Call& call)
{
    const std::string& file = call.args[0];
    const std::string source = call.args.size() == 2 ? call.args[1] : "-";
    if (file == "-" && source == "-") {
        return usage_error("FILE and SOURCE cannot both be standard input", call.command);
    }
    inifile::Store from;
    if (int status = load(&from, source, call.readOptions(), false)) {
        return status;
    }
    FileLock lock;
    inifile::Store store;
    if (int status = lock_and_load(&lock, &store, call, true)) {
        return status;
    }
    // Every change is made to the store before the one save, so that a
    // refusal at any of them leaves the file as it was.
    // `what` is a view, so that a literal stays whole among the tool's texts:
    // a std::string made of it is built in the code, its bytes cut in pieces.
    auto refused = [&](std::string_view what, std::string_view section) {
        std::fprintf(stderr, "inifile: %s: cannot set %.*s in [%s] from %s: %s; nothing was written\n", file.c_str(),
                     static_cast<int>(what.size()), what.data(), std::string(section).c_str(), source.c_str(),
                     reason_of(store).c_str());
        return kFailed;
    };
    for (inifile::Section s : from.sections()) {
        bool newSection = !store.section(s.name());
        if (newSection && !store.set_comment(s.name(), s.comment())) {
            return refused("the comment", s.name());
        }
        for (inifile::Entry e : s.entries()) {
            // A key that FILE assigns several times is refused by the set
            // (INI_REASON_SEVERAL_VALUES): which one to change is not clear.
            bool added = newSection || !store.value(s.name(), e.key());
            // A key alone goes in alone where FILE lacks the key, and leaves
            // FILE's key alone as it stands.
            std::optional<inifile::Entry> kept = store.entry(s.name(), e.key());
            bool done = !e.has_value() && (added || !kept->has_value())
                            ? (!added || store.add_bare_key(s.name(), e.key()))
                            : store.set(s.name(), e.key(), e.value());
            if (!done) {
                return refused(e.key(), s.name());
            }
            if (added && !e.comment().empty() && !store.set_comment(s.name(), e.key(), e.comment())) {
                return refused("the comment of " + std::string(e.key()), s.name());
            }
        }
    }
    return save(&store, file, call.has("--verbose"));
}
