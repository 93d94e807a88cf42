// SPDX-License-Identifier: GPL-3.0-or-later
// The principal variation from the transposition table: followed along exact entries into the variation
// table, and printed for the thinking output (with check and mate marks, or in a GUI's coordinates), each
// move stored again.
#include <cassert>
#include <cstdio>

#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "search/search.h"
#include "search/search_internal.h"

void extendPvFromHash(const Move& move) {
    Position& p = position;
    pv.length[p.ply] = p.ply;
    if (!isPseudoLegal(move) || p.ply >= MaxPly) return;
    if (p.fifty > 3 && (p.fifty >= p.fiftyLimit || isRepetition())) return;
    if (!makeMove(move)) return;
    pv.length[p.ply] = p.ply;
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
        const Move& reply = moveLists.moves[i];
        if (squareRelation[reply.to - king] == 0) continue;
        if (makeMove(reply)) {
            unmakeMove();
            return "+";
        }
    }
    return "#";
}

int matePlies(int score) {
    if (score > MateRange) return Infinity - score;
    if (score < -MateRange) return Infinity + score;
    return -1;
}

// Plays the line from the root (ply 1, whose list holds the first move) and takes it back.
bool lineIsSound(const Move* line, int length, int score) {
    const int mate = matePlies(score);
    if (length < 1 || (mate >= 0 && length > mate)) return false;
    bool listed = false;
    for (int i = listBegin(); i < listEnd() && !listed; ++i) listed = sameMove(moveLists.moves[i], line[0]);
    int made = 0;
    bool sound = listed && makeMove(line[0]);
    if (sound) made = 1;
    while (sound && made < length) {
        sound = isPseudoLegal(line[made]) && makeMove(line[made]);
        if (sound) made += 1;
    }
    // A line as long as its mate ends in mate on the board.
    if (sound && made == mate) sound = inCheck() && !hasLegalMove();
    for (; made > 0; --made) unmakeMove();
    return sound;
}

void printPv(int depth, int score, bool coordinates) {
    const int ply = position.ply;
    assert(ply != 1 || lineIsSound(&pv.moves[1][1], pv.length[1] - 1, score));
    const Move move = pv.moves[1][ply];
    bool listed = false;
    for (int i = listBegin(); i < listEnd() && !listed; ++i) listed = sameMove(moveLists.moves[i], move);
    if (!listed) return;
    if (coordinates) {
        char text[MoveTextSize];
        coordinateText(move, text);
        std::printf(" %s", text);
    } else {
        printMove(move);
    }
    // The root's score is what its search proved. Further down the line the re-based root score is only
    // what the line claims, and a stale line would plant a false exact score (a mate that is not there),
    // so only the classic engine stores those.
    if (ply == 1 || searchParams.pvStoreLine != 0) ttStore(depth, score, ExactBound, move);
    if (!makeMove(move)) return;
    if (!coordinates) std::fputs(checkMark(), stdout);
    if (position.ply < pv.length[1]) {
        generateMoves();
        printPv(depth - 1, -score, coordinates);
    }
    unmakeMove();
}
