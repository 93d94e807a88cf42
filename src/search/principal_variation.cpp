// The principal variation from the transposition table: followed along exact entries into the variation
// table, and printed for the thinking output (with check and mate marks, or in a GUI's coordinates), each
// move stored again.
#include <cstdio>

#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/search_internal.h"

void extendPvFromHash(const Move& move) {
    Position& p = position;
    pvLength[p.ply] = p.ply;
    if (!isPseudoLegal(move) || p.ply >= MaxPly) return;
    if (p.fifty > 3 && (p.fifty >= p.fiftyLimit || isRepetition())) return;
    if (!makeMove(move)) return;
    pvLength[p.ply] = p.ply;
    if (const TtEntry* entry = ttProbe(); entry != nullptr && ttBound(*entry) == ExactBound)
        extendPvFromHash(ttMove(*entry));
    unmakeMove();
    updatePv(move);
}

// "+" when the side now to move is in check and has a legal reply, "#" when it has none.
static const char* checkMark() {
    if (!inCheck()) return "";
    if (position.ply >= MaxPly) return "+";
    generateMoves();
    const int king = position.pieceList[position.side][0];
    for (int i = listBegin(); i < listEnd(); ++i) {
        const Move& reply = moveStack[i];
        if (squareRelation[reply.to - king] == 0) continue;
        if (makeMove(reply)) {
            unmakeMove();
            return "+";
        }
    }
    return "#";
}

void printPv(int depth, int score, bool coordinates) {
    const int ply = position.ply;
    const Move move = pvTable[1][ply];
    bool listed = false;
    for (int i = listBegin(); i < listEnd() && !listed; ++i) listed = sameMove(moveStack[i], move);
    if (!listed) return;
    if (coordinates) {
        char text[MoveTextSize];
        coordinateText(move, text);
        std::printf(" %s", text);
    } else {
        printMove(move);
    }
    ttStore(depth, score, ExactBound, move);
    if (!makeMove(move)) return;
    if (!coordinates) std::fputs(checkMark(), stdout);
    if (position.ply < pvLength[1]) {
        generateMoves();
        printPv(depth - 1, -score, coordinates);
    }
    unmakeMove();
}
