// SPDX-License-Identifier: MIT
// Layers: several files read as one merged view, and the edits that go to
// one of them. Contracts: <inifile/inifile.h>.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "store/layers.h"
#include "store/store.h"

// One file of the list.
struct IniLayer {
    char fileName[INI_FIELD_SIZE];
    int state;
    // The add call that listed it, and its name within its folder: a new
    // drop-in takes its place among its own list by that name.
    int group;
    std::size_t base; // the offset of that name in fileName
    IniStore* store;  // its records, once loaded; null otherwise
};

// A folder of drop-ins that an add listed, where a new drop-in may be made.
struct IniDropFolder {
    char path[INI_FIELD_SIZE];
    char suffix[INI_FIELD_SIZE];
    int group;
};

struct IniLayers {
    IniLayer* layers;
    int count;
    int room;
    IniDropFolder* folders;
    int folderCount;
    int folderRoom;
    int groups;
    bool loaded;
    unsigned options;               // those of the last load of layers
    char writeName[INI_FIELD_SIZE]; // empty while none is named
    int writeIndex;                 // its layer once loaded; -1 while none
};

namespace {

// Grows `*items` to hold one more than `count`; false when no memory can be had.
template <typename Item>
bool ini_grow(Item** items, int count, int* room)
{
    if (count < *room) {
        return true;
    }
    int wanted = *room > 0 ? *room * 2 : 8;
    void* larger = std::realloc(*items, static_cast<std::size_t>(wanted) * sizeof(Item));
    if (larger == nullptr) {
        return false;
    }
    *items = static_cast<Item*>(larger);
    *room = wanted;
    return true;
}

// A refusal of a listing call: the reason alone, as a refused add sets it.
int ini_refuse_listing(IniStoreRecord* store, int reason)
{
    if (reason == INI_REASON_NO_MEMORY) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, reason, 0);
    } else {
        ini_fail(&store->error, store->error.message, reason, 0);
    }
    return 0;
}

IniLayers* ini_layers_of(IniStoreRecord* store)
{
    if (store->layers == nullptr) {
        store->layers = static_cast<IniLayers*>(std::calloc(1, sizeof(IniLayers)));
        if (store->layers != nullptr) {
            store->layers->writeIndex = -1;
        }
    }
    return store->layers;
}

// `folder` "/" `name` into `path`; false where it would not fit a field.
bool ini_join(char* path, const char* folder, const char* name)
{
    std::size_t a = std::strlen(folder);
    std::size_t b = std::strlen(name);
    if (a + 1 + b > INI_TEXT_MAX) {
        return false;
    }
    ini_copy_span(path, IniSpan{folder, a});
    path[a] = '/';
    ini_copy_span(path + a + 1, IniSpan{name, b});
    return true;
}

bool ini_ends_with(const char* text, const char* suffix)
{
    std::size_t a = std::strlen(text);
    std::size_t b = std::strlen(suffix);
    return a >= b && std::memcmp(text + a - b, suffix, b) == 0;
}

// The offset of the name within its folder: after the last separator.
std::size_t ini_base_of(const char* path)
{
    std::size_t base = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (ini_is_separator(path[i])) {
            base = i + 1;
        }
    }
    return base;
}

// Inserts the layer `path` at index `at` of the list, with `store` (null
// until a load reads it); false when no memory can be had.
bool ini_insert_layer(IniLayers* layers, int at, const char* path, int state, int group, IniStore* store)
{
    if (!ini_grow(&layers->layers, layers->count, &layers->room)) {
        return false;
    }
    std::memmove(&layers->layers[at + 1], &layers->layers[at],
                 static_cast<std::size_t>(layers->count - at) * sizeof(IniLayer));
    layers->count++;
    IniLayer* layer = &layers->layers[at];
    ini_copy_span(layer->fileName, ini_span(path));
    layer->state = state;
    layer->group = group;
    layer->base = ini_base_of(layer->fileName);
    layer->store = store;
    return true;
}

bool ini_append_layer(IniLayers* layers, const char* path, int state, int group)
{
    return ini_insert_layer(layers, layers->count, path, state, group, nullptr);
}

bool ini_add_folder(IniLayers* layers, const char* path, const char* suffix, int group)
{
    if (!ini_grow(&layers->folders, layers->folderCount, &layers->folderRoom)) {
        return false;
    }
    IniDropFolder* folder = &layers->folders[layers->folderCount++];
    ini_copy_span(folder->path, ini_span(path));
    ini_copy_span(folder->suffix, ini_span(suffix));
    folder->group = group;
    return true;
}

// A name found in a folder of drop-ins: its name there, and the index of
// its folder in the search (0 the highest).
struct IniFound {
    char* name;
    int folder;
    IniFileKind kind;
    bool empty;
};

struct IniFoundList {
    IniFound* items = nullptr;
    int count = 0;
    int room = 0;
    const char* folder = nullptr; // the folder listed now, and its index
    int folderIndex = 0;
    const char* suffix = nullptr;
    bool masks = false; // whether a link to /dev/null is listed (a search's masks)
    int failure = 0;    // an INI_REASON_ that stopped the listing
    IniFoundList() = default;
    IniFoundList(const IniFoundList&) = delete;
    IniFoundList& operator=(const IniFoundList&) = delete;
    ~IniFoundList()
    {
        for (int i = 0; i < count; ++i) {
            std::free(items[i].name);
        }
        std::free(items);
    }
};

bool ini_take_name(void* context, const char* name)
{
    IniFoundList* list = static_cast<IniFoundList*>(context);
    if (!ini_ends_with(name, list->suffix)) {
        return true;
    }
    char path[INI_FIELD_SIZE];
    if (!ini_join(path, list->folder, name)) {
        list->failure = INI_REASON_NAME_TOO_LONG;
        return false;
    }
    bool empty = false;
    IniFileKind kind = ini_file_kind(path, &empty);
    // Sub-folders and devices are no drop-ins.
    if (kind != INI_KIND_REGULAR && !(list->masks && kind == INI_KIND_NULL_DEVICE)) {
        return true;
    }
    std::size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy == nullptr || !ini_grow(&list->items, list->count, &list->room)) {
        std::free(copy);
        list->failure = INI_REASON_NO_MEMORY;
        return false;
    }
    std::memcpy(copy, name, length);
    list->items[list->count++] = IniFound{copy, list->folderIndex, kind, empty};
    return true;
}

// Lists the drop-ins of `folder` into `list`; a missing folder has none.
int ini_list_folder(IniFoundList* list, const char* folder, int index)
{
    list->folder = folder;
    list->folderIndex = index;
    IniSystemResult listed = ini_folder_names(folder, ini_take_name, list);
    if (list->failure != 0) {
        return list->failure;
    }
    return listed.reason == INI_REASON_FILE_NOT_FOUND ? INI_REASON_NONE : listed.reason;
}

// Byte order of the names, then the lower folder first (layer order).
int ini_compare_found(const void* a, const void* b)
{
    const IniFound* x = static_cast<const IniFound*>(a);
    const IniFound* y = static_cast<const IniFound*>(b);
    int names = std::strcmp(x->name, y->name);
    return names != 0 ? names : y->folder - x->folder;
}

void ini_sort_found(IniFoundList* found)
{
    if (found->count > 1) {
        std::qsort(found->items, static_cast<std::size_t>(found->count), sizeof(IniFound), ini_compare_found);
    }
}

int ini_mask_state(IniFileKind kind, bool empty)
{
    return kind == INI_KIND_NULL_DEVICE || empty ? INI_LAYER_MASKED : INI_LAYER_READ;
}

// Checks a text argument of a listing call.
int ini_check_text(const char* text)
{
    if (text == nullptr) {
        return INI_REASON_NULL_TEXT;
    }
    return std::strlen(text) > INI_TEXT_MAX ? INI_REASON_NAME_TOO_LONG : INI_REASON_NONE;
}

// Every assignment of `key` in the section `section` of `store`, to `visit`.
template <typename Visit>
void ini_each_assignment(const IniStore* store, IniSpan section, IniSpan key, Visit visit)
{
    const IniSection* home = ini_lookup_section(ini_record_of(store), section);
    if (home == nullptr) {
        return;
    }
    bool anyCase = ini_record_of(home)->anyCase;
    for (const IniEntry* e = home->firstEntry; e != nullptr; e = e->next) {
        if (ini_field_is(ini_entry_key(e), key, anyCase)) {
            visit(e);
        }
    }
}

// The stores whose assignments make the view's, in layer order, with their
// layer's index and file name, to `visit`: a store of one file is its own.
template <typename Visit>
void ini_each_source(const IniStore* store, Visit visit)
{
    const IniLayers* layers = ini_record_of(store)->layers;
    if (layers == nullptr || !layers->loaded) {
        visit(store, 0, ini_record_of(store)->fileName);
        return;
    }
    for (int i = 0; i < layers->count; ++i) {
        if (layers->layers[i].store != nullptr) {
            visit(layers->layers[i].store, i, layers->layers[i].fileName);
        }
    }
}

std::uint32_t ini_line_of(const IniEntry* entry)
{
    const IniLayout* layout = ini_record_of(entry)->layout;
    return layout != nullptr ? layout->line : 0;
}

// Rebuilds the view of `store` from its layers' records.
bool ini_merge_into(IniStoreRecord* store, unsigned options)
{
    IniLayers* layers = store->layers;
    // The view is a store read with options from no file; the layers stay.
    store->layers = nullptr;
    int made = ini_store_load_buffer_with(&store->store, "", 0, options);
    store->layers = layers;
    if (made == 0) {
        return false;
    }
    // The global keys' section stands above every header in a file, so in
    // the view too, whichever layer holds it first: else no write takes it.
    for (int i = 0; (options & INI_READ_GLOBAL_KEYS) != 0 && i < layers->count; ++i) {
        const IniStore* from = layers->layers[i].store;
        if (from != nullptr && ini_lookup_section(ini_record_of(from), IniSpan{"", 0}) != nullptr) {
            if (ini_section_for(store, IniSpan{"", 0}) == nullptr) {
                return false;
            }
            break;
        }
    }
    for (int i = 0; i < layers->count; ++i) {
        const IniStore* from = layers->layers[i].store;
        if (from == nullptr) {
            continue;
        }
        for (const IniSection* s = from->firstSection; s != nullptr; s = s->next) {
            IniSpan name = ini_whole_span(ini_section_name(s));
            int before = store->store.sectionCount;
            IniSection* home = ini_section_for(store, name);
            if (home == nullptr) {
                return false;
            }
            if (store->store.sectionCount != before) {
                ini_store_comment(home->comment, ini_span(s->comment));
            }
            for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
                IniSpan key = ini_whole_span(ini_entry_key(e));
                IniSpan value = ini_whole_span(ini_entry_value(e));
                IniSpan comment = ini_span(e->comment);
                IniEntry* entry = options != 0 ? ini_append_entry(store, home, key, value, comment, false)
                                               : ini_put_entry(store, home, key, value, &comment);
                if (entry == nullptr) {
                    return false;
                }
                if (IniLayout* layout = ini_record_of(entry)->layout) {
                    layout->line = ini_line_of(e);
                    layout->layer = static_cast<std::uint32_t>(i);
                    layout->bare = ini_entry_has_value(e) == 0;
                }
            }
        }
    }
    ini_clear_error(&store->error);
    return true;
}

// ini_merge_into by the options of the layers' last load; where memory runs
// out part-way, the view is left empty (by the strict format, which needs
// no allocation for it) rather than holding some layers and not others.
bool ini_merge(IniStoreRecord* store)
{
    if (ini_merge_into(store, store->layers->options)) {
        return true;
    }
    IniLayers* layers = store->layers;
    store->layers = nullptr;
    ini_store_load_buffer_with(&store->store, "", 0, 0);
    store->layers = layers;
    return false;
}

void ini_free_stores(IniLayers* layers)
{
    for (int i = 0; i < layers->count; ++i) {
        ini_store_free(layers->layers[i].store);
        layers->layers[i].store = nullptr;
    }
}

// Whether two paths are one name: byte for byte, every separator alike.
bool ini_same_path(const char* a, const char* b, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (a[i] != b[i] && !(ini_is_separator(a[i]) && ini_is_separator(b[i]))) {
            return false;
        }
    }
    return true;
}

// The group of drop-ins whose folder holds `fileName` and whose suffix it
// ends in; -1 where none does.
int ini_drop_group(const IniLayers* layers, const char* fileName)
{
    std::size_t base = ini_base_of(fileName);
    if (base == 0) {
        return -1;
    }
    for (int i = 0; i < layers->folderCount; ++i) {
        const IniDropFolder* f = &layers->folders[i];
        std::size_t length = std::strlen(f->path);
        if (length == base - 1 && ini_same_path(f->path, fileName, length) &&
            ini_ends_with(fileName + base, f->suffix)) {
            return f->group;
        }
    }
    return -1;
}

// Finds the write layer among the layers: its index, or, a new drop-in,
// the index it is inserted at (joining the layers, as missing, with a store
// of its own); -1 with INI_REASON_NO_LAYER or INI_REASON_NO_MEMORY in
// `*reason` where it can be neither.
int ini_place_write_layer(IniLayers* layers, const char* fileName, unsigned options, int* reason)
{
    *reason = INI_REASON_NO_LAYER;
    for (int i = 0; i < layers->count; ++i) {
        const char* name = layers->layers[i].fileName;
        std::size_t length = std::strlen(name);
        if (std::strlen(fileName) == length && ini_same_path(name, fileName, length)) {
            int state = layers->layers[i].state;
            return state == INI_LAYER_READ || state == INI_LAYER_MISSING ? i : -1;
        }
    }
    int group = ini_drop_group(layers, fileName);
    if (group < 0) {
        return -1;
    }
    const char* base = fileName + ini_base_of(fileName);
    int at = layers->count;
    for (int i = 0; i < layers->count; ++i) {
        const IniLayer* layer = &layers->layers[i];
        int order = layer->group == group ? std::strcmp(layer->fileName + layer->base, base) : 0;
        if (order == 0 && layer->group == group) {
            // A copy of its name in another folder would override it or
            // be overridden: the edit would not take as it reads.
            return -1;
        }
        if (at == layers->count && (layer->group > group || order > 0)) {
            at = i;
        }
    }
    if (!layers->loaded) {
        return at;
    }
    *reason = INI_REASON_NO_MEMORY;
    IniStore* store = ini_store_new();
    if (store == nullptr) {
        return -1;
    }
    // A file that does not exist, which the save makes.
    ini_store_load_with(store, fileName, options);
    if (!ini_insert_layer(layers, at, fileName, INI_LAYER_MISSING, group, store)) {
        ini_store_free(store);
        return -1;
    }
    return at;
}

// The last assignment of `key` in `section` among the layers from `from` to
// `to` (both included) that hold one: its layer's index, and its line in
// `*line`; -1 where none does.
int ini_assigning_layer(const IniLayers* layers, int from, int to, IniSpan section, IniSpan key, int* line)
{
    for (int i = to; i >= from; --i) {
        const IniStore* store = layers->layers[i].store;
        if (store == nullptr) {
            continue;
        }
        const IniEntry* last = nullptr;
        ini_each_assignment(store, section, key, [&last](const IniEntry* e) { last = e; });
        if (last != nullptr) {
            std::uint32_t at = ini_line_of(last);
            *line = at > INT_MAX ? INT_MAX : static_cast<int>(at);
            return i;
        }
    }
    return -1;
}

// The refusal of an edit that the assignment in layer `layer` at `line` hides.
int ini_refuse_shadowed(IniStoreRecord* store, const IniLayers* layers, int layer, int line, const char* section,
                        const char* key)
{
    ini_refuse_change(&store->error, INI_REASON_SHADOWED, ini_span(section), ini_span(key));
    ini_copy_span(store->error.file, ini_span(layers->layers[layer].fileName));
    store->error.line = line;
    return 0;
}

// Carries the outcome of an edit of the write layer's store to the view's
// last error: a refusal's reason, section and key, a failure's message too.
void ini_carry_error(IniStoreRecord* view, const IniStoreRecord* layer)
{
    const IniError& from = layer->error;
    const char* message =
        from.message == INI_ERROR_NO_MEMORY || from.message == INI_ERROR_OPEN ? from.message : view->error.message;
    ini_fail(&view->error, message, from.reason, from.systemError);
    std::memcpy(view->error.section, from.section, sizeof from.section);
    std::memcpy(view->error.key, from.key, sizeof from.key);
}

} // namespace

bool ini_edits_layers(const IniStoreRecord* store) { return store->layers != nullptr && store->layers->loaded; }

void ini_layers_free(IniStoreRecord* store)
{
    if (store->layers != nullptr) {
        ini_free_stores(store->layers);
        std::free(store->layers->layers);
        std::free(store->layers->folders);
        std::free(store->layers);
        store->layers = nullptr;
    }
}

int ini_store_add_layer(IniStore* store, const char* fileName)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    if (int reason = ini_check_text(fileName)) {
        return ini_refuse_listing(record, reason);
    }
    IniLayers* layers = ini_layers_of(record);
    bool empty = false;
    int state = ini_file_kind(fileName, &empty) == INI_KIND_NONE ? INI_LAYER_MISSING : INI_LAYER_READ;
    if (layers == nullptr || !ini_append_layer(layers, fileName, state, layers->groups)) {
        return ini_refuse_listing(record, INI_REASON_NO_MEMORY);
    }
    layers->groups++;
    return 1;
}

int ini_store_add_dropins(IniStore* store, const char* folder, const char* suffix)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    int reason = ini_check_text(folder);
    if (reason == 0 && suffix == nullptr) {
        reason = INI_REASON_NULL_TEXT;
    }
    if (reason != 0) {
        return ini_refuse_listing(record, reason);
    }
    IniFoundList found;
    found.suffix = suffix;
    if (int failed = ini_list_folder(&found, folder, 0)) {
        return ini_refuse_listing(record, failed);
    }
    ini_sort_found(&found);
    IniLayers* layers = ini_layers_of(record);
    if (layers == nullptr || !ini_add_folder(layers, folder, suffix, layers->groups)) {
        return ini_refuse_listing(record, INI_REASON_NO_MEMORY);
    }
    int group = layers->groups++;
    for (int i = 0; i < found.count; ++i) {
        char path[INI_FIELD_SIZE];
        ini_join(path, folder, found.items[i].name);
        if (!ini_append_layer(layers, path, INI_LAYER_READ, group)) {
            return ini_refuse_listing(record, INI_REASON_NO_MEMORY);
        }
    }
    return 1;
}

int ini_store_add_search(IniStore* store, const char* const* folders, int count, const char* name, const char* suffix)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    int reason = ini_check_text(name);
    if (reason == 0 && (suffix == nullptr || (folders == nullptr && count > 0))) {
        reason = INI_REASON_NULL_TEXT;
    }
    for (int i = 0; reason == 0 && i < count; ++i) {
        reason = ini_check_text(folders[i]);
    }
    if (reason != 0) {
        return ini_refuse_listing(record, reason);
    }
    char dropName[INI_FIELD_SIZE];
    if (!ini_join(dropName, "", name)) {
        return ini_refuse_listing(record, INI_REASON_NAME_TOO_LONG);
    }
    // "name.d", without the separator that ini_join put first.
    std::size_t length = std::strlen(dropName + 1);
    if (length + 2 > INI_TEXT_MAX) {
        return ini_refuse_listing(record, INI_REASON_NAME_TOO_LONG);
    }
    std::memmove(dropName, dropName + 1, length);
    std::memcpy(dropName + length, ".d", 3);
    // Every path fits before anything is listed, so that a refusal adds nothing.
    char paths[2][INI_FIELD_SIZE];
    for (int i = 0; i < count; ++i) {
        if (!ini_join(paths[0], folders[i], name) || !ini_join(paths[1], folders[i], dropName)) {
            return ini_refuse_listing(record, INI_REASON_NAME_TOO_LONG);
        }
    }
    IniFoundList found;
    found.suffix = suffix;
    found.masks = true;
    for (int i = 0; i < count; ++i) {
        ini_join(paths[1], folders[i], dropName);
        if (int failed = ini_list_folder(&found, paths[1], i)) {
            return ini_refuse_listing(record, failed);
        }
    }
    ini_sort_found(&found);
    IniLayers* layers = ini_layers_of(record);
    if (layers == nullptr) {
        return ini_refuse_listing(record, INI_REASON_NO_MEMORY);
    }
    int mainGroup = layers->groups;
    int dropGroup = layers->groups + 1;
    bool added = true;
    // The main file: the copies below the first that is there, then that one.
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i) {
        bool empty = false;
        ini_join(paths[0], folders[i], name);
        if (ini_file_kind(paths[0], &empty) != INI_KIND_NONE) {
            first = i;
        }
    }
    for (int i = count - 1; i >= 0 && first >= 0; --i) {
        bool empty = false;
        ini_join(paths[0], folders[i], name);
        IniFileKind kind = ini_file_kind(paths[0], &empty);
        if (i == first) {
            added = added && ini_append_layer(layers, paths[0], ini_mask_state(kind, empty), mainGroup);
        } else if (i > first && kind != INI_KIND_NONE) {
            added = added && ini_append_layer(layers, paths[0], INI_LAYER_OVERRIDDEN, mainGroup);
        }
    }
    if (first < 0 && count > 0) {
        ini_join(paths[0], folders[0], name);
        added = ini_append_layer(layers, paths[0], INI_LAYER_MISSING, mainGroup);
    }
    // The drop-ins, sorted by name and the lowest folder first: the last
    // copy of each name is the one that wins.
    for (int i = 0; i < found.count && added; ++i) {
        const IniFound& item = found.items[i];
        bool wins = i + 1 == found.count || std::strcmp(found.items[i + 1].name, item.name) != 0;
        ini_join(paths[1], folders[item.folder], dropName);
        char path[INI_FIELD_SIZE];
        ini_join(path, paths[1], item.name);
        int state = wins ? ini_mask_state(item.kind, item.empty) : INI_LAYER_OVERRIDDEN;
        added = ini_append_layer(layers, path, state, dropGroup);
    }
    for (int i = 0; i < count && added; ++i) {
        ini_join(paths[1], folders[i], dropName);
        added = ini_add_folder(layers, paths[1], suffix, dropGroup);
    }
    layers->groups += 2;
    return added ? 1 : ini_refuse_listing(record, INI_REASON_NO_MEMORY);
}

int ini_store_load_layers(IniStore* store, unsigned options)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    IniLayers* layers = ini_layers_of(record);
    if (layers == nullptr) {
        ini_fail(&record->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return 0;
    }
    // Every layer is read into a store of its own before the view changes,
    // so that a failing one leaves the store as it was.
    IniStore** read =
        static_cast<IniStore**>(std::calloc(static_cast<std::size_t>(layers->count) + 1, sizeof(IniStore*)));
    int failed = -1;
    IniError error{};
    for (int i = 0; read != nullptr && i < layers->count && failed < 0; ++i) {
        IniLayer* layer = &layers->layers[i];
        if (layer->state != INI_LAYER_READ && layer->state != INI_LAYER_MISSING) {
            continue;
        }
        read[i] = ini_store_new();
        if (read[i] == nullptr) {
            failed = i;
            ini_fail(&error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
            break;
        }
        if (ini_store_load_with(read[i], layer->fileName, options) == 0 &&
            ini_record_of(read[i])->error.reason != INI_REASON_FILE_NOT_FOUND) {
            failed = i;
            error = ini_record_of(read[i])->error;
        }
    }
    if (read == nullptr || failed >= 0) {
        for (int i = 0; read != nullptr && i < layers->count; ++i) {
            ini_store_free(read[i]);
        }
        std::free(read);
        if (read == nullptr) {
            ini_fail(&error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        }
        ini_fail(&record->error, INI_ERROR_LOAD, error.reason, error.systemError);
        record->error.line = error.line;
        if (failed >= 0) {
            ini_copy_span(record->error.file, ini_span(layers->layers[failed].fileName));
        }
        return 0;
    }
    ini_free_stores(layers);
    for (int i = 0; i < layers->count; ++i) {
        IniLayer* layer = &layers->layers[i];
        layer->store = read[i];
        if (read[i] != nullptr) {
            layer->state =
                ini_record_of(read[i])->error.reason == INI_REASON_FILE_NOT_FOUND ? INI_LAYER_MISSING : INI_LAYER_READ;
        }
    }
    std::free(read);
    layers->loaded = true;
    layers->options = options;
    layers->writeIndex = -1;
    int reason = 0;
    if (layers->writeName[0] != '\0') {
        layers->writeIndex = ini_place_write_layer(layers, layers->writeName, options, &reason);
    }
    if ((layers->writeName[0] != '\0' && layers->writeIndex < 0 && reason == INI_REASON_NO_MEMORY) ||
        !ini_merge(record)) {
        ini_fail(&record->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return 0;
    }
    record->error.line = 0;
    return 1;
}

int ini_store_layer_count(const IniStore* store)
{
    const IniLayers* layers = store != nullptr ? ini_record_of(store)->layers : nullptr;
    return layers != nullptr ? layers->count : 0;
}

int ini_store_layer(const IniStore* store, int index, IniLayerInfo* out)
{
    if (index < 0 || index >= ini_store_layer_count(store) || out == nullptr) {
        return 0;
    }
    const IniLayer& layer = ini_record_of(store)->layers->layers[index];
    out->fileName = layer.fileName;
    out->state = layer.state;
    return 1;
}

int ini_store_set_write_layer(IniStore* store, const char* fileName)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    if (int reason = ini_check_text(fileName)) {
        return ini_refuse_listing(record, reason == INI_REASON_NAME_TOO_LONG ? INI_REASON_NO_LAYER : reason);
    }
    IniLayers* layers = ini_layers_of(record);
    if (layers == nullptr) {
        return ini_refuse_listing(record, INI_REASON_NO_MEMORY);
    }
    // The name may be a layer's own, which a new drop-in's insertion moves.
    char name[INI_FIELD_SIZE];
    ini_copy_span(name, ini_span(fileName));
    int reason = 0;
    int index = ini_place_write_layer(layers, name, layers->options, &reason);
    if (index < 0) {
        return ini_refuse_listing(record, reason);
    }
    ini_copy_span(layers->writeName, ini_span(name));
    if (layers->loaded) {
        // A layer listed since the load has no records to edit: it takes
        // the edits from the next load.
        layers->writeIndex = layers->layers[index].store != nullptr ? index : -1;
        if (!ini_merge(record)) {
            return ini_refuse_listing(record, INI_REASON_NO_MEMORY);
        }
    }
    return 1;
}

int ini_edit_layers(IniStoreRecord* store, IniEdit edit, const char* section, const char* key, const char* value,
                    const char* comment)
{
    IniLayers* layers = store->layers;
    bool removal = edit == INI_EDIT_REMOVE || edit == INI_EDIT_REMOVE_VALUE || edit == INI_EDIT_REMOVE_SECTION;
    int refused = edit == INI_EDIT_REMOVE_VALUE ? -1 : 0;
    if (layers->writeIndex < 0) {
        ini_fail(&store->error, store->error.message, INI_REASON_NO_LAYER, 0);
        return refused;
    }
    int w = layers->writeIndex;
    IniStore* target = layers->layers[w].store;
    IniSpan s = ini_whole_span(section);
    IniSpan k = ini_whole_span(key);
    bool keyed = edit != INI_EDIT_ADD_SECTION && edit != INI_EDIT_REMOVE_SECTION && edit != INI_EDIT_CLOSING;
    if (keyed && s.text != nullptr && k.text != nullptr) {
        int line = 0;
        int above = ini_assigning_layer(layers, w + 1, layers->count - 1, s, k, &line);
        if (above >= 0) {
            return ini_refuse_shadowed(store, layers, above, line, section, key) + refused;
        }
        if (removal && w > 0) {
            // What the write layer would keep of the key after the removal.
            int kept = 0;
            ini_each_assignment(target, s, k, [&kept, edit, value](const IniEntry* e) {
                bool goes = edit == INI_EDIT_REMOVE ||
                            (value != nullptr && ini_field_is(ini_entry_value(e), ini_whole_span(value)));
                kept += goes ? 0 : 1;
            });
            int below = kept == 0 ? ini_assigning_layer(layers, 0, w - 1, s, k, &line) : -1;
            if (below >= 0) {
                return ini_refuse_shadowed(store, layers, below, line, section, key) + refused;
            }
        }
    }
    if (edit == INI_EDIT_REMOVE_SECTION && s.text != nullptr) {
        for (int i = 0; i < layers->count; ++i) {
            const IniStore* other = layers->layers[i].store;
            if (i != w && other != nullptr && ini_lookup_section(ini_record_of(other), s) != nullptr) {
                ini_refuse_shadowed(store, layers, i, 0, section, "");
                return 0;
            }
        }
    }
    // What the edit leaves in the layer's last error is its own: the load's
    // is no part of it (a new drop-in's, not found).
    ini_clear_error(&ini_record_of(target)->error);
    int result = 0;
    switch (edit) {
    case INI_EDIT_SET:
        result = ini_store_set_value(target, section, key, value);
        break;
    case INI_EDIT_ADD_VALUE:
        result = ini_store_add_value(target, section, key, value);
        break;
    case INI_EDIT_REPLACE:
        result = ini_store_replace_values(target, section, key, value);
        break;
    case INI_EDIT_ADD_ENTRY:
        result = ini_store_add_entry(target, section, key, value, comment);
        break;
    case INI_EDIT_BARE_KEY:
        result = ini_store_add_bare_key(target, section, key);
        break;
    case INI_EDIT_RESET:
        result = ini_store_replace_values(target, section, key, "");
        break;
    case INI_EDIT_REMOVE:
        result = ini_store_remove_entry(target, section, key);
        break;
    case INI_EDIT_REMOVE_VALUE:
        result = ini_store_remove_value(target, section, key, value);
        break;
    case INI_EDIT_ADD_SECTION:
        result = ini_store_add_section(target, section, comment);
        break;
    case INI_EDIT_REMOVE_SECTION:
        result = ini_store_remove_section(target, section);
        break;
    case INI_EDIT_CLOSING:
        result = ini_store_set_closing_comment(target, comment);
        break;
    }
    const IniStoreRecord* layer = ini_record_of(target);
    if (result <= 0 && (layer->error.reason != 0 || result < 0)) {
        ini_carry_error(store, layer);
        return result;
    }
    if (!ini_merge(store)) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return refused;
    }
    return result;
}

int ini_save_layers(IniStoreRecord* store)
{
    IniLayers* layers = store->layers;
    if (layers->writeIndex < 0) {
        ini_fail(&store->error, INI_ERROR_OPEN, INI_REASON_NO_LAYER, 0);
        return 0;
    }
    const IniLayer& layer = layers->layers[layers->writeIndex];
    if (layer.state == INI_LAYER_MISSING) {
        // A new file that would hold nothing is not made: an empty drop-in
        // would read as a mask.
        const IniStore* held = layer.store;
        if (held->firstSection == nullptr && held->closingComment[0] == '\0') {
            ini_clear_error(&store->error);
            return 1;
        }
        if (layer.base > 1) {
            char folder[INI_FIELD_SIZE];
            ini_copy_span(folder, IniSpan{layer.fileName, layer.base - 1});
            IniSystemResult made = ini_make_folders(folder);
            if (made.reason != INI_REASON_NONE) {
                ini_fail(&store->error, INI_ERROR_OPEN, made.reason, made.systemError);
                return 0;
            }
        }
    }
    if (ini_store_save(layer.store) == 0) {
        ini_carry_error(store, ini_record_of(layer.store));
        return 0;
    }
    // The file is there now: a later save writes it whatever it holds.
    layers->layers[layers->writeIndex].state = INI_LAYER_READ;
    ini_clear_error(&store->error);
    return 1;
}

namespace {

// Hands each(entry, layer, fileName) every assignment of `key` in
// `section`, in layer then line order; none for a null store or text.
template <typename Each>
void ini_each_layered_assignment(const IniStore* store, const char* section, const char* key, Each each)
{
    IniSpan s = ini_whole_span(section);
    IniSpan k = ini_whole_span(key);
    if (store == nullptr || s.text == nullptr || k.text == nullptr) {
        return;
    }
    ini_each_source(store, [&](const IniStore* from, int layer, const char* fileName) {
        ini_each_assignment(from, s, k, [&](const IniEntry* e) { each(e, layer, fileName); });
    });
}

} // namespace

size_t ini_store_find_origins(const IniStore* store, const char* section, const char* key, IniOrigin* out,
                              size_t capacity)
{
    std::size_t count = 0;
    IniOrigin* last = nullptr;
    ini_each_layered_assignment(store, section, key, [&](const IniEntry* e, int layer, const char* fileName) {
        if (count < capacity && out != nullptr) {
            std::uint32_t line = ini_line_of(e);
            last = &out[count];
            *last = IniOrigin{fileName, line > INT_MAX ? INT_MAX : static_cast<int>(line), layer, 0};
        } else {
            last = nullptr;
        }
        ++count;
    });
    if (last != nullptr) {
        last->wins = 1;
    }
    return count;
}

size_t ini_store_read_list(const IniStore* store, const char* section, const char* key, const char** out,
                           size_t capacity)
{
    std::size_t count = 0;
    ini_each_layered_assignment(store, section, key, [&](const IniEntry* e, int, const char*) {
        const char* value = ini_entry_value(e);
        if (value[0] == '\0') {
            count = 0;
            return;
        }
        if (count < capacity && out != nullptr) {
            out[count] = value;
        }
        ++count;
    });
    return count;
}

int ini_entry_line(const IniEntry* entry)
{
    std::uint32_t line = entry != nullptr ? ini_line_of(entry) : 0;
    return line > INT_MAX ? INT_MAX : static_cast<int>(line);
}

const char* ini_entry_file(const IniStore* store, const IniEntry* entry)
{
    if (store == nullptr || ini_entry_line(entry) == 0) {
        return "";
    }
    const IniStoreRecord* record = ini_record_of(store);
    std::uint32_t layer = ini_record_of(entry)->layout->layer;
    if (record->layers != nullptr && record->layers->loaded) {
        return layer < static_cast<std::uint32_t>(record->layers->count) ? record->layers->layers[layer].fileName : "";
    }
    return record->fileName;
}

int ini_store_reset_value(IniStore* store, const char* section, const char* key)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_RESET, section, key, nullptr, nullptr);
    }
    return ini_store_replace_values(store, section, key, "");
}

const char* ini_store_last_error_file(const IniStore* store)
{
    return store != nullptr ? ini_record_of(store)->error.file : "";
}
