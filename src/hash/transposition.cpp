// SPDX-License-Identifier: GPL-3.0-or-later
// hash/transposition: the transposition table: storage and sizing, probe, store and the ages that let a
// new search replace an old one's entries. Owns `tt`.
#include "board/board.h"
#include "board/score.h"
#include "hash/hash_internal.h"

// Mate scores are stored relative to the node, and their depth is taken from how close the mate is, so a
// near mate satisfies any later depth requirement.
constexpr int MateDepthBase = 9936;

// Until start-up sizes it the table is this one static entry: allocating a large table at load would only
// be released again a moment later.
static TtSlot staticTtEntry[1];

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
    tt.entries = allocateHashTable(mask, DefaultMainHashMask, MaxHashMask, staticTtEntry, "main");
    tt.mask = mask;
    ttClear();
}

std::uint32_t ttResizeWithin(std::uint32_t mask) {
    releaseTt();  // first: the old table's memory counts as available for the new one
    if (!isHashMask(mask) || mask > MaxHashMask) mask = DefaultMainHashMask;
    // A table beyond the memory the system can give without swapping would be allocated (the system
    // promises more than it has) and then thrash, or fail as the clear touches it.
    const std::uint64_t available = availableMemory();
    while (mask > 0 && available != 0 && (std::uint64_t{mask} + 1) * sizeof(TtSlot) > available) mask >>= 1;
    for (;;) {
        if (TtSlot* entries = newTable<TtSlot>(mask)) {
            tt.entries = entries;
            break;
        }
        if (mask == 0) break;  // not even one entry: the static one stands in
        mask >>= 1;
    }
    tt.mask = tt.entries == staticTtEntry ? 0 : mask;
    ttClear();
    return tt.mask;
}

// The data word: value, depth, flags and move, a byte each but the value's two.
static std::uint64_t packData(const TtEntry& e) {
    return std::uint64_t{static_cast<std::uint16_t>(e.value)} | std::uint64_t{static_cast<std::uint8_t>(e.depth)} << 16 |
           std::uint64_t{e.flags} << 24 | std::uint64_t{e.moveFrom} << 32 | std::uint64_t{e.moveTo} << 40 |
           std::uint64_t{e.moveKind} << 48;
}

static TtEntry unpack(std::uint64_t key, std::uint64_t data) {
    return {static_cast<std::uint32_t>(key),
            static_cast<std::uint32_t>(key >> 32),
            static_cast<std::int16_t>(data & 0xFFFF),
            static_cast<std::int8_t>((data >> 16) & 0xFF),
            static_cast<std::uint8_t>(data >> 24),
            static_cast<std::uint8_t>(data >> 32),
            static_cast<std::uint8_t>(data >> 40),
            static_cast<std::uint8_t>(data >> 48)};
}

static void write(TtSlot& slot, const TtEntry& entry) {
    const std::uint64_t data = packData(entry);
    const std::uint64_t key = std::uint64_t{entry.keyHi} << 32 | entry.keyLo;
    slot.check.store(key ^ data, std::memory_order_relaxed);
    slot.data.store(data, std::memory_order_relaxed);
}

static TtEntry read(const TtSlot& slot) {
    const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
    return unpack(slot.check.load(std::memory_order_relaxed) ^ data, data);
}

TtEntry ttEntryAt(std::uint32_t index) { return read(tt.entries[index]); }
void ttPut(std::uint32_t index, const TtEntry& entry) { write(tt.entries[index], entry); }

void ttClear() {
    for (std::uint64_t i = 0; i <= tt.mask; ++i) {
        TtSlot& slot = tt.entries[i];
        TtEntry entry{};
        entry.moveFrom = 136;
        entry.moveTo = 136;
        // moveKind means nothing while moveTo is empty; it is left as it was.
        entry.moveKind = static_cast<std::uint8_t>(read(slot).moveKind);
        write(slot, entry);
    }
    tt.used = 0;
    tt.age = 4;  // cleared entries have age 0, so the first store into each one takes it
}

void ttNewSearch() {
    tt.age += 4;
    if (tt.age > 60) tt.age = 0;
    tt.used = 0;
}

static TtSlot& slotOf(std::uint64_t key) { return tt.entries[static_cast<std::uint32_t>(key) & tt.mask]; }

// One more slot taken by this search. Not a read-modify-write: threads may lose a count between them, which
// a statistic can bear, and none of them waits for the others.
static void countUsed() { tt.used.store(tt.used.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

// The copies probes hand out, one per ply, so that a node's copy outlives its children's probes; each
// thread has its own.
static constinit thread_local TtEntry probed[128]{};

TtEntry* ttProbe() {
    const std::uint64_t key = position.hashKey;
    const TtSlot& slot = slotOf(key);
    const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
    if ((slot.check.load(std::memory_order_relaxed) ^ data) != key) return nullptr;
    TtEntry& copy = probed[position.ply & 127];
    copy = unpack(key, data);
    return &copy;
}

void ttStore(int depth, int score, int flagBits, const Move& move) {
    const int ply = position.ply;
    int value = score;
    int storedDepth = depth;
    if (score > MateRange) {
        value = score + ply;
        storedDepth = score + ply - MateDepthBase;
    } else if (score < -MateRange) {
        value = score - ply;
        storedDepth = -MateDepthBase - (score - ply);
    }
    const std::uint64_t key = position.hashKey;
    TtSlot& slot = slotOf(key);
    const TtEntry old = unpack(0, slot.data.load(std::memory_order_relaxed));
    const int entryAge = old.flags & 0x3C;
    if (storedDepth < old.depth && entryAge == tt.age) return;
    if (entryAge != tt.age) countUsed();
    const TtEntry entry{static_cast<std::uint32_t>(key),
                        static_cast<std::uint32_t>(key >> 32),
                        static_cast<std::int16_t>(value),
                        static_cast<std::int8_t>(storedDepth),
                        static_cast<std::uint8_t>(flagBits | tt.age),
                        move.from,
                        move.to,
                        move.kind};
    write(slot, entry);
}

void ttRefresh(TtEntry& entry) {
    if ((entry.flags & 0x3C) == tt.age) return;
    countUsed();
    entry.flags = static_cast<std::uint8_t>((entry.flags & 0xC3) | tt.age);
    const std::uint64_t key = std::uint64_t{entry.keyHi} << 32 | entry.keyLo;
    TtSlot& slot = slotOf(key);
    const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
    if ((slot.check.load(std::memory_order_relaxed) ^ data) != key) return;  // another position took it meanwhile
    const TtEntry current = unpack(key, data);
    TtEntry aged = current;
    aged.flags = static_cast<std::uint8_t>((current.flags & 0xC3) | tt.age);
    write(slot, aged);
}

int ttScore(const TtEntry& entry) {
    const int value = entry.value;
    if (value > MateRange) return value - position.ply;
    if (value < -MateRange) return value + position.ply;
    return value;
}

Move ttMove(const TtEntry& entry) { return {entry.moveFrom, entry.moveTo, entry.moveKind, 0}; }
