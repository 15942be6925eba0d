// Releasing the store's records: the only place that frees them.
#include <cstdlib>

#include "store/state.h"

void ini_release_store()
{
    IniStore* store = ini_state.store;
    if (store == nullptr) {
        return;
    }
    while (store->firstSection != nullptr) {
        IniSection* section = store->firstSection;
        // The head moves on before the section is freed, so the list never starts at freed memory.
        store->firstSection = section->next;
        store->sectionCount--;
        IniEntry* entry = section->firstEntry;
        while (entry != nullptr) {
            // The link is read first, as it lies in the entry about to be freed.
            IniEntry* next = entry->next;
            std::free(entry);
            entry = next;
        }
        std::free(section);
    }
    std::free(store);
    ini_state.store = nullptr;
    ini_state.recentSection = nullptr;
}
