// SPDX-License-Identifier: GPL-3.0-or-later
// hash: sizing shared by the two tables: the mask check, the size limit and the allocation fallbacks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "hash/hash.h"
#include "platform/platform.h"

// Entries for `mask`, default-initialised by the caller's clear; null when the memory is not there.
template <typename Entry>
Entry* newTable(std::uint32_t mask) {
    static_assert(std::is_trivially_destructible_v<Entry>);
    auto* entries = static_cast<Entry*>(allocateLargeTable((std::size_t{mask} + 1) * sizeof(Entry)));
    // The entries' lives begin here (the atomic words of the transposition table need it).
    if (entries != nullptr) std::uninitialized_default_construct_n(entries, std::size_t{mask} + 1);
    return entries;
}

// Allocates the entries for `mask` (the caller has released the old array). A mask of the wrong form, one
// above `maxMask`, or an allocation that fails falls back to `defaultMask` with a message naming
// `tableName` ("main", "pawn"); if even that fails, the static one-entry `fallback` is used with mask 0.
template <typename Entry>
Entry* allocateHashTable(std::uint32_t& mask, std::uint32_t defaultMask, std::uint32_t maxMask, Entry* fallback,
                         const char* tableName) {
    if (!isHashMask(mask)) {
        // GUIs and scripts match these texts byte for byte.
        std::printf("Error in hash table size (must be of the form (2^k)-1) for some k.\n");
        std::printf("Using default %s hash size.\n", tableName);
        mask = defaultMask;
    } else if (mask > maxMask) {
        std::printf("Hash table of %llu entries is too large; using default %s hash size.\n",
                    static_cast<unsigned long long>(mask) + 1, tableName);
        mask = defaultMask;
    }
    Entry* entries = newTable<Entry>(mask);
    if (entries == nullptr && mask != defaultMask) {
        std::printf("Not enough memory for a hash table of %llu entries; using default %s hash size.\n",
                    static_cast<unsigned long long>(mask) + 1, tableName);
        mask = defaultMask;
        entries = newTable<Entry>(mask);
    }
    if (entries == nullptr) {
        std::printf("Not enough memory for the default %s hash size; using a one-entry table.\n", tableName);
        mask = 0;
        entries = fallback;
    }
    std::fflush(stdout);
    return entries;
}
