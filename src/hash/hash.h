// hash: the transposition table and the pawn hash table, direct-mapped arrays of 16-byte entries whose
// sizes are masks of the form 2^k - 1. Owns `tt` and `pawnHash`, the only heap memory of the engine.
// The pawn hash is looked up and filled by the evaluation; the transposition table by the search.
#pragma once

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

struct TranspositionTable {
    TtEntry* entries;
    int age;  // multiple of 4, 0..60
    std::uint32_t used;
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
// Largest table we allocate: 2^26 entries, 1 GiB. Larger masks fall back to the default size.
constexpr std::uint32_t MaxHashMask = (1u << 26) - 1;

// -- state owned here ---------------------------------------------------------------------------------------

extern TranspositionTable tt;
extern PawnHashTable pawnHash;

// -- operations ---------------------------------------------------------------------------------------------

bool isHashMask(std::uint32_t mask);  // 2^k - 1, 0 included

void ttResize(std::uint32_t mask);  // a bad or unservable mask is reported and replaced by the default
void ttClear();
void ttNewSearch();  // a new age; `used` counts again from 0

// The entry of the current position (its whole key must match), or nullptr.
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
void ttRefresh(TtEntry& entry);  // an entry just used for a cutoff belongs to the current search
// The stored score read back at the current ply.
int ttScore(const TtEntry& entry);
Move ttMove(const TtEntry& entry);
inline int ttBound(const TtEntry& entry) { return entry.flags & 3; }

void pawnHashResize(std::uint32_t mask);
void pawnHashClear();
