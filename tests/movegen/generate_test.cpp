// SPDX-License-Identifier: GPL-3.0-or-later
// The full generator: which moves it offers, in which order, and the base scores it reads off the attack map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "move_list_helpers.h"

namespace {

using namespace movegen_test;

using GenerateTest = MovegenTest;

struct ExpectedMove {
    const char* from;
    const char* to;
    int kind;
    int base;  // the generator's score before addMove's history and piece-square terms
};

// Checks the whole list of the current ply, in order. Non-captures get the piece-square gain (history is empty).
static void expectList(const std::vector<ExpectedMove>& expected) {
    const std::vector<Move> list = currentList();
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ExpectedMove& e = expected[i];
        SCOPED_TRACE(std::string("entry ") + std::to_string(i) + ": " + e.from + e.to);
        const Move wanted = moveOf(e.from, e.to, e.kind);
        EXPECT_TRUE(sameMove(list[i], wanted)) << describe(list[i]);
        const int gain = e.kind > CapturePromoteQueen ? squareGain(wanted.from, wanted.to) : 0;
        EXPECT_EQ(list[i].score, e.base + gain);
    }
}

TEST_F(GenerateTest, StartPositionInSlotOrderWithBaseScores) {
    // White: pawns in slots 1..8 (a..h), then the knights in the slots set-up gave them: g1 (slot 10) before
    // b1 (slot 14). Knight jumps in table order. Black's pawns run a..h too, its knights g8 then b8.
    static const char* const files[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    struct Side {
        const char* fen;
        const char* second;
        const char* third;
        const char* fourth;
        std::vector<ExpectedMove> knights;
    };
    const Side sides[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "2", "3", "4",
         {{"g1", "f3", Quiet, 2}, {"g1", "h3", Quiet, 2}, {"b1", "a3", Quiet, 2}, {"b1", "c3", Quiet, 2}}},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", "7", "6", "5",
         {{"g8", "h6", Quiet, 2}, {"g8", "f6", Quiet, 2}, {"b8", "c6", Quiet, 2}, {"b8", "a6", Quiet, 2}}},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.fen);
        setPosition(s.fen);
        std::vector<std::string> names;  // keeps the square names alive for the table below
        for (const char* f : files) {
            names.push_back(std::string(f) + s.second);
            names.push_back(std::string(f) + s.fourth);
            names.push_back(std::string(f) + s.third);
        }
        std::vector<ExpectedMove> expected;
        for (std::size_t i = 0; i < names.size(); i += 3) {
            expected.push_back({names[i].c_str(), names[i + 1].c_str(), PawnDoublePush, 4});
            expected.push_back({names[i].c_str(), names[i + 2].c_str(), PawnPush, 3});
        }
        expected.insert(expected.end(), s.knights.begin(), s.knights.end());
        generateMoves();
        expectList(expected);
    }
}

TEST_F(GenerateTest, SliderRaysInTableOrderNearestFirst) {
    setPosition("1k6/8/8/8/3Q4/8/7K/8 w - -");
    generateMoves();
    const std::vector<Move> queen = movesFrom(currentList(), sq("d4"));
    // Diagonals -17, -15, +17, +15, then straights -1, -16, +1, +16.
    const char* const targets[] = {"c5", "b6", "a7", "e5", "f6", "g7", "h8", "e3", "f2", "g1", "c3", "b2", "a1",
                                   "c4", "b4", "a4", "d5", "d6", "d7", "d8", "e4", "f4", "g4", "h4", "d3", "d2",
                                   "d1"};
    ASSERT_EQ(queen.size(), std::size(targets));
    for (std::size_t i = 0; i < queen.size(); ++i) {
        EXPECT_EQ(queen[i].to, sq(targets[i])) << "entry " << i;
        EXPECT_EQ(queen[i].kind, Quiet);
    }
}

TEST_F(GenerateTest, BlockedPawnOnItsSeventhRankHasNoMoves) {
    struct Case {
        const char* fen;
        const char* pawn;
    };
    const Case cases[] = {
        {"3r4/3P4/8/8/8/8/8/K6k w - -", "d7"},
        {"3N3k/3P4/8/8/8/8/8/K7 w - -", "d7"},
        {"k6K/8/8/8/8/8/3p4/3R4 b - -", "d2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        const std::vector<Move> list = currentList();
        EXPECT_FALSE(list.empty());  // the king still moves
        EXPECT_TRUE(movesFrom(list, sq(c.pawn)).empty());
    }
}

TEST_F(GenerateTest, CaptureOntoLastRankGivesFourPromotionsQueenFirst) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int queenScore;  // victim + 14 + 150 + 875, less 66 on an attacked square
    };
    const Case cases[] = {
        {"3nr3/3P4/8/8/8/8/8/K6k w - -", "d7", "e8", 500 + 14 + 150 + 875},
        {"3nr2r/3P4/8/8/8/8/8/K6k w - -", "d7", "e8", 500 + 14 + 150 + 875 - 66},
        {"3nq3/3P4/8/8/8/8/8/K6k w - -", "d7", "e8", 975 + 14 + 150 + 875},
        {"k6K/8/8/8/8/8/3p4/3NR3 b - -", "d2", "e1", 500 + 14 + 150 + 875},
        {"k6K/8/8/8/8/8/3p4/3NR2R b - -", "d2", "e1", 500 + 14 + 150 + 875 - 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        const std::vector<Move> pawn = movesFrom(currentList(), sq(c.from));
        const int kinds[] = {CapturePromoteQueen, CapturePromoteRook, CapturePromoteBishop, CapturePromoteKnight};
        ASSERT_EQ(pawn.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(sameMove(pawn[i], moveOf(c.from, c.to, kinds[i]))) << describe(pawn[i]);
        EXPECT_EQ(pawn[0].score, c.queenScore);
        const int gain = squareGain(sq(c.from), sq(c.to));
        for (int i = 1; i < 4; ++i) EXPECT_EQ(pawn[i].score, -20 + gain) << describe(pawn[i]);
    }
}

TEST_F(GenerateTest, PromotionPushesQueenFirstThenUnderPromotions) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"7k/3P4/8/8/8/8/8/K7 w - -", "d7", "d8"},
        {"k7/8/8/8/8/8/3p4/7K b - -", "d2", "d1"},
    };
    const int kinds[] = {PromoteQueen, PromoteRook, PromoteBishop, PromoteKnight};
    const int bases[] = {875, -20, -20, -20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        const std::vector<Move> pawn = movesFrom(currentList(), sq(c.from));
        ASSERT_EQ(pawn.size(), 4u);
        const int gain = squareGain(sq(c.from), sq(c.to));
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(sameMove(pawn[k], moveOf(c.from, c.to, kinds[k]))) << describe(pawn[k]);
            EXPECT_EQ(pawn[k].score, bases[k] + gain);
        }
    }
}

TEST_F(GenerateTest, PawnPushAndCaptureScores) {
    struct Case {
        const char* fen;
        const char* pawn;
        std::vector<ExpectedMove> pawnMoves;  // every move of that pawn, in order
    };
    const Case cases[] = {
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", "e5", {{"e5", "e6", PawnPush, 3}}},
        {"4k3/8/4P3/8/8/8/8/4K3 w - -", "e6", {{"e6", "e7", PawnPush, 14}}},
        {"4k3/8/8/8/4p3/8/8/4K3 b - -", "e4", {{"e4", "e3", PawnPush, 3}}},
        {"4k3/8/8/8/8/4p3/8/4K3 b - -", "e3", {{"e3", "e2", PawnPush, 14}}},
        // Only from the second rank does a pawn jump two squares.
        {"4k3/8/8/8/8/P7/8/4K3 w - -", "a3", {{"a3", "a4", PawnPush, 3}}},
        {"4k3/8/p7/8/8/8/8/4K3 b - -", "a6", {{"a6", "a5", PawnPush, 3}}},
        {"4k3/p7/8/8/8/8/8/4K3 b - -", "a7", {{"a7", "a5", PawnDoublePush, 4}, {"a7", "a6", PawnPush, 3}}},
        {"4k3/p7/n7/8/8/8/8/4K3 b - -", "a7", {}},
        // Lower file first for White; the victims' values; a defended victim costs 66. The e5 pawn keeps
        // the rook's ray off f5.
        {"4k3/8/8/3rpn2/4P3/8/8/4K3 w - -", "e4",
         {{"e4", "d5", Capture, 500 + 3 + 150}, {"e4", "f5", Capture, 325 + 3 + 150}}},
        {"4k3/8/2p5/3rpn2/4P3/8/8/4K3 w - -", "e4",
         {{"e4", "d5", Capture, 500 + 3 + 150 - 66}, {"e4", "f5", Capture, 325 + 3 + 150}}},
        // On the sixth rank the advance term is 14; d7 is next to the black king.
        {"4k3/3r4/4P3/8/8/8/8/4K3 w - -", "e6",
         {{"e6", "e7", PawnPush, 14}, {"e6", "d7", Capture, 500 + 14 + 150 - 66}}},
        // Higher file first for Black: the rook on f4, then the queen on d4; the pawn is blocked.
        {"4k3/8/8/4p3/3QPR2/8/8/4K3 b - -", "e5",
         {{"e5", "f4", Capture, 500 + 3 + 150}, {"e5", "d4", Capture, 975 + 3 + 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        const std::vector<Move> pawn = movesFrom(currentList(), sq(c.pawn));
        ASSERT_EQ(pawn.size(), c.pawnMoves.size());
        for (std::size_t i = 0; i < pawn.size(); ++i) {
            const ExpectedMove& e = c.pawnMoves[i];
            const Move wanted = moveOf(e.from, e.to, e.kind);
            EXPECT_TRUE(sameMove(pawn[i], wanted)) << describe(pawn[i]);
            const int gain = e.kind > CapturePromoteQueen ? squareGain(wanted.from, wanted.to) : 0;
            EXPECT_EQ(pawn[i].score, e.base + gain) << describe(pawn[i]);
        }
    }
}

TEST_F(GenerateTest, EnPassantOnlyOntoADiagonalTarget) {
    struct Case {
        const char* fen;
        const char* pawn;
        bool offered;
        int score;  // 250, or 184 when the en-passant square is attacked
    };
    const Case cases[] = {
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "d5", true, 250},
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6", "f5", true, 250},
        {"8/5k2/8/3Pp3/8/8/8/4K3 w - e6", "d5", true, 184},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4", true, 250},
        {"4k3/8/8/8/3pP3/8/5K2/8 b - e3", "d4", true, 184},
        {"4k3/8/8/1P2p3/8/8/8/4K3 w - e6", "b5", false, 0},
        {"4k3/8/8/4p3/3P4/8/8/4K3 w - e6", "d4", false, 0},  // e6 is no diagonal target of d4
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - -", "d5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        std::vector<Move> enPassant;
        for (const Move& m : currentList())
            if (m.kind == EnPassant) enPassant.push_back(m);
        if (!c.offered) {
            EXPECT_TRUE(enPassant.empty());
            continue;
        }
        ASSERT_EQ(enPassant.size(), 1u);
        EXPECT_EQ(enPassant[0].from, sq(c.pawn));
        EXPECT_EQ(enPassant[0].to, position.epSquare);
        EXPECT_EQ(enPassant[0].score, c.score);
    }
}

TEST_F(GenerateTest, CheckedKingGetsTheSquareBehindButNotTheOneInFront) {
    struct Case {
        const char* fen;
        const char* king;
        const char* front;   // on the checking ray: attacked, never offered
        const char* behind;  // the ray stops at the king, so this looks safe; makeMove refuses it
    };
    const Case cases[] = {
        {"4r2k/8/8/8/4K3/8/8/8 w - -", "e4", "e5", "e3"},
        {"7k/8/5b2/8/3K4/8/8/8 w - -", "d4", "e5", "c3"},
        {"8/8/8/4k3/8/8/8/K3R3 b - -", "e5", "e4", "e6"},
        {"8/8/8/8/8/2k5/8/Q6K b - -", "c3", "b2", "d4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        ASSERT_TRUE(inCheck());
        generateMoves();
        const std::vector<Move> list = currentList();
        for (const Move& m : list) EXPECT_FALSE(m.from == sq(c.king) && m.to == sq(c.front)) << describe(m);
        const Move* behind = findMove(list, moveOf(c.king, c.behind, Quiet));
        ASSERT_NE(behind, nullptr);
        EXPECT_EQ(behind->score, -4 + squareGain(behind->from, behind->to));
        const std::string fen = currentFen();
        const std::uint64_t key = position.hashKey;
        EXPECT_FALSE(makeMove(*behind));
        EXPECT_EQ(currentFen(), fen);
        EXPECT_EQ(position.hashKey, key);
        EXPECT_EQ(position.undoCount, 1);
        EXPECT_EQ(position.ply, 1);
    }
}

TEST_F(GenerateTest, CastlingNeedsRightsEmptySquaresAndSafeKingPath) {
    struct Case {
        const char* fen;
        bool kingSide;
        bool queenSide;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},  // a1 and h1 attacked: only the king path counts
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", true, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qk -", false, true},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", false, false},  // in check
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", false, true},    // f1 attacked
        {"4k1r1/8/8/8/8/8/8/R3K2R w KQ -", false, true},   // g1 attacked
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", true, false},    // d1 attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", true, false},   // c1 attacked
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},    // only b1 attacked
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", true, false},    // b1 occupied
        {"4k3/8/8/8/8/8/8/R1B1K2R w KQ -", true, false},   // c1 occupied
        {"4k3/8/8/8/8/8/8/R2QK2R w KQ -", true, false},    // d1 occupied
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ -", false, true},    // f1 occupied
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ -", false, true},    // g1 occupied
        {"4k3/8/8/8/8/8/8/R3K1nR w KQ -", false, true},    // g1 holds an enemy knight
        {"r3k2r/8/8/8/8/8/8/4K3 b kq -", true, true},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq -", false, true},    // f8 attacked
        {"r3k2r/8/8/8/8/8/8/2R1K3 b kq -", true, false},   // c8 attacked
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq -", true, true},    // only b8 attacked
        {"rn2k2r/8/8/8/8/8/8/4K3 b kq -", true, false},    // b8 occupied
        {"r3k2r/8/8/8/8/8/8/4R1K1 b kq -", false, false},  // in check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        const std::vector<Move> list = currentList();
        const bool white = position.side == White;
        const int king = white ? sq("e1") : sq("e8");
        const Move kingSide = moveOf(king, white ? sq("g1") : sq("g8"), CastleKingSide);
        const Move queenSide = moveOf(king, white ? sq("c1") : sq("c8"), CastleQueenSide);
        int castles = 0;
        for (const Move& m : list) castles += m.kind == CastleKingSide || m.kind == CastleQueenSide;
        EXPECT_EQ(castles, int(c.kingSide) + int(c.queenSide));
        const Move* found = findMove(list, kingSide);
        EXPECT_EQ(found != nullptr, c.kingSide);
        if (found) {
            EXPECT_EQ(found->score, 13 + squareGain(kingSide.from, kingSide.to));
        }
        found = findMove(list, queenSide);
        EXPECT_EQ(found != nullptr, c.queenSide);
        if (found) {
            EXPECT_EQ(found->score, 13 + squareGain(queenSide.from, queenSide.to));
        }
        // King side before queen side, and both after the king's steps.
        if (c.kingSide && c.queenSide) {
            const std::vector<Move> kingMoves = movesFrom(list, king);
            ASSERT_GE(kingMoves.size(), 2u);
            EXPECT_TRUE(sameMove(kingMoves[kingMoves.size() - 2], kingSide));
            EXPECT_TRUE(sameMove(kingMoves.back(), queenSide));
        }
    }
}

TEST_F(GenerateTest, KingStepsAvoidAttackedSquaresAndScoreCaptures) {
    struct Case {
        const char* fen;
        std::vector<ExpectedMove> kingMoves;
    };
    const Case cases[] = {
        // Steps -17, -15, +17, +15, -1, -16, +1, +16; f1 is covered by the knight.
        {"4k3/8/8/8/8/8/3n4/4K3 w - -",
         {{"e1", "d2", Capture, 325 + 150}, {"e1", "f2", Quiet, -4}, {"e1", "d1", Quiet, -4}, {"e1", "e2", Quiet, -4}}},
        // The bishop defends the knight and covers f2.
        {"4k3/8/8/8/8/4b3/3n4/4K3 w - -", {{"e1", "d1", Quiet, -4}, {"e1", "e2", Quiet, -4}}},
        {"4k3/3R4/8/8/8/8/8/4K3 b - -",
         {{"e8", "d7", Capture, 500 + 150}, {"e8", "f8", Quiet, -4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        generateMoves();
        const std::vector<Move> king = movesFrom(currentList(), position.pieceList[position.side][0]);
        ASSERT_EQ(king.size(), c.kingMoves.size());
        for (std::size_t i = 0; i < king.size(); ++i) {
            const ExpectedMove& e = c.kingMoves[i];
            const Move wanted = moveOf(e.from, e.to, e.kind);
            EXPECT_TRUE(sameMove(king[i], wanted)) << describe(king[i]);
            const int gain = e.kind > CapturePromoteQueen ? squareGain(wanted.from, wanted.to) : 0;
            EXPECT_EQ(king[i].score, e.base + gain) << describe(king[i]);
        }
    }
}

TEST_F(GenerateTest, PieceScoresReadTheAttackMap) {
    struct Case {
        const char* fen;
        ExpectedMove move;
    };
    const Case cases[] = {
        // Knight: +2 from a safe square, +15 from an attacked one, -216 onto an attacked square.
        {"4k3/8/8/8/8/8/8/1N2K3 w - -", {"b1", "c3", Quiet, 2}},
        {"1r2k3/8/8/8/8/8/8/1N2K3 w - -", {"b1", "c3", Quiet, 15}},
        {"4k3/8/8/8/3p4/8/8/1N2K3 w - -", {"b1", "c3", Quiet, 2 - 216}},
        {"1r2k3/8/8/8/3p4/8/8/1N2K3 w - -", {"b1", "c3", Quiet, 15 - 216}},
        {"4k3/8/8/8/8/2r5/8/1N2K3 w - -", {"b1", "c3", Capture, 500 + 150 + 2}},
        {"4k3/8/8/8/3p4/2r5/8/1N2K3 w - -", {"b1", "c3", Capture, 500 + 150 + 2 - 216}},
        {"1r2k3/8/8/8/3p4/2r5/8/1N2K3 w - -", {"b1", "c3", Capture, 500 + 150 + 15 - 216}},
        // Bishop: the knight's constants.
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", {"c1", "d2", Quiet, 2}},
        {"2r1k3/8/8/8/8/8/8/2B1K3 w - -", {"c1", "d2", Quiet, 15}},
        {"4k3/8/8/8/8/4p3/8/2B1K3 w - -", {"c1", "d2", Quiet, 2 - 216}},
        {"4k3/8/8/8/8/8/3n4/2B1K3 w - -", {"c1", "d2", Capture, 325 + 150 + 2}},
        // Rook: +1, +40, -332.
        {"4k3/8/8/8/8/8/8/R3K3 w - -", {"a1", "a2", Quiet, 1}},
        {"4k2b/8/8/8/8/8/8/R3K3 w - -", {"a1", "a2", Quiet, 40}},
        {"4k3/8/1p6/8/8/8/8/R3K3 w - -", {"a1", "a5", Quiet, 1 - 332}},
        {"4k3/8/1p6/b7/8/8/8/R6K w - -", {"a1", "a5", Capture, 325 + 150 + 1 - 332}},
        {"4k3/8/1p6/q7/8/8/8/R6K w - -", {"a1", "a5", Capture, 975 + 150 + 40 - 332}},
        // Queen: 0, +90, -650.
        {"4k3/8/8/8/8/8/8/3QK3 w - -", {"d1", "d2", Quiet, 0}},
        {"3rk3/8/8/8/8/8/8/3QK3 w - -", {"d1", "c2", Quiet, 90}},
        {"3rk3/8/8/8/8/8/8/3QK3 w - -", {"d1", "d2", Quiet, 90 - 650}},
        {"3rk3/8/8/8/8/8/8/3QK3 w - -", {"d1", "d8", Capture, 500 + 150 + 90 - 650}},
        {"4k3/8/8/8/8/8/8/b2QK3 w - -", {"d1", "a1", Capture, 325 + 150}},
        // Black reads the other half of the map.
        {"1n2k3/8/8/8/8/8/8/1R2K3 b - -", {"b8", "c6", Quiet, 15}},
        {"1n2k3/8/8/3P4/8/8/8/4K3 b - -", {"b8", "c6", Quiet, 2 - 216}},
        {"r3k3/8/8/8/8/8/8/N3K3 b - -", {"a8", "a1", Capture, 325 + 150 + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SCOPED_TRACE(std::string(c.move.from) + c.move.to);
        setPosition(c.fen);
        generateMoves();
        const Move wanted = moveOf(c.move.from, c.move.to, c.move.kind);
        const std::vector<Move> list = currentList();
        const Move* found = findMove(list, wanted);
        ASSERT_NE(found, nullptr);
        const int gain = c.move.kind == Quiet ? squareGain(wanted.from, wanted.to) : 0;
        EXPECT_EQ(found->score, c.move.base + gain);
    }
}

// A piece-list slot pointed at an empty square: the generator reports it, shows the board, reads nothing,
// takes nothing back and carries on with the next slot.
struct BrokenSlot {
    const char* fen;
    int colour;
    int slot;
    const char* emptySquare;
    const char* message;
    std::size_t movesLeft;  // the rest of the list, without the moves of the missing piece
};

static void runWithBrokenSlot(const BrokenSlot& b, bool fullGenerator) {
    const int saved = position.pieceList[b.colour][b.slot];
    position.pieceList[b.colour][b.slot] = sq(b.emptySquare);
    const std::string board = captureStdout(displayBoard);
    const std::string fen = currentFen();
    const int undoCount = position.undoCount;
    const int ply = position.ply;

    // Standard input is a pipe holding a key: the diagnostic must leave it there.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int savedInput = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    close(fds[1]);

    const std::string output = captureStdout(fullGenerator ? generateMoves : gencap);

    char byte = 0;
    const ssize_t got = read(0, &byte, 1);
    dup2(savedInput, 0);
    close(savedInput);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(byte, 'x');

    EXPECT_EQ(output, std::string(b.message) + board);
    const std::vector<Move> list = currentList();
    EXPECT_EQ(list.size(), b.movesLeft);
    EXPECT_TRUE(movesFrom(list, sq(b.emptySquare)).empty());
    EXPECT_TRUE(movesFrom(list, saved).empty());
    EXPECT_EQ(position.undoCount, undoCount);
    EXPECT_EQ(position.ply, ply);
    position.pieceList[b.colour][b.slot] = saved;
    EXPECT_EQ(currentFen(), fen);
    EXPECT_TRUE(positionIsConsistent());
}

// Perft's generator must offer exactly the moves of the full one, in the same order; only the scores go.
// Positions with castling, en passant, promotions, checks and pins, with a hash move and killers set.
TEST_F(GenerateTest, UnscoredListHoldsTheSameMovesInTheSameOrder) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "4k3/8/8/8/q7/8/2B5/3K4 w - -",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        generateMoves();
        const std::vector<Move> scored = currentList();
        ASSERT_FALSE(scored.empty());
        ordering.hashMove[position.ply] = scored.back();
        ordering.killer1[position.ply] = scored.front();
        generateMoves();
        const std::vector<Move> ordered = currentList();
        generateMovesUnscored();
        const std::vector<Move> unscored = currentList();
        ASSERT_EQ(unscored.size(), ordered.size());
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            EXPECT_TRUE(sameMove(unscored[i], ordered[i])) << i << ": " << describe(unscored[i]);
            EXPECT_EQ(unscored[i].score, 0) << describe(unscored[i]);
        }
    }
}

TEST_F(GenerateTest, MissingPieceIsReportedAndTheRestStillGenerated) {
    const BrokenSlot cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", White, 1, "a4",
         "ply:1 no white piece[1] to gen moves for at 64 ", 18},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", White, 10, "e4",
         "ply:1 no white piece[10] to gen moves for at 68 ", 18},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", Black, 8, "h5",
         "ply:1 no black piece to gen moves for at 55 ", 18},
    };
    for (const BrokenSlot& b : cases) {
        SCOPED_TRACE(b.message);
        setPosition(b.fen);
        runWithBrokenSlot(b, true);
    }
}

TEST_F(GenerateTest, MissingPieceAboveTheRootTakesNoMoveBack) {
    ASSERT_TRUE(makeMove(moveOf("e2", "e4", PawnDoublePush)));
    ASSERT_EQ(position.ply, 2);
    runWithBrokenSlot({"", Black, 1, "a5", "ply:2 no black piece to gen moves for at 48 ", 18}, true);
    ASSERT_TRUE(makeMove(moveOf("a7", "a6", PawnPush)));
    runWithBrokenSlot({"", White, 8, "h4", "ply:3 no white piece[8] to gen moves for at 71 ", 28}, true);
    EXPECT_EQ(position.undoCount, 3);
}

TEST_F(GenerateTest, CaptureGeneratorReportsAMissingPieceToo) {
    const BrokenSlot cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/R3K2R w KQ -", White, 1, "a4", "ply:1 no white piece to gencap moves for at 64 ",
         2},
        {"r3k2r/8/8/3p4/4P3/8/8/4K3 b kq -", Black, 1, "a4", "ply:1 no black piece to gencap moves for at 64 ", 2},
    };
    for (const BrokenSlot& b : cases) {
        SCOPED_TRACE(b.message);
        setPosition(b.fen);
        runWithBrokenSlot(b, false);
    }
}

}  // namespace
