// SPDX-License-Identifier: GPL-3.0-or-later
// The capture generator of the quiescence search: captures, queen promotions, en passant and castling only,
// with its own bonus for a capturing piece that stands attacked.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "move_list_helpers.h"

namespace {

using namespace movegen_test;

using CapturesTest = MovegenTest;

struct ExpectedMove {
    const char* from;
    const char* to;
    int kind;
    int base;
};

static void expectCaptureList(const std::vector<ExpectedMove>& expected) {
    const std::vector<Move> list = currentList();
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ExpectedMove& e = expected[i];
        const Move wanted = moveOf(e.from, e.to, e.kind);
        EXPECT_TRUE(sameMove(list[i], wanted)) << "entry " << i << ": " << describe(list[i]);
        const int gain = e.kind > CapturePromoteQueen ? squareGain(wanted.from, wanted.to) : 0;
        EXPECT_EQ(list[i].score, e.base + gain) << describe(list[i]);
    }
}

TEST_F(CapturesTest, NothingToTakePromoteOrCastleGivesAnEmptyList) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // rights, but the squares are occupied
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
        "3r4/3P4/8/8/8/8/8/K6k w - -",  // a blocked pawn on the seventh rank
        "4k3/8/8/3p4/8/3P4/8/R3K2R w - -",
        "4k3/8/8/3Pp3/8/8/8/4K3 w - -",  // no en-passant square
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        generateMoves();
        EXPECT_FALSE(currentList().empty());
        gencap();
        EXPECT_EQ(listEnd(), listBegin());
    }
}

TEST_F(CapturesTest, CastlingIsPartOfTheList) {
    setPosition("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq -");
    gencap();
    expectCaptureList({{"e1", "g1", CastleKingSide, 13}, {"e1", "c1", CastleQueenSide, 13}});
    setPosition("r3k2r/p6p/8/8/8/8/P6P/R3K2R b Kq -");
    gencap();
    expectCaptureList({{"e8", "c8", CastleQueenSide, 13}});
    // The same conditions as the full generator: f1 attacked, b1 attacked.
    setPosition("1r2kr2/8/8/8/8/8/8/R3K2R w KQ -");
    gencap();
    expectCaptureList({{"e1", "c1", CastleQueenSide, 13}});
    // Chess960: the king's destination, whether or not it moves, and whatever file its rook starts on.
    setChess960(true);
    setPosition("r5kr/p6p/8/8/8/8/P6P/R5KR b HAha -");
    gencap();
    expectCaptureList({{"g8", "g8", CastleKingSide, 13}, {"g8", "c8", CastleQueenSide, 13}});
    setPosition("1rk3r1/1p4p1/8/8/8/8/1P4P1/1RK3R1 w GBgb -");
    gencap();
    expectCaptureList({{"c1", "g1", CastleKingSide, 13}, {"c1", "c1", CastleQueenSide, 13}});
}

TEST_F(CapturesTest, PawnPromotesOnlyToAQueen) {
    struct Case {
        const char* fen;
        std::vector<ExpectedMove> moves;
    };
    const Case cases[] = {
        {"3nr3/3P4/8/8/8/8/8/K6k w - -", {{"d7", "e8", CapturePromoteQueen, 500 + 14 + 150 + 875}}},
        {"3nr2r/3P4/8/8/8/8/8/K6k w - -", {{"d7", "e8", CapturePromoteQueen, 500 + 14 + 150 + 875 - 66}}},
        {"2n1r3/3P4/8/8/8/8/8/K6k w - -",
         {{"d7", "d8", PromoteQueen, 875},
          {"d7", "c8", CapturePromoteQueen, 325 + 14 + 150 + 875 - 66},  // the e8 rook covers c8
          {"d7", "e8", CapturePromoteQueen, 500 + 14 + 150 + 875}}},
        {"7k/3P4/8/8/8/8/8/K7 w - -", {{"d7", "d8", PromoteQueen, 875}}},
        {"k7/8/8/8/8/8/3p4/7K b - -", {{"d2", "d1", PromoteQueen, 875}}},
        {"k6K/8/8/8/8/8/3p4/2RNR3 b - -",
         {{"d2", "e1", CapturePromoteQueen, 500 + 14 + 150 + 875}, {"d2", "c1", CapturePromoteQueen, 1539}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        gencap();
        expectCaptureList(c.moves);
    }
}

TEST_F(CapturesTest, NoBonusForACapturingPieceOnASafeSquare) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int gencapScore;
        int fullScore;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/2r5/8/1N2K3 w - -", "b1", "c3", 500 + 150, 500 + 150 + 2},
        {"4k3/8/8/8/3p4/2r5/8/1N2K3 w - -", "b1", "c3", 500 + 150 - 216, 500 + 150 + 2 - 216},
        {"1r2k3/8/8/8/3p4/2r5/8/1N2K3 w - -", "b1", "c3", 500 + 150 + 15 - 216, 500 + 150 + 15 - 216},
        {"4k3/8/8/8/8/8/3n4/2B1K3 w - -", "c1", "d2", 325 + 150, 325 + 150 + 2},
        {"4k3/8/1p6/b7/8/8/8/R6K w - -", "a1", "a5", 325 + 150 - 332, 325 + 150 + 1 - 332},
        {"4k3/8/1p6/q7/8/8/8/R6K w - -", "a1", "a5", 975 + 150 + 40 - 332, 975 + 150 + 40 - 332},
        {"3rk3/8/8/8/8/8/8/3QK3 w - -", "d1", "d8", 500 + 150 + 90 - 650, 500 + 150 + 90 - 650},
        {"4k3/8/8/8/8/8/8/b2QK3 w - -", "d1", "a1", 325 + 150, 325 + 150},
        {"r3k3/8/8/8/8/8/8/N3K3 b - -", "a8", "a1", 325 + 150, 325 + 150 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        gencap();
        const std::vector<Move> captures = currentList();
        const Move wanted = moveOf(c.from, c.to, Capture);
        const Move* found = findMove(captures, wanted);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->score, c.gencapScore);
        generateMoves();
        const std::vector<Move> all = currentList();
        found = findMove(all, wanted);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->score, c.fullScore);
    }
}

TEST_F(CapturesTest, KingCapturesUndefendedPiecesOnly) {
    struct Case {
        const char* fen;
        std::vector<ExpectedMove> moves;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/3n4/4K3 w - -", {{"e1", "d2", Capture, 325 + 150}}},
        {"4k3/3N4/8/8/8/8/8/4K3 b - -", {{"e8", "d7", Capture, 325 + 150}}},
        {"4k3/8/8/8/8/8/4q3/4K3 w - -", {{"e1", "e2", Capture, 975 + 150}}},
        {"4k3/4Q3/8/8/8/8/8/4K3 b - -", {{"e8", "e7", Capture, 975 + 150}}},
        {"4k3/8/8/8/8/8/3rq3/4K3 w - -", {}},  // each piece defends the other
        {"4k3/8/8/8/8/4b3/3n4/4K3 w - -", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        gencap();
        expectCaptureList(c.moves);
    }
}

TEST_F(CapturesTest, EnPassantScoresLikeTheFullGenerator) {
    struct Case {
        const char* fen;
        ExpectedMove move;
    };
    const Case cases[] = {
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", {"d5", "e6", EnPassant, 250}},
        {"8/5k2/8/3Pp3/8/8/8/4K3 w - e6", {"d5", "e6", EnPassant, 184}},
        {"4k3/8/8/8/3pP3/8/5K2/8 b - e3", {"d4", "e3", EnPassant, 184}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        gencap();
        expectCaptureList({c.move});
    }
}

// The capture generator's list is the full generator's list without its quiet moves, pushes and
// under-promotions, in the same order. The capture generator reads the captures of sliders and knights off
// the attack map while the full generator walks their rays, so the two are compared along random games
// (pins, checks, batteries, promotions, en passant) from each position.
TEST_F(CapturesTest, SameOrderAsTheFullListWithoutQuietMoves) {
    std::vector<std::string> fens;
    std::ifstream file(testDataPath("perft.epd"));
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    ASSERT_EQ(fens.size(), 7u);
    fens.push_back("r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq -");
    fens.push_back("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -");
    fens.push_back("8/8/1k6/2b5/2pP4/8/5K2/8 b - d3");
    std::mt19937 random(7);
    int compared = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 20; ++game) {
            setPosition(fen.c_str());
            for (int ply = 0; ply < 40; ++ply) {
                SCOPED_TRACE(currentFen());
                generateMoves();
                const std::vector<Move> all = currentList();
                std::vector<Move> expected;
                for (const Move& m : all)
                    if (m.kind <= CastleQueenSide) expected.push_back(m);
                gencap();
                const std::vector<Move> captures = currentList();
                ASSERT_EQ(captures.size(), expected.size());
                for (std::size_t i = 0; i < captures.size(); ++i)
                    ASSERT_TRUE(sameMove(captures[i], expected[i]))
                        << describe(captures[i]) << " vs " << describe(expected[i]);
                compared += 1;

                // On with a random legal move, captures more often than not so that pieces come off.
                std::vector<Move> order = all;
                std::shuffle(order.begin(), order.end(), random);
                std::stable_partition(order.begin(), order.end(),
                                      [&](const Move& m) { return m.kind <= CastleQueenSide && random() % 3 != 0; });
                bool moved = false;
                for (const Move& m : order)
                    if ((moved = makeMove(m))) break;
                if (!moved) break;
            }
        }
    }
    EXPECT_GT(compared, 5000);
}

}  // namespace
