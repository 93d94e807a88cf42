// SPDX-License-Identifier: GPL-3.0-or-later
// driver/eval_trace: the `trace` command (and UCI's `eval`): the network's value, then the hand-written
// evaluation of the current position term by term for White, Black and their difference, then what turns
// that sum into the value `eval` prints, which ends the output. The evaluation has no separate middle-game and end-game values, so there is one column
// per colour.
#include <cstdio>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "eval/eval.h"

namespace {

constexpr const char* termNames[EvalTermCount] = {
    "Material",      "Bishop pair", "Pawn count",   "Trading",  "King activity", "Pawn structure",
    "Passed pawns",  "Pieces",      "Development",  "Bishop pawns", "Threats",   "King safety",
};

void printRow(const char* name, int white, int black) {
    std::printf("%-16s %7d %7d %7d\n", name, white, black, white - black);
}

}  // namespace

void printEvalTrace() {
    EvalTrace trace;
    const int value = evaluateTraced(trace);
    const bool white = position.side == White;
    // The network's value first, so the hand-written table still ends the output with the value.
    std::printf("Network: %d (%s)\n", trace.network, trace.networkInUse ? "in use" : "not in use");
    if (trace.rule != nullptr) {
        std::printf("Decided by a rule: %s\n", trace.rule);
    } else {
        std::printf("%-16s %7s %7s %7s\n", "Term", "White", "Black", "Diff");
        int totals[2] = {0, 0};
        for (int term = 0; term < EvalTermCount; ++term) {
            printRow(termNames[term], trace.terms[term][White], trace.terms[term][Black]);
            totals[White] += trace.terms[term][White];
            totals[Black] += trace.terms[term][Black];
        }
        printRow("Total", totals[White], totals[Black]);
        std::printf("%s to move: %d\n", white ? "White" : "Black", trace.sum);
        if (trace.scaling != nullptr) std::printf("Thin ending, %s\n", trace.scaling);
        if (value == EvalLimit || value == -EvalLimit) std::printf("Held within the evaluation's limit\n");
    }
    std::printf("%d\n", value);
    std::fflush(stdout);
}
