// SPDX-License-Identifier: GPL-3.0-or-later
// driver/thinking: the interpreter's thinking lines. The console keeps the search's own lines; after the
// xboard handshake mate scores take the protocol's form; after `nopost` nothing is printed. Also the line
// that reports a book move to xboard.
#include <cinttypes>
#include <cstdio>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

// xboard reads a mate in N moves as 100000 + N and being mated in N as -100000 - N; a mate score counts
// plies from the root, as UCI's `score mate` does.
constexpr int XboardMate = 100000;

int xboardScore(int score) {
    if (score > MateRange) return XboardMate + (Infinity - score + 1) / 2;
    if (score < -MateRange) return -XboardMate - (Infinity + score + 1) / 2;
    return score;
}

// "depth score centiseconds nodes ", in the columns of the search's own lines.
void printHead(int score, std::int64_t elapsed) {
    std::printf("%2d %5d %6d %9" PRIu64 " ", rootState.iteration + 1, score, static_cast<int>(elapsed / 10),
                stats.nodes + stats.qnodes + helperNodeCount());
}

// The same lines as the search prints, with xboard's mate scores.
void xboardThinking(IterationEnd end, int score, std::int64_t elapsed, const Move& best) {
    printHead(xboardScore(score), elapsed);
    if (end == IterationEnd::Exact) {
        printPv(rootState.iteration + 1, score);
        std::printf("\n");
    } else if (end == IterationEnd::FailHigh) {
        char text[MoveTextSize];
        moveToText(best, text);
        std::printf(" %s <+>\n", text);
    } else {
        std::printf(" <->\n");
    }
}

// printPv also stores the line in the table; it still runs, unheard, so that a search after nopost is the
// same search as one after post.
void silentThinking(IterationEnd end, int score, std::int64_t, const Move&) {
    if (end != IterationEnd::Exact) return;
    const int saved = silenceOutput();
    printPv(rootState.iteration + 1, score);
    restoreOutput(saved);
}

void printLine(int score, std::int64_t elapsed, const Move* line, int length) {
    std::printf("%2d %5d %6d %9" PRIu64 " ", rootState.iteration + 1, score, static_cast<int>(elapsed / 10),
                stats.nodes + stats.qnodes + helperNodeCount());
    int made = 0;
    for (int k = 0; k < length; ++k) {
        if (k > 0) generateMoves();  // the root's list is the search's own and stays as it is
        char text[MoveTextSize];
        if (!moveToText(line[k], text) || !makeMove(line[k])) break;
        made += 1;
        std::printf(" %s%s", text, !inCheck() ? "" : hasLegalMove() ? "+" : "#");
    }
    for (; made > 0; --made) unmakeMove();
    std::printf("\n");
}

}  // namespace

IterationReport interpreterThinking(const InterpreterState& state) {
    if (!state.post) return silentThinking;
    return state.xboard ? xboardThinking : nullptr;
}

void printBookLine(const InterpreterState& state, const Move& move) {
    if (!state.xboard || !state.post) return;
    char text[MoveTextSize];
    if (!moveToText(move, text)) return;
    std::printf("%2d %5d %6d %9d  %s (book)\n", 1, 0, 0, 0, text);
}

void printLineAsThinking(IterationReport report, int score, std::int64_t elapsed, const Move* moves, int length) {
    if (report == silentThinking) return;
    printLine(report == xboardThinking ? xboardScore(score) : score, elapsed, moves, length);
    std::fflush(stdout);
}
