// SPDX-License-Identifier: MIT
//
// inifile for C++17: a store that a program owns, over the C calls of
// <inifile/inifile.h>, which state every rule and promise this header
// relies on. Header-only; throws nothing and works with -fno-exceptions.
//
//   inifile::Store settings;
//   if (!settings.load("service.ini")) {
//       auto e = settings.error();   // e.line, e.reason_text, e.system_error
//   }
//   std::string host = settings.get_or("server", "host", "localhost");
//   int port = settings.get_or("server", "port", 8080);
//   settings.set("server", "port", "8081");   // keeps the key's comment
//   settings.save();
//
// Texts are taken as std::string_view and handed back as std::string_view
// into the store: a view lives until its record is removed, the store is
// loaded again or it goes. A text that cannot reach the store whole (longer
// than INI_TEXT_MAX characters, or holding a NUL) is never cut: a lookup
// of it finds nothing, a change with it is refused.
//
// Threads: as the C calls, a Store is used by one thread at a time;
// different Stores may be used from different threads at once.
#ifndef INIFILE_INIFILE_HPP
#define INIFILE_INIFILE_HPP

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <inifile/inifile.h>

namespace inifile {

namespace detail {

// A NUL-terminated copy of a text, for the C calls; `fits` tells whether
// the text reached the copy whole. `Size` bytes hold Size - 1 characters.
template <std::size_t Size>
class CText {
public:
    explicit CText(std::string_view text) noexcept
        : fits_(text.size() < Size && text.find('\0') == std::string_view::npos)
    {
        std::size_t length = fits_ ? text.size() : 0;
        std::memcpy(text_, text.data(), length);
        text_[length] = '\0';
    }
    bool fits() const noexcept { return fits_; }
    const char* c_str() const noexcept { return text_; }

private:
    bool fits_;
    char text_[Size];
};

// A name, key, value or comment: at most INI_TEXT_MAX characters.
using Text = CText<INI_FIELD_SIZE>;

// A file name: one character more than the library takes, so that a name
// too long still reaches it too long and is refused with its reason.
class Path {
public:
    explicit Path(std::string_view path) noexcept : nul_(path.find('\0') != std::string_view::npos)
    {
        std::size_t length = path.size() < sizeof text_ - 1 ? path.size() : sizeof text_ - 1;
        std::memcpy(text_, path.data(), length);
        text_[length] = '\0';
    }
    // Null for a name with a NUL, which names no file.
    const char* c_str() const noexcept { return nul_ ? nullptr : text_; }

private:
    bool nul_;
    char text_[INI_FIELD_SIZE + 1];
};

// A range over a list linked through `next`.
template <typename Record, typename View>
class List {
public:
    class iterator {
    public:
        explicit iterator(const Record* at) noexcept : at_(at) {}
        View operator*() const noexcept { return View(at_); }
        iterator& operator++() noexcept
        {
            at_ = at_->next;
            return *this;
        }
        bool operator==(const iterator& other) const noexcept { return at_ == other.at_; }
        bool operator!=(const iterator& other) const noexcept { return at_ != other.at_; }

    private:
        const Record* at_;
    };
    explicit List(const Record* first) noexcept : first_(first) {}
    iterator begin() const noexcept { return iterator(first_); }
    iterator end() const noexcept { return iterator(nullptr); }

private:
    const Record* first_;
};

} // namespace detail

// One key with its value and comment (the comment lines above it, joined
// by LF, markers kept; empty when none).
class Entry {
public:
    explicit Entry(const IniEntry* entry) noexcept : entry_(entry) {}
    std::string_view key() const noexcept { return entry_->key; }
    std::string_view value() const noexcept { return entry_->value; }
    std::string_view comment() const noexcept { return entry_->comment; }

private:
    const IniEntry* entry_;
};

// One section, its entries in file order.
class Section {
public:
    explicit Section(const IniSection* section) noexcept : section_(section) {}
    std::string_view name() const noexcept { return section_->name; }
    std::string_view comment() const noexcept { return section_->comment; }
    detail::List<IniEntry, Entry> entries() const noexcept
    {
        return detail::List<IniEntry, Entry>(section_->firstEntry);
    }

private:
    const IniSection* section_;
};

// Why the last failing call of a store failed.
struct Error {
    std::string_view message;     // one of the four INI_ERROR_ texts; empty when none
    int reason;                   // an INI_REASON_ code; 0 when none
    std::string_view reason_text; // its text; empty when none
    int line;                     // the line at which a load failed; 0 when none
    int system_error;             // the system's error number behind it; 0 when none
};

// A store the program owns, freed when the object goes. Move-only. A Store
// whose allocation failed holds no store: it tests false and every call on
// it finds nothing and fails.
class Store {
public:
    Store() noexcept : store_(ini_store_new()) {}
    ~Store() { ini_store_free(store_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }
    Store& operator=(Store&& other) noexcept
    {
        if (this != &other) {
            ini_store_free(store_);
            store_ = other.store_;
            other.store_ = nullptr;
        }
        return *this;
    }

    explicit operator bool() const noexcept { return store_ != nullptr; }
    // The C store, for the calls of <inifile/inifile.h>; owned by this object.
    IniStore* get() const noexcept { return store_; }

    // ini_store_load, ini_store_load_buffer, ini_store_save, ini_store_write_file.
    bool load(std::string_view path) noexcept { return ini_store_load(store_, detail::Path(path).c_str()) == 1; }
    bool load_buffer(std::string_view bytes) noexcept
    {
        return ini_store_load_buffer(store_, bytes.data(), bytes.size()) == 1;
    }
    bool save() noexcept { return ini_store_save(store_) == 1; }
    bool write(std::string_view path) const noexcept
    {
        return ini_store_write_file(store_, detail::Path(path).c_str()) == 1;
    }

    // ini_store_set_value: adds the section and the key when absent, or
    // replaces only the value, keeping the key's comment and place. False
    // when refused, the store unchanged; error() says why.
    bool set(std::string_view section, std::string_view key, std::string_view value) noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        detail::Text v(value);
        if (!s.fits() || !k.fits() || !v.fits()) {
            return false;
        }
        return ini_store_set_value(store_, s.c_str(), k.c_str(), v.c_str()) == 1;
    }

    // ini_store_remove_entry and ini_store_remove_section: true when removed.
    bool remove(std::string_view section, std::string_view key) noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        return s.fits() && k.fits() && ini_store_remove_entry(store_, s.c_str(), k.c_str()) == 1;
    }
    bool remove(std::string_view section) noexcept
    {
        detail::Text s(section);
        return s.fits() && ini_store_remove_section(store_, s.c_str()) == 1;
    }

    // The value of `key` in `section`, told apart from an empty one.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const noexcept
    {
        const IniEntry* entry = find(section, key);
        if (entry == nullptr) {
            return std::nullopt;
        }
        return std::string_view(entry->value);
    }

    // The value read as `T`: bool (the truth values of ini_get_bool), an
    // integer type (the forms of ini_get_long, within the range of both
    // long and T), float or double (the forms of ini_get_double, within
    // T's range), or std::string. Empty when the key is absent or the
    // value is not, whole, of that form.
    template <typename T>
    std::optional<T> get(std::string_view section, std::string_view key) const
    {
        const IniEntry* entry = find(section, key);
        if (entry == nullptr) {
            return std::nullopt;
        }
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(entry->value);
        } else if constexpr (std::is_same_v<T, bool>) {
            int truth = read_twice(ini_store_get_bool, section, key, 0, 1);
            return truth < 0 ? std::nullopt : std::optional<bool>(truth == 1);
        } else if constexpr (std::is_integral_v<T>) {
            std::optional<long> number = read_number<long>(ini_store_get_long, section, key);
            if (!number || !in_range<T>(*number)) {
                return std::nullopt;
            }
            return static_cast<T>(*number);
        } else if constexpr (std::is_floating_point_v<T>) {
            static_assert(sizeof(T) <= sizeof(double), "long double is read as double: ask for double");
            std::optional<double> number = read_number<double>(ini_store_get_double, section, key);
            if (!number || (*number > static_cast<double>(std::numeric_limits<T>::max())) ||
                (*number < static_cast<double>(std::numeric_limits<T>::lowest()))) {
                return std::nullopt;
            }
            return static_cast<T>(*number);
        } else {
            static_assert(std::is_same_v<T, std::string>, "get<T> reads bool, integers, float, double and std::string");
            return std::nullopt;
        }
    }

    // get<T>, or `fallback` when that is empty.
    template <typename T>
    T get_or(std::string_view section, std::string_view key, const T& fallback) const
    {
        return get<T>(section, key).value_or(fallback);
    }
    std::string get_or(std::string_view section, std::string_view key, const char* fallback) const
    {
        return get<std::string>(section, key).value_or(fallback);
    }

    // The sections in file order, for range-for.
    detail::List<IniSection, Section> sections() const noexcept
    {
        return detail::List<IniSection, Section>(store_ != nullptr ? store_->firstSection : nullptr);
    }

    // What the last failing call of this store left.
    Error error() const noexcept
    {
        const char* message = ini_store_last_error(store_);
        int reason = ini_store_last_error_reason(store_);
        return Error{message != nullptr ? message : "", reason, ini_reason_text(reason),
                     ini_store_last_error_line(store_), ini_store_last_error_errno(store_)};
    }

private:
    const IniEntry* find(std::string_view section, std::string_view key) const noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        if (!s.fits() || !k.fits()) {
            return nullptr;
        }
        return ini_find_entry(ini_store_find_section(store_, s.c_str()), k.c_str());
    }

    // The C calls give their fallback for a value that is not a number:
    // asked with two fallbacks, a value that is one gives the same twice.
    template <typename Number, typename Read>
    std::optional<Number> read_number(Read read, std::string_view section, std::string_view key) const noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        Number a = read(store_, s.c_str(), k.c_str(), Number(0));
        Number b = read(store_, s.c_str(), k.c_str(), Number(1));
        if (a != b) {
            return std::nullopt;
        }
        return a;
    }

    template <typename Read>
    int read_twice(Read read, std::string_view section, std::string_view key, int a, int b) const noexcept
    {
        detail::Text s(section);
        detail::Text k(key);
        int first = read(store_, s.c_str(), k.c_str(), a);
        int second = read(store_, s.c_str(), k.c_str(), b);
        return first == second ? first : -1;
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

    IniStore* store_;
};

} // namespace inifile

#endif // INIFILE_INIFILE_HPP
