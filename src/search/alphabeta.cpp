// SPDX-License-Identifier: GPL-3.0-or-later
// search: the principal-variation alpha-beta search below the root, with the transposition table, the null
// move, internal iterative deepening, extensions and mate-distance bounds; and, as the parameters allow,
// the selective techniques: reverse futility, razoring, futility and late-move pruning, late-move
// reductions, static-exchange pruning and a history that also learns from failures.
#include <algorithm>
#include <bit>
#include <cmath>

#include "board/board.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/params.h"
#include "search/search_internal.h"

static void clearSlot(Move& slot) { slot.to = NoSquare; }


bool pollStop(bool withInput) {
    if (rootState.helper) {
        publishHelperNodes();
        rootState.stop = helpersMustStop();
        return rootState.stop;
    }
    const SearchRequest* request = rootState.request;
    const InputPoll input = request != nullptr && withInput ? request->hooks.inputPoll : nullptr;
    if (clockExpired() || (rootState.nodeLimit != 0 && stats.nodes + stats.qnodes >= rootState.nodeLimit) ||
        (input != nullptr && input())) {
        rootState.stop = true;
        return true;
    }
    return false;
}

void updatePv(const Move& move) {
    const int ply = position.ply;
    pv.moves[ply][ply] = move;
    for (int k = ply + 1; k < pv.length[ply + 1]; ++k) pv.moves[ply][k] = pv.moves[ply + 1][k];
    pv.length[ply] = pv.length[ply + 1];
}

// The extension a move just made earns, and its statistic; 0 when none applies.
static int moveExtension(int beta) {
    const Position& p = position;
    const SearchParams& sp = searchParams;
    if (sp.recaptureExtension != 0 && isRecapture() && beta > -MateRange) {
        stats.recaptureExtensions += 1;
        return 1;
    }
    if (isPawnToSeventh() && beta > -MateRange) {
        stats.pawn7Extensions += 1;
        return 1;
    }
    if (inCheck()) {
        stats.checkExtensions += 1;
        return 1;
    }
    // A piece taken in a thin ending: the rest is often a simple won or drawn ending, worth seeing out.
    const BoardSquare& captured = p.undoStack[p.undoCount - 1].captured;
    if (pieceValue[captured.piece] > 100 && p.material[White] != 0 && p.material[Black] != 0 &&
        p.pieceWeight[White] + p.pieceWeight[Black] < 4) {
        stats.endingCaptureExtensions += 1;
        return sp.endingCaptureExtension;
    }
    return 0;
}

// Whether the side to move's king is under an attack its evaluation cannot measure: at least `needed` of
// the opponent's pieces other than pawns and the king bear on the king or a square next to it, the queen
// among them. A pruned node there would miss the mate such an attack threatens.
static bool kingUnderAttack(int needed) {
    const Position& p = position;
    const std::uint32_t* map = attackMap();
    const int king = p.pieceList[p.side][0];
    std::uint32_t attackers = map[king];
    for (const int step : kingSteps) {
        if (onBoard(king + step)) attackers |= map[king + step];
    }
    attackers &= enemyBits[p.side] & ~(p.pieceSets[Pawn] | p.pieceSets[King]);
    return (attackers & p.pieceSets[Queen]) != 0 && std::popcount(attackers) >= needed;
}

// Plies a late quiet move gives up, by depth and by its number among the moves tried. The table follows
// the two parameters that shape it and is rebuilt only when one of them changed; each thread keeps its own.
static int lateMoveReduction(int depth, int moveNumber) {
    static constinit thread_local int table[64][64];
    static constinit thread_local int builtBase = -1, builtDivisor = -1;
    const SearchParams& sp = searchParams;
    if (sp.lmrBase != builtBase || sp.lmrDivisor != builtDivisor) {
        for (int d = 0; d < 64; ++d)
            for (int m = 0; m < 64; ++m)
                table[d][m] = d == 0 || m == 0 ? 0
                              : static_cast<int>((sp.lmrBase + std::log(d) * std::log(m) * 10000.0 /
                                                                   std::max(sp.lmrDivisor, 1)) / 100.0);
        builtBase = sp.lmrBase;
        builtDivisor = sp.lmrDivisor;
    }
    return table[std::min(depth, 63)][std::min(moveNumber, 63)];
}

// The pawns' part of the position's key, for the correction history.
static std::uint64_t pawnKey() {
    const Position& p = position;
    std::uint64_t key = 0;
    for (std::uint32_t pawns = p.pieceSets[Pawn]; pawns != 0; pawns &= pawns - 1) {
        const int bit = __builtin_ctz(pawns);
        key ^= pieceKeys[bit >> 4][Pawn][p.pieceList[bit >> 4][bit & 15]];
    }
    return key;
}

static std::int32_t& correctionEntry() {
    return histories.correction[position.side][pawnKey() & (CorrectionEntries - 1)];
}

// What a finished node teaches the correction history: the gap between its result and the raw static
// evaluation, weighted by depth, when the bound says where the true value lies relative to the evaluation.
static void learnCorrection(int rawEval, int staticEval, int value, int bound, int depth) {
    const SearchParams& sp = searchParams;
    if (sp.correctionLimit == 0 || rawEval <= -Infinity || std::abs(value) >= MateRange) return;
    if ((bound == LowerBound && value <= staticEval) || (bound == UpperBound && value >= staticEval)) return;
    const int weight = std::min(depth + 1, 16);
    std::int32_t& entry = correctionEntry();
    const std::int64_t updated = (std::int64_t{entry} * (256 - weight) + std::int64_t{value - rawEval} * 256 * weight) / 256;
    entry = static_cast<std::int32_t>(std::clamp<std::int64_t>(updated, -sp.correctionLimit * 256, sp.correctionLimit * 256));
}

// A child of this node: a search while depth is left, else the quiescence search.
static int child(int alpha, int beta, int depth, int flags) {
    if (depth > 0) return search(alpha, beta, depth, flags);
    stats.nodes += 1;
    return quiesce(alpha, beta);
}

int search(int alpha, int beta, int depth, int flags) {
    Position& p = position;
    const int ply = p.ply;

    // 1-3. Count the node; draws by repetition or the fifty-move rule; the ply limit.
    stats.nodes += 1;
    pv.length[ply] = ply;
    if (p.fifty > 3 && (isRepetition() || p.fifty >= p.fiftyLimit)) return 0;
    if (ply >= MaxPly) return beta;

    // 4. No score can be worse than being mated here, nor better than mating at the next ply.
    const SearchParams& sp = searchParams;
    const int betaIn = beta;
    int best = ply - MateScore;
    if (best > alpha) {
        if (best >= beta) return best;
        alpha = best;
    }
    if (sp.mateDistance != 0 && MateScore - ply - 1 < beta) {
        beta = MateScore - ply - 1;
        if (beta <= alpha) return beta;
    }

    // 5. The clock and the console, now and then.
    if ((stats.nodes & rootState.pollMask) == rootState.pollMask && pollStop(true)) return 0;

    const bool checked = inCheck();
    Move bestMove = EmptyMove;
    bool mateThreat = false;
    // A pass over the same node (internal deepening, the singular test) reads and writes no table entry,
    // tries no null move and prunes nothing the full node would not.
    const bool singularPass = (flags & SingularPass) != 0;
    if (singularPass) flags |= IidPass;
    Move tableMove = EmptyMove;
    int tableScore = 0;
    int tableDepth = -1;
    int tableBound = -1;

    // 7. Transposition table.
    if ((flags & IidPass) == 0) {
        clearSlot(ordering.killer1[ply + 1]);
        clearSlot(ordering.killer2[ply + 1]);
        clearSlot(ordering.hashMove[ply]);
        if (TtEntry* entry = ttProbe()) {
            ordering.hashMove[ply] = ttMove(*entry);
            const int score = ttScore(*entry);
            mateThreat = (entry->flags & MateThreat) != 0;
            const int bound = ttBound(*entry);
            tableMove = ordering.hashMove[ply];
            tableScore = score;
            tableDepth = entry->depth;
            tableBound = bound;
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
                } else if (!rootState.severalLines || beta - alpha <= 1) {
                    // A line of several (MultiPV) is searched, not read back: an exact entry of an earlier
                    // search would end it with that search's score and a line cut short.
                    ttRefresh(*entry);
                    if (score > alpha && score < beta) extendPvFromHash(ordering.hashMove[ply]);
                    return score;
                }
            } else if (entry->depth >= depth - 2 && score < beta && bound != LowerBound) {
                flags &= ~NullAllowed;
            }
        }
    }

    // 8. The static evaluation, for the pruning decisions that follow; none in check or in the classic set.
    const bool pvNode = beta - alpha > 1;
    int staticEval = -Infinity;
    int rawEval = -Infinity;
    if (!checked && sp.selective != 0) {
        rawEval = staticEval = evaluate();
        if (sp.correctionLimit != 0)
            staticEval = std::clamp(rawEval + correctionEntry() / 256, -EvalLimit, EvalLimit);
    }
    searchStack[ply].staticEval = staticEval;
    int earlier = ply >= 4 ? searchStack[ply - 2].staticEval : -Infinity;
    if (earlier <= -Infinity && sp.improvingFourPlies != 0 && ply >= 6) earlier = searchStack[ply - 4].staticEval;
    const bool improving = ply >= 4 && staticEval > earlier;
    const bool prunable = !pvNode && !checked && sp.selective != 0 && (flags & IidPass) == 0 &&
                          std::abs(beta) < MateRange;
    // Asked only where a cut would follow, and at most once.
    int kingThreat = -1;
    auto underThreat = [&] {
        if (kingThreat < 0) kingThreat = sp.kingThreatAttackers != 0 && kingUnderAttack(sp.kingThreatAttackers);
        return kingThreat != 0;
    };

    // 9. Reverse futility: an evaluation this far above beta so near the leaves will not fall below it.
    if (prunable && depth <= sp.rfpMaxDepth && staticEval - sp.rfpMargin * depth >= beta && !underThreat()) {
        return staticEval;
    }

    // 10. Razoring: far below alpha near the leaves, only captures can save the node.
    if (prunable && depth <= sp.razorMaxDepth && staticEval + sp.razorMargin * depth <= alpha) {
        const int value = quiesce(alpha, alpha + 1);
        if (rootState.stop) return 0;
        if (value <= alpha) return value;
    }

    // 11. Null move: if passing still holds beta, the node is good enough.
    if ((flags & NullAllowed) != 0 && (flags & IidPass) == 0 && depth >= sp.nullMinDepth &&
        p.pieceWeight[p.side] > 4 && !checked && !mateThreat && beta > -MateRange && !isPawnToSeventh() &&
        (sp.nullNeedsEval == 0 || staticEval >= beta) && !underThreat()) {
        int reduction = sp.nullReduction;
        if (sp.nullDepthDivisor != 0) reduction += depth / sp.nullDepthDivisor;
        // Without a static evaluation (the classic set) there is no margin to reduce by; a negative share
        // would search the null child deeper than its parent.
        if (sp.nullEvalDivisor != 0 && staticEval > -Infinity)
            reduction += std::clamp((staticEval - beta) / sp.nullEvalDivisor, 0, sp.nullEvalMax);
        moveLists.end[ply] = moveLists.end[ply - 1];
        searchStack[ply].moved = -1;
        searchStack[ply + 1].doubles = searchStack[ply].doubles;
        makeNullMove();
        ttPrefetch(p.hashKey);
        const int nullFlags = flags & ~(NullAllowed | IidPass | SingularPass);
        int value;
        if (depth - reduction > 0) {
            value = -search(-beta, 1 - beta, depth - reduction, nullFlags);
        } else {
            stats.nodes += 1;
            value = -quiesce(-beta, 1 - beta);
        }
        unmakeNullMove();
        if (rootState.stop) return 0;
        if (value >= beta) {
            stats.nullCutoffs += 1;
            return value;
        }
        if (value == ply - (MateScore - 2)) mateThreat = true;  // after a pass the opponent mates at once
    }

    // 11b. ProbCut: a capture that holds well above beta in a shallow search will hold beta in the full one.
    if (prunable && sp.probcutMinDepth != 0 && depth >= sp.probcutMinDepth && !underThreat() &&
        !(tableMove.to != NoSquare && tableDepth >= depth - 3 && tableScore < beta + sp.probcutMargin)) {
        const int probBeta = beta + sp.probcutMargin;
        gencap();
        for (int index = moveLists.end[ply - 1]; index < moveLists.end[ply]; ++index) {
            pickNextMove(index);
            const Move move = moveLists.moves[index];
            if (!isCaptureKind(move.kind) || !exchangeAtLeast(move, probBeta - staticEval)) continue;
            searchStack[ply].moved = pieceTo(p.side, p.board[move.from].piece, move.to);
            if (!makeMove(move)) continue;
            ttPrefetch(p.hashKey);
            searchStack[ply + 1].doubles = searchStack[ply].doubles;
            stats.nodes += 1;
            int value = -quiesce(-probBeta, -probBeta + 1);
            if (value >= probBeta && !rootState.stop) value = -search(-probBeta, -probBeta + 1, depth - 4, NullAllowed);
            unmakeMove();
            if (rootState.stop) return 0;
            if (value >= probBeta) {
                ttStore(depth - 3, value, LowerBound, move);
                return value;
            }
        }
    }

    // 12a. Singular extensions: is the table's move the only good one here?
    int singularExtension = 0;
    if (sp.singularMinDepth != 0 && depth >= sp.singularMinDepth && (flags & IidPass) == 0 &&
        tableMove.to != NoSquare && tableDepth >= depth - 3 && (tableBound == LowerBound || tableBound == ExactBound) &&
        std::abs(tableScore) < MateRange && isPseudoLegal(tableMove)) {
        const int singularBeta = tableScore - sp.singularMargin * depth / 4;
        searchStack[ply].excluded = tableMove;
        const int value = search(singularBeta - 1, singularBeta, (depth - 1) / 2, (flags & ~NullAllowed) | SingularPass);
        searchStack[ply].excluded = EmptyMove;
        pv.length[ply] = ply;
        if (rootState.stop) return 0;
        if (value < singularBeta) {
            singularExtension = 1;
            if (!pvNode && value < singularBeta - sp.singularDoubleMargin && searchStack[ply].doubles < sp.singularDoubleLimit)
                singularExtension = 2;
        } else if (singularBeta >= beta && !pvNode) {
            return singularBeta;  // another move holds beta too: the node will not fail low
        } else if (tableScore >= beta && sp.singularNegative != 0) {
            singularExtension = -1;
        }
        ordering.hashMove[ply] = tableMove;  // the test's own search at this ply left its move there
    }

    // 12. Internal iterative deepening on nodes of the root window without a move to try first.
    const bool rootWindow = (ply & 1) != 0 ? (alpha == rootState.alpha && beta == rootState.beta)
                                           : (alpha == -rootState.beta && beta == -rootState.alpha);
    if (sp.iirMinDepth != 0 && depth >= sp.iirMinDepth && ordering.hashMove[ply].to == NoSquare && (flags & IidPass) == 0) {
        depth -= 1;  // internal iterative reduction: the move to try first is not known, a ply less costs less
        generateMoves();
    } else if (depth >= sp.iidMinDepth && ordering.hashMove[ply].to == NoSquare && rootWindow) {
        const int passFlags = (flags & ~NullAllowed) | IidPass;
        const int passDepth = std::max(depth - sp.iidReduction, 1);
        const int value = search(alpha, beta, passDepth, passFlags);
        if (rootState.stop) return 0;
        if (value <= alpha) search(-Infinity, alpha + 1, passDepth, passFlags);
        else if (value >= beta) search(beta - 1, Infinity, passDepth, passFlags);
        if (rootState.stop) return 0;
        ordering.hashMove[ply] = pv.moves[ply][ply];
        // The classic node goes on with the list the last pass left at this ply, scored before the pass
        // found its move; scored again, that move comes first.
        if (sp.iidRescore != 0) generateMoves();
    } else {
        generateMoves();
    }
    if (sp.selective != 0) rescoreMoves();

    // 13-14. Mate, and the extensions of the whole node.
    bool noExtend = (flags & IidPass) != 0;
    if (checked) {
        const int replies = filterLegal();
        if (replies == 0) {
            ttStore(depth, ply - MateScore, ExactBound, EmptyMove);
            return ply - MateScore;
        }
        if (replies == 1 && !noExtend && beta > -MateRange) {
            stats.oneReplyExtensions += 1;
            depth += 1;
            noExtend = true;
        }
    }
    if (mateThreat && !noExtend && beta > -MateRange) {
        stats.mateThreatExtensions += 1;
        depth += 1;
        noExtend = true;
    }
    const int threatBit = mateThreat ? MateThreat : 0;

    // 15-16. The moves, best-scored first; a zero window once one has raised alpha.
    // A pass is of this node only: its children are searched as any other nodes.
    const int childFlags = (flags & ~(IidPass | SingularPass)) | NullAllowed;
    int legal = 0;
    bool pvFound = false;
    Move quietsTried[MaxQuietsRemembered];
    int quietCount = 0;
    Move capturesTried[MaxQuietsRemembered];
    int captureCount = 0;
    const bool futile = prunable && depth <= sp.futilityMaxDepth &&
                        staticEval + sp.futilityBase + sp.futilityMargin * depth <= alpha;
    const int lateMoveLimit = sp.lmpBase + depth * depth * sp.lmpFactor / (improving ? 100 : 200);
    // Only the pruning and the reductions ask whether a move checks; the classic search never does.
    const bool asksCheck = prunable || sp.lmrMinDepth != 0;
    for (int index = moveLists.end[ply - 1]; index < moveLists.end[ply]; ++index) {
        pickNextMove(index);
        const Move move = moveLists.moves[index];
        if (singularPass && sameMove(move, searchStack[ply].excluded)) continue;
        const bool quiet = !isCaptureKind(move.kind) && !isPromotionKind(move.kind);
        const bool withHistories = sp.histories != 0;
        const int moveHistory = withHistories && quiet ? quietHistory(move) : 0;
        if (withHistories) searchStack[ply].moved = pieceTo(p.side, p.board[move.from].piece, move.to);
        if (!makeMove(move)) continue;
        const bool givesCheck = asksCheck && inCheck();
        // Late-move pruning: deep in a quiet list near the leaves the rest will not cut. Futility: a quiet
        // move cannot lift a hopeless evaluation to alpha. Neither judges a check, which may be a mate.
        if (quiet && prunable && legal > 0 && !givesCheck && best > -MateRange &&
            (futile || (depth <= sp.lmpMaxDepth && quietCount >= lateMoveLimit))) {
            if (futile) stats.futilityPrunes += 1;
            else stats.lateMovePrunes += 1;
            unmakeMove();
            continue;
        }
        // The child looks into the table first: its entry loads while the attack map is brought up to date.
        ttPrefetch(p.hashKey);
        attackMap();
        legal += 1;
        int extension = noExtend ? 0 : moveExtension(beta);
        if (singularExtension != 0 && !noExtend && sameMove(move, tableMove)) {
            if (singularExtension > 0) extension = std::max(extension, singularExtension);
            else if (extension == 0) extension = singularExtension;
        }
        const int newDepth = depth - 1 + extension;
        searchStack[ply + 1].doubles = searchStack[ply].doubles + (extension >= 2 ? 1 : 0);
        int value = 0;
        // Late-move reductions: a late quiet move is first searched shallower with a zero window, and
        // again at full depth only if it beats alpha there.
        bool searched = false;
        if (quiet && depth >= sp.lmrMinDepth && sp.lmrMinDepth != 0 && legal > sp.lmrMinMoves && !checked &&
            !givesCheck && extension == 0) {
            int reduction = lateMoveReduction(depth, legal);
            if (sameMove(move, ordering.killer1[ply]) || sameMove(move, ordering.killer2[ply])) reduction -= 1;
            if (pvNode) reduction -= 1;
            if (sp.lmrHistoryDivisor != 0)
                reduction -= static_cast<int>(ordering.history[p.xside][move.from][move.to] >> ordering.historyShift[p.xside]) /
                             sp.lmrHistoryDivisor;
            if (!improving) reduction += sp.lmrNotImproving;
            // More for a move that has failed often here and in these lines, less for one that has cut.
            if (withHistories && sp.lmrHistoryScale != 0) reduction -= moveHistory / sp.lmrHistoryScale;
            // At a depth-1 node (LmrMinDepth 1) no reduction fits: newDepth - 1 is below 0.
            reduction = std::max(0, std::min(reduction, newDepth - 1));
            if (reduction > 0) {
                value = -child(-alpha - 1, -alpha, newDepth - reduction, childFlags);
                searched = rootState.stop || value <= alpha;
            }
        }
        if (!searched) {
            if (pvFound) {
                value = -child(-alpha - 1, -alpha, newDepth, childFlags);
                if (!rootState.stop && value > alpha && value < beta)
                    value = -child(-beta, -alpha, newDepth, childFlags);
            } else {
                value = -child(-beta, -alpha, newDepth, childFlags);
            }
        }
        unmakeMove();
        if (rootState.stop) return 0;

        if (value > best) {
            if (value > alpha) {
                if (value >= beta) {
                    // Below the parent's bound a cut at the mate-distance bound is an exact score: the
                    // parent takes this row as the line, so it must hold this move, not an earlier one.
                    if (beta < betaIn) updatePv(move);
                    if (sp.selective == 0) {
                        if (move.score < 150) updateHistory(move, depth + 1);
                    } else if (quiet) {
                        rewardQuietMove(move, depth + 1, quietsTried, quietCount, depth);
                    } else if (withHistories && isCaptureKind(move.kind)) {
                        rewardCapture(move, depth, capturesTried, captureCount);
                    }
                    stats.failHighs += 1;
                    if (legal == 1) stats.firstMoveFailHighs += 1;
                    if (!singularPass) {
                        ttStore(depth, value, LowerBound | threatBit, move);
                        if (quiet) learnCorrection(rawEval, staticEval, value, LowerBound, depth);
                    }
                    return value;
                }
                updatePv(move);
                alpha = value;
                pvFound = true;
            }
            best = value;
            bestMove = move;
        }
        if (quiet && sp.selective != 0 && quietCount < MaxQuietsRemembered) quietsTried[quietCount++] = move;
        if (!quiet && sp.histories != 0 && isCaptureKind(move.kind) && captureCount < MaxQuietsRemembered)
            capturesTried[captureCount++] = move;
    }

    // 17-18. Stalemate (or every move illegal), else the result with its bound. The singular test's node is
    // not the position's: it stores nothing, and without another legal move the table's move is singular.
    if (singularPass) return legal == 0 ? alpha : best;
    if (legal == 0) {
        ttStore(depth, 0, ExactBound, EmptyMove);
        return 0;
    }
    ttStore(depth, best, (pvFound ? ExactBound : UpperBound) | threatBit, bestMove);
    if (!pvFound || (!isCaptureKind(bestMove.kind) && !isPromotionKind(bestMove.kind)))
        learnCorrection(rawEval, staticEval, best, pvFound ? ExactBound : UpperBound, depth);
    if (pvFound && sp.selective == 0 && bestMove.score < 150) updateHistory(bestMove, depth + 1);
    if (pvFound && sp.selective != 0 && !isCaptureKind(bestMove.kind) && !isPromotionKind(bestMove.kind))
        rewardQuietMove(bestMove, depth + 1, quietsTried, quietCount, depth);
    return best;
}
