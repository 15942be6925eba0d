// SPDX-License-Identifier: MIT
#include "store/index.h"

#include <cstdlib>
#include <cstring>

// From this size a table is mapped afresh, already clear, which calloc then
// leaves as it is; below it calloc costs more than a malloc and a clear.
static const std::size_t INI_FRESH_TABLE = 4096;

static unsigned ini_size_class(std::uint32_t slots)
{
    unsigned log = 0;
    while ((1u << log) < slots) {
        ++log;
    }
    return log;
}

IniSlot* ini_index_table(IniTables* tables, std::uint32_t slots)
{
    // Every slot empty: a zero hash and a null record.
    std::size_t bytes = slots * sizeof(IniSlot);
    IniSlot*& kept = tables->free[ini_size_class(slots)];
    IniSlot* table = kept;
    if (table != nullptr) {
        kept = static_cast<IniSlot*>(table[0].record);
    } else if (bytes >= INI_FRESH_TABLE) {
        // Through the allocator, as every allocation of the store, so that
        // a test may make any one fail.
        return static_cast<IniSlot*>(std::calloc(slots, sizeof(IniSlot)));
    } else {
        table = static_cast<IniSlot*>(std::malloc(bytes));
    }
    if (table != nullptr) {
        std::memset(table, 0, bytes);
    }
    return table;
}

void ini_index_drop(IniIndex* index, IniTables* tables)
{
    if (index->slots != nullptr) {
        IniSlot*& kept = tables->free[ini_size_class(index->mask + 1)];
        index->slots[0].record = kept;
        kept = index->slots;
    }
    index->slots = nullptr;
    index->mask = 0;
}

void ini_index_clear(IniIndex* index)
{
    if (index->slots != nullptr) {
        std::memset(index->slots, 0, (index->mask + 1) * sizeof(IniSlot));
    }
}

void ini_tables_release(IniTables* tables)
{
    for (IniSlot*& kept : tables->free) {
        while (kept != nullptr) {
            IniSlot* next = static_cast<IniSlot*>(kept[0].record);
            std::free(kept);
            kept = next;
        }
    }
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

void ini_index_move(IniIndex* index, IniTables* tables, IniSlot* slots, std::uint32_t size, bool freed)
{
    for (std::uint32_t i = 0; i <= index->mask; ++i) {
        if (index->slots[i].record != nullptr) {
            ini_index_put(slots, size - 1, index->slots[i].record, index->slots[i].hash);
        }
    }
    if (freed) {
        std::free(index->slots);
        index->slots = nullptr;
    }
    ini_index_drop(index, tables);
    index->slots = slots;
    index->mask = size - 1;
}

std::uint32_t ini_index_fit(IniIndex* index, IniTables* tables, int count)
{
    if (index->slots == nullptr) {
        return 0;
    }
    if (count < INI_INDEX_FROM) {
        ini_index_drop(index, tables);
        return 0;
    }
    std::uint32_t wanted = static_cast<std::uint32_t>(count) + 1;
    std::uint32_t size = 32;
    while (wanted * 4 > size * 3) {
        size *= 2;
    }
    if (size < index->mask + 1) {
        IniSlot* slots = ini_index_table(tables, size);
        if (slots != nullptr) {
            ini_index_move(index, tables, slots, size, false);
        }
    }
    return index->mask + 1;
}
