// SPDX-License-Identifier: GPL-3.0-or-later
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

constinit thread_local HistoryTables histories{};

namespace {

constexpr int HashMoveScore = 1000000;
constexpr int KillerScore = 145;  // the first killer's, which the generator gives
// Just below the killers: a capture that loses material is still tried before most quiet moves.
constexpr int LosingCaptureScore = 139;

// The slot of the reply that refuted the opponent's last move, or nullptr after a null move.
Move* counterSlot() {
    const Position& p = position;
    if (p.undoCount < 1) return nullptr;
    const Move& last = p.undoStack[p.undoCount - 1].move;
    if (last.to == NoSquare) return nullptr;
    return &histories.counterMove[p.board[last.to].piece][last.to];
}

constexpr int square64(int square) { return (square >> 4) * 8 + (square & 7); }

// Gravity: the counter moves by the bonus and is pulled back the more the closer it is to the bound, so it
// never leaves +-HistoryMax and old lessons fade as new ones come.
void applyBonus(std::int16_t& entry, int bonus) {
    bonus = std::clamp(bonus, -HistoryMax, HistoryMax);
    entry = static_cast<std::int16_t>(entry + bonus - entry * std::abs(bonus) / HistoryMax);
}

// The continuation rows of the moves one and two plies before this node; nullptr where there is none.
std::int16_t* continuationRow(int pliesBack) {
    const int ply = position.ply - pliesBack;
    if (ply < 1) return nullptr;
    const int moved = searchStack[ply].moved;
    return moved < 0 ? nullptr : &histories.continuation[moved / 64][moved % 64][0][0];
}

int pieceToOf(const Move& move) {
    const Position& p = position;
    return pieceTo(p.side, p.board[move.from].piece, move.to);
}

int capturedType(const Move& move) { return move.kind == EnPassant ? Pawn : position.board[move.to].piece; }

std::int16_t& captureEntry(const Move& move) {
    const Position& p = position;
    const int mover = p.side * 6 + p.board[move.from].piece;
    return histories.capture[mover][square64(move.to)][capturedType(move)];
}

int historyBonus(int depth) {
    const SearchParams& sp = searchParams;
    return std::min(sp.historyBonusDepth * depth, sp.historyBonusMax);
}

}  // namespace

int quietHistory(const Move& move) {
    const Position& p = position;
    int sum = histories.butterfly[p.side][square64(move.from)][square64(move.to)];
    const int index = pieceToOf(move);
    if (const std::int16_t* row = continuationRow(1)) sum += row[index];
    if (const std::int16_t* row = continuationRow(2)) sum += row[index];
    return sum;
}

void rewardCapture(const Move& move, int depth, const Move* tried, int triedCount) {
    const int bonus = historyBonus(depth);
    applyBonus(captureEntry(move), bonus);
    for (int i = 0; i < triedCount; ++i)
        if (!sameMove(tried[i], move)) applyBonus(captureEntry(tried[i]), -bonus);
}

void rescoreMoves() {
    const SearchParams& sp = searchParams;
    const Position& p = position;
    const Move* counter = sp.counterMoveScore != 0 ? counterSlot() : nullptr;
    for (int i = moveLists.end[p.ply - 1]; i < moveLists.end[p.ply]; ++i) {
        Move& move = moveLists.moves[i];
        if (move.score >= HashMoveScore) continue;
        if (isCaptureKind(move.kind)) {
            // Among the captures that keep material, those that cut before come first; they stay above
            // the killers.
            if (sp.histories != 0 && sp.captureHistoryDivisor != 0)
                move.score = std::max(move.score + captureEntry(move) / sp.captureHistoryDivisor, KillerScore + 1);
            if (sp.seeOrdering == 0) continue;
            if (!captureMayLose(move)) continue;
            const int exchange = staticExchange(move);
            if (exchange < 0) move.score = std::max(LosingCaptureScore + exchange / 10, 1);
        } else if (counter != nullptr && sameMove(move, *counter) && move.score < sp.counterMoveScore) {
            move.score = sp.counterMoveScore;
        } else if (sp.histories != 0 && sp.quietHistoryDivisor != 0 && !isPromotionKind(move.kind) &&
                   move.score < KillerScore - 5) {
            // The generator's score holds the old history count; the selective histories take its place,
            // beside its piece-square and threat terms, and stay below the counter move and the killers.
            const int generated = move.score - static_cast<int>(ordering.history[p.side][move.from][move.to] >> ordering.historyShift[p.side]);
            move.score = std::min(generated + quietHistory(move) / sp.quietHistoryDivisor, KillerScore - 8);
        }
    }
}

void rewardQuietMove(const Move& move, int weight, const Move* tried, int triedCount, int depth) {
    updateHistory(move, weight);
    const SearchParams& sp = searchParams;
    if (sp.histories != 0) {
        const Position& p = position;
        const int bonus = historyBonus(depth);
        std::int16_t* first = continuationRow(1);
        std::int16_t* second = continuationRow(2);
        const auto reward = [&](const Move& quiet, int amount) {
            applyBonus(histories.butterfly[p.side][square64(quiet.from)][square64(quiet.to)], amount);
            const int index = pieceToOf(quiet);
            if (first != nullptr) applyBonus(first[index], amount);
            if (second != nullptr) applyBonus(second[index], amount);
        };
        reward(move, bonus);
        for (int i = 0; i < triedCount; ++i)
            if (!sameMove(tried[i], move)) reward(tried[i], -bonus);
    }
    if (sp.historyMalus != 0) {
        const std::uint32_t loss = static_cast<std::uint32_t>(weight * weight);
        for (int i = 0; i < triedCount; ++i) {
            if (sameMove(tried[i], move)) continue;
            std::uint32_t& count = ordering.history[position.side][tried[i].from][tried[i].to];
            count -= std::min(count, loss);
        }
    }
    if (sp.counterMoveScore != 0)
        if (Move* slot = counterSlot()) *slot = move;
}

void pickNextMove(int index) {
    const int end = moveLists.end[position.ply];
    int best = index;
    int topScore = moveLists.moves[index].score;
    // Written without a branch: whether a move beats the best so far cannot be foreseen.
    for (int i = index + 1; i < end; ++i) {
        const int value = moveLists.moves[i].score;
        const bool better = value > topScore;  // ties stay with the earlier move
        best = better ? i : best;
        topScore = better ? value : topScore;
    }
    if (best != index) {
        const Move picked = moveLists.moves[best];
        moveLists.moves[best] = moveLists.moves[index];
        moveLists.moves[index] = picked;
    }
}

void sortMoves() {
    const int begin = moveLists.end[position.ply - 1];
    const int end = moveLists.end[position.ply];
    for (int i = begin + 1; i < end; ++i) {
        const Move move = moveLists.moves[i];
        int j = i;
        for (; j > begin && moveLists.moves[j - 1].score < move.score; --j) moveLists.moves[j] = moveLists.moves[j - 1];
        moveLists.moves[j] = move;
    }
}

void updateHistory(const Move& move, int weight) {
    const int side = position.side;
    const int ply = position.ply;
    std::uint32_t& count = ordering.history[side][move.from][move.to];
    count += static_cast<std::uint32_t>(weight * weight);
    if ((count >> ordering.historyShift[side]) > 128) ordering.historyShift[side] += 1;
    if (sameMove(move, ordering.killer1[ply])) return;
    ordering.killer2[ply] = ordering.killer1[ply];
    ordering.killer1[ply] = move;
}

void ageHistory() {
    for (int side = White; side <= Black; ++side) {
        const int shift = ordering.historyShift[side];
        for (int from = 0; from < 128; ++from) {
            if (!onBoard(from)) continue;
            for (int to = 0; to < 128; ++to)
                if (onBoard(to)) ordering.history[side][from][to] >>= shift;
        }
        ordering.historyShift[side] = 0;
    }
}

void clearHistory() {
    std::memset(ordering.history, 0, sizeof ordering.history);
    std::memset(&histories, 0, sizeof histories);
    for (auto& row : histories.counterMove)
        for (Move& slot : row) slot = EmptyMove;
    ordering.historyShift[0] = ordering.historyShift[1] = 0;
}

void listMoves() {
    generateMoves();
    if (inCheck()) filterLegal();
    sortMoves();
    char text[MoveTextSize];
    for (int i = listBegin(); i < listEnd(); ++i) {
        moveToText(moveLists.moves[i], text);
        std::printf(" %s %d\t", text, moveLists.moves[i].score);
    }
    std::printf("\n");
    std::fflush(stdout);
}
