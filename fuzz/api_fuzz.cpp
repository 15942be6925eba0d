// SPDX-License-Identifier: MIT
// A sequence of operations on several stores decoded from the bytes, checked
// after every step against a plain model of what each store must hold:
// order, uniqueness, counts and last pointers, what the index finds, the
// comment rule, the refusal of texts that do not fit, the last error; and
// a write either gives a file that loads to exactly the store written, or
// fails and leaves the file as it was. One store is read with the common
// dialect and INI_READ_LONG_TEXTS, as the tool reads, where texts of any
// length up to 64 KiB are taken, and global keys are read. An input whose
// first byte is 0xFF runs instead edits of a store of layers against a
// model of the merge rule.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <inifile/inifile.h>

#include "fuzz/check.h"
#include "tests/support.h"

namespace {

struct ModelEntry {
    std::string key, value, comment;
};
struct ModelSection {
    std::string name, comment;
    std::vector<ModelEntry> entries;
};
struct Model {
    bool exists = false;
    std::vector<ModelSection> sections;
    std::string closing;
    // What the comment rule puts in front of a comment without its marker:
    // "#" in a strict store, else the file's own (file_mark). No part of
    // what a store holds.
    std::string mark = "#";
};

// Reads operations and texts from the fuzzer's bytes; zeros once they run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Mostly a name from a small set, so that names collide; otherwise bytes
    // of a length up to some 500, past what a field holds, or a few bytes
    // repeated to a length up to 64 KiB, past a line's room and a block of
    // the written form.
    std::string text()
    {
        static const char* const common[] = {"", "A", "a", "B", " A", "#c", ";c", "k=v", "x\ny"};
        std::uint8_t pick = byte();
        if (pick < 144) {
            return common[pick % (sizeof common / sizeof common[0])];
        }
        if (pick >= 248) {
            std::size_t length = (std::size_t{byte()} << 8 | byte()) + 1;
            std::string unit;
            for (std::size_t n = byte() % 4 + 1; n > 0; --n) {
                unit += static_cast<char>(byte());
            }
            std::string out;
            while (out.size() < length) {
                out += unit;
            }
            out.resize(length);
            return std::string(out.c_str());
        }
        std::size_t length = byte();
        if (length >= 240) {
            length += byte();
        }
        std::string out;
        for (std::size_t i = 0; i < length; ++i) {
            out += static_cast<char>(byte());
        }
        return std::string(out.c_str()); // the library sees the text up to its first NUL
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool fits(const std::string& text) { return text.size() <= INI_TEXT_MAX; }

// The options of the store that reads as the tool reads.
const unsigned kLongOptions = INI_READ_COMMON | INI_READ_LONG_TEXTS;
const int kLongStore = 2;

std::string stored_comment(const std::string& comment, const std::string& mark)
{
    if (comment.empty() || comment[0] == '#' || comment[0] == ';') {
        return comment;
    }
    return mark + comment;
}

bool comment_fits(const std::string& comment, const std::string& mark) { return fits(stored_comment(comment, mark)); }

// The marker and blank of the last comment line with text after its marker
// that a scan of the file (or, with a null file, of `bytes`) reports, or
// "# ": what a store read with options puts in front of a comment.
std::string file_mark(const char* file, const std::string& bytes, unsigned options)
{
    std::string mark = "# ";
    auto take = [](void* user, const IniScanEvent* event) {
        if (event->kind == INI_SCAN_COMMENT) {
            std::string line(event->raw, event->rawLength);
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
            }
            line.erase(0, line.find_first_not_of(" \t"));
            if (line.size() > 1) {
                *static_cast<std::string*>(user) = line.substr(0, line[1] == ' ' || line[1] == '\t' ? 2 : 1);
            }
        }
        return 1;
    };
    IniScanError error;
    if (file != nullptr) {
        ini_scan_file(file, options, take, &mark, &error);
    } else {
        ini_scan_buffer(bytes.data(), bytes.size(), options, take, &mark, &error);
    }
    return mark;
}

// Compares exact bytes, so "A", "a" and " A" are three sections. The pointer goes into the vector
// and holds only until sections are added or removed.
ModelSection* find(Model& model, const std::string& name)
{
    for (ModelSection& s : model.sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

bool operator==(const ModelEntry& a, const ModelEntry& b)
{
    return a.key == b.key && a.value == b.value && a.comment == b.comment;
}
bool operator==(const ModelSection& a, const ModelSection& b)
{
    return a.name == b.name && a.comment == b.comment && a.entries == b.entries;
}
bool operator==(const Model& a, const Model& b)
{
    return a.exists == b.exists && a.sections == b.sections && a.closing == b.closing;
}

// The model of what a store holds now.
Model from_store(const IniStore* store)
{
    Model model;
    if (store == nullptr) {
        return model;
    }
    model.exists = true;
    model.closing = store->closingComment;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        ModelSection section{ini_section_name(s), ini_section_comment(s), {}};
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            section.entries.push_back({ini_entry_key(e), ini_entry_value(e), ini_entry_comment(e)});
        }
        model.sections.push_back(section);
    }
    return model;
}

// Looks no further than the field itself. The checks call it before comparing a field as a C
// string, which would otherwise read on past a missing NUL.
bool terminated(const char* field) { return std::memchr(field, '\0', INI_FIELD_SIZE) != nullptr; }

// The store holds what the model says, and the index finds each record as
// the walk meets it.
void check_store(const IniStore* store, const Model& model)
{
    INI_FUZZ_CHECK((store != nullptr) == model.exists);
    if (store == nullptr) {
        return;
    }
    INI_FUZZ_CHECK(ini_fuzz_consistent(store));
    INI_FUZZ_CHECK(terminated(store->closingComment) && model.closing == store->closingComment);
    IniStore* findable = const_cast<IniStore*>(store);
    const IniSection* s = store->firstSection;
    for (const ModelSection& ms : model.sections) {
        INI_FUZZ_CHECK(s != nullptr && terminated(s->name) && terminated(s->comment));
        INI_FUZZ_CHECK(ms.name == ini_section_name(s) && ms.comment == ini_section_comment(s));
        INI_FUZZ_CHECK(ini_store_find_section(findable, ms.name.c_str()) == s);
        const IniEntry* e = s->firstEntry;
        for (const ModelEntry& me : ms.entries) {
            INI_FUZZ_CHECK(e != nullptr && terminated(e->key) && terminated(e->value) && terminated(e->comment));
            INI_FUZZ_CHECK(me.key == ini_entry_key(e) && me.value == ini_entry_value(e) &&
                           me.comment == ini_entry_comment(e));
            // Of a key assigned several times (as loaded with options), the last.
            bool last = std::none_of(&me + 1, ms.entries.data() + ms.entries.size(),
                                     [&me](const ModelEntry& later) { return later.key == me.key; });
            INI_FUZZ_CHECK(!last || ini_find_entry(s, me.key.c_str()) == e);
            e = e->next;
        }
        INI_FUZZ_CHECK(e == nullptr);
        s = s->next;
    }
    INI_FUZZ_CHECK(s == nullptr);
}

// The stores a run works on: the default store (0), through the
// process-wide calls, and two that the run owns, through the store calls,
// the second read with kLongOptions.
const int kStores = 3;
IniStore* owned[kStores];

IniStore* store_of(int t) { return t == 0 ? const_cast<IniStore*>(ini_get_store()) : owned[t]; }
const char* error_of(int t) { return t == 0 ? ini_last_error() : ini_store_last_error(owned[t]); }
unsigned options_of(int t) { return t == kLongStore ? kLongOptions : 0; }

IniStore* new_store(int t)
{
    IniStore* store = ini_store_new();
    if (t == kLongStore) {
        INI_FUZZ_CHECK(ini_store_load_buffer_with(store, "", 0, kLongOptions) == 1);
    }
    return store;
}

// The entries of `key` in the model's section `name`.
std::size_t assignments(Model& model, const std::string& name, const std::string& key)
{
    std::size_t n = 0;
    if (ModelSection* s = find(model, name)) {
        for (const ModelEntry& e : s->entries) {
            n += e.key == key ? 1 : 0;
        }
    }
    return n;
}

// What a reload of a written store holds: the global keys' section without
// keys has no line to stand in.
Model reloaded(Model model, int t)
{
    if (t == kLongStore && !model.sections.empty() && model.sections[0].name.empty() &&
        model.sections[0].entries.empty()) {
        model.sections.erase(model.sections.begin());
    }
    return model;
}

// ---- A store of layers against the merge rule ----------------------------

// One assignment of a layer: its key, value and line in its file (0 for
// one that no file holds yet).
struct LayerEntry {
    std::string key, value;
    int line;
};
// A layer as a store of it holds it: its sections in order, each with its
// assignments in order.
struct LayerModel {
    std::string file;
    std::vector<std::pair<std::string, std::vector<LayerEntry>>> sections;
};

const unsigned kLayerOptions = INI_READ_COMMON;

// What a store of one file read with options holds.
LayerModel layer_of(const IniStore* store, const std::string& file)
{
    LayerModel model{file, {}};
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        std::vector<LayerEntry> entries;
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            entries.push_back({ini_entry_key(e), ini_entry_value(e), ini_entry_line(e)});
        }
        model.sections.push_back({ini_section_name(s), entries});
    }
    return model;
}

// One entry of the merged view: the assignment and the index of its layer.
struct ViewEntry {
    LayerEntry at;
    std::size_t layer;
};
using View = std::vector<std::pair<std::string, std::vector<ViewEntry>>>;

// The merge rule: a section is every layer's sections of its name, in order
// of first appearance; a key's assignments follow its first, in layer, then
// line order.
View merged(const std::vector<LayerModel>& layers)
{
    View view;
    // But the global keys' section, which stands first as in a file.
    for (const LayerModel& layer : layers) {
        if (std::any_of(layer.sections.begin(), layer.sections.end(), [](const auto& s) { return s.first.empty(); })) {
            view.push_back({"", {}});
            break;
        }
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        for (const auto& layerSection : layers[i].sections) {
            const std::string& name = layerSection.first;
            const std::vector<LayerEntry>& entries = layerSection.second;
            auto home = std::find_if(view.begin(), view.end(), [&name](const auto& s) { return s.first == name; });
            if (home == view.end()) {
                view.push_back({name, {}});
                home = view.end() - 1;
            }
            // A key assigned again stands after its earlier assignments.
            for (const LayerEntry& e : entries) {
                std::vector<ViewEntry>& in = home->second;
                auto after =
                    std::find_if(in.rbegin(), in.rend(), [&e](const ViewEntry& v) { return v.at.key == e.key; });
                in.insert(after == in.rend() ? in.end() : after.base(), {e, i});
            }
        }
    }
    return view;
}

// The last assignment of `key` in `section` of layer `i`: its line, or -1.
int last_line(const LayerModel& layer, const std::string& section, const std::string& key)
{
    int line = -1;
    for (const auto& [name, entries] : layer.sections) {
        if (name == section) {
            for (const LayerEntry& e : entries) {
                line = e.key == key ? e.line : line;
            }
        }
    }
    return line;
}

const char* const kLayerSections[] = {"S", "T", ""};
const char* const kLayerKeys[] = {"k", "j", "m"};
const char* const kLayerValues[] = {"", "1", "2", "v w"};

// The view of `store` is the merge of `layers`, entry by entry with its
// line and file; each key's lookup, origins and list follow the rule.
void check_view(IniStore* store, const std::vector<LayerModel>& layers)
{
    View view = merged(layers);
    INI_FUZZ_CHECK(ini_fuzz_consistent(store));
    INI_FUZZ_CHECK(ini_store_layer_count(store) == static_cast<int>(layers.size()));
    const IniSection* s = store->firstSection;
    for (const auto& [name, entries] : view) {
        INI_FUZZ_CHECK(s != nullptr && name == ini_section_name(s));
        const IniEntry* e = s->firstEntry;
        for (const ViewEntry& v : entries) {
            INI_FUZZ_CHECK(e != nullptr && v.at.key == ini_entry_key(e) && v.at.value == ini_entry_value(e));
            INI_FUZZ_CHECK(ini_entry_line(e) == v.at.line);
            INI_FUZZ_CHECK((v.at.line == 0 ? std::string() : layers[v.layer].file) == ini_entry_file(store, e));
            e = e->next;
        }
        INI_FUZZ_CHECK(e == nullptr);
        s = s->next;
    }
    INI_FUZZ_CHECK(s == nullptr);
    // The view writes as one file, which reads back to the same values.
    bool holds =
        std::any_of(view.begin(), view.end(), [](const auto& v) { return !v.first.empty() || !v.second.empty(); });
    std::string whole = formatted(store);
    INI_FUZZ_CHECK(!holds || !whole.empty());
    IniStore* written = ini_store_new();
    INI_FUZZ_CHECK(ini_store_load_buffer_with(written, whole.data(), whole.size(), kLayerOptions) == 1);
    for (const char* section : kLayerSections) {
        for (const char* key : kLayerKeys) {
            INI_FUZZ_CHECK(std::string(ini_store_value(written, section, key)) == ini_store_value(store, section, key));
        }
    }
    ini_store_free(written);
    for (const char* section : kLayerSections) {
        for (const char* key : kLayerKeys) {
            std::vector<ViewEntry> all;
            for (const auto& [name, entries] : view) {
                for (const ViewEntry& v : entries) {
                    if (name == section && v.at.key == key) {
                        all.push_back(v);
                    }
                }
            }
            INI_FUZZ_CHECK((all.empty() ? std::string() : all.back().at.value) == ini_store_value(store, section, key));
            IniOrigin origins[64];
            std::size_t count = ini_store_find_origins(store, section, key, origins, 64);
            INI_FUZZ_CHECK(count == all.size());
            for (std::size_t i = 0; i < count && i < 64; ++i) {
                INI_FUZZ_CHECK(origins[i].layer == static_cast<int>(all[i].layer) &&
                               origins[i].line == all[i].at.line && layers[all[i].layer].file == origins[i].fileName);
                INI_FUZZ_CHECK(origins[i].wins == (i + 1 == count ? 1 : 0));
            }
            std::vector<std::string> list;
            for (const ViewEntry& v : all) {
                if (v.at.value.empty()) {
                    list.clear();
                } else {
                    list.push_back(v.at.value);
                }
            }
            const char* texts[64];
            std::size_t listed = ini_store_read_list(store, section, key, texts, 64);
            INI_FUZZ_CHECK(listed == list.size());
            for (std::size_t i = 0; i < listed && i < 64; ++i) {
                INI_FUZZ_CHECK(list[i] == texts[i]);
            }
        }
    }
}

// A run of edits of a store of layers: a plain file (which may be missing)
// and a folder of drop-ins, files made from the bytes of names that
// collide; each step is checked against the merge rule, each edit against
// where it may go (the write layer, unless a layer above assigns the key or
// a removal lets one below show through), each save against the files.
void layers_session(Input& in, const std::string& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/d");
    std::vector<LayerModel> layers;
    std::vector<std::optional<std::string>> bytes; // each layer's file
    // A failing line: the layer of the first, and its line.
    int failedLayer = -1, failedLine = 0;
    std::size_t count = in.byte() % 5 + 1;
    for (std::size_t i = 0; i < count; ++i) {
        LayerModel layer{i == 0 ? folder + "/base.ini" : folder + "/d/" + std::to_string(i) + ".conf", {}};
        std::uint8_t shape = in.byte();
        if (i == 0 && shape % 8 == 0) {
            layers.push_back(layer);
            bytes.push_back(std::nullopt); // missing
            continue;
        }
        std::string text, section;
        bool headed = false;
        int line = 0;
        for (std::size_t n = shape % 8; n > 0; --n) {
            std::uint8_t b = in.byte();
            ++line;
            std::string name = kLayerSections[b / 16 % 2], key = kLayerKeys[b / 4 % 3];
            auto home = [&layer](const std::string& wanted) {
                auto at = std::find_if(layer.sections.begin(), layer.sections.end(),
                                       [&wanted](const auto& s) { return s.first == wanted; });
                if (at == layer.sections.end()) {
                    layer.sections.push_back({wanted, {}});
                    at = layer.sections.end() - 1;
                }
                return at;
            };
            switch (b % 8) {
            case 0:
            case 1:
                text += "[" + name + "]\n";
                home(name);
                section = name;
                headed = true;
                break;
            case 2:
                text += b & 0x80 ? "# note\n" : "\n";
                break;
            case 3:
                if (b >= 0xF0) {
                    text += "no separator\n";
                    if (failedLayer < 0) {
                        failedLayer = static_cast<int>(i);
                        failedLine = line;
                    }
                    break;
                }
                [[fallthrough]];
            default: {
                std::string value = kLayerValues[b / 32 % 4];
                text += key + "=" + value + "\n";
                home(headed ? section : "")->second.push_back({key, value, line});
                break;
            }
            }
        }
        write_bytes(layer.file, text);
        layers.push_back(layer);
        bytes.push_back(text);
    }
    IniStore* store = ini_store_new();
    INI_FUZZ_CHECK(ini_store_add_layer(store, layers[0].file.c_str()) == 1);
    INI_FUZZ_CHECK(ini_store_add_dropins(store, (folder + "/d").c_str(), ".conf") == 1);
    int loaded = ini_store_load_layers(store, kLayerOptions);
    if (failedLayer >= 0) {
        INI_FUZZ_CHECK(loaded == 0 && ini_store_last_error_reason(store) == INI_REASON_NO_EQUALS);
        INI_FUZZ_CHECK(layers[static_cast<std::size_t>(failedLayer)].file == ini_store_last_error_file(store));
        INI_FUZZ_CHECK(ini_store_last_error_line(store) == failedLine && store->firstSection == nullptr);
        ini_store_free(store);
        return;
    }
    INI_FUZZ_CHECK(loaded == 1);
    check_view(store, layers);
    // The write layer, and for each layer made one a store of its file
    // alone that takes the same edits: what the layer must hold after each.
    int write = -1;
    std::vector<IniStore*> alones(layers.size(), nullptr);
    IniStore* alone = nullptr;
    auto forget_alones = [&alones] {
        for (IniStore*& a : alones) {
            ini_store_free(a);
            a = nullptr;
        }
    };
    for (int steps = 0; in.more() && steps < 32; ++steps) {
        std::uint8_t op = in.byte();
        std::uint8_t b = in.byte();
        const std::string section = kLayerSections[b % 3], key = kLayerKeys[b / 3 % 3];
        const std::string value = kLayerValues[b / 9 % 4];
        const int kind = op % 11;
        switch (kind) {
        case 0: {
            // A layer, a new drop-in that sorts first, last or among them, or none.
            static const char* const names[] = {"0.conf", "10.conf", "9.conf", "x.txt"};
            std::size_t pick = b % (layers.size() + 4);
            std::string name = pick < layers.size() ? layers[pick].file : folder + "/d/" + names[pick - layers.size()];
            int set = ini_store_set_write_layer(store, name.c_str());
            auto at =
                std::find_if(layers.begin(), layers.end(), [&name](const LayerModel& l) { return l.file == name; });
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) {
                INI_FUZZ_CHECK(set == 0 && ini_store_last_error_reason(store) == INI_REASON_NO_LAYER);
                break;
            }
            INI_FUZZ_CHECK(set == 1);
            if (at == layers.end()) {
                // It joins the drop-ins where its name sorts.
                at = std::find_if(layers.begin() + 1, layers.end(),
                                  [&name](const LayerModel& l) { return l.file > name; });
                std::ptrdiff_t index = at - layers.begin();
                at = layers.insert(at, LayerModel{name, {}});
                bytes.insert(bytes.begin() + index, std::nullopt);
                alones.insert(alones.begin() + index, nullptr);
            }
            write = static_cast<int>(at - layers.begin());
            IniStore*& mine = alones[static_cast<std::size_t>(write)];
            if (mine == nullptr) {
                mine = ini_store_new();
                ini_store_load_with(mine, name.c_str(), kLayerOptions);
            }
            alone = mine;
            break;
        }
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: {
            auto edit = [&](IniStore* on) {
                switch (kind) {
                case 1:
                    return ini_store_set_value(on, section.c_str(), key.c_str(), value.c_str());
                case 2:
                    return ini_store_add_value(on, section.c_str(), key.c_str(), value.c_str());
                case 3:
                    return ini_store_reset_value(on, section.c_str(), key.c_str());
                case 4:
                    return ini_store_remove_entry(on, section.c_str(), key.c_str());
                case 5:
                    return ini_store_add_entry(on, section.c_str(), key.c_str(), value.c_str(), "");
                case 6:
                    return ini_store_remove_section(on, section.c_str());
                case 7:
                    return ini_store_remove_value(on, section.c_str(), key.c_str(), value.c_str());
                default:
                    return ini_store_replace_values(on, section.c_str(), key.c_str(), value.c_str());
                }
            };
            // A refused removal of a value says -1, as it removed none.
            const int refused = kind == 7 ? -1 : 0;
            int result = edit(store);
            if (write < 0) {
                INI_FUZZ_CHECK(result == refused && ini_store_last_error_reason(store) == INI_REASON_NO_LAYER);
                break;
            }
            const std::size_t w = static_cast<std::size_t>(write);
            // Where the edit would not take: the layer whose assignment wins.
            int blocking = -1, line = 0;
            if (kind == 6) {
                for (std::size_t i = 0; i < layers.size() && blocking < 0; ++i) {
                    auto holds = [&section](const auto& s) { return s.first == section; };
                    if (i != w && std::any_of(layers[i].sections.begin(), layers[i].sections.end(), holds)) {
                        blocking = static_cast<int>(i);
                    }
                }
            } else {
                for (std::size_t i = layers.size(); i-- > w + 1 && blocking < 0;) {
                    if ((line = last_line(layers[i], section, key)) >= 0) {
                        blocking = static_cast<int>(i);
                    }
                }
                // A removal that leaves the layer without the key: one below
                // shows through. A removal of a value keeps the key's others.
                bool keeps = false;
                for (const auto& held : layers[w].sections) {
                    for (const LayerEntry& e : held.second) {
                        keeps = keeps || (held.first == section && e.key == key && e.value != value);
                    }
                }
                bool bare = kind == 4 || (kind == 7 && !keeps);
                for (std::size_t i = w; bare && blocking < 0 && i-- > 0;) {
                    if ((line = last_line(layers[i], section, key)) >= 0) {
                        blocking = static_cast<int>(i);
                    }
                }
            }
            if (blocking >= 0) {
                INI_FUZZ_CHECK(result == refused && ini_store_last_error_reason(store) == INI_REASON_SHADOWED);
                INI_FUZZ_CHECK(layers[static_cast<std::size_t>(blocking)].file == ini_store_last_error_file(store));
                INI_FUZZ_CHECK(ini_store_last_error_line(store) == (kind == 6 ? 0 : line));
                break;
            }
            INI_FUZZ_CHECK(result == edit(alone));
            layers[w] = layer_of(alone, layers[w].file);
            break;
        }
        case 9: {
            // A save writes the write layer alone, as a store of it alone
            // would write it; a reload reads what was written.
            int saved = ini_store_save(store);
            if (write < 0) {
                INI_FUZZ_CHECK(saved == 0 && ini_store_last_error_reason(store) == INI_REASON_NO_LAYER);
                break;
            }
            const std::size_t w = static_cast<std::size_t>(write);
            // The adds take what a write refuses (as a key of the section ""
            // below a header): the store of the file alone refuses it too.
            if (saved == 0) {
                INI_FUZZ_CHECK(ini_store_format(alone, nullptr, 0) == 0);
                INI_FUZZ_CHECK(ini_store_last_error_reason(alone) == ini_store_last_error_reason(store));
            }
            for (std::size_t i = 0; i < layers.size(); ++i) {
                if (i != w || saved == 0) {
                    INI_FUZZ_CHECK(read_bytes(layers[i].file) == bytes[i]);
                }
            }
            bool made = bytes[w].has_value() || alone->firstSection != nullptr || alone->closingComment[0] != '\0';
            if (saved == 1 && made) {
                bytes[w] = formatted(alone);
            }
            INI_FUZZ_CHECK(read_bytes(layers[w].file) == bytes[w]);
            [[fallthrough]];
        }
        default: {
            // A reload reads the files: the edits not saved are gone.
            INI_FUZZ_CHECK(ini_store_load_layers(store, kLayerOptions) == 1);
            for (std::size_t i = 0; i < layers.size(); ++i) {
                IniStore* file = ini_store_new();
                ini_store_load_with(file, layers[i].file.c_str(), kLayerOptions);
                layers[i] = layer_of(file, layers[i].file);
                ini_store_free(file);
            }
            forget_alones();
            if (write >= 0) {
                alone = alones[static_cast<std::size_t>(write)] = ini_store_new();
                ini_store_load_with(alone, layers[static_cast<std::size_t>(write)].file.c_str(), kLayerOptions);
            }
            break;
        }
        }
        check_view(store, layers);
        // Each layer is listed with its state: read once its file is there.
        for (std::size_t i = 0; i < layers.size(); ++i) {
            IniLayerInfo info{};
            INI_FUZZ_CHECK(ini_store_layer(store, static_cast<int>(i), &info) == 1);
            INI_FUZZ_CHECK(layers[i].file == info.fileName);
            INI_FUZZ_CHECK(info.state == (bytes[i].has_value() ? INI_LAYER_READ : INI_LAYER_MISSING));
        }
    }
    forget_alones();
    ini_store_free(store);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    static const std::string file = dir.file("api.ini");
    // A first byte of 0xFF, which no other run begins with, runs the layers.
    if (size > 0 && data[0] == 0xFF) {
        Input layered(data + 1, size - 1);
        layers_session(layered, dir.file("layers"));
        return 0;
    }

    Input in(data, size);
    ini_create_store();
    Model models[kStores];
    for (int t = 0; t < kStores; ++t) {
        if (t > 0) {
            owned[t] = new_store(t);
        }
        models[t].exists = true;
        models[t].mark = t == kLongStore ? "# " : "#";
    }
    int steps = 0;
    while (in.more() && steps++ < 64) {
        std::uint8_t op = in.byte();
        const int t = in.byte() % kStores;
        IniStore* store = store_of(t);
        Model& model = models[t];
        const char* errorBefore = error_of(t);
        // A store read with INI_READ_LONG_TEXTS takes texts of any length.
        const bool anyLength = t == kLongStore;
        auto takes = [anyLength](const std::string& text) { return anyLength || fits(text); };
        auto takesComment = [anyLength, &model](const std::string& comment) {
            return anyLength || comment_fits(comment, model.mark);
        };
        switch (op % 12) {
        case 0: {
            std::string name = in.text(), comment = in.text();
            // The store's adds report what the process-wide ones keep quiet about.
            int added = t == 0 ? (ini_add_section(name.c_str(), comment.c_str()), 1)
                               : ini_store_add_section(store, name.c_str(), comment.c_str());
            // The global keys stand under no header, above which a comment would stand.
            bool global = t == kLongStore && name.empty() && !comment.empty();
            bool took = model.exists && takes(name) && takesComment(comment) && !global;
            INI_FUZZ_CHECK(t == 0 || added == (took ? 1 : 0));
            if (!took) {
                INI_FUZZ_CHECK(error_of(t) == errorBefore);
                break;
            }
            INI_FUZZ_CHECK(error_of(t) == nullptr);
            if (ModelSection* s = find(model, name)) {
                s->comment = stored_comment(comment, model.mark);
            } else {
                model.sections.push_back({name, stored_comment(comment, model.mark), {}});
            }
            break;
        }
        case 1: {
            std::string section = in.text(), key = in.text(), value = in.text(), comment = in.text();
            int added = t == 0
                            ? (ini_add_entry(section.c_str(), key.c_str(), value.c_str(), comment.c_str()), 1)
                            : ini_store_add_entry(store, section.c_str(), key.c_str(), value.c_str(), comment.c_str());
            // A key assigned several times (only as loaded with options) takes no add.
            bool took = model.exists && takes(section) && takes(key) && takes(value) && takesComment(comment) &&
                        assignments(model, section, key) < 2;
            INI_FUZZ_CHECK(t == 0 || added == (took ? 1 : 0));
            if (!took) {
                INI_FUZZ_CHECK(error_of(t) == errorBefore);
                break;
            }
            ModelSection* s = find(model, section);
            if (s == nullptr) {
                model.sections.push_back({section, "", {}});
                s = &model.sections.back();
                INI_FUZZ_CHECK(error_of(t) == nullptr);
            } else {
                INI_FUZZ_CHECK(error_of(t) == errorBefore);
            }
            bool replaced = false;
            for (ModelEntry& e : s->entries) {
                if (e.key == key) {
                    e.value = value;
                    e.comment = stored_comment(comment, model.mark);
                    replaced = true;
                }
            }
            if (!replaced) {
                s->entries.push_back({key, value, stored_comment(comment, model.mark)});
            }
            break;
        }
        case 2: {
            std::string comment = in.text();
            int set = t == 0 ? (ini_set_closing_comment(comment.c_str()), 1)
                             : ini_store_set_closing_comment(store, comment.c_str());
            INI_FUZZ_CHECK(t == 0 || set == (model.exists && comment_fits(comment, model.mark) ? 1 : 0));
            if (model.exists && comment_fits(comment, model.mark)) {
                model.closing = stored_comment(comment, model.mark);
            }
            INI_FUZZ_CHECK(error_of(t) == errorBefore);
            break;
        }
        case 3: {
            std::string section = in.text(), key = in.text();
            const char* value = t == 0 ? ini_get_value(section.c_str(), key.c_str())
                                       : ini_store_value(store, section.c_str(), key.c_str());
            INI_FUZZ_CHECK(value != nullptr && error_of(t) == errorBefore);
            std::string expected;
            if (ModelSection* s = find(model, section)) {
                for (const ModelEntry& e : s->entries) {
                    if (e.key == key) {
                        expected = e.value;
                    }
                }
            }
            INI_FUZZ_CHECK(expected == value);
            break;
        }
        case 4: {
            // A write that succeeds gives a file that loads to exactly the
            // store written; one that fails leaves the file as it was.
            std::optional<std::string> before = read_bytes(file);
            int written = t == 0 ? ini_write_file(file.c_str()) : ini_store_write_file(store, file.c_str());
            if (!model.exists) {
                INI_FUZZ_CHECK(written == 0);
                break;
            }
            if (written == 1) {
                IniStore* check = ini_store_new();
                INI_FUZZ_CHECK(ini_store_load_with(check, file.c_str(), options_of(t)) == 1);
                INI_FUZZ_CHECK(from_store(check) == reloaded(model, t));
                ini_store_free(check);
            } else {
                INI_FUZZ_CHECK(error_of(t) == INI_ERROR_OPEN);
                INI_FUZZ_CHECK(read_bytes(file) == before);
            }
            break;
        }
        case 5:
            if (t == 0) {
                ini_close(in.byte() & 1);
                model = Model{};
            } else {
                ini_store_free(owned[t]);
                owned[t] = new_store(t);
                model = Model{};
                model.exists = true;
                model.mark = t == kLongStore ? "# " : "#";
            }
            break;
        case 6:
            if (t == 0) {
                ini_create_store();
                model = Model{};
                model.exists = true;
            }
            break;
        case 7: {
            t == 0 ? ini_load(file.c_str()) : ini_store_load_with(store, file.c_str(), options_of(t));
            model = from_store(store_of(t));
            model.mark = t == kLongStore ? file_mark(file.c_str(), "", kLongOptions) : "#";
            INI_FUZZ_CHECK(model.exists);
            break;
        }
        case 8: {
            std::string section = in.text(), key = in.text(), value = in.text();
            int set = t == 0 ? ini_set_value(section.c_str(), key.c_str(), value.c_str())
                             : ini_store_set_value(store, section.c_str(), key.c_str(), value.c_str());
            INI_FUZZ_CHECK(error_of(t) == errorBefore || (set == 0 && error_of(t) == INI_ERROR_NO_MEMORY));
            if (set == 0) {
                INI_FUZZ_CHECK(from_store(store_of(t)) == model);
                break;
            }
            INI_FUZZ_CHECK(model.exists && takes(section) && takes(key) && takes(value));
            ModelSection* s = find(model, section);
            if (s == nullptr) {
                model.sections.push_back({section, "", {}});
                s = &model.sections.back();
            }
            bool replaced = false;
            for (ModelEntry& e : s->entries) {
                if (e.key == key) {
                    e.value = value;
                    replaced = true;
                }
            }
            if (!replaced) {
                s->entries.push_back({key, value, ""});
            }
            break;
        }
        case 9: {
            std::string section = in.text(), key = in.text();
            int removed = t == 0 ? ini_remove_entry(section.c_str(), key.c_str())
                                 : ini_store_remove_entry(store, section.c_str(), key.c_str());
            // A removal takes every assignment of the key; where global keys
            // are read, the section named "" goes with its last key.
            int expected = 0;
            if (ModelSection* s = find(model, section)) {
                for (std::size_t i = s->entries.size(); i-- > 0;) {
                    if (s->entries[i].key == key) {
                        s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(i));
                        expected = 1;
                    }
                }
                if (expected == 1 && t == kLongStore && section.empty() && s->entries.empty()) {
                    model.sections.erase(model.sections.begin() + (s - model.sections.data()));
                }
            }
            INI_FUZZ_CHECK(removed == expected && error_of(t) == errorBefore);
            break;
        }
        case 10: {
            std::string name = in.text();
            int removed = t == 0 ? ini_remove_section(name.c_str()) : ini_store_remove_section(store, name.c_str());
            int expected = 0;
            for (std::size_t i = 0; i < model.sections.size(); ++i) {
                if (model.sections[i].name == name) {
                    model.sections.erase(model.sections.begin() + static_cast<std::ptrdiff_t>(i));
                    expected = 1;
                    break;
                }
            }
            INI_FUZZ_CHECK(removed == expected && error_of(t) == errorBefore);
            break;
        }
        default: {
            // Bytes of any kind, NULs included, as a buffer.
            std::string bytes;
            for (std::size_t n = in.byte(); n > 0; --n) {
                bytes += static_cast<char>(in.byte());
            }
            int loaded = t == 0 ? ini_load_buffer(bytes.data(), bytes.size())
                                : ini_store_load_buffer_with(store, bytes.data(), bytes.size(), options_of(t));
            INI_FUZZ_CHECK(loaded == 1 ? error_of(t) == nullptr : error_of(t) == INI_ERROR_LOAD);
            model = from_store(store_of(t));
            model.mark = t == kLongStore ? file_mark(nullptr, bytes, kLongOptions) : "#";
            break;
        }
        }
        for (int k = 0; k < kStores; ++k) {
            check_store(store_of(k), models[k]);
        }
    }
    ini_close(0);
    for (int t = 1; t < kStores; ++t) {
        ini_store_free(owned[t]);
    }
    return 0;
}
