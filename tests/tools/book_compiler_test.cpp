// SPDX-License-Identifier: GPL-3.0-or-later
// The book compiler: how lines become records, and the faults it refuses with the line and the move named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.h"
#include "book_compiler.h"
#include "support/test_support.h"

namespace {

struct Outcome {
    bool compiled;
    std::vector<CompiledPosition> positions;
    std::string error;
};

Outcome compile(const std::string& lines) {
    startForTests();
    Outcome outcome;
    outcome.compiled = compileBookLines(lines, outcome.positions, outcome.error);
    return outcome;
}

// "e2e4/3 d2d4/3" for a record.
std::string movesOf(const CompiledPosition& position) {
    std::string text;
    for (const CompiledMove& move : position.moves) {
        char coordinate[8];
        bookMoveText(move.code, coordinate);
        text += std::string(text.empty() ? "" : " ") + coordinate + "/" + std::to_string(move.weight);
    }
    return text;
}

const CompiledPosition* find(const Outcome& outcome, const std::string& fen) {
    for (const CompiledPosition& p : outcome.positions) {
        if (p.fen == fen) return &p;
    }
    return nullptr;
}

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

TEST(BookCompiler, RefusesFaultyLinesNamingTheLineAndTheMove) {
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"1.e4 e5\n\n# a comment\n1.d4 d5 2.Ke3",
         "line 4, move '2.Ke3': not a legal move in rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq"},
        // Castling through the bishop on f1.
        {"1.e4 e5 2.Nf3 Nc6 3.O-O", "line 1, move '3.O-O': not a legal move in "
                                    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq"},
        // The engine's notation: no disambiguation where one knight alone can go, none missing where two can.
        {"1.Nf3 d5 2.Nbd2", "line 1, move '2.Nbd2': not a legal move in "
                            "rnbqkbnr/ppp1pppp/8/3p4/8/5N2/PPPPPPPP/RNBQKB1R w KQkq"},
        {"1.e4/3 e5\n1.e4/2 c5", "line 2, move '1.e4/2': weight 2 against 3 on line 1"},
        {"1.e4/5", "line 1, move '1.e4/5': the weight must be one digit 0..4"},
        {"1.e4/x", "line 1, move '1.e4/x': the weight must be one digit 0..4"},
        {"1.a3\n1.a4\n1.b3\n1.b4\n1.c3\n1.c4\n1.d3",
         "line 7, move '1.d3': a seventh move for rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
        // Eight captures leave 24 pieces: the book holds no such position.
        {"1.e4 d5 2.exd5 Qxd5 3.Nc3 Qxg2 4.Bxg2 e5 5.Bxb7 Bxb7 6.Qh5 Bxh1 7.Qxf7+ Kxf7",
         "line 1, move 'Kxf7': fewer than 25 pieces on the board"},
        {"1.e4 stop e5", "line 1, move 'stop': \"stop\" must end the line"},
        {"1.e4 e5 stop\n1.e4 e5 2.Nf3", "line 2, move '2.Nf3': the book ends here on line 1"},
        {"1.e4 e5 2.Nf3\n1.e4 e5 stop", "line 2, move 'stop': line 1 goes on from here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const Outcome outcome = compile(c.lines);
        EXPECT_FALSE(outcome.compiled);
        EXPECT_EQ(outcome.error, c.error);
    }
}

TEST(BookCompiler, WeightsOrderTheMovesAndTranspositionsShareARecord) {
    const Outcome outcome = compile(
        "1.e4 e5\n"
        "1.c4/1 e5\n"
        "1.d4/3 d5 2.Nf3 Nf6/2\n"
        "1.Nf3/4 d5! 2.d4 Nf6 3.c4   # the same position as after 2.Nf3, so Nf6 is known with its weight\n"
        "1.e4 c5 2.Nf3 d6 3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6 stop\n");
    ASSERT_TRUE(outcome.compiled) << outcome.error;

    // Highest weight first, a move without a weight anywhere weighs 3, equal weights keep their order.
    ASSERT_NE(find(outcome, Start), nullptr);
    EXPECT_EQ(movesOf(*find(outcome, Start)), "g1f3/4 e2e4/3 d2d4/3 c2c4/1");

    // 1.d4 d5 2.Nf3 and 1.Nf3 d5 2.d4: one record with both lines' moves.
    const CompiledPosition* merged = find(outcome, "rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(movesOf(*merged), "g8f6/2");

    // The en-passant square is no part of a record: 1.e4 and its reply.
    ASSERT_NE(find(outcome, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"), nullptr);

    // A line ending in stop leaves a record without moves.
    const CompiledPosition* stopped =
        find(outcome, "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq");
    ASSERT_NE(stopped, nullptr);
    EXPECT_TRUE(stopped->moves.empty());

    for (std::size_t i = 1; i < outcome.positions.size(); ++i)
        EXPECT_LT(outcome.positions[i - 1].key, outcome.positions[i].key);

    // Far from the size the engine expects.
    std::string error;
    EXPECT_FALSE(checkBookShape(outcome.positions, error));
    EXPECT_EQ(error, "the lines give " + std::to_string(outcome.positions.size()) +
                         " positions, 1 of them without moves; the book holds 923, 3 without moves");
}

TEST(BookCompiler, WritesTheHeaderAndOneRecordPerPosition) {
    const Outcome outcome = compile("1.e4/3 e5/2\n");
    ASSERT_TRUE(outcome.compiled) << outcome.error;
    const std::string source = bookDataSource(outcome.positions);
    EXPECT_NE(source.find("    {2, {}, 25, {}},\n"), std::string::npos) << source;
    // e2e4 is code 1804; e7e5 is 4 + 6 * 8 + 4 * 64 + 4 * 512 = 2356.
    EXPECT_NE(source.find("{3, 0, 0, 0, 0, 0}, {1804, 0, 0, 0, 0, 0}},\n"), std::string::npos) << source;
    EXPECT_NE(source.find("{2, 0, 0, 0, 0, 0}, {2356, 0, 0, 0, 0, 0}},\n"), std::string::npos) << source;
}

}  // namespace
