// SPDX-License-Identifier: GPL-3.0-or-later
// hash: the transposition table and the pawn hash table, direct-mapped arrays of 16-byte entries whose
// sizes are masks of the form 2^k - 1. Owns `tt` and `pawnHash`, all the engine's heap memory but the
// evaluation network's weights.
// The pawn hash is looked up and filled by the evaluation; the transposition table by the search.
// Every search thread shares the transposition table and has a pawn hash of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int UpperBound = 0;
constexpr int LowerBound = 1;
constexpr int ExactBound = 2;
constexpr int MateThreat = 0x40;

struct TtEntry {
    std::uint32_t keyLo;
    std::uint32_t keyHi;
    std::int16_t value;
    std::int8_t depth;
    std::uint8_t flags;  // bits 0-1 bound, 2-5 age, 6 MateThreat
    std::uint8_t moveFrom;
    std::uint8_t moveTo;
    std::uint8_t moveKind;
};
static_assert(sizeof(TtEntry) == 16);

// An entry as the table holds it: two words that threads write and read without locks, the data and the key
// XOR the data. An entry read halfway through another thread's store yields a key that matches no position,
// so a torn entry is never trusted.
struct TtSlot {
    std::atomic<std::uint64_t> check;
    std::atomic<std::uint64_t> data;
};
static_assert(sizeof(TtSlot) == 16);

struct TranspositionTable {
    TtSlot* entries;
    int age;  // multiple of 4, 0..60; set between searches only
    // Slots this search has taken. Threads add to it without a lock and may lose a count: it is a statistic.
    std::atomic<std::uint32_t> used;
    std::uint32_t mask;
};

struct PawnHashEntry {
    std::uint32_t key;
    std::int16_t penaltyWhite;
    std::int16_t penaltyBlack;
    std::int16_t passedWhite;
    std::int16_t passedBlack;
    std::uint8_t passedFilesWhite;
    std::uint8_t passedFilesBlack;
};
static_assert(sizeof(PawnHashEntry) == 16);

struct PawnHashTable {
    PawnHashEntry* entries;
    std::uint32_t mask;
};

constexpr std::uint32_t DefaultMainHashMask = 0xFFFFF;
constexpr std::uint32_t DefaultPawnHashMask = 0xFFFF;
// Largest tables we allocate; larger masks fall back to the default size. The main table's index is the
// key's low 32 bits under the mask, so 2^31 entries (32 GiB) is as far as a mask of this form goes; a pawn
// table far smaller than 2^26 entries (1 GiB) already holds every pawn structure a search meets.
constexpr std::uint32_t MaxHashMask = (1u << 31) - 1;
constexpr std::uint32_t MaxPawnHashMask = (1u << 26) - 1;

// -- state owned here ---------------------------------------------------------------------------------------

extern TranspositionTable tt;
extern constinit thread_local PawnHashTable pawnHash;

// -- operations ---------------------------------------------------------------------------------------------

bool isHashMask(std::uint32_t mask);  // 2^k - 1, 0 included

void ttResize(std::uint32_t mask);  // a bad or unservable mask is reported and replaced by the default
// The largest table of at most `mask` + 1 entries (a good mask up to MaxHashMask) that the memory holds:
// no larger than the memory the system has available, halved while the allocation fails. Prints nothing;
// returns the mask in force.
std::uint32_t ttResizeWithin(std::uint32_t mask);
void ttClear();
void ttNewSearch();  // a new age; `used` counts again from 0

// The entry of the current position (its whole key must match), or nullptr: a copy private to this thread,
// good until the next probe at the same ply.
TtEntry* ttProbe();
// Starts loading the entry of a key from memory, so that the search's probe a little later does not wait
// for it: the table is far larger than the caches. Called right after a move is made.
inline void ttPrefetch(std::uint64_t key) {
    __builtin_prefetch(&tt.entries[static_cast<std::uint32_t>(key) & tt.mask]);
}
// Stores the current position: `score` is relative to the current ply, mate scores are stored relative to
// the node; `flagBits` is a bound, with MateThreat added when the search saw one. A deeper entry of the
// current search is kept.
void ttStore(int depth, int score, int flagBits, const Move& move);
// An entry just used for a cutoff belongs to the current search: the probed copy and the table's entry, if
// that still holds the current position.
void ttRefresh(TtEntry& entry);
// The stored score read back at the current ply.
int ttScore(const TtEntry& entry);
Move ttMove(const TtEntry& entry);
inline int ttBound(const TtEntry& entry) { return entry.flags & 3; }
// Entry `index` of the table as it stands, and a store into it (for tests and tools).
TtEntry ttEntryAt(std::uint32_t index);
void ttPut(std::uint32_t index, const TtEntry& entry);

void pawnHashResize(std::uint32_t mask);
void pawnHashClear();
// A helper thread's pawn hash: `storage` (mask + 1 entries, owned by the caller, cleared here) becomes this
// thread's table.
void pawnHashUse(PawnHashEntry* storage, std::uint32_t mask);
