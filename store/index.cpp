// SPDX-License-Identifier: MIT
#include "store/index.h"

#include <cstdlib>
#include <cstring>

IniSlot* ini_index_table(std::uint32_t slots)
{
    // Every slot empty: a zero hash and a null record. Through malloc, as
    // every allocation of the store, so that a test may make any one fail.
    void* table = std::malloc(slots * sizeof(IniSlot));
    if (table != nullptr) {
        std::memset(table, 0, slots * sizeof(IniSlot));
    }
    return static_cast<IniSlot*>(table);
}

void ini_index_drop(IniIndex* index)
{
    std::free(index->slots);
    index->slots = nullptr;
    index->mask = 0;
}

void ini_index_put(IniSlot* slots, std::uint32_t mask, void* record, std::uint32_t hash)
{
    std::uint32_t i = hash & mask;
    while (slots[i].record != nullptr) {
        i = (i + 1) & mask;
    }
    slots[i] = IniSlot{hash, record};
}

void ini_index_forget(IniIndex* index, const void* record, std::uint32_t hash)
{
    if (index->slots == nullptr) {
        return;
    }
    std::uint32_t mask = index->mask;
    std::uint32_t hole = hash & mask;
    while (index->slots[hole].record != record) {
        hole = (hole + 1) & mask;
    }
    // Moves back each later record of the run that its probe from its home
    // slot would no longer reach across the hole, so that no find stops early.
    for (std::uint32_t next = (hole + 1) & mask; index->slots[next].record != nullptr; next = (next + 1) & mask) {
        std::uint32_t home = index->slots[next].hash & mask;
        bool reachable = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!reachable) {
            index->slots[hole] = index->slots[next];
            hole = next;
        }
    }
    index->slots[hole] = IniSlot{0, nullptr};
}

void ini_index_replace(const IniIndex& index, const void* earlier, void* record, std::uint32_t hash)
{
    if (index.slots == nullptr) {
        return;
    }
    std::uint32_t i = hash & index.mask;
    while (index.slots[i].record != earlier) {
        i = (i + 1) & index.mask;
    }
    index.slots[i].record = record;
}
