// The search's parameter sets and the table that names them.
#include "search/params.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "eval/params.h"
#include "platform/text.h"

constexpr SearchParams classicSearchParams = {
    .selective = 0,
    .mateDistance = 0,
    .aspirationWindow = 40,
    .easyMoveTolerance = 40,
    .iidMinDepth = 3,
    .iidReduction = 2,
    .recaptureExtension = 1,
    .endingCaptureExtension = 2,
    .nullMinDepth = 4,
    .nullReduction = 3,
    .nullDepthDivisor = 0,
    .nullEvalDivisor = 0,
    .nullEvalMax = 0,
    .nullNeedsEval = 0,
    .rfpMaxDepth = 0,
    .rfpMargin = 0,
    .kingThreatAttackers = 0,
    .razorMaxDepth = 0,
    .razorMargin = 0,
    .futilityMaxDepth = 0,
    .futilityBase = 0,
    .futilityMargin = 0,
    .lmpMaxDepth = 0,
    .lmpBase = 0,
    .lmpFactor = 0,
    .lmrMinDepth = 0,
    .lmrMinMoves = 0,
    .lmrBase = 0,
    .lmrDivisor = 0,
    .lmrNotImproving = 0,
    .lmrHistoryDivisor = 0,
    .seeOrdering = 0,
    .seeQuiescePrune = 0,
    .historyMalus = 0,
    .counterMoveScore = 0,
    .iidRescore = 0,
    .quiesceSkipCastling = 0,
    .pvStoreLine = 1,
    .histories = 0,
    .historyBonusDepth = 0,
    .historyBonusMax = 0,
    .quietHistoryDivisor = 0,
    .captureHistoryDivisor = 0,
    .lmrHistoryScale = 0,
};

constexpr SearchParams selectiveSearchParams = {
    .selective = 1,
    .mateDistance = 1,
    .aspirationWindow = 40,
    .easyMoveTolerance = 40,
    .iidMinDepth = 3,
    .iidReduction = 2,
    .recaptureExtension = 1,
    .endingCaptureExtension = 2,
    .nullMinDepth = 2,
    .nullReduction = 3,
    .nullDepthDivisor = 4,
    .nullEvalDivisor = 200,
    .nullEvalMax = 3,
    .nullNeedsEval = 1,
    .rfpMaxDepth = 6,
    .rfpMargin = 80,
    .kingThreatAttackers = 2,
    .razorMaxDepth = 2,
    .razorMargin = 300,
    .futilityMaxDepth = 6,
    .futilityBase = 100,
    .futilityMargin = 80,
    .lmpMaxDepth = 8,
    .lmpBase = 3,
    .lmpFactor = 100,
    .lmrMinDepth = 3,
    .lmrMinMoves = 3,
    .lmrBase = 75,
    .lmrDivisor = 225,
    .lmrNotImproving = 1,
    .lmrHistoryDivisor = 0,
    .seeOrdering = 1,
    .seeQuiescePrune = 1,
    .historyMalus = 1,
    .counterMoveScore = 138,
    .iidRescore = 1,
    .quiesceSkipCastling = 1,
    .pvStoreLine = 0,
    .histories = 1,
    .historyBonusDepth = 150,
    .historyBonusMax = 1500,
    .quietHistoryDivisor = 64,
    .captureHistoryDivisor = 32,
    .lmrHistoryScale = 10000,
};

SearchParams searchParams = selectiveSearchParams;
// Which engine was put in force: a value set by name afterwards tunes that engine, it does not make it the
// other one.
static bool classicEngine = false;

namespace {

using P = SearchParams;
constexpr SearchParamInfo table[] = {
    {"Selective", &P::selective, 0, 1},
    {"MateDistance", &P::mateDistance, 0, 1},
    {"AspirationWindow", &P::aspirationWindow, 10, 1000},
    {"EasyMoveTolerance", &P::easyMoveTolerance, 0, 1000},
    {"IidMinDepth", &P::iidMinDepth, 2, 64},
    {"IidReduction", &P::iidReduction, 1, 8},
    {"RecaptureExtension", &P::recaptureExtension, 0, 1},
    {"EndingCaptureExtension", &P::endingCaptureExtension, 0, 2},
    {"NullMinDepth", &P::nullMinDepth, 1, 64},
    {"NullReduction", &P::nullReduction, 1, 8},
    {"NullDepthDivisor", &P::nullDepthDivisor, 0, 64},
    {"NullEvalDivisor", &P::nullEvalDivisor, 0, 2000},
    {"NullEvalMax", &P::nullEvalMax, 0, 8},
    {"NullNeedsEval", &P::nullNeedsEval, 0, 1},
    {"RfpMaxDepth", &P::rfpMaxDepth, 0, 16},
    {"RfpMargin", &P::rfpMargin, 0, 1000},
    {"KingThreatAttackers", &P::kingThreatAttackers, 0, 8},
    {"RazorMaxDepth", &P::razorMaxDepth, 0, 8},
    {"RazorMargin", &P::razorMargin, 0, 2000},
    {"FutilityMaxDepth", &P::futilityMaxDepth, 0, 16},
    {"FutilityBase", &P::futilityBase, 0, 1000},
    {"FutilityMargin", &P::futilityMargin, 0, 1000},
    {"LmpMaxDepth", &P::lmpMaxDepth, 0, 16},
    {"LmpBase", &P::lmpBase, 0, 64},
    {"LmpFactor", &P::lmpFactor, 0, 1000},
    {"LmrMinDepth", &P::lmrMinDepth, 0, 64},
    {"LmrMinMoves", &P::lmrMinMoves, 0, 64},
    {"LmrBase", &P::lmrBase, 0, 400},
    {"LmrDivisor", &P::lmrDivisor, 0, 1000},
    {"LmrNotImproving", &P::lmrNotImproving, 0, 4},
    {"LmrHistoryDivisor", &P::lmrHistoryDivisor, 0, 1000},
    {"SeeOrdering", &P::seeOrdering, 0, 1},
    {"SeeQuiescePrune", &P::seeQuiescePrune, 0, 1},
    {"HistoryMalus", &P::historyMalus, 0, 1},
    {"CounterMoveScore", &P::counterMoveScore, 0, 1000},
    {"IidRescore", &P::iidRescore, 0, 1},
    {"QuiesceSkipCastling", &P::quiesceSkipCastling, 0, 1},
    {"PvStoreLine", &P::pvStoreLine, 0, 1},
    {"Histories", &P::histories, 0, 1},
    {"HistoryBonusDepth", &P::historyBonusDepth, 0, 2000},
    {"HistoryBonusMax", &P::historyBonusMax, 0, 16384},
    {"QuietHistoryDivisor", &P::quietHistoryDivisor, 0, 4096},
    {"CaptureHistoryDivisor", &P::captureHistoryDivisor, 0, 4096},
    {"LmrHistoryScale", &P::lmrHistoryScale, 0, 100000},
};
static_assert(std::size(table) * sizeof(int) == sizeof(SearchParams), "every parameter has its row");


}  // namespace

// The two engines differ in their evaluation numbers too: the switch carries both.
void useClassicSearch(bool classic) {
    searchParams = classic ? classicSearchParams : selectiveSearchParams;
    classicEngine = classic;
    useClassicEvaluation(classic);
}

bool classicSearchInForce() { return classicEngine; }

std::span<const SearchParamInfo> searchParamTable() { return table; }

bool setSearchParam(std::string_view name, int value) {
    for (const SearchParamInfo& row : table) {
        if (!equalsIgnoringCase(name, row.name)) continue;
        searchParams.*row.field = std::clamp(value, row.min, row.max);
        return true;
    }
    return false;
}
