// perft: counts the leaves of the legal move tree, the standard check of the generators and make/unmake.
#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"

std::uint64_t perft(int depth) {
    if (depth <= 0) {
        nodes += 1;
        return 1;
    }
    const bool checked = inCheck();
    generateMoves();
    std::uint64_t count = 0;
    const int ply = position.ply;
    for (int i = moveListEnd[ply - 1]; i < moveListEnd[ply]; ++i) {
        const Move move = moveStack[i];
        // The pre-test only saves work: every move it skips would be refused by makeMove.
        if (checked && !mayResolveCheck(move)) continue;
        if (!makeMove(move)) continue;
        if (depth == 1) {
            nodes += 1;  // the leaf, as perft(0) counts it
            count += 1;
        } else {
            count += perft(depth - 1);
        }
        unmakeMove();
    }
    return count;
}
