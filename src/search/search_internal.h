// search: helpers shared by the files of this folder only.
#pragma once

#include "board/board.h"

// Reads the clock and the node limit (and, when asked and not switched off, the input): true, with stopSearch
// set, when the search must end now.
bool pollStop(bool withConsole);

// Row `ply` of the variation table takes `move` and the continuation found one ply deeper.
void updatePv(const Move& move);

// Whether a capture can lose material at all: only a piece taking a cheaper one can (the king takes only
// what is safe), so the exchange needs working out for these alone.
inline bool captureMayLose(const Move& move) {
    const int attacker = position.board[move.from].piece;
    const int victim = move.kind == EnPassant ? Pawn : position.board[move.to].piece;
    return attacker != King && pieceValue[victim] < pieceValue[attacker];
}
