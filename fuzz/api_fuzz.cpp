// A sequence of store operations decoded from the bytes, checked after every
// step against a plain model of what the store must hold: order, uniqueness,
// counts and last pointers, the comment rule, the refusal of texts that do
// not fit, the last error; and whatever is written loads or fails cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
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
};

// Reads operations and texts from the fuzzer's bytes; zeros once they run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Mostly a name from a small set, so that names collide; otherwise bytes
    // of a length up to some 500, past what a field holds.
    std::string text()
    {
        static const char* const common[] = {"", "A", "a", "B", " A", "#c", ";c", "k=v", "x\ny"};
        std::uint8_t pick = byte();
        if (pick < 144) {
            return common[pick % (sizeof common / sizeof common[0])];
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

std::string stored_comment(const std::string& comment)
{
    if (comment.empty() || comment[0] == '#' || comment[0] == ';') {
        return comment;
    }
    return "#" + comment;
}

bool comment_fits(const std::string& comment) { return fits(stored_comment(comment)); }

ModelSection* find(Model& model, const std::string& name)
{
    for (ModelSection& s : model.sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// The model of what the library's store holds now.
Model from_store()
{
    Model model;
    const IniStore* store = ini_get_store();
    if (store == nullptr) {
        return model;
    }
    model.exists = true;
    model.closing = store->closingComment;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        ModelSection section{s->name, s->comment, {}};
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            section.entries.push_back({e->key, e->value, e->comment});
        }
        model.sections.push_back(section);
    }
    return model;
}

bool terminated(const char* field) { return std::memchr(field, '\0', INI_FIELD_SIZE) != nullptr; }

void check_store(const Model& model)
{
    const IniStore* store = ini_get_store();
    INI_FUZZ_CHECK((store != nullptr) == model.exists);
    if (store == nullptr) {
        return;
    }
    INI_FUZZ_CHECK(ini_fuzz_consistent());
    INI_FUZZ_CHECK(terminated(store->closingComment) && model.closing == store->closingComment);
    const IniSection* s = store->firstSection;
    for (const ModelSection& ms : model.sections) {
        INI_FUZZ_CHECK(s != nullptr && terminated(s->name) && terminated(s->comment));
        INI_FUZZ_CHECK(ms.name == s->name && ms.comment == s->comment);
        INI_FUZZ_CHECK(ini_find_section(ms.name.c_str()) == s);
        const IniEntry* e = s->firstEntry;
        for (const ModelEntry& me : ms.entries) {
            INI_FUZZ_CHECK(e != nullptr && terminated(e->key) && terminated(e->value) && terminated(e->comment));
            INI_FUZZ_CHECK(me.key == e->key && me.value == e->value && me.comment == e->comment);
            INI_FUZZ_CHECK(ini_find_entry(s, me.key.c_str()) == e);
            e = e->next;
        }
        INI_FUZZ_CHECK(e == nullptr);
        s = s->next;
    }
    INI_FUZZ_CHECK(s == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    static const std::string file = dir.file("api.ini");

    Input in(data, size);
    ini_create_store();
    Model model;
    model.exists = true;
    int steps = 0;
    while (in.more() && steps++ < 64) {
        const char* errorBefore = ini_last_error();
        switch (in.byte() % 8) {
        case 0: {
            std::string name = in.text(), comment = in.text();
            ini_add_section(name.c_str(), comment.c_str());
            if (!model.exists || !fits(name) || !comment_fits(comment)) {
                INI_FUZZ_CHECK(ini_last_error() == errorBefore);
                break;
            }
            INI_FUZZ_CHECK(ini_last_error() == nullptr);
            if (ModelSection* s = find(model, name)) {
                s->comment = stored_comment(comment);
            } else {
                model.sections.push_back({name, stored_comment(comment), {}});
            }
            break;
        }
        case 1: {
            std::string section = in.text(), key = in.text(), value = in.text(), comment = in.text();
            ini_add_entry(section.c_str(), key.c_str(), value.c_str(), comment.c_str());
            if (!model.exists || !fits(section) || !fits(key) || !fits(value) || !comment_fits(comment)) {
                INI_FUZZ_CHECK(ini_last_error() == errorBefore);
                break;
            }
            ModelSection* s = find(model, section);
            if (s == nullptr) {
                model.sections.push_back({section, "", {}});
                s = &model.sections.back();
                INI_FUZZ_CHECK(ini_last_error() == nullptr);
            } else {
                INI_FUZZ_CHECK(ini_last_error() == errorBefore);
            }
            bool replaced = false;
            for (ModelEntry& e : s->entries) {
                if (e.key == key) {
                    e.value = value;
                    e.comment = stored_comment(comment);
                    replaced = true;
                }
            }
            if (!replaced) {
                s->entries.push_back({key, value, stored_comment(comment)});
            }
            break;
        }
        case 2: {
            std::string comment = in.text();
            ini_set_closing_comment(comment.c_str());
            if (model.exists && comment_fits(comment)) {
                model.closing = stored_comment(comment);
            }
            INI_FUZZ_CHECK(ini_last_error() == errorBefore);
            break;
        }
        case 3: {
            std::string section = in.text(), key = in.text();
            const char* value = ini_get_value(section.c_str(), key.c_str());
            INI_FUZZ_CHECK(value != nullptr && ini_last_error() == errorBefore);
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
            // Whatever is written loads, or fails cleanly with its message.
            int written = ini_write_file(file.c_str());
            INI_FUZZ_CHECK(written == (model.exists ? 1 : 0));
            if (written == 1) {
                int loaded = ini_load(file.c_str());
                INI_FUZZ_CHECK(loaded == 1 ? ini_last_error() == nullptr : ini_last_error() == INI_ERROR_LOAD);
                model = from_store();
            }
            break;
        }
        case 5:
            ini_close(in.byte() & 1);
            model = Model{};
            break;
        case 6:
            ini_create_store();
            model = Model{};
            model.exists = true;
            break;
        default:
            ini_load(file.c_str());
            model = from_store();
            INI_FUZZ_CHECK(model.exists);
            break;
        }
        check_store(model);
    }
    ini_close(0);
    return 0;
}
