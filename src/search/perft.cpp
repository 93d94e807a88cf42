// SPDX-License-Identifier: GPL-3.0-or-later
// perft, which counts the leaves of the legal move tree (the standard check of the generators and of make
// and unmake), and the fixed-depth search of the `search` command.
#include "board/board.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

std::uint64_t perft(int depth) {
    if (depth <= 0) {
        stats.nodes += 1;
        return 1;
    }
    const bool checked = inCheck();
    generateMovesUnscored();
    std::uint64_t count = 0;
    const int ply = position.ply;
    for (int i = moveLists.end[ply - 1]; i < moveLists.end[ply]; ++i) {
        const Move& move = moveLists.moves[i];
        // The pre-test only saves work: every move it skips would be refused by makeMove.
        if (checked && !mayResolveCheck(move)) continue;
        if (!makeMove(move)) continue;
        count += depth == 1 ? 1 : perft(depth - 1);
        unmakeMove();
    }
    if (depth == 1) stats.nodes += count;  // the leaves, as perft(0) counts them, in one addition
    return count;
}

int fixedDepthSearch(int depth) {
    // Nothing lies beyond the ply limit; deeper requests would only nest internal deepening passes.
    if (depth > MaxPly) depth = MaxPly;
    position.ply = 1;
    resetSearchControl();
    TimeBudget budget;
    budget.regTime = 10000;  // a deep request ends after ten seconds
    startClock(budget);
    rootState.iteration = depth;
    stats.selDepth = 0;
    return search(-Infinity, Infinity, depth, 0);
}
