// SPDX-License-Identifier: GPL-3.0-or-later
// The principal variation: the line a search reports is the line it found, a mate line mates on the board,
// and printing a line plants no score the search did not prove.
#include "search/params.h"
#include "search_test_helpers.h"

namespace {

using namespace search_test;

class PrincipalVariationTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        useClassicSearch(false);
    }
};

// A won game of the default engine, up to the position where it once scored a mate it did not have:
// a cut at the mate-distance bound returned a score the parent took as exact, with the line of an earlier
// move still in the row. The engine answered f3d3, d3d2 and then d2f4, announcing a mate that was not on
// the board; the mate is c2c1.
constexpr const char* staleLineGame =
    "e2e4 e7e6 d2d4 d7d5 e4d5 e6d5 g1f3 f8b4 b1c3 g8f6 a2a3 b4c3 b2c3 e8g8 f1d3 f8e8 d3e2 d8e7 c1e3 f6g4 "
    "e3g5 f7f6 g5f4 a7a5 h2h3 g4h6 g2g4 h6f7 f4e3 f6f5 d1d3 b8c6 g4f5 f7d6 f5f6 e7f6 a1b1 c8f5 d3d1 d6e4 "
    "b1b3 a5a4 b3b7 e4c3 d1d2 c3e2 d2e2 c6d8 b7c7 f5e4 h1g1 d8e6 c7d7 e4f3 e2d2 a8b8 d2c1 f6f5 g1g3 e8c8 "
    "e1d2 f3e4 c1a1 e4c2 a1f1 b8b1 f1b1 c2b1 d7b7 f5d3 d2e1 c8c2 b7b8 e6f8 b8f8 g8f8 g3f3 f8g8 e3d2 d3f3 "
    "h3h4";

TEST_F(PrincipalVariationTest, AMateFoundAtTheMateDistanceBoundIsPlayedAndItsLineMates) {
    ttResize((1u << 22) - 1);  // the game's table: the fault needs the entries a small table loses
    // With the line's scores stored along it, as when the fault was seen; the stored scores alone were
    // only how the stale line reached the board.
    setSearchParam("PvStoreLine", 1);
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves(staleLineGame));
    const char* replies[] = {"f2f4", "e1f1"};
    std::string played;
    for (int turn = 0; turn < 3; ++turn) {
        const Thought thought = thinkToDepth(6);
        SCOPED_TRACE(thought.output);
        ASSERT_NE(thought.move.to, NoSquare);
        EXPECT_TRUE(lineIsSound(&pv.moves[1][1], pv.length[1] - 1, thought.move.score));
        played += coordinates(thought.move) + " ";
        ASSERT_TRUE(playGameMove(coordinates(thought.move).c_str()));
        if (turn < 2) {
            ASSERT_TRUE(playGameMove(replies[turn]));
        }
    }
    EXPECT_EQ(played, "f3d3 d3d2 c2c1 ");
    EXPECT_TRUE(inCheck());
    EXPECT_FALSE(hasLegalMove());
}

// Mates in one, in both engines: found at once, scored as a mate in one, and the line is the one move.
TEST_F(PrincipalVariationTest, AMateInOneIsPlayedAsAMateInOne) {
    struct Case {
        const char* fen;
        const char* mate;
    };
    const Case cases[] = {
        {"2N2QQ1/8/8/8/7k/8/7K/8 w - -", "f8h6"},
        {"8/8/1Q3Q2/8/4k3/6K1/5P2/8 w - -", "b6d4"},
        {"8/6k1/1p3p2/3Pp3/1PpbP1p1/1P6/5q2/7K b - -", "f2g1"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8"},
    };
    for (const bool classic : {false, true}) {
        useClassicSearch(classic);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fen) + (classic ? " classic" : " default"));
            setPosition(c.fen);
            const Thought thought = thinkToDepth(4);
            EXPECT_EQ(coordinates(thought.move), c.mate);
            EXPECT_EQ(thought.move.score, Infinity - 1);
            EXPECT_EQ(pv.length[1], 2);
        }
    }
}

TEST_F(PrincipalVariationTest, TheLineCheckCatchesLinesThatDoNotMateOrRunPastTheirMate) {
    setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    const Move mate = listedMove("a1a8");
    const Move quiet = listedMove("a1a2");
    const Move reply = [] {
        position.ply = 1;
        generateMoves();
        makeMove(listedMove("a1a2"));
        const Move move = listedMove("g8f8");
        unmakeMove();
        position.ply = 1;
        generateMoves();
        return move;
    }();
    const Move mateLine[] = {mate};
    const Move twoPlies[] = {quiet, reply};
    EXPECT_TRUE(lineIsSound(mateLine, 1, Infinity - 1));
    EXPECT_TRUE(lineIsSound(twoPlies, 2, 12));
    EXPECT_TRUE(lineIsSound(twoPlies, 2, Infinity - 3));   // shorter than its mate: the table lost the rest
    EXPECT_FALSE(lineIsSound(twoPlies, 1, Infinity - 1));  // as long as its mate, and no mate on the board
    EXPECT_FALSE(lineIsSound(twoPlies, 2, Infinity - 1));  // longer than its mate
    EXPECT_FALSE(lineIsSound(twoPlies + 1, 1, 0));         // not a move of this position
    EXPECT_EQ(currentFen(), "6k1/5ppp/8/8/8/8/8/R5K1 w - -");  // every move taken back
}

// Printing a line stores the root's proven score, but in the default engine no score at the positions
// further down: a stale line would otherwise plant a mate where there is none.
TEST_F(PrincipalVariationTest, PrintingALinePlantsNoUnprovenScoreInTheDefaultEngine) {
    setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    pv.moves[1][1] = listedMove("a1a2");
    makeMove(pv.moves[1][1]);
    generateMoves();
    pv.moves[1][2] = listedMove("g8f8");
    const std::uint64_t childKey = position.hashKey;
    unmakeMove();
    position.ply = 1;
    generateMoves();
    pv.length[1] = 3;
    for (const bool classic : {false, true}) {
        SCOPED_TRACE(classic ? "classic" : "default");
        useClassicSearch(classic);
        ttClear();
        captureStdout([] { printPv(4, Infinity - 3); });
        const TtEntry* root = ttProbe();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(ttBound(*root), ExactBound);
        makeMove(pv.moves[1][1]);
        ASSERT_EQ(position.hashKey, childKey);
        const TtEntry* child = ttProbe();
        EXPECT_EQ(child != nullptr, classic);  // the classic engine keeps its first behaviour
        unmakeMove();
        position.ply = 1;
        generateMoves();
    }
}

}  // namespace
