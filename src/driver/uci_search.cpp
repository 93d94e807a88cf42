// SPDX-License-Identifier: GPL-3.0-or-later
// driver/uci_search: UCI's `go`: its limits mapped onto the engine's time allocation, depth limit and node
// limit; the search's input poll and thinking output in UCI's form while it runs; `bestmove` at its end.
#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver_internal.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "search/search.h"

namespace {

constexpr int MaxMovesToGo = 10000;  // more moves than any game has; keeps the period's arithmetic small

// A node count: digits only, saturating far above anything a search reaches.
bool readCount(const char*& text, std::uint64_t& count) {
    while (isBlank(*text)) ++text;
    if (*text < '0' || *text > '9') return false;
    std::uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<std::uint64_t>(*text - '0');
    count = value;
    return true;
}

void printWord(const char* format, std::string_view word) {
    std::printf(format, static_cast<int>(word.size()), word.data());
}

// " score cp 35" or " score mate 3", with " wdl W D L" after it under UCI_ShowWDL.
void printScore(int score, const char* bound = "") {
    char scoreText[24];
    uciScoreText(score, scoreText, sizeof scoreText);
    std::printf(" score %s%s", scoreText, bound);
    if (!engineSettings.showWdl) return;
    const WdlPermill wdl = wdlPermill(score, boardMaterial());
    std::printf(" wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
}

// "mate N": a mate in at most N moves ends the search once it is proved; N counts from 1.
void readMateLimit(const char*& cursor, GoLimits& limits) {
    int moves = 0;
    if (!readNumber(cursor, moves)) {
        std::printf("info string go mate needs a number\n");
    } else if (moves < 1) {
        std::printf("info string go mate takes a number of moves from 1, not %d; ignored\n", moves);
    } else {
        limits.mate = moves;
    }
}

// "searchmoves M1 M2 ...": the words that look like moves, up to the next word that does not. The root
// list is the current position's, as the position command and every search leave it.
void readSearchMoves(const char*& cursor, GoLimits& limits) {
    limits.searchMovesGiven = true;
    for (;;) {
        const char* before = cursor;
        const std::string_view word = nextWord(cursor);
        if (!looksLikeUciMove(word)) {
            cursor = before;  // the next limit, or the end
            return;
        }
        Move move = EmptyMove;
        const bool legal = uciMoveInList(word, move) && makeMove(move);
        if (!legal) {
            printWord("info string go searchmoves %.*s is not a legal move; ignored\n", word);
            continue;
        }
        unmakeMove();
        bool named = false;  // a move named twice is searched once
        for (int k = 0; k < limits.searchMoveCount; ++k)
            named = named || sameMove(limits.searchMoves[static_cast<std::size_t>(k)], move);
        if (!named && limits.searchMoveCount < MaxRootMoves)
            limits.searchMoves[static_cast<std::size_t>(limits.searchMoveCount++)] = move;
    }
}

// -- the search's hooks while a UCI search runs -------------------------------------------------------------

bool pollUciInput() {
    if (!uciControl.stop && !uciControl.inputEnded) readInputDuringSearch(false);
    return uciControl.stop;  // stays set: a stopped search must not resume on its overtime
}

std::uint64_t permill(std::uint64_t part, std::uint64_t whole) {
    const std::uint64_t value = whole == 0 ? 0 : part * 1000 / whole;
    return std::min<std::uint64_t>(value, 1000);
}

// " nodes N nps N hashfull N time N": the search's effort so far, `elapsed` milliseconds after its start.
void printEffort(std::int64_t elapsed) {
    const std::uint64_t all = stats.nodes + stats.qnodes + helperNodeCount();
    const std::int64_t time = std::max<std::int64_t>(elapsed, 0);
    const std::uint64_t nps = all * 1000 / static_cast<std::uint64_t>(time > 0 ? time : 1);
    std::printf(" nodes %" PRIu64 " nps %" PRIu64 " hashfull %" PRIu64 " time %" PRId64, all, nps,
                permill(tt.used, std::uint64_t{tt.mask} + 1), time);
}

void reportIteration(IterationEnd end, int score, std::int64_t elapsed, const Move& best) {
    const int depth = rootState.iteration + 1;
    const char* bound = end == IterationEnd::FailHigh  ? " lowerbound"
                        : end == IterationEnd::FailLow ? " upperbound"
                                                       : "";
    // selDepth counts from the root's ply 1; a table hit can end a line short of the iteration's depth.
    std::printf("info depth %d seldepth %d", depth, std::max(depth, stats.selDepth - 1));
    printScore(score, bound);
    printEffort(elapsed);
    if (end == IterationEnd::Exact && sameMove(pv.moves[1][1], best)) {
        std::fputs(" pv", stdout);
        printPv(depth, score, true);
    } else if (end != IterationEnd::FailLow) {
        char text[MoveTextSize];
        coordinateText(best, text);
        std::printf(" pv %s", text);
    }
    std::fputs("\n", stdout);
}

// One of several lines (MultiPV): "info depth seldepth multipv score nodes nps hashfull time pv".
void reportLine(int line, int score, std::int64_t elapsed, const Move* moves, int length) {
    assert(lineIsSound(moves, length, score));
    const int depth = rootState.iteration + 1;
    std::printf("info depth %d seldepth %d multipv %d", depth, std::max(depth, stats.selDepth - 1), line);
    printScore(score);
    printEffort(elapsed);
    std::fputs(" pv", stdout);
    for (int k = 0; k < length; ++k) {
        char text[MoveTextSize];
        coordinateText(moves[k], text);
        std::printf(" %s", text);
    }
    std::fputs("\n", stdout);
}

// -- the move to announce -----------------------------------------------------------------------------------

// The book's move for the root position, when it is one the board accepts.
bool bookMove(Move& move) {
    if (position.undoCount >= 40) return false;  // the book covers openings only
    if (!strengthAllowsBook(position.undoCount)) return false;
    char text[16];
    bookProbe(text);
    if (text[0] == '\0' || !textToMove(text, move)) return false;
    if (!makeMove(move)) return false;
    unmakeMove();
    startRootList();
    return true;
}

// A GUI shows the pv of an info line as the engine's line and an info string as its message. They go on
// lines of their own: many GUIs take all that follows `pv` for the variation, a string included.
void reportBookMove(const Move& move) {
    char text[MoveTextSize];
    coordinateText(move, text);
    std::printf("info depth 1");
    printScore(0);
    std::printf(" time 0 nodes 0 pv %s\n", text);
    std::printf("info string book move\n");
}

// The reply the variation expects to `best`, when the variation starts with it and the reply is legal.
bool ponderMove(const Move& best, Move& reply) {
    if (pv.length[1] <= 2 || !sameMove(pv.moves[1][1], best)) return false;
    reply = pv.moves[1][2];
    if (!makeMove(best)) return false;
    generateMoves();
    bool legal = false;
    for (int i = listBegin(); i < listEnd() && !legal; ++i) {
        if (!sameMove(moveLists.moves[i], reply)) continue;
        if (makeMove(moveLists.moves[i])) {
            unmakeMove();
            legal = true;
        }
        break;
    }
    unmakeMove();
    startRootList();
    return legal;
}

void announceBestMove(const Move& best, bool withPonder) {
    if (best.to == NoSquare) {
        std::printf("bestmove 0000\n");  // no legal move
        return;
    }
    char text[MoveTextSize];
    coordinateText(best, text);
    Move reply = EmptyMove;
    if (withPonder && ponderMove(best, reply)) {
        char replyText[MoveTextSize];
        coordinateText(reply, replyText);
        std::printf("bestmove %s ponder %s\n", text, replyText);
    } else {
        std::printf("bestmove %s\n", text);
    }
}

// The search under the limits, with UCI's poll and output.
Move searchWithLimits(const GoLimits& limits) {
    SearchRequest request;
    const TimeBudget budget = goTimeBudget(limits, position.side);
    // A ponder search runs without limit until ponderhit hands it the budget (readInputDuringSearch).
    uciControl.ponderBudget = budget;
    if (!limits.ponder) request.time = budget;
    request.depth = limits.depth >= 0 ? std::max(limits.depth, 1) : MaxPly;
    request.nodes = limits.nodes;
    request.mate = limits.mate;
    request.searchMoveCount = limits.searchMoveCount;
    request.searchMoves = limits.searchMoves;
    request.lines = engineSettings.lines;
    request.threads = engineSettings.threads;
    request.hooks.inputPoll = pollUciInput;
    request.hooks.iterationReport = reportIteration;
    request.hooks.lineReport = reportLine;

    const std::int64_t start = nowMs();
    // Analysis (infinite) is never limited.
    const Move best = (limits.infinite ? runSearch(request) : runGameSearch(request)).move;
    const std::int64_t elapsed = nowMs() - start;
    startRootList();
    if (best.to == NoSquare) {
        // Mated, or stalemate: the result is known, whatever the model would say of a score of 0.
        std::printf("info depth 0 score %s%s\n", inCheck() ? "mate 0" : "cp 0",
                    !engineSettings.showWdl ? "" : inCheck() ? " wdl 0 0 1000" : " wdl 0 1000 0");
    } else {
        // The whole search's effort, also after an iteration cut short by the clock, stop or the node limit.
        std::fputs("info", stdout);
        printEffort(elapsed);
        std::fputs("\n", stdout);
    }
    return best;
}

}  // namespace

void uciScoreText(int score, char* text, std::size_t size) {
    // A side mated at ply p scores p - MateScore; the root is ply 1, so the mate comes Infinity - |score|
    // plies after it, and UCI counts whole moves.
    if (score > MateRange) std::snprintf(text, size, "mate %d", (Infinity - score + 1) / 2);
    else if (score < -MateRange) std::snprintf(text, size, "mate %d", -((Infinity + score + 1) / 2));
    else std::snprintf(text, size, "cp %d", score);
}

GoLimits readGoLimits(const char* arguments) {
    GoLimits limits;
    const char* cursor = arguments;
    for (std::string_view word = nextWord(cursor); !word.empty(); word = nextWord(cursor)) {
        int* field = nullptr;
        if (word == "wtime") field = &limits.wtime;
        else if (word == "btime") field = &limits.btime;
        else if (word == "winc") field = &limits.winc;
        else if (word == "binc") field = &limits.binc;
        else if (word == "movestogo") field = &limits.movesToGo;
        else if (word == "movetime") field = &limits.moveTime;
        else if (word == "depth") field = &limits.depth;

        if (field != nullptr) {
            int value = 0;
            if (readNumber(cursor, value)) *field = std::max(value, 0);  // a clock run below zero is empty
            else printWord("info string go %.*s needs a number\n", word);
        } else if (word == "nodes") {
            if (!readCount(cursor, limits.nodes)) printWord("info string go %.*s needs a number\n", word);
        } else if (word == "infinite") {
            limits.infinite = true;
        } else if (word == "ponder") {
            limits.ponder = true;
        } else if (word == "mate") {
            readMateLimit(cursor, limits);
        } else if (word == "searchmoves") {
            readSearchMoves(cursor, limits);
        } else {
            printWord("info string go %.*s is not supported; ignored\n", word);
        }
    }
    limits.movesToGo = std::min(limits.movesToGo, MaxMovesToGo);
    if (limits.searchMovesGiven && limits.searchMoveCount == 0)
        std::printf("info string go searchmoves names no legal move; every move is searched\n");
    return limits;
}

bool uciGo(const char* arguments, bool useBook) {
    const GoLimits limits = readGoLimits(arguments);
    uciControl = {};
    uciControl.infinite = limits.infinite;
    uciControl.pondering = limits.ponder;
    Move best = EmptyMove;
    // An analysis, a ponder search, a mate search and a choice among given moves all want a search.
    const bool searchWanted = limits.infinite || limits.ponder || limits.mate > 0 || limits.searchMovesGiven;
    const bool fromBook = useBook && !searchWanted && bookMove(best);
    if (fromBook) reportBookMove(best);
    else best = searchWithLimits(limits);
    // An infinite search answers only after stop, a ponder search only after stop or ponderhit, even when
    // either has finished early.
    while ((limits.infinite || uciControl.pondering) && !uciControl.stop) readInputDuringSearch(true);
    if (limits.ponder && !uciControl.stop) waitAfterPonderHit(pollUciInput);
    announceBestMove(best, !fromBook);
    return !uciControl.quit;
}
