// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the personality reader, given the text of a file. Whatever numbers it takes, the
// evaluation of a set of varied positions stays within its limit and does not depend on whether the pawn
// structure came from the pawn hash, and a short search runs; the sanitizers watch the arithmetic. The
// table masks are not applied: start-up resizes the tables with them once, and a large table per input
// would make the target slow.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/personality.h"
#include "fuzz_support.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

// Openings, middle games with castled and uncastled kings, passed pawns, pieces against pawns, and the
// king-and-pawn endings the evaluation knows.
constexpr const char* positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "2r3k1/1P3ppp/8/8/8/8/5PPP/R5K1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "B5k1/p7/1p6/8/8/8/5PPP/6K1 b - -",
    "6k1/5ppp/8/8/8/8/1QQQQ3/K7 w - -",
    "8/8/8/4k3/8/8/4P3/4K3 w - -",
    "8/4k3/8/8/8/8/P7/K7 b - -",
};

void fail(const char* what, const char* fen, int value) {
    std::fprintf(stderr, "%s: %d in %s\n", what, value, fen);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReset();
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    readPersonality(text);

    for (const char* fen : positions) {
        if (!setupPosition(fen)) fail("a fixed position is refused", fen, 0);
        const int computed = evaluate();  // the pawn hash was cleared by the set-up
        const int cached = evaluate();
        if (computed < -EvalLimit || computed > EvalLimit) fail("evaluation beyond its limit", fen, computed);
        if (cached != computed) fail("the pawn hash changes the evaluation", fen, cached);
    }
    // A short search, where the quiescence margins act.
    searchNodeCap = 3000;
    for (const char* fen : {positions[1], positions[3]}) {
        setupPosition(fen);
        fixedDepthSearch(2);
        checkPosition(fen);
    }
    return 0;
}
