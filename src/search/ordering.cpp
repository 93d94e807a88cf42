// Move ordering: picking the next best move of a pre-scored list, the full sort of the root and `list`,
// the history table and killers fed by cutoffs, and the `list` command.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "search/search.h"
#include "search/search_internal.h"

constinit thread_local Move counterMove[7][128]{};

namespace {

constexpr int HashMoveScore = 1000000;
// Just below the killers: a capture that loses material is still tried before most quiet moves.
constexpr int LosingCaptureScore = 139;

// The slot of the reply that refuted the opponent's last move, or nullptr after a null move.
Move* counterSlot() {
    const Position& p = position;
    if (p.undoCount < 1) return nullptr;
    const Move& last = p.undoStack[p.undoCount - 1].move;
    if (last.to == NoSquare) return nullptr;
    return &counterMove[p.board[last.to].piece][last.to];
}

}  // namespace

void rescoreMoves() {
    const SearchParams& sp = searchParams;
    const Position& p = position;
    const Move* counter = sp.counterMoveScore != 0 ? counterSlot() : nullptr;
    for (int i = moveListEnd[p.ply - 1]; i < moveListEnd[p.ply]; ++i) {
        Move& move = moveStack[i];
        if (move.score >= HashMoveScore) continue;
        if (isCaptureKind(move.kind)) {
            if (sp.seeOrdering == 0) continue;
            if (!captureMayLose(move)) continue;
            const int exchange = staticExchange(move);
            if (exchange < 0) move.score = std::max(LosingCaptureScore + exchange / 10, 1);
        } else if (counter != nullptr && sameMove(move, *counter) && move.score < sp.counterMoveScore) {
            move.score = sp.counterMoveScore;
        }
    }
}

void rewardQuietMove(const Move& move, int weight, const Move* tried, int triedCount) {
    updateHistory(move, weight);
    const SearchParams& sp = searchParams;
    if (sp.historyMalus != 0) {
        const std::uint32_t loss = static_cast<std::uint32_t>(weight * weight);
        for (int i = 0; i < triedCount; ++i) {
            if (sameMove(tried[i], move)) continue;
            std::uint32_t& count = history[position.side][tried[i].from][tried[i].to];
            count -= std::min(count, loss);
        }
    }
    if (sp.counterMoveScore != 0)
        if (Move* slot = counterSlot()) *slot = move;
}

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
    for (auto& row : counterMove)
        for (Move& slot : row) slot = EmptyMove;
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
