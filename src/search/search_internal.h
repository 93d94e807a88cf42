// search: helpers shared by the files of this folder only.
#pragma once

#include "board/board.h"

// Reads the clock and the node limit (and, when asked and not switched off, the input): true, with stopSearch
// set, when the search must end now. A helper thread reads only whether the engine's thread has finished.
bool pollStop(bool withConsole);

// Helper threads. While a crew lives, searchThreads - 1 helpers search the engine thread's position (as it
// was when the crew formed) by helperThink; its end stops and joins them.
class HelperCrew {
public:
    HelperCrew();
    ~HelperCrew();
    HelperCrew(const HelperCrew&) = delete;
    HelperCrew& operator=(const HelperCrew&) = delete;
};
extern constinit thread_local bool isHelperThread;
bool helpersMustStop();
void publishHelperNodes();  // a helper's nodes since it last published them, into helperNodeCount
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
