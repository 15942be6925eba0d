// SPDX-License-Identifier: MIT
// The tool's commands, and what they share: the exit statuses, loading a
// file and saving it, and the messages that tell a failure.
#ifndef INIFILE_CLI_COMMANDS_H
#define INIFILE_CLI_COMMANDS_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <inifile/inifile.hpp>

#include "cli/options.h"

class FileLock;

// Exit statuses: 0 done; 1 absent, refused or failed (check: a file fails);
// 2 a usage error; 3 a file that fails to load (never written).
const int kDone = 0;
const int kFailed = 1;
const int kUsage = 2;
const int kCannotLoad = 3;

// What the tool reads without --strict: the common dialect, with lines and
// values of any length and keys alone (--inline-comments adds
// INI_READ_INLINE_COMMENTS).
const unsigned kDialect = inifile::defaults | INI_READ_BARE_KEYS;

int run_get(const Call& call);
int run_set(const Call& call);
int run_del(const Call& call);
int run_merge(const Call& call);
int run_list(const Call& call);
int run_check(const Call& call);
int run_format(const Call& call);
int run_layers(const Call& call);
int run_cat_config(const Call& call);

// Tells `what` and the command's usage line; kUsage.
int usage_error(const std::string& what, const Command* command);

// Writes the bytes to standard output as they are.
void out(const std::string& text);

std::string read_all(std::FILE* file);

// FILE, or FILE:LINE where a line is known (above 0), as compilers print it.
std::string where(const std::string& file, int line);

// The text of an INI_REASON_ code, and what lifts the limit where the
// reason is one.
std::string reason_text(int reason);

// The reason of the store's last failure, as reason_text tells it, and for
// an edit that another layer would hide, that layer's FILE:LINE.
std::string reason_of(const inifile::Store& store);

// What of a file a load keeps: every entry, or those of one section alone,
// for a command that reads that section and saves nothing, or for one that
// changes that section alone and saves the others as they stand.
struct Keep {
    const std::string* only = nullptr;
    bool toEdit = false;
};

// Loads FILE ("-": standard input, loaded whole, and read as it comes where
// the system names it, else read first, its bytes then left in `*bytes`)
// into the store, keeping what `keep` says; whether it loaded.
bool load_from(inifile::Store* store, const std::string& file, unsigned options, std::string* bytes, Keep keep = {});

// Loads FILE ("-": standard input) into the store, `keep` as load_from. A
// missing file is an empty store where `missingIsEmpty`. Otherwise a failure
// is told (and what to do, where dropping --strict would read the file, of
// standard input only where its bytes were kept) and gives kCannotLoad;
// kDone on success.
int load(inifile::Store* store, const std::string& file, unsigned options, bool missingIsEmpty, Keep keep = {});

// Names the layers that the call's layer options give, in their order, to
// the store (or, without them, FILE alone); kDone, or kFailed told.
int add_layers(inifile::Store* store, const Call& call);

// The store's layers, lowest first, with their states.
std::vector<inifile::Layer> layers_of(const inifile::Store& store);

// Loads the call's layers (add_layers, then the one --to names as the
// write layer) into the store's merged view; kDone, or the exit status of a
// failure, told (kCannotLoad for a file that does not load).
int load_layers(inifile::Store* store, const Call& call);

// Loads what the call reads: its layers, or FILE as load() does.
int load_call(inifile::Store* store, const Call& call, bool missingIsEmpty, Keep keep = {});

// For a change: locks FILE (not standard input) across the load, change and
// save, and loads it, with the entries of section `only` alone where that
// is given; or, with layers, locks the file --to names and loads them all.
// 0, or the exit status of a failure, told.
int lock_and_load(FileLock* lock, inifile::Store* store, const Call& call, bool missingIsEmpty,
                  const std::string* only = nullptr);

// Saves the changed store to FILE, or writes it to standard output for "-";
// with `verbose`, tells on standard error whether FILE changed.
int save(inifile::Store* store, const std::string& file, bool verbose = false);

// For --verbose: tells on standard error that FILE changed, or not.
void tell_change(const std::string& file, bool changed);

// How many sections of the store are named `name`.
int count_blocks(const inifile::Store& store, const std::string& name);

// The section named `name` that --block N or --where KEY=VALUE picks, in
// `*picked` (left empty where neither is given); kDone, or kFailed told
// where none is, or --where matches more than one.
int pick_block(const inifile::Store& store, const Call& call, const std::string& name,
               std::optional<inifile::Section>* picked);

// Tells that several sections hold `name`, which an edit cannot tell apart,
// and how to name one; kFailed.
int several_sections(const std::string& file, const std::string& name, int count);

#endif
