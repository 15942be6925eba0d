// SPDX-License-Identifier: MIT
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <inifile/inifile.h>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/inifile-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

static int remove_one(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

TempDir::~TempDir() { nftw(path_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS); }

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::optional<std::string> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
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
            out << "  " << e->key << "=" << e->value;
            if (e->comment[0] != '\0') {
                out << " " << shown(e->comment);
            }
            out << "\n";
        }
    }
    // The counts and the last pointers must agree with the links.
    int sections = 0;
    const IniSection* lastSection = nullptr;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        int entries = 0;
        const IniEntry* lastEntry = nullptr;
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            ++entries;
            lastEntry = e;
        }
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

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                       const std::string& input)
{
    TempDir capture;
    std::string in = capture.file("in");
    std::string out = capture.file("out");
    std::string err = capture.file("err");
    write_bytes(in, input);
    pid_t pid = fork();
    if (pid == 0) {
        int i = open(in.c_str(), O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(out).value_or(""), read_bytes(err).value_or("")};
}

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    for (dirent* e = readdir(dir); e != nullptr; e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

int in_child(const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string with_path(std::string text, const std::string& path)
{
    for (std::size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at + path.size())) {
        text.replace(at, 4, path);
    }
    return text;
}

std::string test_name(const char* name)
{
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        bool alnum = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
        out += alnum ? *p : '_';
    }
    return out;
}

int load_bytes(const TempDir& dir, const std::string& bytes)
{
    std::string path = dir.file("in.ini");
    write_bytes(path, bytes);
    return ini_load(path.c_str());
}
