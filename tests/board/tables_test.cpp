// SPDX-License-Identifier: GPL-3.0-or-later
// The tables built once at start-up and the key computed from scratch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/board.h"
#include "board_test_helpers.h"
#include "support/test_support.h"

namespace {

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

struct PairCase {
    const char* a;
    const char* b;
    int expected;
};

TEST_F(TablesTest, SquareRelationNamesLinesAndKnightJumpsWhicheverSquareComesFirst) {
    const PairCase cases[] = {
        {"e1", "e8", 1}, {"a1", "h8", 1}, {"a1", "h1", 1}, {"h1", "a8", 1}, {"d4", "g7", 1}, {"b6", "f2", 1},
        {"g1", "f3", 2}, {"g1", "h3", 2}, {"b3", "a1", 2}, {"d4", "e6", 2}, {"d4", "b5", 2}, {"a8", "b6", 2},
        {"e1", "f4", 0}, {"a1", "b3", 2}, {"a1", "c4", 0}, {"h8", "a2", 0}, {"e4", "e4", 0}, {"b1", "d4", 0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "-" + c.b);
        EXPECT_EQ(squareRelation[sq(c.b) - sq(c.a)], c.expected);
        EXPECT_EQ(squareRelation[sq(c.a) - sq(c.b)], c.expected);
    }
}

TEST_F(TablesTest, SquareDistanceIsTheKingDistance) {
    const PairCase cases[] = {
        {"a1", "h8", 7}, {"e4", "e4", 0}, {"b1", "a3", 2}, {"h1", "a2", 7}, {"a8", "h1", 7},
        {"d4", "e5", 1}, {"g2", "g7", 5}, {"c3", "f4", 3}, {"h8", "h7", 1}, {"a1", "b8", 7},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "-" + c.b);
        EXPECT_EQ(squareDistance[sq(c.b) - sq(c.a)], c.expected);
        EXPECT_EQ(squareDistance[sq(c.a) - sq(c.b)], c.expected);
    }
}

TEST_F(TablesTest, ScaleCurveHasItsValuesAndRisesStrictly) {
    const std::pair<int, int> values[] = {{0, 0},     {10, 10},   {50, 68},   {100, 217},
                                          {150, 462}, {200, 742}, {254, 928}, {255, 929}};
    for (const auto& [index, value] : values) {
        SCOPED_TRACE(index);
        EXPECT_EQ(scaleCurve[index], value);
    }
    for (int j = 1; j < 256; ++j) EXPECT_GT(scaleCurve[j], scaleCurve[j - 1]) << "entry " << j;
}

struct PieceSquareCase {
    int piece;
    int colour;
    const char* square;
    int expected;
};

TEST_F(TablesTest, PieceSquareValuesForBothColours) {
    const PieceSquareCase cases[] = {
        // Computed blocks: one point more on the opponent's half.
        {Knight, White, "e4", 20}, {Knight, White, "e5", 21}, {Knight, Black, "e5", 20}, {Knight, Black, "e4", 21},
        {Knight, White, "d3", 18}, {Knight, White, "d6", 19}, {Knight, Black, "d6", 18}, {Knight, Black, "d3", 19},
        {Knight, White, "a8", 1},  {Knight, Black, "a1", 1},  {Knight, White, "b7", 13}, {Knight, Black, "b2", 13},
        {King, White, "g1", 1},    {King, White, "g8", 2},    {King, Black, "g8", 1},    {King, Black, "c1", 3},
        {Queen, White, "d4", 5},   {Queen, Black, "d4", 6},   {Queen, White, "c8", 2},   {Queen, Black, "c8", 1},
        {Bishop, White, "c1", 4},  {Bishop, Black, "c8", 4},  {Bishop, Black, "c1", 5},  {Bishop, White, "d5", 13},
        // Fixed rook grid, read upside down for Black.
        {Rook, White, "a1", 0},    {Rook, White, "b1", 1},    {Rook, White, "d7", 5},    {Rook, White, "c3", 3},
        {Rook, Black, "a8", 0},    {Rook, Black, "b8", 1},    {Rook, Black, "d2", 5},    {Rook, Black, "c6", 3},
        // Fixed pawn grid, not symmetric between the c- and f-files.
        {Pawn, White, "d2", -7},   {Pawn, White, "c4", 18},   {Pawn, White, "f4", 16},   {Pawn, White, "c3", 12},
        {Pawn, White, "f3", 4},    {Pawn, White, "e7", 32},   {Pawn, White, "a5", 6},
        {Pawn, Black, "d7", -7},   {Pawn, Black, "c5", 18},   {Pawn, Black, "f5", 16},   {Pawn, Black, "c6", 12},
        {Pawn, Black, "f6", 4},    {Pawn, Black, "e2", 32},   {Pawn, Black, "a4", 6},
    };
    for (const PieceSquareCase& c : cases) {
        SCOPED_TRACE(std::string("piece ") + std::to_string(c.piece) + (c.colour == White ? " white " : " black ") +
                     c.square);
        EXPECT_EQ(pieceSquare[c.piece][c.colour][sq(c.square)], c.expected);
    }
}

TEST_F(TablesTest, BuildingTheTablesPrintsNothingAndGivesTheSameKeys) {
    const std::uint64_t key = computeHashKey();
    EXPECT_EQ(captureStdout([] { initTables(); }), "");
    EXPECT_EQ(computeHashKey(), key);
}

// The book's stored keys were computed from these values; a stray edit must show here first.
TEST_F(TablesTest, RandomTableIsPinned) {
    EXPECT_EQ(randomTable.front(), 0x474550A4A46E2CA6ull);
    EXPECT_EQ(randomTable.back(), 0x24CCE928FC3921A5ull);
}

TEST_F(TablesTest, KeysInUseAreDistinctAndNonZero) {
    std::set<std::uint64_t> keys;
    int count = 0;
    const auto add = [&](std::uint64_t key) {
        EXPECT_NE(key, 0u);
        keys.insert(key);
        ++count;
    };
    for (int colour = White; colour <= Black; ++colour)
        for (int piece = King; piece <= Pawn; ++piece)
            for (int square = 0; square < 128; ++square)
                if (onBoard(square)) add(pieceKeys[colour][piece][square]);
    for (std::uint64_t key : castleKeys) add(key);
    add(epKeys[0]);
    for (int file = 0; file < 8; ++file) {
        add(epKeys[sq("a3") + file]);
        add(epKeys[sq("a6") + file]);
    }
    EXPECT_EQ(count, 768 + 16 + 17);
    EXPECT_EQ(static_cast<int>(keys.size()), count);
}

TEST_F(TablesTest, SideToMoveComplementsTheKey) {
    const char* boards[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
        "4k3/8/8/8/8/8/8/4K3",
    };
    for (const char* board : boards) {
        SCOPED_TRACE(board);
        setPosition((std::string(board) + " w - -").c_str());
        const std::uint64_t white = position.hashKey;
        EXPECT_EQ(computeHashKey(), white);
        setPosition((std::string(board) + " b - -").c_str());
        EXPECT_EQ(position.hashKey, ~white);
        EXPECT_EQ(computeHashKey(), ~white);
    }
}

TEST_F(TablesTest, CastlingRightsAndEnPassantSquareTakePartInTheKey) {
    static const char* const rights[16] = {"-",  "K",  "Q",  "KQ",  "k",  "Kk",  "Qk",  "KQk",
                                           "q",  "Kq", "Qq", "KQq", "kq", "Kkq", "Qkq", "KQkq"};
    std::set<std::uint64_t> keys;
    for (const char* right : rights) {
        setPosition((std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + right + " -").c_str());
        keys.insert(position.hashKey);
    }
    EXPECT_EQ(keys.size(), 16u);

    // Two usable en-passant squares and none: three keys for one board.
    setPosition("4k3/8/8/3pPp2/8/8/8/4K3 w - d6");
    ASSERT_EQ(position.epSquare, sq("d6"));
    const std::uint64_t onD6 = position.hashKey;
    setPosition("4k3/8/8/3pPp2/8/8/8/4K3 w - f6");
    ASSERT_EQ(position.epSquare, sq("f6"));
    const std::uint64_t onF6 = position.hashKey;
    setPosition("4k3/8/8/3pPp2/8/8/8/4K3 w - -");
    const std::uint64_t none = position.hashKey;
    EXPECT_NE(onD6, none);
    EXPECT_NE(onF6, none);
    EXPECT_NE(onD6, onF6);
}

}  // namespace
