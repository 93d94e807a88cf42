// SPDX-License-Identifier: GPL-3.0-or-later
// quiesce: captures (and every evasion when in check) below the search horizon, until the position is
// quiet enough for the static evaluation; with stand-pat, lazy evaluation and delta pruning.
#include <algorithm>

#include "board/board.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "search/search.h"
#include "search/search_internal.h"

int quiesce(int alpha, int beta) {
    Position& p = position;
    const int ply = p.ply;

    // 1-4. Depth statistics, the ply limit, draws, the clock (the console is polled by search alone).
    if (ply > stats.selDepth) stats.selDepth = ply;
    pv.length[ply] = ply;
    if (ply >= MaxPly) return beta;
    if (p.fifty > 3 && (isRepetition() || p.fifty >= p.fiftyLimit)) return 0;
    if ((stats.qnodes & rootState.pollMask) == rootState.pollMask && pollStop(false)) return 0;

    // 5-6. Transposition table; any stored depth will do here.
    ordering.killer1[ply + 1].to = NoSquare;
    ordering.killer2[ply + 1].to = NoSquare;
    ordering.hashMove[ply].to = NoSquare;
    if (TtEntry* entry = ttProbe()) {
        ordering.hashMove[ply] = ttMove(*entry);
        const int score = ttScore(*entry);
        const int bound = ttBound(*entry);
        // As in the search: a line of several is searched, not read back (see there).
        if (bound == ExactBound && (!rootState.severalLines || beta - alpha <= 1)) {
            if (score > alpha && score < beta) extendPvFromHash(ordering.hashMove[ply]);
            ttRefresh(*entry);
            return score;
        }
        if ((bound == LowerBound && score >= beta) || (bound == UpperBound && score <= alpha)) {
            ttRefresh(*entry);
            return score;
        }
    }
    Move bestMove = ordering.hashMove[ply];
    const bool checked = inCheck();

    // 8-9. Stand pat: in check there is none; far from the window the material balance will do.
    int standPat;
    if (checked) {
        standPat = ply - MateScore;
    } else {
        const int balance = p.material[p.side] - p.material[p.xside];
        const int margin = personality.lazyMargin;
        if (balance + margin > alpha && balance - margin < beta) {
            standPat = evaluate();
        } else {
            // Within the evaluation's range like any static value: a huge material lead is no mate.
            standPat = std::clamp(balance, -EvalLimit, EvalLimit);
            stats.lazyCuts += 1;
        }
    }
    if (standPat > alpha) {
        if (standPat >= beta) {
            ttStore(0, standPat, LowerBound, bestMove);
            return standPat;
        }
        alpha = standPat;
    }

    // 10-12. Evasions or captures.
    if (checked) generateMoves();
    else gencap();
    int best = standPat;
    int seen = -Infinity;
    int legal = 0;
    int bound = UpperBound;
    const SearchParams& sp = searchParams;
    for (int index = moveLists.end[ply - 1]; index < moveLists.end[ply]; ++index) {
        pickNextMove(index);
        const Move move = moveLists.moves[index];
        if (checked && !mayResolveCheck(move)) continue;
        if (!checked) {
            // Castling is no capture; the horizon is where quiet moves stop.
            if (sp.quiesceSkipCastling != 0 && (move.kind == CastleKingSide || move.kind == CastleQueenSide))
                continue;
            // A capture that loses material in the exchange it starts will not raise the score.
            if (sp.seeQuiescePrune != 0 && isCaptureKind(move.kind) && captureMayLose(move) &&
                !exchangeAtLeast(move, 0))
                continue;
        }
        if (!makeMove(move)) continue;
        legal += 1;
        // Delta pruning: a capture that cannot lift the score to alpha is not searched, unless it checks
        // or the opponent has only pawns left.
        if (!checked && !inCheck() && p.pieceWeight[p.side] >= 3 &&
            pieceValue[p.undoStack[p.undoCount - 1].captured.piece] + personality.deltaMargin + best <= alpha) {
            unmakeMove();
            continue;
        }
        // As in the full-width search: the child's table entry loads while the attack map is completed.
        ttPrefetch(p.hashKey);
        attackMap();
        stats.qnodes += 1;
        const int value = -quiesce(-beta, -alpha);
        unmakeMove();
        // A child cut off by the clock returned 0, which is no score: store and learn nothing from it.
        if (rootState.stop) return 0;

        if (value > seen) {
            if (value > alpha) {
                if (value >= beta) {
                    if (move.score < 150) updateHistory(move, 1);
                    stats.failHighs += 1;
                    if (legal == 1) stats.firstMoveFailHighs += 1;
                    ttStore(0, value, LowerBound, move);
                    return value;
                }
                updatePv(move);
                alpha = value;
                bound = ExactBound;
            }
            bestMove = move;
            seen = value;
            if (value > best) best = value;
        }
    }

    // 13-14. Mate, or the best found with its bound.
    if (legal == 0 && checked) {
        ttStore(0, ply - MateScore, ExactBound, EmptyMove);
        return ply - MateScore;
    }
    if (bound == ExactBound && bestMove.score < 150) updateHistory(bestMove, 1);
    ttStore(0, best, bound, bestMove);
    return best;
}
