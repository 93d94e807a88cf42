// SPDX-License-Identifier: GPL-3.0-or-later
// threads: the helper threads of the parallel search. Each searches the same root as the engine's thread,
// on its own position, move stack, history and pawn hash; they meet only in the transposition table, whose
// entries they find and fill for one another.
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "board/board.h"
#include "hash/hash.h"
#include "search/search.h"
#include "search/search_internal.h"


namespace {

std::atomic<bool> stopHelpers{false};
std::atomic<std::uint64_t> helperNodes{0};
constinit thread_local std::uint64_t publishedNodes = 0;  // what this helper has added to helperNodes

// Where the helpers start: written before they are started, only read while they run.
PositionCopy start;

// A pawn hash for each helper, sized like the engine's own. The memory stays from one search to the next;
// the entries are cleared at each start, since the weights they were made with may have changed.
struct PawnTable {
    std::unique_ptr<PawnHashEntry[]> entries;
    std::uint32_t mask = 0;
};
std::vector<PawnTable> pawnTables;
std::vector<std::thread> crew;

void runHelper(int id, PawnHashEntry* pawnEntries, std::uint32_t pawnMask) {
    rootState.helper = true;
    rootState.pollMask = 1023;  // a helper notices the end of the search soon: the engine's answer waits for it
    adoptPosition(start);
    pawnHashUse(pawnEntries, pawnMask);
    publishedNodes = 0;
    helperThink(id);
    publishHelperNodes();
}

}  // namespace

bool helpersMustStop() { return stopHelpers.load(std::memory_order_relaxed); }

void publishHelperNodes() {
    const std::uint64_t all = stats.nodes + stats.qnodes;
    helperNodes.fetch_add(all - publishedNodes, std::memory_order_relaxed);
    publishedNodes = all;
}

std::uint64_t helperNodeCount() { return helperNodes.load(std::memory_order_relaxed); }

void resetHelperNodeCount() { helperNodes.store(0, std::memory_order_relaxed); }

HelperCrew::HelperCrew(int threads) {
    const int helpers = std::min(threads, MaxSearchThreads) - 1;
    if (helpers <= 0) return;
    stopHelpers.store(false, std::memory_order_relaxed);
    copyPosition(start);
    if (pawnTables.size() < static_cast<std::size_t>(helpers)) pawnTables.resize(static_cast<std::size_t>(helpers));
    for (int id = 1; id <= helpers; ++id) {
        PawnTable& table = pawnTables[static_cast<std::size_t>(id - 1)];
        try {
            if (table.entries == nullptr || table.mask != pawnHash.mask) {
                table.entries.reset();
                table.entries = std::make_unique<PawnHashEntry[]>(std::size_t{pawnHash.mask} + 1);
                table.mask = pawnHash.mask;
            }
            crew.emplace_back(runHelper, id, table.entries.get(), table.mask);
        } catch (const std::exception&) {
            break;  // no more memory or threads: search with the helpers there are
        }
    }
}

HelperCrew::~HelperCrew() {
    stopHelpers.store(true, std::memory_order_relaxed);
    for (std::thread& helper : crew) helper.join();
    crew.clear();
}
