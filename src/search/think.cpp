// think: iterative deepening over the root list with aspiration windows, the decisions to go on or stop
// (time, mate, single reply, easy move, a test suite's expected move), the thinking output and the log
// record of every search.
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

constexpr int DeadlineMargin = 250;

// Per-call state of think.
struct ThinkState {
    std::int64_t start = 0;
    std::int64_t elapsed = 0;
    std::int64_t previousElapsed = 0;
    int regTime = 0;
    int ovrTime = 0;
    int maxDepth = 0;
    const char* expectedMoves = nullptr;
    Move result = EmptyMove;
    Move currentBest = EmptyMove;
    Move easyCandidate = EmptyMove;
    bool easyMove = false;
    bool stable = false;
    int expectedMatches = 0;
    int lastCompleted = 0;
    bool helper = false;  // a helper thread's search: it reports nothing and takes no ponder hit
};

enum class After { Finish, Next, Repeat };

// A ponder hit that the driver announced and the search has not yet taken on.
struct PendingHit {
    bool pending = false;
    int regTime = 0;
    int ovrTime = 0;
    std::int64_t at = 0;
};
PendingHit pendingHit;

// From a ponder hit on the search runs as if it had started then, with the budget the hit brought.
void takePonderHit(ThinkState& t) {
    if (!pendingHit.pending) return;
    t.start = pendingHit.at;
    t.regTime = pendingHit.regTime;
    t.ovrTime = pendingHit.ovrTime;
    t.elapsed = nowMs() - t.start;
    pendingHit.pending = false;
}

std::uint64_t allNodes() { return nodes + qnodes; }

void printIterationHead(const ThinkState& t, int score) {
    std::printf("%2d %5d %6d %9" PRIu64 " ", iterationDepth + 1, score, static_cast<int>(t.elapsed / 10),
                allNodes() + helperNodeCount());
}

// Nodes per millisecond since the start; the lowest bit set so a search under a millisecond divides by 1.
std::uint64_t knps(const ThinkState& t) {
    return allNodes() / static_cast<std::uint64_t>((nowMs() - t.start) | 1);
}

// The table's use by this search in percent; a one-entry table (mask 0) shows 0.
unsigned hashUsage() { return tt.mask == 0 ? 0 : static_cast<unsigned>(std::uint64_t{tt.used} * 100 / tt.mask); }

std::uint64_t percentOf(std::uint64_t part, std::uint64_t whole) { return whole == 0 ? 0 : part * 100 / whole; }

void printStatistics(const ThinkState& t) {
    std::printf("Knps: %" PRIu64 "[r=%" PRIu64 " q=%" PRIu64 "(%" PRIu64 "%%)]\nfh=%" PRIu64 "%% bf=%.2f\n"
                "ext: ck=%d p7=%d mt=%d 1r=%d re=%d delay=%d good=%d \nred: nm=%d fc=%d zg=%d \nht=%u%%\n",
                knps(t), nodes, qnodes, percentOf(qnodes, allNodes()),
                percentOf(failHighFirstCount, failHighCount), static_cast<double>(branchFactor), checkExtensions,
                pawn7Extensions, mateThreatExtensions, oneReplyExtensions, recaptureExtensions, delayCount,
                goodExtensions, nullCutoffs, futilityCuts, zgCount, hashUsage());
}

void writeLogRecord(const ThinkState& t) {
    char fen[FenBufferSize];
    writeFen(fen);
    char move[MoveTextSize];
    shortMoveText(t.result, move);
    logFile << fen << '\n'
            << move << ' ' << t.result.score << '\n'
            << "Knps: " << knps(t) << " nodes: " << nodes << " qnodes: " << qnodes << '('
            << percentOf(qnodes, allNodes()) << "%)" << "\ndepth: " << t.lastCompleted << '(' << selDepth << ')'
            << "\nfail-high 1: " << percentOf(failHighFirstCount, failHighCount)
            << " branch factor: " << branchFactor << "\nextensions: check: " << checkExtensions
            << " p7: " << pawn7Extensions << " mate: " << mateThreatExtensions << " 1reply: " << oneReplyExtensions
            << " recap: " << recaptureExtensions << " delay: " << delayCount << '(' << goodExtensions << ')'
            << "\nreductions: null: " << nullCutoffs << " futile: " << futilityCuts << "\nhash usage: "
            << hashUsage() << "%\n\n"
            << std::flush;
}

// The root's moves, generated and ordered; only the legal ones when in check.
void buildRootList() {
    startRootList();
    if (inCheck()) filterLegal();
    sortMoves();
}

// The first move of the root list that is in the list and that makeMove accepts: only such a move may
// ever be announced. `preferred` (the table's move) comes first when it qualifies.
Move firstLegalRootMove(const Move& preferred) {
    const int begin = listBegin();
    const int end = listEnd();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = begin; i < end; ++i) {
            const Move move = moveStack[i];
            if (pass == 0 && !sameMove(move, preferred)) continue;
            if (!makeMove(move)) continue;
            unmakeMove();
            return move;
        }
    }
    return EmptyMove;
}

void resetStatistics() {
    nodes = 1;
    qnodes = 0;
    selDepth = 0;
    failHighCount = 1;
    failHighFirstCount = 1;
    pawn7Extensions = mateThreatExtensions = checkExtensions = nullCutoffs = futilityCuts = zgCount = 0;
    oneReplyExtensions = delayCount = recaptureExtensions = goodExtensions = 0;
}

// Steps 1-5: clocks, ages, the table's word on the root, and the sorted root list.
void startThinking(ThinkState& t) {
    bestScore = -Infinity;
    rootAlpha = -Infinity;
    rootBeta = Infinity;
    branchFactor = 0;
    t.start = nowMs();
    deadline = t.start + t.regTime - DeadlineMargin;
    stopSearch = false;
    position.ply = 1;
    iterationDepth = 0;

    ageHistory();
    ttNewSearch();

    for (auto& row : pvTable) row.fill(EmptyMove);
    for (int& length : pvLength) length = 0;
    pvLength[1] = 1;
    hashMove[1].to = killer1[1].to = killer1[2].to = killer2[1].to = killer2[2].to = NoSquare;

    Move tableMove = EmptyMove;
    if (const TtEntry* entry = ttProbe()) {
        tableMove = ttMove(*entry);
        hashMove[1] = tableMove;
        int score = entry->value;
        if (score > MateRange) score -= 1;
        else if (score < -MateRange) score += 1;
        bestScore = score;
        // A window around a stored mate score would reach past the score range: a root move valued at
        // -Infinity would then seem to beat alpha.
        const int window = searchParams.aspirationWindow;
        const int low = std::max(score - window, -Infinity);
        const int high = std::min(score + window, Infinity);
        const int bound = ttBound(*entry);
        if (bound == UpperBound) {
            rootBeta = high;
        } else if (bound == LowerBound) {
            rootAlpha = low;
        } else {
            rootAlpha = low;
            rootBeta = high;
            extendPvFromHash(hashMove[1]);
        }
    }

    buildRootList();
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
    int alpha = rootAlpha;
    int best = -Infinity;
    bool searchedOne = false;
    bool pvFound = false;
    std::int64_t progressTime = t.elapsed;
    rootMoveCount = end - begin;
    for (int i = begin; i < end; ++i) {
        Move& move = moveStack[i];
        rootMoveNumber = i - begin + 1;
        if (wantRootMoveText && !t.helper) moveToText(move, rootMoveText);
        if (sayMode != 0 && !t.helper) {
            char text[MoveTextSize];
            moveToText(move, text);
            std::printf("%2d[%2d]   %6d %3d/%3d  %s  \r", iterationDepth + 1, selDepth,
                        static_cast<int>(progressTime / 10), i - begin + 1, end - begin, text);
        }
        if (!makeMove(move)) {
            move.score = -Infinity;
            continue;
        }
        const std::uint64_t before = allNodes() / 100;
        legal += 1;
        const int extension = (inCheck() || isPawnToSeventh()) ? 1 : 0;
        const int depth = iterationDepth + extension;
        int value;
        if (depth == 0) {
            value = -quiesce(-Infinity, Infinity);
        } else if (pvFound) {
            value = -search(-alpha - 1, -alpha, depth, NullAllowed);
            if (!stopSearch && value > alpha && value < rootBeta)
                value = -search(-rootBeta, -alpha, depth, NullAllowed);
        } else {
            value = -search(-rootBeta, -alpha, depth, NullAllowed);
        }
        unmakeMove();
        if (stopSearch) break;

        if (depth == 0) {
            move.score = value;
            if (value > rootAlpha) aboveAlpha += 1;
        } else {
            move.score = static_cast<int>(allNodes() / 100 - before);
        }
        if (!t.helper) takePonderHit(t);
        t.elapsed = nowMs() - t.start;
        progressTime = t.elapsed;

        // The first move searched is the best so far even when it is mated at once: the iteration's result
        // is always a move.
        if (value > best || !searchedOne) {
            searchedOne = true;
            best = value;
            t.currentBest = move;
            if (value > alpha) {
                if (value >= rootBeta) {
                    // Captures, promotions and castling that refute the window teach the history too.
                    if (move.kind <= CastleQueenSide || move.kind >= CapturePromoteRook)
                        updateHistory(move, iterationDepth + extension + 1);
                    break;
                }
                updatePv(move);
                alpha = value;
                pvFound = true;
            }
        }
    }
    return best;
}

// Step 7.4, inside the window: the decisions after a completed iteration.
After afterCompletedIteration(ThinkState& t, int best, int legal, int aboveAlpha) {
    takePonderHit(t);
    if (stopSearch) {
        if (t.stable || t.ovrTime <= 0) return After::Finish;
        deadline += t.ovrTime;
        t.ovrTime = 0;
        stopSearch = false;
        return After::Repeat;
    }
    if (t.elapsed > t.regTime) return After::Finish;
    if (iterationDepth > 1 && std::abs(best) > Infinity - iterationDepth) return After::Finish;
    if (legal < 2) return After::Finish;

    if (t.expectedMoves == nullptr) {
        if (t.easyMove && sameMove(t.currentBest, t.easyCandidate)) {
            if (t.elapsed > t.regTime / 5 && best > previousMoveScore() - searchParams.easyMoveTolerance) return After::Finish;
        } else if (!sameMove(t.currentBest, t.easyCandidate)) {
            t.easyMove = false;
        }
        if (aboveAlpha == 1 && iterationDepth == 0) {
            t.easyCandidate = t.currentBest;
            t.easyMove = true;
        }
    }

    if (t.previousElapsed != 0) branchFactor += static_cast<float>(t.elapsed / t.previousElapsed);
    t.previousElapsed = t.elapsed;

    const int window = searchParams.aspirationWindow;
    rootAlpha = best - window < -Infinity ? -Infinity : best - window;
    rootBeta = best + window > Infinity ? Infinity : best + window;
    t.lastCompleted = iterationDepth;
    iterationDepth += 1;
    t.stable = true;

    if (t.expectedMoves != nullptr) {
        if (isExpectedMove(t.result, t.expectedMoves)) {
            t.expectedMatches += 1;
            if (t.expectedMatches > 2) return After::Finish;
        } else {
            t.expectedMatches = 0;
        }
    }
    return After::Next;
}

// Step 7.4: the iteration beat rootAlpha.
After afterRaisedAlpha(ThinkState& t, int best, int legal, int aboveAlpha) {
    t.result = t.currentBest;
    t.result.score = best;
    for (int i = listBegin(); i < listEnd(); ++i)
        if (sameMove(moveStack[i], t.currentBest)) moveStack[i].score = 1000000;
    bestScore = best;
    sortMoves();

    const bool silent = stopSearch && silentWhenStopped;
    if (best < rootBeta) {
        if (silent) {
            // the broken-off iteration is not reported
        } else if (iterationReport != nullptr) {
            iterationReport(IterationEnd::Exact, best, t.elapsed, t.currentBest);
        } else {
            printIterationHead(t, best);
            printPv(iterationDepth + 1, best);
            std::printf("\n");
        }
        std::fflush(stdout);
        return afterCompletedIteration(t, best, legal, aboveAlpha);
    }

    // Fail high: the same iteration again with the window opened upwards.
    const bool wasFull = rootBeta >= Infinity;
    if (!t.stable) rootAlpha = -Infinity;
    rootBeta = Infinity;
    if (silent) {
        // as above
    } else if (iterationReport != nullptr) {
        iterationReport(IterationEnd::FailHigh, best, t.elapsed, t.currentBest);
    } else {
        char text[MoveTextSize];
        moveToText(t.currentBest, text);
        printIterationHead(t, best);
        std::printf(" %s <+>\n", text);
    }
    std::fflush(stdout);
    t.stable = false;
    if (stopSearch || wasFull) return After::Finish;  // no window is wider than the full one
    return After::Repeat;
}

// Step 7.5: the iteration failed low; the result move stands.
After afterFailLow(ThinkState& t, int best) {
    takePonderHit(t);
    if (stopSearch) {
        if ((t.stable && best <= -Infinity) || t.ovrTime <= 0) return After::Finish;
        deadline += t.ovrTime;
        t.ovrTime = 0;
        stopSearch = false;
        rootAlpha = -Infinity;
        rootBeta = Infinity;
        return After::Repeat;
    }
    const bool wasFull = rootAlpha <= -Infinity && rootBeta >= Infinity;
    if (!t.stable) rootBeta = Infinity;
    if (iterationReport != nullptr) {
        iterationReport(IterationEnd::FailLow, best, t.elapsed, EmptyMove);
    } else {
        printIterationHead(t, best);
        std::printf(" <->\n");
    }
    std::fflush(stdout);
    rootAlpha = -Infinity;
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
        moveListEnd[0] = begin + k;  // the moves before place k are lines already
        rootAlpha = -Infinity;
        rootBeta = Infinity;
        int legal = 0;
        int aboveAlpha = 0;
        const int best = searchRootMoves(t, legal, aboveAlpha);
        moveListEnd[0] = begin;
        if (stopSearch || legal == 0) break;
        for (int i = begin + k; i < end; ++i) {
            if (!sameMove(moveStack[i], t.currentBest)) continue;
            std::swap(moveStack[i], moveStack[begin + k]);
            break;
        }
        Line& line = lines[static_cast<std::size_t>(k)];
        line.score = best;
        line.pv[0] = t.currentBest;
        line.length = 1;
        if (sameMove(pvTable[1][1], t.currentBest)) {
            for (int p = 2; p < pvLength[1] && line.length < 63; ++p) {
                line.pv[static_cast<std::size_t>(line.length++)] = pvTable[1][p];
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
            std::swap(moveStack[begin + static_cast<int>(j)], moveStack[begin + static_cast<int>(j) - 1]);
        }
    }
    for (int k = 0; k < found; ++k) moveStack[begin + k].score = 1000000 - k;
    sortMoves();
}

// Iterative deepening for several lines. It keeps to the regular time (no overtime, no easy move): the lines
// are for analysis. A stopped iteration's completed lines stand if the first of them is complete.
Move thinkLines(ThinkState& t) {
    for (;;) {
        if (iterationDepth > t.maxDepth) break;
        const int begin = listBegin();
        const int end = listEnd();
        if (begin == end || t.result.to == NoSquare) {
            Move none = t.result;
            none.to = NoSquare;
            return none;
        }
        for (int i = begin; i < end; ++i) moveStack[i].score = -Infinity;
        const int found = searchLines(t, linesWanted);
        if (found == 0) {
            if (stopSearch) break;
            Move none = t.result;
            none.to = NoSquare;
            return none;
        }
        orderLines(found);
        takePonderHit(t);
        t.elapsed = nowMs() - t.start;
        t.result = moveStack[begin];
        t.result.score = bestScore = lines[0].score;
        if (lineReport != nullptr) {
            for (int k = 0; k < found; ++k) {
                const Line& line = lines[static_cast<std::size_t>(k)];
                lineReport(k + 1, line.score, t.elapsed, line.pv.data(), line.length);
            }
            std::fflush(stdout);
        }
        t.lastCompleted = iterationDepth;
        if (stopSearch || t.elapsed > t.regTime) break;
        if (iterationDepth > 1 && std::abs(lines[0].score) > Infinity - iterationDepth) break;
        if (end - begin < 2) break;
        iterationDepth += 1;
    }
    return t.result;
}

}  // namespace

void helperThink(int id) {
    ThinkState t;
    t.helper = true;
    t.start = nowMs();
    stopSearch = false;
    position.ply = 1;
    buildRootList();
    // Half the helpers start a ply deeper, so that the threads are not all at the same depth on the same moves.
    iterationDepth = id % 2;
    rootAlpha = -Infinity;
    rootBeta = Infinity;
    const int window = searchParams.aspirationWindow;
    while (iterationDepth < MaxPly - 1) {
        const int begin = listBegin();
        const int end = listEnd();
        if (begin == end) return;
        for (int i = begin; i < end; ++i) moveStack[i].score = -Infinity;
        int legal = 0;
        int aboveAlpha = 0;
        const int best = searchRootMoves(t, legal, aboveAlpha);
        if (stopSearch || legal == 0) return;
        if (best <= rootAlpha) {
            rootAlpha = -Infinity;
            continue;
        }
        if (best >= rootBeta) {
            rootBeta = Infinity;
            continue;
        }
        for (int i = begin; i < end; ++i)
            if (sameMove(moveStack[i], t.currentBest)) moveStack[i].score = 1000000;
        sortMoves();
        rootAlpha = std::max(best - window, -Infinity);
        rootBeta = std::min(best + window, Infinity);
        iterationDepth += 1;
    }
}

void ponderHit(int regTime, int ovrTime) {
    pendingHit = {true, regTime, ovrTime, nowMs()};
    deadline = pendingHit.at + regTime - DeadlineMargin;
}

Move think(int regTime, int ovrTime, int maxDepth, const char* expectedMoves) {
    pendingHit.pending = false;
    ThinkState t;
    t.regTime = regTime;
    t.ovrTime = ovrTime;
    // Iteration 0 always runs: a search that returns no searched move could announce an illegal one. Nothing
    // lies beyond the ply limit, and the table's depths are 8 bits.
    t.maxDepth = std::clamp(maxDepth, 0, MaxPly - 1);
    t.expectedMoves = expectedMoves;

    startThinking(t);
    resetStatistics();
    // Helpers start from the root as it now stands and are stopped and joined whichever way think returns.
    std::optional<HelperCrew> helpers;
    if (searchThreads > 1 && searchParams.selective != 0) helpers.emplace();

    // Several lines: the selective search only, and not for the test suites' expected moves.
    if (linesWanted > 1 && searchParams.selective != 0 && expectedMoves == nullptr) {
        Move result = thinkLines(t);
        result.score = bestScore;
        writeLogRecord(t);
        return result;
    }

    for (;;) {
        if (iterationDepth > t.maxDepth) break;
        const int begin = listBegin();
        const int end = listEnd();
        for (int i = begin; i < end; ++i) moveStack[i].score = -Infinity;
        if (begin == end || t.result.to == NoSquare) {
            Move none = t.result;
            none.to = NoSquare;
            return none;
        }
        int legal = 0;
        int aboveAlpha = 0;
        const int best = searchRootMoves(t, legal, aboveAlpha);
        if (legal == 0 && !stopSearch) {
            Move none = t.result;
            none.to = NoSquare;
            return none;
        }
        const After next = best > rootAlpha ? afterRaisedAlpha(t, best, legal, aboveAlpha) : afterFailLow(t, best);
        if (next == After::Finish) break;
    }

    branchFactor = t.lastCompleted > 1 ? branchFactor / static_cast<float>(t.lastCompleted - 1) : -1.0f;
    if (sayMode != 0) printStatistics(t);
    t.result.score = bestScore;
    writeLogRecord(t);
    return t.result;
}
