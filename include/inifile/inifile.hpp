// SPDX-License-Identifier: MIT
//
// inifile for C++17: a store that a program owns, over the C calls of
// <inifile/inifile.h>, which state every rule and promise this header
// relies on. Header-only; works with -fno-exceptions.
//
//   inifile::Store settings;
//   if (!settings.load("service.ini")) {      // what the inifile tool reads
//       inifile::Error e = settings.error();  // e.line, e.reason_text, e.system_error
//   }
//   std::string host = settings.at("server", "host").value_or("localhost");
//   inifile::Value port = settings.at("server", "port");
//   std::optional<int> number = port.as<int>();  // empty: port.error() says why
//   bool set = settings.set("server", "port", 8081);  // keeps the key's comment
//   bool added = settings.add("Unit", "After", "network.target");  // one more assignment
//   bool saved = settings.save();
//
// Texts are taken as std::string_view. A text that cannot reach the store
// whole (longer than INI_TEXT_MAX characters where the store keeps that
// limit, or holding a NUL) is never cut: a lookup or a removal of it finds
// nothing, a change with it is refused with its reason
// (INI_REASON_TEXT_TOO_LONG, INI_REASON_NUL_BYTE). A store read with
// INI_READ_LONG_TEXTS takes values of any length, and its views give them
// whole.
//
// Repeated keys: a store read with options keeps each assignment of a key
// (a unit's two "After=" lines); at() and value() give the last, values()
// every one, add() one more, remove() takes them all, remove_value() those
// of one value, and a set() of such a key is refused
// (INI_REASON_SEVERAL_VALUES).
//
// Views: Entry, Section and Value are views of a record, and the
// std::string_view texts they and value() hand back point into the store.
//   - Entry, Section and Value views stay valid until their record is removed
//     (remove(), the removal of its section), the store is loaded again, or
//     the Store goes; what they show follows every change of the record.
//   - A std::string_view of a text stays valid until that text changes: a
//     set(), add or set_comment() of a key invalidates the views of that
//     key's value and comment (as an assignment to a std::string does) and
//     no other; a set_comment() of a section, those of its comment. Take a
//     fresh view from the Entry after a change.
//   - Ranges and iterators are valid as long as the records they stand on;
//     an add leaves them valid. A values() range stands on the key's first
//     assignment, and shows every assignment of the key when it is
//     iterated, those added since it was taken included; the range of a
//     key that was absent when it was taken stays empty.
//
// Exceptions: the members marked noexcept never throw. The members that
// hand back a std::string (format(), as<std::string>, value_or and get_or
// with a text) allocate it, and may throw std::bad_alloc; built
// without exceptions, a failed allocation there ends the program, as the
// standard library's does. Nothing else here allocates but a change with a
// value longer than a field, which copies it for the C call with malloc
// and is refused with INI_REASON_NO_MEMORY when that fails (the C calls
// make their records with malloc, and report a failure as their result).
//
// Threads: as the C calls, a Store is used by one thread at a time;
// different Stores may be used from different threads at once.
#ifndef INIFILE_INIFILE_HPP
#define INIFILE_INIFILE_HPP

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <inifile/inifile.h>

namespace inifile {

// The dialects of load() and load_buffer(): the common one that other INI
// libraries read (INI_READ_COMMON), or the strict format (options 0). Any
// INI_READ_ options of <inifile/inifile.h> may be given. The default is what
// the inifile tool reads: the common dialect with lines and values of any
// length (INI_READ_LONG_TEXTS).
inline constexpr unsigned common = INI_READ_COMMON;
inline constexpr unsigned strict = 0;
inline constexpr unsigned defaults = INI_READ_COMMON | INI_READ_LONG_TEXTS;

// The library's version (ini_version), for the whole run.
inline std::string_view version() noexcept { return ini_version(); }

namespace detail {

// A NUL-terminated copy of a text, for the C calls, whole: a store read
// with INI_READ_LONG_TEXTS takes names, keys and values of any length, and
// the others refuse a text longer than a field with their own reason. One
// longer than a field is copied to memory from malloc, and when that fails
// the text is refused with INI_REASON_NO_MEMORY. `fault` tells of a NUL
// inside (INI_REASON_NUL_BYTE), which no C call can see, or of that failure.
class Text {
public:
    explicit Text(std::string_view text) noexcept
        : fault_(text.find('\0') != std::string_view::npos ? INI_REASON_NUL_BYTE : 0)
    {
        std::size_t length = text.size();
        char* to = small_;
        if (length >= sizeof small_) {
            heap_ = static_cast<char*>(std::malloc(length + 1));
            if (heap_ == nullptr) {
                fault_ = fault_ != 0 ? fault_ : INI_REASON_NO_MEMORY;
                small_[0] = '\0';
                return;
            }
            to = heap_;
        }
        if (length > 0) {
            std::memcpy(to, text.data(), length);
        }
        to[length] = '\0';
    }
    ~Text() { std::free(heap_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // INI_REASON_NUL_BYTE or INI_REASON_NO_MEMORY; 0 when the text is whole.
    int fault() const noexcept { return fault_; }
    // Null for a text with a fault.
    const char* c_str() const noexcept { return fault_ != 0 ? nullptr : heap_ != nullptr ? heap_ : small_; }

private:
    int fault_;
    char* heap_ = nullptr;
    char small_[INI_FIELD_SIZE + 1];
};

// The first fault of the texts, or 0.
inline int first_fault(std::initializer_list<const Text*> texts) noexcept
{
    const Text* const* faulty =
        std::find_if(texts.begin(), texts.end(), [](const Text* text) { return text->fault() != 0; });
    return faulty != texts.end() ? (*faulty)->fault() : 0;
}

// Whether `entry` is an assignment of the key of `other`, in `section`, as
// the store compares keys. Keys equal in any dialect are of one length, and
// keys of the same bytes are equal; the store's own lookup decides the rest
// (letter case, in a store read with INI_READ_ANY_CASE).
inline bool same_key(const IniSection* section, const IniEntry* other, const IniEntry* entry) noexcept
{
    std::string_view a = ini_entry_key(other);
    std::string_view b = ini_entry_key(entry);
    return entry == other ||
           (a.size() == b.size() && (a == b || ini_find_entry(section, b.data()) == ini_find_entry(section, a.data())));
}

} // namespace detail

// A range over a list of records linked through `next`, as views: used as
// Sections, Entries and Values. Its iterator is a forward iterator whose
// reference is the view itself (std::forward_iterator holds in C++20; the
// standard algorithms take it in C++17 as an input iterator). A range and
// its iterators are valid as long as the records they stand on.
template <typename View>
class Range {
public:
    using Record = typename View::Record;

    class iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = View;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = View;

        iterator() noexcept = default;
        View operator*() const noexcept { return View(at_); }
        iterator& operator++() noexcept
        {
            at_ = skip(at_->next);
            return *this;
        }
        iterator operator++(int) noexcept // NOLINT(cert-dcl21-cpp): std::incrementable asks for a plain one
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.at_ == b.at_; }
        friend bool operator!=(const iterator& a, const iterator& b) noexcept { return a.at_ != b.at_; }

    private:
        friend class Range;
        iterator(const Record* at, const IniSection* section, const IniEntry* key) noexcept
            : section_(section), key_(key), at_(skip(at))
        {
        }
        // The next record from `at` that the range shows: with a key, the
        // next assignment of it, decided at each step so that an add, made
        // at any time, is seen.
        const Record* skip(const Record* at) const noexcept
        {
            if constexpr (std::is_same_v<Record, IniEntry>) {
                while (at != nullptr && key_ != nullptr && !detail::same_key(section_, key_, at)) {
                    at = at->next;
                }
            }
            return at;
        }

        const IniSection* section_ = nullptr;
        const IniEntry* key_ = nullptr;
        const Record* at_ = nullptr;
    };

    // Every record from `first`.
    explicit Range(const Record* first) noexcept : first_(first) {}
    // The assignments in `section` of the key of `first`, from `first` on.
    Range(const IniEntry* first, const IniSection* section) noexcept : first_(first), section_(section), key_(first) {}

    iterator begin() const noexcept { return iterator(first_, section_, key_); }
    iterator end() const noexcept { return iterator(nullptr, section_, key_); }
    bool empty() const noexcept { return begin() == end(); }

private:
    const Record* first_;
    const IniSection* section_ = nullptr;
    const IniEntry* key_ = nullptr;
};

// One key with its value and comment (the comment lines above it, joined
// by LF, markers kept; empty when none).
class Entry {
public:
    using Record = IniEntry;
    explicit Entry(const IniEntry* entry) noexcept : entry_(entry) {}
    std::string_view key() const noexcept { return ini_entry_key(entry_); }
    // Whole, also where longer than its field (INI_READ_LONG_TEXTS).
    std::string_view value() const noexcept { return ini_entry_value(entry_); }
    std::string_view comment() const noexcept { return ini_entry_comment(entry_); }
    // ini_entry_has_value: false for a key alone (INI_READ_BARE_KEYS), whose
    // value() is "".
    bool has_value() const noexcept { return ini_entry_has_value(entry_) != 0; }
    // The C record, for the calls of <inifile/inifile.h>.
    const IniEntry* c_entry() const noexcept { return entry_; }
    // Whether both are views of one record (one assignment).
    friend bool operator==(Entry a, Entry b) noexcept { return a.entry_ == b.entry_; }
    friend bool operator!=(Entry a, Entry b) noexcept { return a.entry_ != b.entry_; }

private:
    const IniEntry* entry_;
};

using Entries = Range<Entry>;
using Values = Range<Entry>;

// Why a Value gave no T: the key is absent, or its value is not, whole, of
// the type.
enum class ValueError { none, absent, not_of_type };

// The value of one key, as at() finds it (of several assignments, the
// last): whether the key is there, its text, and the text read as a type.
// A view of that entry: valid as an Entry is, and showing what the entry
// holds when it is asked (after an add(), still the assignment it found).
// Copies are cheap; one Value is used by one thread at a time.
class Value {
public:
    explicit Value(const IniEntry* entry) noexcept : entry_(entry) {}

    // Whether the key is there (an empty value is a value).
    explicit operator bool() const noexcept { return entry_ != nullptr; }

    // The text, whole; empty when the key is absent. Valid as the string_view
    // of Entry::value() is.
    [[nodiscard]] std::string_view text() const noexcept { return entry_ != nullptr ? ini_entry_value(entry_) : ""; }

    // The entry itself, or empty when the key is absent.
    [[nodiscard]] std::optional<Entry> entry() const noexcept
    {
        return entry_ != nullptr ? std::optional<Entry>(Entry(entry_)) : std::nullopt;
    }

    // The value read as `T`: bool (the truth values of ini_store_read_bool),
    // an integer type (the forms of ini_store_read_long, within the range of
    // both long and T), float or double (the forms of ini_store_read_double,
    // within T's range), std::string or std::string_view (the text). Empty
    // when the key is absent or the value is not, whole, of that form;
    // error() then says which.
    template <typename T>
    [[nodiscard]] std::optional<T> as() const noexcept(!std::is_same_v<T, std::string>)
    {
        std::optional<T> found;
        read(found);
        return found;
    }

    // as<T>(), or `fallback` when that is empty; error() says why it was.
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_same_v<T, std::string>, int> = 0>
    [[nodiscard]] T value_or(const T& fallback) const noexcept(!std::is_same_v<T, std::string>)
    {
        std::optional<T> found;
        read(found);
        return found ? *found : fallback;
    }
    // The text, or `fallback` (null as "") when the key is absent.
    [[nodiscard]] std::string value_or(const char* fallback) const
    {
        error_ = entry_ != nullptr ? ValueError::none : ValueError::absent;
        return std::string(entry_ != nullptr ? text() : std::string_view(fallback != nullptr ? fallback : ""));
    }

    // Why the last as<T>() or value_or() of this view gave no value: absent
    // or not_of_type; none when it gave one. Before any, absent or none.
    [[nodiscard]] ValueError error() const noexcept { return error_; }

private:
    // Reads the value as T into `found`, and notes in error_ how that went.
    template <typename T>
    void read(std::optional<T>& found) const noexcept(!std::is_same_v<T, std::string>)
    {
        static_assert(!std::is_same_v<T, long double>, "long double is read as double: ask for double");
        int result = 0;
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
            if (entry_ != nullptr) {
                found = T(text());
                result = 1;
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            int truth = 0;
            result = ini_entry_read_bool(entry_, &truth);
            if (result == 1) {
                found = truth == 1;
            }
        } else if constexpr (std::is_integral_v<T>) {
            long number = 0;
            result = ini_entry_read_long(entry_, &number);
            if (result == 1 && !in_range<T>(number)) {
                result = -1;
            }
            if (result == 1) {
                found = static_cast<T>(number);
            }
        } else if constexpr (std::is_floating_point_v<T>) {
            double number = 0;
            result = ini_entry_read_double(entry_, &number);
            if (result == 1 && (number > static_cast<double>(std::numeric_limits<T>::max()) ||
                                number < static_cast<double>(std::numeric_limits<T>::lowest()))) {
                result = -1;
            }
            if (result == 1) {
                found = static_cast<T>(number);
            }
        } else {
            static_assert(std::is_same_v<T, std::string>,
                          "as<T> reads bool, integers, float, double, std::string and std::string_view");
        }
        error_ = result == 1 ? ValueError::none : result == 0 ? ValueError::absent : ValueError::not_of_type;
    }

    template <typename T>
    static bool in_range(long number) noexcept
    {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) >= sizeof(long)) {
                return true;
            } else {
                return number >= std::numeric_limits<T>::min() && number <= std::numeric_limits<T>::max();
            }
        } else {
            if (number < 0) {
                return false;
            }
            if constexpr (sizeof(T) >= sizeof(long)) {
                return true;
            } else {
                return static_cast<unsigned long>(number) <= std::numeric_limits<T>::max();
            }
        }
    }

    const IniEntry* entry_;
    mutable ValueError error_ = entry_ != nullptr ? ValueError::none : ValueError::absent;
};

// One section, its entries in file order.
class Section {
public:
    using Record = IniSection;
    explicit Section(const IniSection* section) noexcept : section_(section) {}
    std::string_view name() const noexcept { return ini_section_name(section_); }
    std::string_view comment() const noexcept { return ini_section_comment(section_); }
    Entries entries() const noexcept { return Entries(section_->firstEntry); }
    // The value of `key` in this section, as Store::at() finds it.
    [[nodiscard]] Value at(std::string_view key) const noexcept
    {
        detail::Text k(key);
        return Value(ini_find_entry(section_, k.c_str()));
    }
    // The C record, for the calls of <inifile/inifile.h>.
    const IniSection* c_section() const noexcept { return section_; }

private:
    const IniSection* section_;
};

using Sections = Range<Section>;

// Why the last failing call of a store failed. The views live for the
// whole run (message, reason_text) or until the next failure (section, key).
struct Error {
    std::string_view message;     // one of the four INI_ERROR_ texts; empty when none
    int reason;                   // an INI_REASON_ code; 0 when none
    std::string_view reason_text; // its text; empty when none
    int line;                     // the line at which a load failed; 0 when none
    int system_error;             // the system's error number behind it; 0 when none
    std::string_view section;     // the record that the round-trip rule refused, as
    std::string_view key;         // ini_store_last_error_section and _key give it
    std::string_view file;        // the layer of a failed load or a refused edit, as
                                  // ini_store_last_error_file gives it

    // Whether a failure is recorded.
    explicit operator bool() const noexcept { return reason != 0; }
};

// Defined below; Store::scan() hands them out.
struct ScanEvent;
namespace detail {
template <typename Handler>
struct ScanCall;
} // namespace detail

// A store the program owns, freed when the object goes. Move-only. A Store
// whose allocation failed holds no store: it tests false and every call on
// it finds nothing and fails.
class Store {
public:
    Store() noexcept : store_(ini_store_new()) {}
    // A store loaded from `path` as load() loads it: error() tells how the
    // load went (it tests true when it failed), as it would after load().
    explicit Store(std::string_view path, unsigned options = defaults) noexcept : Store()
    {
        static_cast<void>(load(path, options));
    }
    ~Store() { ini_store_free(store_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&& other) noexcept : store_(other.store_), refused_(other.refused_) { other.store_ = nullptr; }
    Store& operator=(Store&& other) noexcept
    {
        if (this != &other) {
            ini_store_free(store_);
            store_ = other.store_;
            refused_ = other.refused_;
            other.store_ = nullptr;
        }
        return *this;
    }

    explicit operator bool() const noexcept { return store_ != nullptr; }

    // The C store, for the calls of <inifile/inifile.h>; owned by this
    // object. Named apart from get<T>(), and const for a const Store.
    IniStore* c_store() noexcept { return store_; }
    const IniStore* c_store() const noexcept { return store_; }
    // The name that 1.1 gave c_store(), for its callers.
    [[deprecated("use c_store()")]] IniStore* get() noexcept { return store_; }

    // ini_store_load_with and ini_store_load_buffer_with: inifile::defaults
    // unless `options` say otherwise (inifile::strict for the strict format).
    [[nodiscard]] bool load(std::string_view path, unsigned options = defaults) noexcept
    {
        detail::Text p(path);
        refused_ = 0;
        return ini_store_load_with(store_, p.c_str(), options) == 1;
    }
    // ini_store_load_section: only the entries of `section` are kept, and
    // save() is refused. A section name holding a NUL fails the load
    // (INI_REASON_NULL_TEXT), as no C call can see it.
    [[nodiscard]] bool load_section(std::string_view path, std::string_view section,
                                    unsigned options = defaults) noexcept
    {
        detail::Text p(path);
        detail::Text s(section);
        refused_ = 0;
        return ini_store_load_section(store_, p.c_str(), options, s.c_str()) == 1;
    }
    // ini_store_load_for_edit: only the entries of `section` are kept and
    // take changes, and save() writes the other sections as the file has
    // them. A section name holding a NUL fails as with load_section().
    [[nodiscard]] bool load_for_edit(std::string_view path, std::string_view section,
                                     unsigned options = defaults) noexcept
    {
        detail::Text p(path);
        detail::Text s(section);
        refused_ = 0;
        return ini_store_load_for_edit(store_, p.c_str(), options, s.c_str()) == 1;
    }
    [[nodiscard]] bool load_buffer(std::string_view bytes, unsigned options = defaults) noexcept
    {
        refused_ = 0;
        return ini_store_load_buffer_with(store_, bytes.data(), bytes.size(), options) == 1;
    }
    // ini_store_load_from and ini_store_load_bytes: the load that `request`
    // asks for, its options as it gives them (INI_LOAD_INIT's are strict).
    [[nodiscard]] bool load(std::string_view path, const IniLoad& request) noexcept
    {
        detail::Text p(path);
        refused_ = 0;
        return ini_store_load_from(store_, p.c_str(), &request) == 1;
    }
    [[nodiscard]] bool load_buffer(std::string_view bytes, const IniLoad& request) noexcept
    {
        refused_ = 0;
        return ini_store_load_bytes(store_, bytes.data(), bytes.size(), &request) == 1;
    }

    // ini_store_save, ini_store_write_file.
    [[nodiscard]] bool save() noexcept { return c_result(ini_store_save(store_)); }
    [[nodiscard]] bool write(std::string_view path) const noexcept
    {
        detail::Text p(path);
        return c_result(ini_store_write_file(store_, p.c_str()));
    }

    // Whether the store holds no section and no closing comment: the one
    // store whose form is empty. True for a Store that holds no store.
    [[nodiscard]] bool empty() const noexcept
    {
        return store_ == nullptr || (store_->firstSection == nullptr && store_->closingComment[0] == '\0');
    }

    // ini_store_format: the text that write() would write; empty when the
    // store is empty(), and when the writer refuses it (error() says why).
    [[nodiscard]] std::string format() const
    {
        std::size_t length = ini_store_format(store_, nullptr, 0);
        if (length == 0 && !empty()) {
            refused_ = 0; // refused by the writer, whose reason is newer
        }
        std::string text(length, '\0');
        if (length > 0) {
            ini_store_format(store_, text.data(), length + 1);
        }
        return text;
    }

    // ini_store_scan: walks the store as scan() walks the bytes format()
    // gives, calling `handler` with each ScanEvent in the order a save
    // writes; false from the handler stops the walk, as for scan(). Returns
    // how it went as scan() does; the walk leaves error() as it was. The
    // handler must not change the store.
    template <typename Handler>
    [[nodiscard]] Error scan(Handler&& handler) const;

    // ini_store_set_value: adds the section and the key when absent, or
    // replaces only the value, keeping the key's comment and place. False
    // when refused, the store unchanged; error() says why (a key that has
    // several assignments: INI_REASON_SEVERAL_VALUES).
    [[nodiscard]] bool set(std::string_view section, std::string_view key, std::string_view value) noexcept
    {
        return change(ini_store_set_value, section, key, value);
    }

    // ini_store_add_value: one more assignment of `key`, right after its
    // last one, for the keys that a file holds several times; as set()
    // where the key is absent. False when refused, the store unchanged;
    // error() says why.
    [[nodiscard]] bool add(std::string_view section, std::string_view key, std::string_view value) noexcept
    {
        return change(ini_store_add_value, section, key, value);
    }

    // ini_store_replace_values: one assignment of `value` where the key's
    // first stood, the later ones removed; as set() for a key assigned once
    // or absent. False when refused, the store unchanged; error() says why.
    [[nodiscard]] bool replace(std::string_view section, std::string_view key, std::string_view value) noexcept
    {
        return change(ini_store_replace_values, section, key, value);
    }

    // ini_store_add_bare_key: `key` alone on its line, without a value, in
    // a store read with INI_READ_BARE_KEYS. False when refused, the store
    // unchanged; error() says why.
    [[nodiscard]] bool add_bare_key(std::string_view section, std::string_view key) noexcept
    {
        return change([](IniStore* store, const char* s, const char* k,
                         const char*) { return ini_store_add_bare_key(store, s, k); },
                      section, key, "");
    }
    // A number or truth value, as the text that reads back equal: an
    // integer in decimal, floating point as the shortest text that reads
    // back equal (in the C locale whatever the program's), bool as "true" or
    // "false". A value that is not finite, and an integer beyond the range
    // of long, are written as std::to_chars writes them, and read back as no
    // number (the reads take them as out of range).
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    [[nodiscard]] bool set(std::string_view section, std::string_view key, T value) noexcept
    {
        static_assert(!std::is_same_v<T, char>, "a char is no number: set it as a text");
        if constexpr (std::is_same_v<T, bool>) {
            return set(section, key, std::string_view(value ? "true" : "false"));
        } else {
            char text[64];
            std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
            return set(section, key, std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
        }
    }

    // Replaces the comment of `key` in `section` (by the comment rule of
    // <inifile/inifile.h>: "" removes it, a text without a marker gets one
    // in front), keeping its value and place; adds the section and
    // the key with an empty value when absent. False when refused, the store
    // unchanged; error() says why. The round-trip rule waits for a write.
    [[nodiscard]] bool set_comment(std::string_view section, std::string_view key, std::string_view comment) noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        detail::Text c(comment);
        if (int fault = detail::first_fault({&s, &k, &c})) {
            return refuse(fault);
        }
        const char* kept = ini_store_value(store_, s.c_str(), k.c_str());
        return c_result(ini_store_add_entry(store_, s.c_str(), k.c_str(), kept, c.c_str()));
    }
    // The comment of the section `section`, as ini_store_add_section
    // replaces it; adds the section when absent.
    [[nodiscard]] bool set_comment(std::string_view section, std::string_view comment) noexcept
    {
        detail::Text s(section);
        detail::Text c(comment);
        if (int fault = detail::first_fault({&s, &c})) {
            return refuse(fault);
        }
        return c_result(ini_store_add_section(store_, s.c_str(), c.c_str()));
    }

    // ini_store_remove_entry and ini_store_remove_section: true when removed,
    // false when absent or refused.
    bool remove(std::string_view section, std::string_view key) noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        return ini_store_remove_entry(store_, s.c_str(), k.c_str()) == 1;
    }
    bool remove(std::string_view section) noexcept
    {
        detail::Text s(section);
        return ini_store_remove_section(store_, s.c_str()) == 1;
    }

    // ini_store_remove_value: removes every assignment of `key` whose value
    // is `value`, with its comment, leaving the key's others where they
    // stand. How many it removed (0 when none matched: a text that holds a
    // NUL byte matches none), or -1 when refused, the store unchanged;
    // error() says why.
    [[nodiscard]] int remove_value(std::string_view section, std::string_view key, std::string_view value) noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        detail::Text v(value);
        if (int fault = detail::first_fault({&s, &k, &v})) {
            return fault == INI_REASON_NUL_BYTE ? 0 : (refuse(fault), -1);
        }
        int removed = ini_store_remove_value(store_, s.c_str(), k.c_str(), v.c_str());
        if (removed < 0) {
            refused_ = 0; // the C call's reason is the newer
        }
        return removed;
    }

    // The section named `name`, or empty.
    [[nodiscard]] std::optional<Section> section(std::string_view name) const noexcept
    {
        const IniSection* found = find(name);
        return found != nullptr ? std::optional<Section>(Section(found)) : std::nullopt;
    }

    // ini_store_find_block: the section at the 0-based `index` among those
    // named `name` (a store read with INI_READ_SECTION_BLOCKS), or empty
    // past the last. Valid until that section is removed.
    [[nodiscard]] std::optional<Section> block(std::string_view name, int index) const noexcept
    {
        detail::Text n(name);
        const IniSection* found = n.fault() == 0 ? ini_store_find_block(store_, n.c_str(), index) : nullptr;
        return found != nullptr ? std::optional<Section>(Section(found)) : std::nullopt;
    }

    // ini_store_add_block: a new section named `name` after the file's last
    // line, whether or not one of that name exists; empty when refused, the
    // store unchanged; error() says why.
    [[nodiscard]] std::optional<Section> add_block(std::string_view name, std::string_view comment = "") noexcept
    {
        detail::Text n(name);
        detail::Text c(comment);
        if (int fault = detail::first_fault({&n, &c})) {
            refuse(fault);
            return std::nullopt;
        }
        const IniSection* added = ini_store_add_block(store_, n.c_str(), c.c_str());
        if (added == nullptr) {
            refused_ = 0;
            return std::nullopt;
        }
        return Section(added);
    }

    // ini_store_set_block_value, ini_store_add_block_value,
    // ini_store_remove_block_entry and ini_store_remove_block: set(), add()
    // and remove() on `block`, a section of this store (as block() gives
    // it), rather than the first of a name. remove(block) takes the section
    // with its lines; `block` is then invalid.
    [[nodiscard]] bool set(Section block, std::string_view key, std::string_view value) noexcept
    {
        return change_block(ini_store_set_block_value, block, key, value);
    }
    [[nodiscard]] bool add(Section block, std::string_view key, std::string_view value) noexcept
    {
        return change_block(ini_store_add_block_value, block, key, value);
    }
    bool remove(Section block, std::string_view key) noexcept
    {
        detail::Text k(key);
        return ini_store_remove_block_entry(store_, writable(block), k.c_str()) == 1;
    }
    bool remove(Section block) noexcept { return ini_store_remove_block(store_, writable(block)) == 1; }

    // The value of `key` in `section` (of its last assignment): whether it
    // is there, its text, and the text read as a type, with why not.
    //   if (inifile::Value port = settings.at("server", "port")) ...
    //   int workers = settings.at("server", "workers").value_or(4);
    [[nodiscard]] Value at(std::string_view section, std::string_view key) const noexcept
    {
        return Value(find(section, key));
    }

    // The entry of `key` in `section` (its last assignment, whose value
    // value() gives), or empty.
    [[nodiscard]] std::optional<Entry> entry(std::string_view section, std::string_view key) const noexcept
    {
        const IniEntry* found = find(section, key);
        return found != nullptr ? std::optional<Entry>(Entry(found)) : std::nullopt;
    }

    // The value of `key` in `section` (of its last assignment), told apart
    // from an empty one.
    [[nodiscard]] std::optional<std::string_view> value(std::string_view section, std::string_view key) const noexcept
    {
        const IniEntry* found = find(section, key);
        return found != nullptr ? std::optional<std::string_view>(ini_entry_value(found)) : std::nullopt;
    }

    // Every assignment of `key` in `section`, in file order, its keys
    // compared as the store compares them; empty when the key is absent.
    // One view where the store keeps one assignment a key.
    [[nodiscard]] Values values(std::string_view section, std::string_view key) const noexcept
    {
        const IniSection* home = find(section);
        const IniEntry* last = find(section, key);
        if (last == nullptr) {
            return Values(nullptr);
        }
        // The range stands on the first assignment, which every change but
        // the key's removal keeps.
        const IniEntry* first = home->firstEntry;
        while (!detail::same_key(home, last, first)) {
            first = first->next;
        }
        return Values(first, home);
    }

    // Deprecated: at(section, key).as<T>(), which says why it is empty.
    template <typename T>
    [[nodiscard, deprecated("use at(section, key).as<T>()")]] std::optional<T> get(std::string_view section,
                                                                                   std::string_view key) const
        noexcept(!std::is_same_v<T, std::string>)
    {
        return at(section, key).template as<T>();
    }

    // at(section, key).value_or(fallback): the value read as `T`, or
    // `fallback` when the key is absent or not of the type.
    template <typename T>
    [[nodiscard]] T get_or(std::string_view section, std::string_view key, const T& fallback) const
        noexcept(!std::is_same_v<T, std::string>)
    {
        return at(section, key).value_or(fallback);
    }
    [[nodiscard]] std::string get_or(std::string_view section, std::string_view key, const char* fallback) const
    {
        return at(section, key).value_or(fallback);
    }

    // Deprecated: the value read as `T`, or `fallback` when the key is
    // absent; empty when it is there but not of the type. at() tells the
    // three apart.
    template <typename T>
    [[nodiscard, deprecated("use at(section, key), which tells absent from not of the type")]] std::optional<T>
    read(std::string_view section, std::string_view key, const T& fallback) const
        noexcept(!std::is_same_v<T, std::string>)
    {
        Value found = at(section, key);
        return found ? found.template as<T>() : std::optional<T>(fallback);
    }
    [[nodiscard, deprecated("use at(section, key).value_or(fallback)")]] std::optional<std::string>
    read(std::string_view section, std::string_view key, const char* fallback) const
    {
        return at(section, key).value_or(fallback);
    }

    // The sections in file order.
    [[nodiscard]] Sections sections() const noexcept
    {
        return Sections(store_ != nullptr ? store_->firstSection : nullptr);
    }

    // What the last failing call of this store left: the C store's last
    // error, or the reason of a refusal of this header's own (a text holding
    // a NUL) when that came last. A Store that holds no store (its
    // allocation failed, or it was moved from) tells INI_ERROR_NO_MEMORY.
    [[nodiscard]] Error error() const noexcept
    {
        if (store_ == nullptr) {
            return Error{
                INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, ini_reason_text(INI_REASON_NO_MEMORY), 0, 0, "", "", ""};
        }
        const char* message = ini_store_last_error(store_);
        int reason = refused_ != 0 ? refused_ : ini_store_last_error_reason(store_);
        return Error{message != nullptr ? message : "",
                     reason,
                     ini_reason_text(reason),
                     ini_store_last_error_line(store_),
                     ini_store_last_error_errno(store_),
                     refused_ != 0 ? "" : ini_store_last_error_section(store_),
                     refused_ != 0 ? "" : ini_store_last_error_key(store_),
                     refused_ != 0 ? "" : ini_store_last_error_file(store_)};
    }

private:
    friend class Layers;

    // A set or add of a value by the C call `call`, its texts made whole
    // for it first.
    bool change(int (*call)(IniStore*, const char*, const char*, const char*), std::string_view section,
                std::string_view key, std::string_view value) noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        detail::Text v(value);
        if (int fault = detail::first_fault({&s, &k, &v})) {
            return refuse(fault);
        }
        return c_result(call(store_, s.c_str(), k.c_str(), v.c_str()));
    }

    // A block edit by the C call `call`, as change().
    bool change_block(int (*call)(IniStore*, IniSection*, const char*, const char*), Section block,
                      std::string_view key, std::string_view value) noexcept
    {
        detail::Text k(key);
        detail::Text v(value);
        if (int fault = detail::first_fault({&k, &v})) {
            return refuse(fault);
        }
        return c_result(call(store_, writable(block), k.c_str(), v.c_str()));
    }
    // The record of a section of this store, which the store owns.
    static IniSection* writable(Section block) noexcept { return const_cast<IniSection*>(block.c_section()); }

    const IniSection* find(std::string_view section) const noexcept
    {
        detail::Text s(section);
        return ini_store_find_section(store_, s.c_str());
    }
    const IniEntry* find(std::string_view section, std::string_view key) const noexcept
    {
        detail::Text k(key);
        return ini_find_entry(find(section), k.c_str());
    }

    // A C call's result: a failure there is the store's last error, newer
    // than any refusal of this header's own.
    bool c_result(int result) const noexcept
    {
        if (result != 1) {
            refused_ = 0;
        }
        return result == 1;
    }
    bool refuse(int reason) noexcept
    {
        refused_ = reason;
        return false;
    }

    IniStore* store_;
    // The reason of a refusal that no C call saw, until the next failure or
    // load; 0 when none.
    mutable int refused_ = 0;
};

// One assignment of a key among the files a store read, as
// ini_store_find_origins gives it: the file (valid until the layers
// change), its 1-based line (0 where no file holds it yet), its layer's
// index, and whether a lookup gives it.
struct Origin {
    std::string_view file;
    int line;
    int layer;
    bool wins;
};

// A layer as ini_store_layer lists it: its file, valid until the layers
// change, and its INI_LAYER_ state.
struct Layer {
    std::string_view file;
    int state;
};

// The files that a Store reads as one, lowest first (ini_store_add_layer
// and the calls beside it, whose header section states the rules): a
// builder on a Store the program owns, which must outlive it. After load(),
// the Store's reads give the merged view, its changes go to the write layer
// (write_to()) and refuse what another layer would hide, and its save()
// writes that file alone. Failures show in the Store's error(), whose
// `file` names the layer.
//
//   inifile::Store settings;
//   inifile::Layers layers(settings);
//   bool listed = layers.search({"/etc", "/run", "/usr/lib"}, "foo.conf", ".conf");
//   if (listed && layers.load() && layers.write_to("/etc/foo.conf.d/50-local.conf")) {
//       bool set = settings.set("Main", "Level", 3);  // refused where a higher file sets it
//       bool saved = settings.save();
//   }
class Layers {
public:
    explicit Layers(Store& store) noexcept : store_(store) {}

    // ini_store_add_layer: one file; a missing one is no error.
    [[nodiscard]] bool file(std::string_view path) noexcept
    {
        detail::Text p(path);
        return p.fault() != 0 ? store_.refuse(p.fault())
                              : store_.c_result(ini_store_add_layer(store_.store_, p.c_str()));
    }
    // ini_store_add_dropins: the files of `folder` whose names end in `suffix`.
    [[nodiscard]] bool dropins(std::string_view folder, std::string_view suffix) noexcept
    {
        detail::Text f(folder);
        detail::Text x(suffix);
        if (int fault = detail::first_fault({&f, &x})) {
            return store_.refuse(fault);
        }
        return store_.c_result(ini_store_add_dropins(store_.store_, f.c_str(), x.c_str()));
    }
    // ini_store_add_search: the main file `name` and its drop-ins over
    // `folders`, the highest first. Copies the folders' names, and may
    // throw std::bad_alloc.
    [[nodiscard]] bool search(const std::vector<std::string_view>& folders, std::string_view name,
                              std::string_view suffix)
    {
        std::vector<std::string> copies(folders.begin(), folders.end());
        std::vector<const char*> names;
        for (const std::string& folder : copies) {
            if (folder.find('\0') != std::string::npos) {
                return store_.refuse(INI_REASON_NUL_BYTE);
            }
            names.push_back(folder.c_str());
        }
        detail::Text n(name);
        detail::Text x(suffix);
        if (int fault = detail::first_fault({&n, &x})) {
            return store_.refuse(fault);
        }
        return store_.c_result(
            ini_store_add_search(store_.store_, names.data(), static_cast<int>(names.size()), n.c_str(), x.c_str()));
    }
    // ini_store_load_layers: reads them all into the Store's merged view.
    [[nodiscard]] bool load(unsigned options = defaults) noexcept
    {
        store_.refused_ = 0;
        return store_.c_result(ini_store_load_layers(store_.store_, options));
    }
    // ini_store_set_write_layer: the file that the Store's changes go to.
    [[nodiscard]] bool write_to(std::string_view file) noexcept
    {
        detail::Text f(file);
        return f.fault() != 0 ? store_.refuse(f.fault())
                              : store_.c_result(ini_store_set_write_layer(store_.store_, f.c_str()));
    }

    // The layers with their states (ini_store_layer); may throw std::bad_alloc.
    [[nodiscard]] std::vector<Layer> layers() const
    {
        std::vector<Layer> listed;
        for (int i = 0; i < ini_store_layer_count(store_.store_); ++i) {
            IniLayerInfo info{};
            if (ini_store_layer(store_.store_, i, &info) == 1) {
                listed.push_back(Layer{info.fileName, info.state});
            }
        }
        return listed;
    }
    // Every assignment of `key` in `section`, in layer then line order
    // (ini_store_find_origins); may throw std::bad_alloc.
    [[nodiscard]] std::vector<Origin> origins(std::string_view section, std::string_view key) const
    {
        detail::Text s(section);
        detail::Text k(key);
        std::size_t count = ini_store_find_origins(store_.store_, s.c_str(), k.c_str(), nullptr, 0);
        std::vector<IniOrigin> found(count);
        count = ini_store_find_origins(store_.store_, s.c_str(), k.c_str(), found.data(), found.size());
        std::vector<Origin> origins;
        for (std::size_t i = 0; i < count && i < found.size(); ++i) {
            origins.push_back(Origin{found[i].fileName, found[i].line, found[i].layer, found[i].wins != 0});
        }
        return origins;
    }
    // The list that a list setting means (ini_store_read_list), its texts
    // valid until the store changes; may throw std::bad_alloc.
    [[nodiscard]] std::vector<std::string_view> list(std::string_view section, std::string_view key) const
    {
        detail::Text s(section);
        detail::Text k(key);
        std::size_t count = ini_store_read_list(store_.store_, s.c_str(), k.c_str(), nullptr, 0);
        std::vector<const char*> found(count);
        count = ini_store_read_list(store_.store_, s.c_str(), k.c_str(), found.data(), found.size());
        return std::vector<std::string_view>(
            found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count < found.size() ? count : found.size()));
    }

private:
    Store& store_;
};

// One event of scan(): an IniScanEvent, its texts as views, which are valid
// during the handler's call alone.
struct ScanEvent {
    int kind;                 // INI_SCAN_SECTION, _ENTRY, _COMMENT or _BLANK
    int line;                 // the line it starts at, 1 for the first
    int line_count;           // the lines it spans
    std::string_view raw;     // the bytes it spans, its line ends included
    std::string_view section; // a header's name, or an entry's section
    std::string_view key;     // an entry's key
    std::string_view value;   // an entry's value, a continued one whole
};

namespace detail {

template <typename Handler>
struct ScanCall {
    Handler* handler;
#if defined(__cpp_exceptions)
    std::exception_ptr thrown;
#endif
    static int call(void* user, const IniScanEvent* e) noexcept
    {
        auto* self = static_cast<ScanCall*>(user);
        auto view = [](const char* text, std::size_t length) {
            return text != nullptr ? std::string_view(text, length) : std::string_view();
        };
        ScanEvent event{e->kind,
                        e->line,
                        e->lineCount,
                        view(e->raw, e->rawLength),
                        view(e->section, e->sectionLength),
                        view(e->key, e->keyLength),
                        view(e->value, e->valueLength)};
#if defined(__cpp_exceptions)
        // An exception does not cross the C library: it stops the scan and
        // is thrown again once the scan has returned.
        try {
            return self->go_on(event) ? 1 : 0;
        } catch (...) {
            self->thrown = std::current_exception();
            return 0;
        }
#else
        return self->go_on(event) ? 1 : 0;
#endif
    }
    // How the scan went, or the handler's exception thrown again.
    Error result(const IniScanError& error)
    {
#if defined(__cpp_exceptions)
        if (thrown) {
            std::rethrow_exception(thrown);
        }
#endif
        return Error{"", error.reason, ini_reason_text(error.reason), error.line, error.systemError, "", "", ""};
    }
    bool go_on(const ScanEvent& event)
    {
        if constexpr (std::is_void_v<decltype((*handler)(event))>) {
            (*handler)(event);
            return true;
        } else {
            return static_cast<bool>((*handler)(event));
        }
    }
};

} // namespace detail

// Scans `bytes` by `options` (ini_scan_buffer), calling `handler` with each
// ScanEvent in the order of the lines; a handler that returns false stops
// the scan (one that returns nothing goes on). Returns how it went, as an
// Error without message, section and key: false when every line was read,
// else the reason and line (INI_REASON_STOPPED where the handler stopped,
// at the line the event starts at). An exception from the handler stops the
// scan and leaves scan() as it came.
template <typename Handler>
[[nodiscard]] Error scan(std::string_view bytes, unsigned options, Handler&& handler)
{
    using Call = detail::ScanCall<std::remove_reference_t<Handler>>;
    Call call{};
    call.handler = &handler;
    IniScanError error{};
    ini_scan_buffer(bytes.data(), bytes.size(), options, &Call::call, &call, &error);
    return call.result(error);
}

template <typename Handler>
Error Store::scan(Handler&& handler) const
{
    using Call = detail::ScanCall<std::remove_reference_t<Handler>>;
    Call call{};
    call.handler = &handler;
    IniScanError error{};
    ini_store_scan(store_, &Call::call, &call, &error);
    return call.result(error);
}

} // namespace inifile

#endif // INIFILE_INIFILE_HPP
