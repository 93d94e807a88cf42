// Move ordering: picking the next best move of a pre-scored list, the full sort of the root and `list`,
// the history table and killers fed by cutoffs, and the `list` command.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"

void pickNextMove(int index) {
    const int end = moveListEnd[position.ply];
    int best = index;
    int topScore = moveStack[index].score;
    // Written without a branch: whether a move beats the best so far cannot be foreseen.
    for (int i = index + 1; i < end; ++i) {
        const int value = moveStack[i].score;
        const bool better = value > topScore;  // ties stay with the earlier move
        best = better ? i : best;
        topScore = better ? value : topScore;
    }
    if (best != index) {
        const Move picked = moveStack[best];
        moveStack[best] = moveStack[index];
        moveStack[index] = picked;
    }
}

void sortMoves() {
    const int begin = moveListEnd[position.ply - 1];
    const int end = moveListEnd[position.ply];
    for (int i = begin + 1; i < end; ++i) {
        const Move move = moveStack[i];
        int j = i;
        for (; j > begin && moveStack[j - 1].score < move.score; --j) moveStack[j] = moveStack[j - 1];
        moveStack[j] = move;
    }
}

void updateHistory(const Move& move, int weight) {
    const int side = position.side;
    const int ply = position.ply;
    std::uint32_t& count = history[side][move.from][move.to];
    count += static_cast<std::uint32_t>(weight * weight);
    if ((count >> historyShift[side]) > 128) historyShift[side] += 1;
    if (sameMove(move, killer1[ply])) return;
    killer2[ply] = killer1[ply];
    killer1[ply] = move;
}

void ageHistory() {
    for (int side = White; side <= Black; ++side) {
        const int shift = historyShift[side];
        for (int from = 0; from < 128; ++from) {
            if (!onBoard(from)) continue;
            for (int to = 0; to < 128; ++to)
                if (onBoard(to)) history[side][from][to] >>= shift;
        }
        historyShift[side] = 0;
    }
}

void clearHistory() {
    std::memset(history, 0, sizeof history);
    historyShift[0] = historyShift[1] = 0;
}

void listMoves() {
    generateMoves();
    if (inCheck()) filterLegal();
    sortMoves();
    char text[MoveTextSize];
    for (int i = listBegin(); i < listEnd(); ++i) {
        moveToText(moveStack[i], text);
        std::printf(" %s %d\t", text, moveStack[i].score);
    }
    std::printf("\n");
    std::fflush(stdout);
}
