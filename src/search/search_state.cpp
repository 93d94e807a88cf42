// SPDX-License-Identifier: GPL-3.0-or-later
// The search's per-thread records, the node cap, and the set-up of a position with the search's tables
// reset.
#include "search/search.h"

#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/search_internal.h"

// Every entry of the variation table starts empty.
static constexpr PvTable emptyPvTable() {
    PvTable table{};
    for (auto& row : table.moves) row.fill(EmptyMove);
    return table;
}

constinit thread_local SearchStats stats{};
constinit thread_local PvTable pv = emptyPvTable();
constinit thread_local RootState rootState{.alpha = -Infinity, .beta = Infinity, .iteration = 0, .stop = false,
                                           .pollMask = 8191, .severalLines = false, .helper = false,
                                           .moveNumber = 0, .moveCount = 0, .moveText = "", .request = nullptr,
                                           .nodeLimit = 0};
constinit thread_local std::array<PlyRecord, MaxPly + 4> searchStack{};
std::uint64_t searchNodeCap = 0;

void resetSearchTables() {
    clearHistory();
    ttClear();
    pawnHashClear();
}

void limitNodes(std::uint64_t limit) {
    if (searchNodeCap != 0 && (limit == 0 || searchNodeCap < limit)) limit = searchNodeCap;
    rootState.nodeLimit = limit;
    // A small limit is looked at more often, so the search stops close to it.
    rootState.pollMask = 8191;
    while (limit != 0 && rootState.pollMask > 63 && (rootState.pollMask + 1) * 16 > limit) rootState.pollMask >>= 1;
}

void resetSearchControl() {
    rootState.stop = false;
    limitNodes(0);
    rootState.request = nullptr;
    startClock({});
}

bool setupPosition(const char* fen) {
    if (!parseFen(fen)) return false;
    startRootList();
    resetSearchTables();
    resetSearchControl();
    return true;
}
