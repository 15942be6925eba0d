// SPDX-License-Identifier: MIT
#include "support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <inifile/inifile.h>

// Moves test data between strings, files and the INI library, and turns stores into text that one
// assertion can compare. Bytes for a test go to disk through write_bytes, which replaces what the
// file held and throws when the stream has failed. load_bytes then has ini_load read them, and the
// dump_store without arguments shows the store that ini_get_store gives. run_program wraps the
// system's run_with_files in capture files, while apply_edit maps one operation value to one
// library edit.
void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string from_text_stream(std::string printed)
{
#ifdef _WIN32
    // Once the CR is gone its LF stands at `at`, so the search goes on one past it. Only one CR
    // goes per LF: "a\r\r\nb" becomes "a\r\nb".
    for (std::size_t at = printed.find("\r\n"); at != std::string::npos; at = printed.find("\r\n", at + 1)) {
        printed.erase(at, 1);
    }
#endif
    return printed;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                       const std::string& input)
{
    // Lives until the return, so both outputs are read into strings before the folder goes.
    TempDir capture;
    std::string in = capture.file("in");
    std::string out = capture.file("out");
    std::string err = capture.file("err");
    write_bytes(in, input);
    int status = run_with_files(program, args, folder, in, out, err);
    // An output file that was never made counts as empty output.
    return {status, read_bytes(out).value_or(""), read_bytes(err).value_or("")};
}

void make_folder(const std::string& path) { std::filesystem::create_directory(std::filesystem::u8path(path)); }

std::vector<std::filesystem::path> fixture_files(const std::string& root)
{
    std::vector<std::filesystem::path> files{root + "/sample.ini"};
    for (const char* corpus : {"load", "api", "edit"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root + "/fuzz/corpus/" + corpus)) {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::optional<std::string> read_bytes(const std::string& path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Stream buffer iterators skip no whitespace, so blanks, line ends and NUL bytes all arrive;
    // an empty file gives "", not nullopt.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static std::string shown(const char* comment)
{
    std::string out;
    for (const char* c = comment; *c != '\0'; ++c) {
        out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    }
    return out;
}

std::string dump_store() { return dump_store(ini_get_store()); }

std::string dump_store(const IniStore* store)
{
    if (store == nullptr) {
        return "(no store)";
    }
    std::ostringstream out;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        out << "[" << s->name << "]";
        if (s->comment[0] != '\0') {
            out << " " << shown(s->comment);
        }
        out << "\n";
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            // A key without a value (INI_READ_BARE_KEYS) shows as it stands.
            out << "  " << e->key;
            // Keeps a bare key, "key", apart from a key whose value is empty, "key=".
            if (ini_entry_has_value(e) != 0) {
                out << "=" << e->value;
            }
            if (e->comment[0] != '\0') {
                out << " " << shown(e->comment);
            }
            out << "\n";
        }
    }
    // The counts and the last pointers must agree with the links.
    int sections = 0;
    // Stays null when there are no sections, so an empty store must hold a null lastSection and a
    // count of 0.
    const IniSection* lastSection = nullptr;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        int entries = 0;
        const IniEntry* lastEntry = nullptr;
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            ++entries;
            lastEntry = e;
        }
        // A mismatch adds a line instead of throwing, so the failed comparison shows it beside the
        // whole store.
        if (entries != s->entryCount || lastEntry != s->lastEntry) {
            out << "!entry links of [" << s->name << "]\n";
        }
        ++sections;
        lastSection = s;
    }
    if (sections != store->sectionCount || lastSection != store->lastSection) {
        out << "!section links\n";
    }
    if (store->closingComment[0] != '\0') {
        out << shown(store->closingComment) << "\n";
    }
    return out.str();
}

std::string with_path(std::string text, const std::string& path)
{
    // Resumes behind the inserted path: with "/tmp/FILE" that is 9 bytes on, or the "FILE" inside
    // it would be replaced without end.
    for (std::size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at + path.size())) {
        text.replace(at, 4, path);
    }
    return text;
}

std::string test_name(const char* name)
{
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        // Spelled-out ranges don't depend on the locale. Different names can meet: "a-b" and "a b"
        // both give "a_b".
        bool alnum = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
        out += alnum ? *p : '_';
    }
    return out;
}

int load_bytes(const TempDir& dir, const std::string& bytes)
{
    // The name is fixed, so a second load in the same folder overwrites the first file.
    std::string path = dir.file("in.ini");
    write_bytes(path, bytes);
    return ini_load(path.c_str());
}

std::string formatted(const IniStore* store)
{
    // The first call, without a buffer, only measures. For a text of 5 bytes the string gets 5 and
    // the second call is told 6, as the string's own terminator has room too.
    std::string text(ini_store_format(store, nullptr, 0), '\0');
    ini_store_format(store, text.data(), text.size() + 1);
    return text;
}

int apply_edit(IniStore* store, EditOperation operation, const char* section, const char* key, const char* value,
               const char* comment, int block)
{
    // Looked up for every operation, but used only by the block cases, which hand it on unchecked.
    IniSection* found = ini_store_find_block(store, section, block);
    switch (operation) {
    case SET:
        return ini_store_set_value(store, section, key, value);
    case ADD_ENTRY:
        return ini_store_add_entry(store, section, key, value, comment);
    case ADD_VALUE:
        return ini_store_add_value(store, section, key, value);
    case REPLACE:
        return ini_store_replace_values(store, section, key, value);
    case REMOVE_ENTRY:
        return ini_store_remove_entry(store, section, key);
    case REMOVE_SECTION:
        return ini_store_remove_section(store, section);
    case ADD_BARE_KEY:
        return ini_store_add_bare_key(store, section, key);
    case REMOVE_VALUE:
        return ini_store_remove_value(store, section, key, value);
    case SET_BLOCK:
        return ini_store_set_block_value(store, found, key, value);
    case ADD_BLOCK_VALUE:
        return ini_store_add_block_value(store, found, key, value);
    case REMOVE_BLOCK_ENTRY:
        return ini_store_remove_block_entry(store, found, key);
    case REMOVE_BLOCK:
        return ini_store_remove_block(store, found);
    case ADD_BLOCK: {
        IniSection* added = ini_store_add_block(store, section, "");
        // An empty key ends the work once the block is added. When setting the key doesn't return
        // 1 the result is 0, yet nothing here takes the new block out again.
        return added != nullptr && (key[0] == '\0' || ini_store_set_block_value(store, added, key, value) == 1) ? 1 : 0;
    }
    }
    return 0;
}
