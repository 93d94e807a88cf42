// search: the numbers that steer the search, as one table of named parameters. Two sets are built in:
// `classic`, the full-width search the engine started with (its bench signature is fixed), and the
// selective search that is the default. The search reads `searchParams` at each use; a tuner or an option
// sets a value by name through setSearchParam.
#pragma once

#include <span>
#include <string_view>

// -- codes and records --------------------------------------------------------------------------------------

// A zero margin, depth limit or divisor switches its technique off; the classic set is all such zeros
// apart from the null move and the aspiration window, which take their classic values.
struct SearchParams {
    int selective;            // static evaluation at interior nodes, and the ordering below; 0 in classic
    int mateDistance;         // beta, too, is bounded by the best mate still possible
    int aspirationWindow;     // root window around the last score
    int easyMoveTolerance;    // an easy move is played early while its score is within this of the last one
    // Internal deepening at principal-variation nodes with no move to try first: a pass iidReduction
    // plies shallower, from iidMinDepth on.
    int iidMinDepth;
    int iidReduction;
    int recaptureExtension;   // a recapture on the square just taken on is searched a ply deeper
    int endingCaptureExtension;  // plies added for a piece taken in a thin ending
    // Null move: tried from nullMinDepth on, depth reduced by nullReduction + depth / nullDepthDivisor
    // + min(nullEvalMax, (eval - beta) / nullEvalDivisor).
    int nullMinDepth;
    int nullReduction;
    int nullDepthDivisor;
    int nullEvalDivisor;
    int nullEvalMax;
    int nullNeedsEval;        // nonzero: only when the static evaluation is at least beta
    // Reverse futility: a node this near the leaves whose evaluation beats beta by margin * depth stands.
    int rfpMaxDepth;
    int rfpMargin;
    // Neither reverse futility nor the null move stands a node whose king this many of the opponent's
    // pieces, the queen among them, attack (the king's square or one next to it): the evaluation does not
    // see a mate threat there. 0 off.
    int kingThreatAttackers;
    // Razoring: a node whose evaluation is far below alpha drops into the quiescence search.
    int razorMaxDepth;
    int razorMargin;
    // Futility: quiet moves near the leaves that cannot lift evaluation + base + margin * depth to alpha.
    int futilityMaxDepth;
    int futilityBase;
    int futilityMargin;
    // Late-move pruning: quiet moves beyond lmpBase + depth * depth * lmpFactor / 100 near the leaves.
    int lmpMaxDepth;
    int lmpBase;
    int lmpFactor;
    // Late-move reductions: (lmrBase + ln(depth) * ln(moves) * 100 / lmrDivisor) / 100 plies.
    int lmrMinDepth;
    int lmrMinMoves;
    int lmrBase;
    int lmrDivisor;
    int lmrNotImproving;      // plies more when the evaluation is no better than two plies before
    int lmrHistoryDivisor;    // the mover's history count of a quiet move (as ordering scales it) / divisor plies less
    // Static exchange: losing captures ordered after the killers, and skipped in the quiescence search.
    int seeOrdering;
    int seeQuiescePrune;
    int historyMalus;         // quiet moves that failed to cut lose what the cutting move gained
    int counterMoveScore;     // ordering score of the reply that refuted the opponent's last move; 0 off
    int iidRescore;           // the internal-deepening move is tried first
    int quiesceSkipCastling;  // the capture generator's castling moves are not searched below the horizon
    int pvStoreLine;          // the printed line stores the root's score at every position of it, re-based
    // The selective histories (butterfly, continuation, capture): ordering, reductions and their updates.
    // A cut's bonus is min(historyBonusDepth * depth, historyBonusMax); the moves tried before it lose as much.
    int histories;
    int historyBonusDepth;
    int historyBonusMax;
    int quietHistoryDivisor;   // a quiet move's ordering score gains its history sum / this
    int captureHistoryDivisor; // a capture's ordering score gains its capture history / this; 0 off
    int lmrHistoryScale;       // a quiet move is reduced one ply less per this much history; 0 off
};

// One row of the table: the name a tuner or option uses, the field, and the range a value is clamped to.
struct SearchParamInfo {
    const char* name;
    int SearchParams::*field;
    int min;
    int max;
};

// -- state owned here ---------------------------------------------------------------------------------------

extern SearchParams searchParams;  // the set in force
extern const SearchParams classicSearchParams;
extern const SearchParams selectiveSearchParams;

// -- operations ---------------------------------------------------------------------------------------------

// The classic engine (true) or the selective default (false); the whole set is replaced.
void useClassicSearch(bool classic);
bool classicSearchInForce();  // the classic engine was the last put in force, whatever was tuned since

std::span<const SearchParamInfo> searchParamTable();
// Sets one value by its name (any case), clamped to its range; false for an unknown name.
bool setSearchParam(std::string_view name, int value);
