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

constinit thread_local MoveLists moveLists{.moves = emptyMoves<MoveStackSize>(), .end = {}};
constinit thread_local OrderingTables ordering{.hashMove = emptyMoves<MaxListPly>(),
                                               .killer1 = emptyMoves<MaxListPly>(),
                                               .killer2 = emptyMoves<MaxListPly>(),
                                               .history = {},
                                               .historyShift = {}};

void resetMoveStack() { moveLists.end[0] = 0; }

void startRootList() {
    position.ply = 1;
    resetMoveStack();
    generateMoves();
}

void beginMoveList() {
    const int ply = position.ply;
    moveLists.end[ply] = moveLists.end[ply - 1];
}

int listBegin() { return moveLists.end[position.ply - 1]; }

int listEnd() { return moveLists.end[position.ply]; }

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
