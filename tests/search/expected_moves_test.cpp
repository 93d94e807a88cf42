// SPDX-License-Identifier: GPL-3.0-or-later
// The test suites' best-move comparison: whole moves in standard notation, marks ignored, castling as O-O.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/board_test_helpers.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

struct ExpectedCase {
    const char* fen;
    const char* move;
    const char* bestMoves;
    bool expected;
};

TEST(ExpectedMoves, WholeMovesAreCompared) {
    startForTests();
    const char* pawnAndQueen = "4k3/8/8/8/7Q/8/4P3/4K3 w - -";
    const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const char* pinnedKnight = "4k3/8/8/7b/8/5N2/8/1N1K4 w - -";  // the f3 knight is pinned to the king
    const char* freeKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
    const char* promotion = "k7/4P3/8/8/8/8/8/4K3 w - -";
    const char* scholar = "r1bqkbnr/pppp1ppp/8/4p3/2BnP3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -";
    const ExpectedCase cases[] = {
        {pawnAndQueen, "e2e4", "e4", true},
        {pawnAndQueen, "e2e4", "Qe4", false},  // a substring, not the move
        {pawnAndQueen, "h4e4", "e4", false},
        {pawnAndQueen, "h4e4", "Qe4+", true},  // check mark ignored
        {pawnAndQueen, "e2e4", "Qe4 e4", true},
        {pawnAndQueen, "e2e4", "  Qe4\te4  ", true},
        {pawnAndQueen, "e2e3", "e4", false},
        {pawnAndQueen, "e2e3", "", false},
        {castling, "e1g1", "O-O", true},
        {castling, "e1g1", "0-0", true},
        {castling, "e1g1", "O-O-O", false},
        {castling, "e1g1", "Kg1", false},
        {castling, "e1c1", "O-O-O", true},
        {castling, "e1c1", "0-0-0+", true},
        {castling, "e1c1", "O-O", false},
        {pinnedKnight, "b1d2", "Nd2", true},  // the pinned knight cannot go there: no disambiguation
        {pinnedKnight, "b1d2", "Nbd2", false},
        {freeKnights, "b1d2", "Nbd2", true},
        {freeKnights, "b1d2", "Nd2", false},
        {freeKnights, "f3d2", "Nfd2", true},
        {promotion, "e7e8q", "e8=Q", true},
        {promotion, "e7e8q", "e8Q+", true},
        {promotion, "e7e8q", "e8=N", false},
        {promotion, "e7e8n", "e8=N", true},
        {scholar, "f3f7", "Qxf7#", true},
        {scholar, "f3f7", "Qxf7+!!", true},
        {scholar, "f3f7", "Qf7", false},
        {scholar, "c4f7", "Qxf7#", false},
    };
    for (const ExpectedCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move + " [" + c.bestMoves + "]");
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        EXPECT_EQ(isExpectedMove(move, c.bestMoves), c.expected);
    }
}

TEST(ExpectedMoves, NoMoveIsNoSolution) {
    startForTests();
    setPosition("k7/1Q6/1K6/8/8/8/8/8 b - -");  // Black is mated
    Move none = EmptyMove;
    none.to = NoSquare;
    EXPECT_FALSE(isExpectedMove(none, "Ka7"));
    EXPECT_FALSE(isExpectedMove(none, ""));
}

}  // namespace
