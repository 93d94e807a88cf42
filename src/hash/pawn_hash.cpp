// SPDX-License-Identifier: GPL-3.0-or-later
// hash/pawn_hash: the pawn hash table's storage and sizing; the evaluation looks up and stores.
// Owns `pawnHash`: the engine's own (sized by start-up and options) on the thread that runs the engine, and
// one each lent by the search's helper threads.
#include "hash/hash_internal.h"

// Until start-up sizes it the table is this one static entry, as for the transposition table.
static PawnHashEntry staticPawnHashEntry[1];

constinit thread_local PawnHashTable pawnHash = {staticPawnHashEntry, 0};

static void releasePawnHash() {
    if (pawnHash.entries != staticPawnHashEntry) releaseLargeTable(pawnHash.entries);
    pawnHash.entries = staticPawnHashEntry;
    pawnHash.mask = 0;
}

namespace {
struct PawnHashReleaseAtExit {
    ~PawnHashReleaseAtExit() { releasePawnHash(); }
} pawnHashReleaseAtExit;
}  // namespace

void pawnHashResize(std::uint32_t mask) {
    releasePawnHash();
    pawnHash.entries = allocateHashTable(mask, DefaultPawnHashMask, MaxPawnHashMask, staticPawnHashEntry, "pawn");
    pawnHash.mask = mask;
    pawnHashClear();
}

void pawnHashClear() {
    for (std::uint64_t i = 0; i <= pawnHash.mask; ++i) pawnHash.entries[i] = PawnHashEntry{};
}

void pawnHashUse(PawnHashEntry* storage, std::uint32_t mask) {
    pawnHash = {storage, mask};
    pawnHashClear();
}
