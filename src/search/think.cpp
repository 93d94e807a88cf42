// SPDX-License-Identifier: GPL-3.0-or-later
// think: iterative deepening over the root list with aspiration windows, the decisions to go on or stop
// (time, mate, single reply, easy move, a test suite's expected move, the request's limits), and the
// thinking output of the console and xboard.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/params.h"
#include "search/search.h"
#include "search/search_internal.h"

namespace {

// Per-call state of think.
struct ThinkState {
    const SearchRequest* request = nullptr;  // nullptr on a helper thread
    std::int64_t elapsed = 0;
    std::int64_t previousElapsed = 0;
    int maxDepth = 0;  // the last iteration, 0-based
    Move result = EmptyMove;
    Move currentBest = EmptyMove;
    Move easyCandidate = EmptyMove;
    int bestScore = -Infinity;
    float branchFactor = 0;  // running sum during think, their average afterwards
    bool easyMove = false;
    bool stable = false;
    int expectedMatches = 0;
    int lastCompleted = 0;
    int clockRestarts = 0;
    // For the adaptive time rules: the last completed iteration's best move and score, how many in a row had
    // that move, and the nodes of the last pass over the root and of its best move.
    Move lastBest = EmptyMove;
    int lastScore = 0;
    int stableIterations = 0;
    std::uint64_t passNodes = 0;
    std::uint64_t bestMoveNodes = 0;
    bool helper() const { return request == nullptr; }
};

// From a ponder hit on the search runs as if it had started then: its elapsed time counts from the hit.
void takePonderHit(ThinkState& t) {
    if (searchClock.restarts == t.clockRestarts) return;
    t.clockRestarts = searchClock.restarts;
    t.elapsed = clockElapsed();
}

enum class After { Finish, Next, Repeat };

std::uint64_t allNodes() { return stats.nodes + stats.qnodes; }

void printIterationHead(const ThinkState& t, int score) {
    std::printf("%2d %5d %6d %9" PRIu64 " ", rootState.iteration + 1, score, static_cast<int>(t.elapsed / 10),
                allNodes() + helperNodeCount());
}

// The root's moves, generated and ordered; only the legal ones when in check.
void buildRootList() {
    startRootList();
    if (inCheck()) filterLegal();
    sortMoves();
}

// Only the moves the request names stay in the root list (UCI's searchmoves); a list that names none of
// them is left whole.
void keepSearchMoves(const SearchRequest& request) {
    if (request.searchMoveCount <= 0) return;
    const int begin = listBegin();
    int kept = begin;
    for (int i = begin; i < listEnd(); ++i) {
        for (int k = 0; k < request.searchMoveCount; ++k) {
            if (!sameMove(moveLists.moves[i], request.searchMoves[static_cast<std::size_t>(k)])) continue;
            moveLists.moves[kept++] = moveLists.moves[i];
            break;
        }
    }
    if (kept > begin) moveLists.end[1] = kept;
}

// The first move of the root list that is in the list and that makeMove accepts: only such a move may
// ever be announced. `preferred` (the table's move) comes first when it qualifies.
Move firstLegalRootMove(const Move& preferred) {
    const int begin = listBegin();
    const int end = listEnd();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = begin; i < end; ++i) {
            const Move move = moveLists.moves[i];
            if (pass == 0 && !sameMove(move, preferred)) continue;
            if (!makeMove(move)) continue;
            unmakeMove();
            return move;
        }
    }
    return EmptyMove;
}

void resetStatistics() {
    stats = {};
    stats.nodes = 1;
    stats.failHighs = 1;
    stats.firstMoveFailHighs = 1;
}

// Steps 1-5: clocks, ages, the table's word on the root, and the sorted root list.
void startThinking(ThinkState& t) {
    const SearchRequest& request = *t.request;
    t.bestScore = -Infinity;
    rootState.alpha = -Infinity;
    rootState.beta = Infinity;
    rootState.stop = false;
    rootState.helper = false;
    rootState.request = &request;
    rootState.severalLines = false;
    limitNodes(request.nodes);
    startClock(request.time, searchParams.adaptiveTime != 0 && request.lines <= 1);
    t.clockRestarts = searchClock.restarts;
    position.ply = 1;
    rootState.iteration = 0;

    ageHistory();
    ttNewSearch();

    for (auto& row : pv.moves) row.fill(EmptyMove);
    for (int& length : pv.length) length = 0;
    pv.length[1] = 1;
    ordering.hashMove[1].to = ordering.killer1[1].to = ordering.killer1[2].to = ordering.killer2[1].to = ordering.killer2[2].to = NoSquare;

    Move tableMove = EmptyMove;
    if (const TtEntry* entry = ttProbe()) {
        tableMove = ttMove(*entry);
        ordering.hashMove[1] = tableMove;
        int score = entry->value;
        if (score > MateRange) score -= 1;
        else if (score < -MateRange) score += 1;
        t.bestScore = score;
        // A window around a stored mate score would reach past the score range: a root move valued at
        // -Infinity would then seem to beat alpha.
        const int window = searchParams.aspirationWindow;
        const int low = std::max(score - window, -Infinity);
        const int high = std::min(score + window, Infinity);
        const int bound = ttBound(*entry);
        if (bound == UpperBound) {
            rootState.beta = high;
        } else if (bound == LowerBound) {
            rootState.alpha = low;
        } else {
            rootState.alpha = low;
            rootState.beta = high;
            extendPvFromHash(ordering.hashMove[1]);
        }
    }

    buildRootList();
    keepSearchMoves(request);
    t.result = firstLegalRootMove(tableMove);
}

// The score of the engine's own previous move, for the easy-move test; 0 before any move of the game.
int previousMoveScore() {
    const int index = position.undoCount - 2;
    return index >= 0 ? position.undoStack[index].move.score : 0;
}

// Step 7.2: one pass over the root list. Returns the best score; `legal` and `aboveAlpha` are counted.
int searchRootMoves(ThinkState& t, int& legal, int& aboveAlpha) {
    const int begin = listBegin();
    const int end = listEnd();
    int alpha = rootState.alpha;
    int best = -Infinity;
    bool searchedOne = false;
    bool pvFound = false;
    std::int64_t progressTime = t.elapsed;
    rootState.moveCount = end - begin;
    const bool wantText = !t.helper() && t.request->hooks.rootMoveText;
    const bool progress = !t.helper() && t.request->hooks.progress;
    const std::uint64_t passStart = allNodes();
    for (int i = begin; i < end; ++i) {
        Move& move = moveLists.moves[i];
        rootState.moveNumber = i - begin + 1;
        if (wantText) moveToText(move, rootState.moveText);
        if (progress) {
            char text[MoveTextSize];
            moveToText(move, text);
            std::printf("%2d[%2d]   %6d %3d/%3d  %s  \r", rootState.iteration + 1, stats.selDepth,
                        static_cast<int>(progressTime / 10), i - begin + 1, end - begin, text);
        }
        if (searchParams.histories != 0)
            searchStack[1].moved = pieceTo(position.side, position.board[move.from].piece, move.to);
        if (!makeMove(move)) {
            move.score = -Infinity;
            continue;
        }
        const std::uint64_t before = allNodes() / 100;
        const std::uint64_t moveStart = allNodes();
        legal += 1;
        const int extension = (inCheck() || isPawnToSeventh()) ? 1 : 0;
        const int depth = rootState.iteration + extension;
        searchStack[1].doubles = searchStack[2].doubles = 0;
        int value;
        if (depth == 0) {
            value = -quiesce(-Infinity, Infinity);
        } else if (pvFound) {
            value = -search(-alpha - 1, -alpha, depth, NullAllowed);
            if (!rootState.stop && value > alpha && value < rootState.beta)
                value = -search(-rootState.beta, -alpha, depth, NullAllowed);
        } else {
            value = -search(-rootState.beta, -alpha, depth, NullAllowed);
        }
        unmakeMove();
        if (rootState.stop) break;

        if (depth == 0) {
            move.score = value;
            if (value > rootState.alpha) aboveAlpha += 1;
        } else {
            move.score = static_cast<int>(allNodes() / 100 - before);
        }
        // A helper never reads the engine thread's clock.
        if (!t.helper()) t.elapsed = clockElapsed();
        progressTime = t.elapsed;

        // The first move searched is the best so far even when it is mated at once: the iteration's result
        // is always a move.
        if (value > best || !searchedOne) {
            searchedOne = true;
            best = value;
            t.currentBest = move;
            t.bestMoveNodes = allNodes() - moveStart;
            if (value > alpha) {
                if (value >= rootState.beta) {
                    // Captures, promotions and castling that refute the window teach the history too.
                    if (move.kind <= CastleQueenSide || move.kind >= CapturePromoteRook)
                        updateHistory(move, rootState.iteration + extension + 1);
                    break;
                }
                updatePv(move);
                alpha = value;
                pvFound = true;
            }
        }
    }
    t.passNodes = allNodes() - passStart;
    return best;
}

// The adaptive time rules' view of the iteration just completed, kept for the next one.
SearchProgress progressAfter(ThinkState& t, int best) {
    t.stableIterations = sameMove(t.currentBest, t.lastBest) ? t.stableIterations + 1 : 0;
    SearchProgress progress;
    progress.stableIterations = t.stableIterations;
    progress.bestMoveShare = t.passNodes == 0 ? 1000 : static_cast<int>(t.bestMoveNodes * 1000 / t.passNodes);
    progress.scoreDrop = rootState.iteration == 0 ? 0 : std::max(t.lastScore - best, 0);
    t.lastBest = t.currentBest;
    t.lastScore = best;
    return progress;
}

// A mate search is done once it has proved a mate in the moves asked for, or has looked far enough beyond
// them that a longer search would not find one either.
bool mateSearchDone(const SearchRequest& request, int best) {
    if (request.mate <= 0) return false;
    const int plies = matePlies(best);
    return (best > 0 && plies >= 0 && plies <= 2 * request.mate - 1) || rootState.iteration >= 4 * request.mate + 8;
}

// Step 7.4, inside the window: the decisions after a completed iteration.
After afterCompletedIteration(ThinkState& t, int best, int legal, int aboveAlpha) {
    const SearchRequest& request = *t.request;
    takePonderHit(t);
    if (rootState.stop) {
        if (t.stable || !grantOvertime()) return After::Finish;
        rootState.stop = false;
        return After::Repeat;
    }
    if (searchClock.adaptive) {
        // Early iterations take little time and say little: the rules start from the fourth.
        const SearchProgress progress = progressAfter(t, best);
        if (rootState.iteration >= 3 && softLimitReached(t.elapsed, progress)) return After::Finish;
    } else if (regularTimeUsed(t.elapsed)) {
        return After::Finish;
    }
    if (rootState.iteration > 1 && std::abs(best) > Infinity - rootState.iteration) return After::Finish;
    if (legal < 2) return After::Finish;
    if (mateSearchDone(request, best)) return After::Finish;
    if (request.softNodes != 0 && allNodes() >= request.softNodes) return After::Finish;

    if (request.expectedMoves == nullptr && !searchClock.adaptive) {
        if (t.easyMove && sameMove(t.currentBest, t.easyCandidate)) {
            if (easyMoveTimeReached(t.elapsed) && best > previousMoveScore() - searchParams.easyMoveTolerance)
                return After::Finish;
        } else if (!sameMove(t.currentBest, t.easyCandidate)) {
            t.easyMove = false;
        }
        if (aboveAlpha == 1 && rootState.iteration == 0) {
            t.easyCandidate = t.currentBest;
            t.easyMove = true;
        }
    }

    if (t.previousElapsed != 0) t.branchFactor += static_cast<float>(t.elapsed / t.previousElapsed);
    t.previousElapsed = t.elapsed;

    const int window = searchParams.aspirationWindow;
    rootState.alpha = best - window < -Infinity ? -Infinity : best - window;
    rootState.beta = best + window > Infinity ? Infinity : best + window;
    t.lastCompleted = rootState.iteration;
    rootState.iteration += 1;
    t.stable = true;

    if (request.expectedMoves != nullptr) {
        if (isExpectedMove(t.result, request.expectedMoves)) {
            t.expectedMatches += 1;
            if (t.expectedMatches > 2) return After::Finish;
        } else {
            t.expectedMatches = 0;
        }
    }
    return After::Next;
}

// Step 7.4: the iteration beat the root's alpha.
After afterRaisedAlpha(ThinkState& t, int best, int legal, int aboveAlpha) {
    const SearchHooks& hooks = t.request->hooks;
    t.result = t.currentBest;
    t.result.score = best;
    for (int i = listBegin(); i < listEnd(); ++i)
        if (sameMove(moveLists.moves[i], t.currentBest)) moveLists.moves[i].score = 1000000;
    t.bestScore = best;
    sortMoves();

    const bool silent = rootState.stop && hooks.silentWhenStopped;
    if (best < rootState.beta) {
        if (silent) {
            // the broken-off iteration is not reported
        } else if (hooks.iterationReport != nullptr) {
            hooks.iterationReport(IterationEnd::Exact, best, t.elapsed, t.currentBest);
        } else {
            printIterationHead(t, best);
            printPv(rootState.iteration + 1, best);
            std::printf("\n");
        }
        std::fflush(stdout);
        return afterCompletedIteration(t, best, legal, aboveAlpha);
    }

    // Fail high: the same iteration again with the window opened upwards.
    const bool wasFull = rootState.beta >= Infinity;
    if (!t.stable) rootState.alpha = -Infinity;
    rootState.beta = Infinity;
    if (silent) {
        // as above
    } else if (hooks.iterationReport != nullptr) {
        hooks.iterationReport(IterationEnd::FailHigh, best, t.elapsed, t.currentBest);
    } else {
        char text[MoveTextSize];
        moveToText(t.currentBest, text);
        printIterationHead(t, best);
        std::printf(" %s <+>\n", text);
    }
    std::fflush(stdout);
    t.stable = false;
    if (rootState.stop || wasFull) return After::Finish;  // no window is wider than the full one
    return After::Repeat;
}

// Step 7.5: the iteration failed low; the result move stands.
After afterFailLow(ThinkState& t, int best) {
    const SearchHooks& hooks = t.request->hooks;
    takePonderHit(t);
    if (rootState.stop) {
        if (t.stable && best <= -Infinity) return After::Finish;
        if (!grantOvertime()) return After::Finish;
        rootState.stop = false;
        rootState.alpha = -Infinity;
        rootState.beta = Infinity;
        return After::Repeat;
    }
    const bool wasFull = rootState.alpha <= -Infinity && rootState.beta >= Infinity;
    if (!t.stable) rootState.beta = Infinity;
    if (hooks.iterationReport != nullptr) {
        hooks.iterationReport(IterationEnd::FailLow, best, t.elapsed, EmptyMove);
    } else {
        printIterationHead(t, best);
        std::printf(" <->\n");
    }
    std::fflush(stdout);
    rootState.alpha = -Infinity;
    t.easyMove = false;
    t.stable = false;
    return wasFull ? After::Finish : After::Repeat;  // no window is wider than the full one
}

// -- several best lines ---------------------------------------------------------------------------------------

struct Line {
    int score = 0;
    int length = 0;
    std::array<Move, 64> pv{};
};
std::array<Line, MaxLines> lines;

// One iteration for several lines: line k is the best of the root moves not yet lines, searched with the
// full window, and goes to place k of the root list. Returns the lines completed; fewer than wanted when
// the search stopped or the legal moves ran out.
int searchLines(ThinkState& t, int wanted) {
    const int begin = listBegin();
    const int end = listEnd();
    int found = 0;
    for (int k = 0; k < wanted && begin + k < end; ++k) {
        moveLists.end[0] = begin + k;  // the moves before place k are lines already
        rootState.alpha = -Infinity;
        rootState.beta = Infinity;
        int legal = 0;
        int aboveAlpha = 0;
        const int best = searchRootMoves(t, legal, aboveAlpha);
        moveLists.end[0] = begin;
        if (rootState.stop || legal == 0) break;
        for (int i = begin + k; i < end; ++i) {
            if (!sameMove(moveLists.moves[i], t.currentBest)) continue;
            std::swap(moveLists.moves[i], moveLists.moves[begin + k]);
            break;
        }
        Line& line = lines[static_cast<std::size_t>(k)];
        line.score = best;
        line.pv[0] = t.currentBest;
        line.length = 1;
        if (sameMove(pv.moves[1][1], t.currentBest)) {
            for (int p = 2; p < pv.length[1] && line.length < 63; ++p) {
                line.pv[static_cast<std::size_t>(line.length++)] = pv.moves[1][p];
            }
        }
        found = k + 1;
    }
    return found;
}

// The lines best first (a later line may have scored above an earlier one), the root list in their order
// and the rest after them by effort, as the next iteration searches them.
void orderLines(int found) {
    const int begin = listBegin();
    for (std::size_t k = 1; k < static_cast<std::size_t>(found); ++k) {
        for (std::size_t j = k; j > 0 && lines[j].score > lines[j - 1].score; --j) {
            std::swap(lines[j], lines[j - 1]);
            std::swap(moveLists.moves[begin + static_cast<int>(j)], moveLists.moves[begin + static_cast<int>(j) - 1]);
        }
    }
    for (int k = 0; k < found; ++k) moveLists.moves[begin + k].score = 1000000 - k;
    sortMoves();
}

// Iterative deepening for several lines. It keeps to the regular time (no overtime, no easy move): the lines
// are for analysis. A stopped iteration's completed lines stand if the first of them is complete.
Move thinkLines(ThinkState& t) {
    const SearchRequest& request = *t.request;
    // A line's own window is the full one: an exact table entry from an earlier search, single-line or
    // shallower, would end its nodes with that search's score and a line cut short.
    rootState.severalLines = true;
    for (;;) {
        if (rootState.iteration > t.maxDepth) break;
        const int begin = listBegin();
        const int end = listEnd();
        if (begin == end || t.result.to == NoSquare) {
            Move none = t.result;
            none.to = NoSquare;
            return none;
        }
        for (int i = begin; i < end; ++i) moveLists.moves[i].score = -Infinity;
        const int found = searchLines(t, request.lines);
        if (found == 0) {
            if (rootState.stop) break;
            Move none = t.result;
            none.to = NoSquare;
            return none;
        }
        orderLines(found);
        t.elapsed = clockElapsed();
        t.result = moveLists.moves[begin];
        t.result.score = t.bestScore = lines[0].score;
        if (request.hooks.lineReport != nullptr) {
            for (int k = 0; k < found; ++k) {
                const Line& line = lines[static_cast<std::size_t>(k)];
                request.hooks.lineReport(k + 1, line.score, t.elapsed, line.pv.data(), line.length);
            }
            std::fflush(stdout);
        }
        t.lastCompleted = rootState.iteration;
        if (rootState.stop || regularTimeUsed(t.elapsed)) break;
        if (rootState.iteration > 1 && std::abs(lines[0].score) > Infinity - rootState.iteration) break;
        if (mateSearchDone(request, lines[0].score)) break;
        if (request.softNodes != 0 && allNodes() >= request.softNodes) break;
        if (end - begin < 2) break;
        rootState.iteration += 1;
    }
    return t.result;
}

SearchResult resultOf(const ThinkState& t, const Move& move) {
    SearchResult result;
    result.move = move;
    result.completedDepth = t.lastCompleted;
    result.branchFactor = t.lastCompleted > 1 ? t.branchFactor / static_cast<float>(t.lastCompleted - 1) : -1.0f;
    result.elapsed = clockElapsed();
    return result;
}

}  // namespace

void helperThink(int id) {
    ThinkState t;
    rootState.stop = false;
    rootState.helper = true;
    rootState.request = nullptr;
    rootState.severalLines = false;
    rootState.nodeLimit = 0;
    position.ply = 1;
    buildRootList();
    // Half the helpers start a ply deeper, so that the threads are not all at the same depth on the same moves.
    rootState.iteration = id % 2;
    rootState.alpha = -Infinity;
    rootState.beta = Infinity;
    const int window = searchParams.aspirationWindow;
    while (rootState.iteration < MaxPly - 1) {
        const int begin = listBegin();
        const int end = listEnd();
        if (begin == end) return;
        for (int i = begin; i < end; ++i) moveLists.moves[i].score = -Infinity;
        int legal = 0;
        int aboveAlpha = 0;
        const int best = searchRootMoves(t, legal, aboveAlpha);
        if (rootState.stop || legal == 0) return;
        if (best <= rootState.alpha) {
            rootState.alpha = -Infinity;
            continue;
        }
        if (best >= rootState.beta) {
            rootState.beta = Infinity;
            continue;
        }
        for (int i = begin; i < end; ++i)
            if (sameMove(moveLists.moves[i], t.currentBest)) moveLists.moves[i].score = 1000000;
        sortMoves();
        rootState.alpha = std::max(best - window, -Infinity);
        rootState.beta = std::min(best + window, Infinity);
        rootState.iteration += 1;
    }
}

SearchResult think(const SearchRequest& request) {
    ThinkState t;
    t.request = &request;
    // Iteration 0 always runs: a search that returns no searched move could announce an illegal one. Nothing
    // lies beyond the ply limit, and the table's depths are 8 bits.
    t.maxDepth = std::clamp(request.depth - 1, 0, MaxPly - 1);

    startThinking(t);
    resetStatistics();
    resetHelperNodeCount();
    // Helpers start from the root as it now stands and are stopped and joined whichever way think returns.
    std::optional<HelperCrew> helpers;
    if (request.threads > 1 && searchParams.selective != 0) helpers.emplace(request.threads);

    // Several lines: the selective search only, and not for the test suites' expected moves.
    if (request.lines > 1 && searchParams.selective != 0 && request.expectedMoves == nullptr) {
        Move move = thinkLines(t);
        rootState.severalLines = false;
        move.score = t.bestScore;
        return resultOf(t, move);
    }

    for (;;) {
        if (rootState.iteration > t.maxDepth) break;
        const int begin = listBegin();
        const int end = listEnd();
        for (int i = begin; i < end; ++i) moveLists.moves[i].score = -Infinity;
        if (begin == end || t.result.to == NoSquare) {
            Move none = t.result;
            none.to = NoSquare;
            return resultOf(t, none);
        }
        int legal = 0;
        int aboveAlpha = 0;
        const int best = searchRootMoves(t, legal, aboveAlpha);
        if (legal == 0 && !rootState.stop) {
            Move none = t.result;
            none.to = NoSquare;
            return resultOf(t, none);
        }
        const After next = best > rootState.alpha ? afterRaisedAlpha(t, best, legal, aboveAlpha) : afterFailLow(t, best);
        if (next == After::Finish) break;
    }

    t.result.score = t.bestScore;
    return resultOf(t, t.result);
}
