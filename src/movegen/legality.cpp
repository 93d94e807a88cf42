// SPDX-License-Identifier: GPL-3.0-or-later
// Legality beyond what makeMove settles: the in-check filter with its cheap pre-test, and the check that a
// move taken from the transposition table can be played in the current position.
#include "movegen/movegen_internal.h"

bool mayResolveCheck(const Move& move) {
    if (position.board[move.from].piece == King) return true;
    const int king = position.pieceList[position.side][0];
    const int relation = squareRelation[king - move.to];
    if (relation == 0) return false;  // neither captures a checker nor blocks a line
    if (isCaptureKind(move.kind)) return true;
    return relation != 2;  // a non-capture a knight's jump away cannot block
}

int filterLegal() {
    const int ply = position.ply;
    int end = moveLists.end[ply];
    int count = 0;
    for (int i = moveLists.end[ply - 1]; i < end;) {
        if (!mayResolveCheck(moveLists.moves[i]) || !makeMove(moveLists.moves[i])) {
            moveLists.moves[i] = moveLists.moves[--end];  // the last move fills the gap and is examined next
            continue;
        }
        unmakeMove();
        ++count;
        ++i;
    }
    moveLists.end[ply] = end;
    return count;
}

bool isPseudoLegal(const Move& move) {
    if (!onBoard(move.from)) return false;
    const BoardSquare& origin = position.board[move.from];
    if (origin.piece == Empty || origin.colour != position.side) return false;
    beginMoveList();
    generatePieceMoves(move.from);
    const int end = listEnd();
    for (int i = listBegin(); i < end; ++i)
        if (moveLists.moves[i].to == move.to && moveLists.moves[i].kind == move.kind) return true;
    return false;
}
