// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation trace: its terms add up to the sum the evaluation scales, and the scaled sum is the value
// evaluate() gives, on positions that reach every branch; a special rule is named instead of terms; and
// the `trace` command ends with the number `eval` prints.
#include <string>

#include "eval_test_helpers.h"

namespace {

using namespace eval_test;

int termTotal(const EvalTrace& trace, int colour) {
    int total = 0;
    for (int term = 0; term < EvalTermCount; ++term) total += trace.terms[term][colour];
    return total;
}

TEST_F(EvalTest, TraceTermsAddUpToTheValue) {
    const struct {
        const char* fen;
        const char* scaling;  // nullptr: none
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr},
        {"r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - -", nullptr},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", nullptr},
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", nullptr},    // threats and a king hunt
        {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -", nullptr},
        {"8/2p4P/8/kr6/6R1/8/8/1K6 w - -", nullptr},                              // passed pawns, rooks
        {"8/8/3P3k/8/1p6/8/1P6/1K3n2 b - -", nullptr},
        {"8/5k2/8/3P4/8/2K5/5P2/8 w - -", nullptr},                               // a pawn ending
        {"8/8/8/4k3/8/8/3BB3/4K3 b - -", nullptr},                                // two bishops
        {"8/8/4k3/8/8/8/2R5/4K1B1 w - -", nullptr},                               // rook and bishop
        {"8/p7/4k3/8/3r4/8/2R5/4K1B1 w - -", "halved: the side ahead has no pawns and little more material"},
        {"8/p7/4k3/8/8/8/8/2N1KN2 w - -", "drawn: two knights"},
        {"8/8/4k3/8/3r4/8/8/4K3 b - -", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const int plain = evaluate();
        EvalTrace trace;
        EXPECT_EQ(evaluateTraced(trace), plain);
        EXPECT_EQ(trace.value, plain);
        EXPECT_EQ(evaluate(), plain);  // tracing leaves nothing behind
        ASSERT_EQ(trace.rule, nullptr);
        const int side = position.side;
        EXPECT_EQ(termTotal(trace, side) - termTotal(trace, side ^ 1), trace.sum);
        EXPECT_EQ(trace.scaling == nullptr ? "" : std::string(trace.scaling), c.scaling == nullptr ? "" : c.scaling);
        if (c.scaling == nullptr) {
            EXPECT_EQ(trace.sum, plain);
        }
    }
}

TEST_F(EvalTest, TraceNamesTheRuleThatDecidedTheValue) {
    const struct {
        const char* fen;
        const char* rule;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/4K3 w - -", "bare kings"},
        {"8/8/8/4k3/8/8/4P3/4K3 w - -", "king and pawn against king"},
        {"8/8/8/4k3/8/8/4N3/4K3 w - -", "a lone minor piece"},
        {"8/8/8/4k3/8/3n4/4N3/4K3 w - -", "a minor piece each"},
        {"8/8/4k3/8/3r4/8/2R5/4K1B1 w - -", "no pawns and material nearly level: the kings' squares alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EvalTrace trace;
        EXPECT_EQ(evaluateTraced(trace), evaluate());
        ASSERT_NE(trace.rule, nullptr);
        EXPECT_EQ(std::string(trace.rule), c.rule);
        EXPECT_EQ(termTotal(trace, White), 0);
        EXPECT_EQ(termTotal(trace, Black), 0);
    }
}

// A personality weight shows in its term: doubling the bishop pair's value doubles that row.
TEST_F(EvalTest, TraceShowsAPersonalityWeightInItsTerm) {
    setPosition("8/8/4k3/8/8/8/3BB3/4K3 w - -");
    EvalTrace before;
    evaluateTraced(before);
    personality.bishopPairBonus *= 2;
    EvalTrace after;
    evaluateTraced(after);
    EXPECT_EQ(after.terms[TermBishopPair][White], 2 * before.terms[TermBishopPair][White]);
    EXPECT_GT(before.terms[TermBishopPair][White], 0);
    EXPECT_EQ(after.value - before.value, before.terms[TermBishopPair][White]);
}

}  // namespace
