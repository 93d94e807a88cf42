// hash/transposition: the transposition table's storage and sizing; probing and storing come with the
// search. Owns `tt`.
#include "hash/hash_internal.h"

// Until start-up sizes it the table is this one static entry: allocating a large table at load would only
// be released again a moment later.
static TtEntry staticTtEntry[1];

TranspositionTable tt = {staticTtEntry, 4, 0, 0};

static void releaseTt() {
    if (tt.entries != staticTtEntry) delete[] tt.entries;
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
