// SPDX-License-Identifier: MIT
// The commands that change a file: set, del and merge. Each locks the file
// across its load, change and save, and saves once or not at all.
#include "cli/commands.h"
#include "cli/system.h"

namespace {

// Whether a comment fits its field once stored by the comment rule.
bool comment_fits(const std::string& comment)
{
    bool marked = comment.empty() || comment[0] == '#' || comment[0] == ';';
    return comment.size() + (marked ? 0 : 1) <= INI_TEXT_MAX;
}

// Tells what of FILE, SECTION and KEY ("": the section alone) is absent,
// for --existing; kFailed.
int absent(IniStore* store, const std::string& file, const std::string& section, const std::string& key,
           const char* remedy)
{
    std::string what;
    if (ini_store_last_error_reason(store) == INI_REASON_FILE_NOT_FOUND) {
        what = ini_reason_text(INI_REASON_FILE_NOT_FOUND);
    } else if (key.empty() || ini_store_find_section(store, section.c_str()) == nullptr) {
        what = "no section [" + section + "]";
    } else {
        what = "no key " + key + " in [" + section + "]";
    }
    std::fprintf(stderr, "inifile: %s: %s%s\n", file.c_str(), what.c_str(), remedy);
    return kFailed;
}

} // namespace

int run_set(const Call& call)
{
    const std::string& file = call.args[0];
    FileLock lock;
    OwnedStore store;
    if (int status = lock_and_load(&lock, store.get(), call, true)) {
        return status;
    }
    const char* section = call.args[1].c_str();
    const char* key = call.args[2].c_str();
    const char* value = call.args[3].c_str();
    if (call.has("--existing") && ini_find_entry(ini_store_find_section(store.get(), section), key) == nullptr) {
        return absent(store.get(), file, section, key, " (without --existing, set adds it)");
    }
    if (ini_store_set_value(store.get(), section, key, value) != 1) {
        std::fprintf(stderr, "inifile: %s: cannot set %s in [%s]: %s\n", file.c_str(), key, section,
                     reason_of(store.get()).c_str());
        return kFailed;
    }
    if (const std::string* comment = call.value("--comment")) {
        if (!comment_fits(*comment)) {
            std::fprintf(stderr, "inifile: %s: cannot set the comment: %s\n", file.c_str(),
                         reason_with_remedy(INI_REASON_TEXT_TOO_LONG).c_str());
            return kFailed;
        }
        ini_store_add_entry(store.get(), section, key, value, comment->c_str());
    }
    return save(store.get(), file);
}

int run_del(const Call& call)
{
    const std::string& file = call.args[0];
    bool existing = call.has("--existing");
    FileLock lock;
    OwnedStore store;
    if (int status = lock_and_load(&lock, store.get(), call, existing)) {
        return status;
    }
    bool whole = call.args.size() == 2;
    const std::string& section = call.args[1];
    int removed = whole ? ini_store_remove_section(store.get(), section.c_str())
                        : ini_store_remove_entry(store.get(), section.c_str(), call.args[2].c_str());
    if (removed == 0 && existing) {
        return absent(store.get(), file, section, whole ? "" : call.args[2], "");
    }
    if (removed == 0 && file != "-") {
        return kDone; // nothing changed: the file is not touched
    }
    return save(store.get(), file);
}

int run_merge(const Call& call)
{
    const std::string& file = call.args[0];
    const std::string source = call.args.size() == 2 ? call.args[1] : "-";
    if (file == "-" && source == "-") {
        return usage_error("FILE and SOURCE cannot both be standard input", call.command);
    }
    OwnedStore from;
    if (int status = load(from.get(), source, call.readOptions(), false)) {
        return status;
    }
    FileLock lock;
    OwnedStore store;
    if (int status = lock_and_load(&lock, store.get(), call, true)) {
        return status;
    }
    // Every change is made to the store before the one save, so that a
    // refusal at any of them leaves the file as it was.
    for (const IniSection* s = from.get()->firstSection; s != nullptr; s = s->next) {
        const IniSection* target = ini_store_find_section(store.get(), s->name);
        if (target == nullptr) {
            ini_store_add_section(store.get(), s->name, s->comment);
        }
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            // A key that FILE assigns several times is to be refused here,
            // once the store keeps repeated keys: which one to set is not clear.
            bool added = target == nullptr || ini_find_entry(target, e->key) == nullptr;
            if (ini_store_set_value(store.get(), s->name, e->key, e->value) != 1) {
                std::fprintf(stderr, "inifile: %s: cannot set %s in [%s] from %s: %s; nothing was written\n",
                             file.c_str(), e->key, s->name, source.c_str(), reason_of(store.get()).c_str());
                return kFailed;
            }
            if (added && e->comment[0] != '\0') {
                ini_store_add_entry(store.get(), s->name, e->key, e->value, e->comment);
            }
        }
    }
    return save(store.get(), file);
}
