// SPDX-License-Identifier: GPL-3.0-or-later
// The attack map: which pieces attack each square, built at set-up and kept through moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board_test_helpers.h"
#include "support/test_support.h"

namespace {

class AttacksTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

std::uint32_t bitOn(const char* square) {
    const BoardSquare& record = position.board[sq(square)];
    return pieceBit(record.colour, record.slot);
}

TEST_F(AttacksTest, StartPositionWords) {
    EXPECT_EQ(position.attacks[sq("e3")], bitOn("d2") | bitOn("f2"));
    EXPECT_EQ(position.attacks[sq("f3")], bitOn("e2") | bitOn("g2") | bitOn("g1"));
    EXPECT_EQ(position.attacks[sq("e4")], 0u);
    EXPECT_EQ(position.attacks[sq("e6")], bitOn("d7") | bitOn("f7"));
    EXPECT_EQ(position.attacks[sq("f6")], bitOn("e7") | bitOn("g7") | bitOn("g8"));
    // Own pieces count as attacked (defended): the queen and king guard each other, the rook its knight.
    EXPECT_EQ(position.attacks[sq("d1")], bitOn("e1"));
    EXPECT_EQ(position.attacks[sq("e1")], bitOn("d1"));
    EXPECT_EQ(position.attacks[sq("b1")], bitOn("a1"));
    EXPECT_EQ(position.attacks[sq("a1")], 0u);
}

TEST_F(AttacksTest, MapFollowsTheRulesInManyPositions) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "Q7/8/2Q5/3qk3/8/8/8/1Q2K2Q w - -",
        "7k/8/8/8/8/8/8/K7 w - -",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        EXPECT_EQ(attackMapDifference(), "");
        // A map spoiled on purpose comes back whole from a rebuild.
        std::memset(position.attacks, 0xA5, sizeof position.attacks);
        rebuildAttacks();
        EXPECT_EQ(attackMapDifference(), "");
    }
}

TEST_F(AttacksTest, RayIncludesTheFirstPieceItMeetsAndStopsThere) {
    setPosition("r3k3/8/8/8/8/8/8/R3K3 w - -");
    const std::uint32_t whiteRook = bitOn("a1");
    EXPECT_EQ(squaresAttackedBy(whiteRook), "a8 a7 a6 a5 a4 a3 a2 b1 c1 d1 e1");
    EXPECT_NE(position.attacks[sq("a8")] & whiteRook, 0u);
    EXPECT_EQ(squaresAttackedBy(bitOn("a8")), "b8 c8 d8 e8 a7 a6 a5 a4 a3 a2 a1");
}

TEST_F(AttacksTest, NoXRaysThroughAPiece) {
    setPosition("4k3/8/8/8/8/8/8/Q2RK3 w - -");
    EXPECT_EQ(squaresAttackedBy(bitOn("a1")), "a8 h8 a7 g7 a6 f6 a5 e5 a4 d4 a3 c3 a2 b2 b1 c1 d1");
    EXPECT_EQ(position.attacks[sq("e1")] & bitOn("a1"), 0u);
    EXPECT_NE(position.attacks[sq("e1")] & bitOn("d1"), 0u);
}

TEST_F(AttacksTest, OpeningAndClosingAFileMovesTheRookRay) {
    setPosition("4k3/4p3/8/8/8/8/4N3/4RK2 w - -");
    const std::uint32_t rook = bitOn("e1");
    EXPECT_EQ(squaresAttackedBy(rook), "e2 a1 b1 c1 d1 f1");

    ASSERT_TRUE(playGameMove("e2c3"));
    EXPECT_EQ(squaresAttackedBy(rook), "e7 e6 e5 e4 e3 e2 a1 b1 c1 d1 f1");
    EXPECT_EQ(position.attacks[sq("e8")] & rook, 0u);
    EXPECT_EQ(attackMapDifference(), "");

    ASSERT_TRUE(playGameMove("e8f8"));
    ASSERT_TRUE(playGameMove("c3e4"));
    EXPECT_EQ(squaresAttackedBy(rook), "e4 e3 e2 a1 b1 c1 d1 f1");
    EXPECT_EQ(position.attacks[sq("e5")] & rook, 0u);
    EXPECT_EQ(attackMapDifference(), "");
}

TEST_F(AttacksTest, PawnsAttackTheirForwardDiagonalsOnly) {
    setPosition("4k3/p6p/8/8/3p4/4P3/P6P/4K3 w - -");
    EXPECT_EQ(squaresAttackedBy(bitOn("a2")), "b3");
    EXPECT_EQ(squaresAttackedBy(bitOn("h2")), "g3");
    EXPECT_EQ(squaresAttackedBy(bitOn("a7")), "b6");
    EXPECT_EQ(squaresAttackedBy(bitOn("h7")), "g6");
    // Occupied or empty, both diagonals; never the square ahead.
    EXPECT_EQ(squaresAttackedBy(bitOn("e3")), "d4 f4");
    EXPECT_EQ(squaresAttackedBy(bitOn("d4")), "c3 e3");
}

TEST_F(AttacksTest, SinglePieceAttacksAddAndRemove) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/8/4K3 w kq -");
    std::uint32_t before[128];
    std::memcpy(before, position.attacks, sizeof before);
    const std::uint32_t bit = pieceBit(White, 7);  // a slot no White piece holds here

    addPieceAttacks(Empty, sq("e4"), White, bit);
    EXPECT_EQ(std::memcmp(before, position.attacks, sizeof before), 0);

    addPieceAttacks(Bishop, sq("e4"), White, bit);
    EXPECT_EQ(squaresAttackedBy(bit), "b7 h7 c6 g6 d5 f5 d3 f3 c2 g2 b1 h1");
    removePieceAttacks(Bishop, sq("e4"), White, bit);
    EXPECT_EQ(std::memcmp(before, position.attacks, sizeof before), 0);

    addPieceAttacks(Knight, sq("a8"), White, bit);
    EXPECT_EQ(squaresAttackedBy(bit), "c7 b6");
    removePieceAttacks(Knight, sq("a8"), White, bit);
    EXPECT_EQ(std::memcmp(before, position.attacks, sizeof before), 0);
}

TEST_F(AttacksTest, PieceSetsAddAndRemoveByBit) {
    std::uint32_t before[128];
    std::memcpy(before, position.attacks, sizeof before);
    const std::uint32_t pieces = bitOn("g1") | bitOn("d1") | bitOn("b8") | bitOn("e7");
    removeAttacks(pieces);
    for (int s = 0; s < 128; ++s) EXPECT_EQ(position.attacks[s] & pieces, 0u) << squareName(s);
    EXPECT_EQ(position.attacks[sq("f3")], bitOn("e2") | bitOn("g2"));
    addAttacks(pieces);
    EXPECT_EQ(std::memcmp(before, position.attacks, sizeof before), 0);
}

struct CheckCase {
    const char* fen;
    bool checked;
};

TEST_F(AttacksTest, InCheckReadsTheKingSquare) {
    const CheckCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false},
        {"4k3/8/8/8/8/8/8/r3K3 w - -", true},
        {"4k3/8/8/8/8/8/8/r2NK3 w - -", false},
        {"4k3/8/8/8/8/8/3p4/4K3 w - -", true},
        {"4k3/8/8/8/8/8/4p3/4K3 w - -", false},
        {"4k3/8/8/8/8/5n2/8/4K3 w - -", true},
        {"4k3/8/8/b7/8/8/8/4K3 w - -", true},
        {"4k3/8/8/8/8/8/8/4R1K1 b - -", true},
        {"4k3/8/8/8/8/8/4P3/4R1K1 b - -", false},
        {"8/8/8/8/8/5k2/8/4K3 w - -", false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(inCheck(), c.checked);
    }
}

}  // namespace
