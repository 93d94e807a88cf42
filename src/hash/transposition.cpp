// hash/transposition: the transposition table: storage and sizing, probe, store and the ages that let a
// new search replace an old one's entries. Owns `tt`.
#include "board/board.h"
#include "hash/hash_internal.h"

// Scores beyond this are mates; they are stored relative to the node, and their depth is taken from how
// close the mate is, so a near mate satisfies any later depth requirement.
constexpr int MateBound = 9700;
constexpr int MateDepthBase = 9936;

// Until start-up sizes it the table is this one static entry: allocating a large table at load would only
// be released again a moment later.
static TtEntry staticTtEntry[1];

TranspositionTable tt = {staticTtEntry, 4, 0, 0};

static void releaseTt() {
    if (tt.entries != staticTtEntry) releaseLargeTable(tt.entries);
    tt.entries = staticTtEntry;
    tt.mask = 0;
}

namespace {
struct TtReleaseAtExit {
    ~TtReleaseAtExit() { releaseTt(); }
} ttReleaseAtExit;
}  // namespace

bool isHashMask(std::uint32_t mask) { return (mask & (mask + 1)) == 0; }

void ttResize(std::uint32_t mask) {
    releaseTt();
    tt.entries = allocateHashTable(mask, DefaultMainHashMask, staticTtEntry, "main");
    tt.mask = mask;
    ttClear();
}

void ttClear() {
    for (std::uint64_t i = 0; i <= tt.mask; ++i) {
        TtEntry& entry = tt.entries[i];
        entry.keyLo = 0;
        entry.keyHi = 0;
        entry.value = 0;
        entry.depth = 0;
        entry.flags = 0;
        entry.moveFrom = 136;
        entry.moveTo = 136;
        // moveKind means nothing while moveTo is empty; it is left as it was.
    }
    tt.used = 0;
    tt.age = 4;  // cleared entries have age 0, so the first store into each one takes it
}

void ttNewSearch() {
    tt.age += 4;
    if (tt.age > 60) tt.age = 0;
    tt.used = 0;
}

static TtEntry& slotOf(std::uint64_t key) { return tt.entries[static_cast<std::uint32_t>(key) & tt.mask]; }

TtEntry* ttProbe() {
    const std::uint64_t key = position.hashKey;
    TtEntry& entry = slotOf(key);
    if (entry.keyLo != static_cast<std::uint32_t>(key) || entry.keyHi != static_cast<std::uint32_t>(key >> 32))
        return nullptr;
    return &entry;
}

void ttStore(int depth, int score, int flagBits, const Move& move) {
    const int ply = position.ply;
    int value = score;
    int storedDepth = depth;
    if (score > MateBound) {
        value = score + ply;
        storedDepth = score + ply - MateDepthBase;
    } else if (score < -MateBound) {
        value = score - ply;
        storedDepth = -MateDepthBase - (score - ply);
    }
    const std::uint64_t key = position.hashKey;
    TtEntry& entry = slotOf(key);
    const int entryAge = entry.flags & 0x3C;
    if (storedDepth < entry.depth && entryAge == tt.age) return;
    if (entryAge != tt.age) tt.used += 1;
    entry.keyLo = static_cast<std::uint32_t>(key);
    entry.keyHi = static_cast<std::uint32_t>(key >> 32);
    entry.value = static_cast<std::int16_t>(value);
    entry.depth = static_cast<std::int8_t>(storedDepth);
    entry.flags = static_cast<std::uint8_t>(flagBits | tt.age);
    entry.moveFrom = move.from;
    entry.moveTo = move.to;
    entry.moveKind = move.kind;
}

void ttRefresh(TtEntry& entry) {
    if ((entry.flags & 0x3C) == tt.age) return;
    tt.used += 1;
    entry.flags = static_cast<std::uint8_t>((entry.flags & 0xC3) | tt.age);
}

int ttScore(const TtEntry& entry) {
    const int value = entry.value;
    if (value > MateBound) return value - position.ply;
    if (value < -MateBound) return value + position.ply;
    return value;
}

Move ttMove(const TtEntry& entry) { return {entry.moveFrom, entry.moveTo, entry.moveKind, 0}; }
