// SPDX-License-Identifier: GPL-3.0-or-later
// The move stack: one list per search ply laid end to end, and addMove, through which every generated move
// enters a list with its ordering score.
#include "board/board.h"
#include "movegen/movegen_internal.h"

template <std::size_t N>
static constexpr std::array<Move, N> emptyMoves() {
    std::array<Move, N> moves{};
    moves.fill(EmptyMove);
    return moves;
}

constinit thread_local std::array<Move, MoveStackSize> moveStack = emptyMoves<MoveStackSize>();
constinit thread_local int moveListEnd[128];
constinit thread_local std::array<Move, MaxListPly> hashMove = emptyMoves<MaxListPly>();
constinit thread_local std::array<Move, MaxListPly> killer1 = emptyMoves<MaxListPly>();
constinit thread_local std::array<Move, MaxListPly> killer2 = emptyMoves<MaxListPly>();
constinit thread_local std::uint32_t history[2][128][128];
constinit thread_local int historyShift[2];

void resetMoveStack() { moveListEnd[0] = 0; }

void startRootList() {
    position.ply = 1;
    resetMoveStack();
    generateMoves();
}

void beginMoveList() {
    const int ply = position.ply;
    moveListEnd[ply] = moveListEnd[ply - 1];
}

int listBegin() { return moveListEnd[position.ply - 1]; }

int listEnd() { return moveListEnd[position.ply]; }

template <int Us>
static void addMoveFor(int from, int to, int kind, int baseScore) {
    MoveSink<Us> sink;
    sink.add(position.board[from].piece, from, to, kind, baseScore);
    sink.finish();
}

void addMove(int from, int to, int kind, int baseScore) {
    if (position.side == White) addMoveFor<White>(from, to, kind, baseScore);
    else addMoveFor<Black>(from, to, kind, baseScore);
}
