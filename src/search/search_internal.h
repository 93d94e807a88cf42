// SPDX-License-Identifier: GPL-3.0-or-later
// search: helpers shared by the files of this folder only.
#pragma once

#include "board/board.h"

// Reads the clock and the node limit (and, when asked, the request's input poll): true, with rootState.stop
// set, when the search must end now. A helper thread reads only whether the engine's thread has finished.
bool pollStop(bool withInput);
// The engine thread's node limit (0: none; searchNodeCap applies beside it) and the poll interval that
// keeps close to it.
void limitNodes(std::uint64_t limit);

// Helper threads. While a crew lives, threads - 1 helpers search the engine thread's position (as it was
// when the crew formed) by helperThink; its end stops and joins them.
class HelperCrew {
public:
    explicit HelperCrew(int threads);
    ~HelperCrew();
    HelperCrew(const HelperCrew&) = delete;
    HelperCrew& operator=(const HelperCrew&) = delete;
};
bool helpersMustStop();
void publishHelperNodes();
void resetHelperNodeCount();  // at each search's start, with or without helpers  // a helper's nodes since it last published them, into helperNodeCount
// A helper's iterative deepening over its own root list, until helpersMustStop; `id` from 1.
void helperThink(int id);

// Row `ply` of the variation table takes `move` and the continuation found one ply deeper.
void updatePv(const Move& move);

// Whether a capture can lose material at all: only a piece taking a cheaper one can (the king takes only
// what is safe), so the exchange needs working out for these alone.
inline bool captureMayLose(const Move& move) {
    const int attacker = position.board[move.from].piece;
    const int victim = move.kind == EnPassant ? Pawn : position.board[move.to].piece;
    return attacker != King && pieceValue[victim] < pieceValue[attacker];
}
