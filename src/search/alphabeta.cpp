// search: the principal-variation alpha-beta search below the root, with the transposition table, the null
// move, internal iterative deepening, extensions and mate-distance bounds.
#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/search_internal.h"

static void clearSlot(Move& slot) { slot.to = NoSquare; }

bool pollStop(bool withConsole) {
    if (nowMs() >= deadline || (nodeLimit != 0 && nodes + qnodes >= nodeLimit) ||
        (withConsole && pollConsole && inputPoll())) {
        stopSearch = true;
        return true;
    }
    return false;
}

void updatePv(const Move& move) {
    const int ply = position.ply;
    pvTable[ply][ply] = move;
    for (int k = ply + 1; k < pvLength[ply + 1]; ++k) pvTable[ply][k] = pvTable[ply + 1][k];
    pvLength[ply] = pvLength[ply + 1];
}

// The extension a move just made earns, and its statistic; 0 when none applies.
static int moveExtension(int beta) {
    const Position& p = position;
    if (isRecapture() && beta > -MateRange) {
        recaptureExtensions += 1;
        return 1;
    }
    if (isPawnToSeventh() && beta > -MateRange) {
        pawn7Extensions += 1;
        return 1;
    }
    if (inCheck()) {
        checkExtensions += 1;
        return 1;
    }
    // A piece taken in a thin ending: the rest is often a simple won or drawn ending, worth seeing out.
    const BoardSquare& captured = p.undoStack[p.undoCount - 1].captured;
    if (pieceValue[captured.piece] > 100 && p.material[White] != 0 && p.material[Black] != 0 &&
        p.pieceWeight[White] + p.pieceWeight[Black] < 4) {
        goodExtensions += 1;
        return 2;
    }
    return 0;
}

// A child of this node: a search while depth is left, else the quiescence search.
static int child(int alpha, int beta, int depth, int flags) {
    if (depth > 0) return search(alpha, beta, depth, flags);
    nodes += 1;
    return quiesce(alpha, beta);
}

int search(int alpha, int beta, int depth, int flags) {
    Position& p = position;
    const int ply = p.ply;

    // 1-3. Count the node; draws by repetition or the fifty-move rule; the ply limit.
    nodes += 1;
    pvLength[ply] = ply;
    if (p.fifty > 3 && (isRepetition() || p.fifty >= p.fiftyLimit)) return 0;
    if (ply >= MaxPly) return beta;

    // 4. No score can be worse than being mated here.
    int best = ply - MateScore;
    if (best > alpha) {
        if (best >= beta) return best;
        alpha = best;
    }

    // 5. The clock and the console, now and then.
    if ((nodes & pollMask) == pollMask && pollStop(true)) return 0;

    const bool checked = inCheck();
    Move bestMove = EmptyMove;
    bool mateThreat = false;

    // 7. Transposition table.
    if ((flags & IidPass) == 0) {
        clearSlot(killer1[ply + 1]);
        clearSlot(killer2[ply + 1]);
        clearSlot(hashMove[ply]);
        if (TtEntry* entry = ttProbe()) {
            hashMove[ply] = ttMove(*entry);
            const int score = ttScore(*entry);
            mateThreat = (entry->flags & MateThreat) != 0;
            const int bound = ttBound(*entry);
            if (entry->depth >= depth) {
                if (bound == UpperBound) {
                    if (score <= alpha) {
                        ttRefresh(*entry);
                        return score;
                    }
                    if (score < beta) flags &= ~NullAllowed;
                } else if (bound == LowerBound) {
                    if (score >= beta) {
                        ttRefresh(*entry);
                        return score;
                    }
                } else {
                    ttRefresh(*entry);
                    if (score > alpha && score < beta) extendPvFromHash(hashMove[ply]);
                    return score;
                }
            } else if (entry->depth >= depth - 2 && score < beta && bound != LowerBound) {
                flags &= ~NullAllowed;
            }
        }
    }

    // 8. Null move: if passing still holds beta, the node is good enough.
    if ((flags & NullAllowed) != 0 && (flags & IidPass) == 0 && depth > 3 && p.pieceWeight[p.side] > 4 &&
        !checked && !mateThreat && beta > -MateRange && !isPawnToSeventh()) {
        moveListEnd[ply] = moveListEnd[ply - 1];
        makeNullMove();
        ttPrefetch(p.hashKey);
        const int nullFlags = flags & ~(NullAllowed | IidPass);
        int value;
        if (depth - 3 > 0) {
            value = -search(-beta, 1 - beta, depth - 3, nullFlags);
        } else {
            nodes += 1;
            value = -quiesce(-beta, 1 - beta);
        }
        unmakeNullMove();
        if (stopSearch) return 0;
        if (value >= beta) {
            nullCutoffs += 1;
            return value;
        }
        if (value == ply - (MateScore - 2)) mateThreat = true;  // after a pass the opponent mates at once
    }

    // 9. Internal iterative deepening on nodes of the root window without a move to try first.
    const bool rootWindow = (ply & 1) != 0 ? (alpha == rootAlpha && beta == rootBeta)
                                           : (alpha == -rootBeta && beta == -rootAlpha);
    if (depth > 2 && hashMove[ply].to == NoSquare && rootWindow) {
        const int passFlags = (flags & ~NullAllowed) | IidPass;
        const int value = search(alpha, beta, depth - 2, passFlags);
        if (stopSearch) return 0;
        if (value <= alpha) search(-Infinity, alpha + 1, depth - 2, passFlags);
        else if (value >= beta) search(beta - 1, Infinity, depth - 2, passFlags);
        if (stopSearch) return 0;
        hashMove[ply] = pvTable[ply][ply];
        // The node goes on with the list the last pass left at this ply.
    } else {
        generateMoves();
    }

    // 10-11. Mate, and the extensions of the whole node.
    bool noExtend = (flags & IidPass) != 0;
    if (checked) {
        const int replies = filterLegal();
        if (replies == 0) {
            ttStore(depth, ply - MateScore, ExactBound, EmptyMove);
            return ply - MateScore;
        }
        if (replies == 1 && !noExtend && beta > -MateRange) {
            oneReplyExtensions += 1;
            depth += 1;
            noExtend = true;
        }
    }
    if (mateThreat && !noExtend && beta > -MateRange) {
        mateThreatExtensions += 1;
        depth += 1;
        noExtend = true;
    }
    const int threatBit = mateThreat ? MateThreat : 0;

    // 12-13. The moves, best-scored first; a zero window once one has raised alpha.
    const int childFlags = (flags & ~IidPass) | NullAllowed;
    int legal = 0;
    bool pvFound = false;
    for (int index = moveListEnd[ply - 1]; index < moveListEnd[ply]; ++index) {
        pickNextMove(index);
        const Move move = moveStack[index];
        if (!makeMove(move)) continue;
        // The child looks into the table first: its entry loads while the attack map is brought up to date.
        ttPrefetch(p.hashKey);
        attackMap();
        legal += 1;
        const int extension = noExtend ? 0 : moveExtension(beta);
        const int newDepth = depth - 1 + extension;
        int value;
        if (pvFound) {
            value = -child(-alpha - 1, -alpha, newDepth, childFlags);
            if (!stopSearch && value > alpha && value < beta) value = -child(-beta, -alpha, newDepth, childFlags);
        } else {
            value = -child(-beta, -alpha, newDepth, childFlags);
        }
        unmakeMove();
        if (stopSearch) return 0;

        if (value > best) {
            if (value > alpha) {
                if (value >= beta) {
                    if (move.score < 150) updateHistory(move, depth + 1);
                    failHighCount += 1;
                    if (legal == 1) failHighFirstCount += 1;
                    ttStore(depth, value, LowerBound | threatBit, move);
                    return value;
                }
                updatePv(move);
                alpha = value;
                pvFound = true;
            }
            best = value;
            bestMove = move;
        }
    }

    // 14-15. Stalemate (or every move illegal), else the result with its bound.
    if (legal == 0) {
        ttStore(depth, 0, ExactBound, EmptyMove);
        return 0;
    }
    ttStore(depth, best, (pvFound ? ExactBound : UpperBound) | threatBit, bestMove);
    if (pvFound && bestMove.score < 150) updateHistory(bestMove, depth + 1);
    return best;
}
