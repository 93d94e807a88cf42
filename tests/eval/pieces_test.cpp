// SPDX-License-Identifier: GPL-3.0-or-later
// Piece placement and threats, worked out by hand: threats against the side to move, line attacks and
// batteries aimed at the king, tropism, outposts, and which rooks and bishops count as trapped.
#include <gtest/gtest.h>

#include <string>

#include "eval_test_helpers.h"

namespace {

using namespace eval_test;

using PiecesTest = EvalTest;

std::string withSide(std::string fen, char side) {
    fen[fen.find(' ') + 1] = side;
    return fen;
}

TEST_F(PiecesTest, ThreatsChargeTheSideToMoveOnly) {
    struct ThreatCase {
        const char* fen;  // White to move; Black to move must be a position too
        int top, second;  // White's two largest threats
        int charge;       // White's debit for them with White to move
    };
    const ThreatCase cases[] = {
        // An undefended knight attacked by a rook: 3 + 20.
        {"4r1k1/5ppp/8/4N3/8/8/5PPP/6K1 w - -", 3, 0, 23},
        // A knight defended by a pawn but attacked by one: 2 + 20.
        {"6k1/6pp/5p2/4N3/3P4/8/5PPP/6K1 w - -", 2, 0, 22},
        // A defended queen attacked by a bishop: 6 + 20.
        {"6k1/5ppp/1b6/8/3Q4/4P3/5PPP/6K1 w - -", 6, 0, 26},
        // A hanging rook (5) and a knight attacked by a pawn (3): the second one times 40.
        {"3r2k1/5ppp/8/6p1/7N/8/5PPP/3R2K1 w - -", 5, 3, 120},
    };
    for (const ThreatCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(withSide(c.fen, 'b').c_str());
        const int notToMove = pieceTerms().penalty[White];
        setPosition(c.fen);
        const int toMove = pieceTerms().penalty[White];
        EXPECT_EQ(evalScratch.threatTop[White], c.top);
        EXPECT_EQ(evalScratch.threatSecond[White], c.second);
        EXPECT_EQ(toMove - notToMove, c.charge);
    }
}

TEST_F(PiecesTest, InCheckWithAHangingRook) {
    // The check counts 10 and the rook attacked by the bishop 5: two threats cost the second, 5 x 40.
    setPosition("4r1k1/6pp/5b2/8/8/8/6PP/R3K3 w - -");
    const int charged = pieceTerms().penalty[White];
    EXPECT_EQ(evalScratch.threatTop[White], 10);
    EXPECT_EQ(evalScratch.threatSecond[White], 5);
    personality.multiThreatWeight = 0;
    EXPECT_EQ(charged - pieceTerms().penalty[White], 200);
}

TEST_F(PiecesTest, LineAttacksAndBatteries) {
    struct LineCase {
        const char* fen;
        int white, black;  // kingLines
    };
    const LineCase cases[] = {
        // Rook e1 behind queen e2 on the open file to the king on e8 (in check): the rook's walk passes the
        // queen (7), the queen's own walk counts 6.
        {"4k3/8/8/8/8/8/4Q3/4R1K1 b - -", 13, 0},
        // Queen c2 behind bishop d3 on the diagonal to h7 (in check): 7 and 4.
        {"8/7k/8/8/8/3B4/2Q5/6K1 b - -", 11, 0},
        // A knight three squares from the king 4, a pawn two squares from it 1.
        {"6k1/5pp1/7P/4N3/8/8/8/6K1 w - -", 5, 0},
        // A bishop on the king's rank or file walks the diagonal toward the middle of the board, for either
        // colour: f1 -> g2 next to h1, h3 -> g4 -> f5 next to h7. The queens walk to the kings' near
        // squares along the diagonal (e8 -> a4 near a2) or the rank (e2 -> c2 near a1).
        {"4q3/8/8/8/8/8/K7/5B1k w - -", 4, 6},
        {"5b1K/k7/8/8/8/8/8/4Q3 b - -", 6, 4},
        {"8/7k/8/8/8/7B/4q3/K7 w - -", 4, 6},
        {"k7/4Q3/7b/8/8/8/7K/8 b - -", 6, 4},
        // Two rooks on the open file: the back rook passes the front one (7), the front one counts 6.
        {"4k3/8/8/8/8/8/4R3/4R1K1 b - -", 13, 0},
        // An enemy knight on the file ends both walks before the king's near squares; the knight itself is
        // three squares from the white king (4).
        {"4k3/8/8/8/4n3/8/4Q3/4R1K1 b - -", 0, 4},
        // An own bishop is no battery on a file: the rook's walk ends at it.
        {"4k3/8/8/8/8/8/4B3/4R1K1 b - -", 0, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        evaluate();
        EXPECT_EQ(evalScratch.kingLines[White], c.white);
        EXPECT_EQ(evalScratch.kingLines[Black], c.black);
    }
}

TEST_F(PiecesTest, Tropism) {
    // White: queen f6 two from g8 (2 x 12), rook e7 two (12), bishop d5 and knight h5 three (6 each); only
    // the bishop and knight are near their own king (4 from g1: 2 each). Black: queen c2 four from g1
    // (2 x 2); rook f8 beside its king (half of 12) and knight e6 two from it (12).
    setPosition("5rk1/4R3/4nQ2/3B3N/8/8/2q5/6K1 w - -");
    evaluate();
    EXPECT_EQ(evalScratch.kingTropism[White], 48);
    EXPECT_EQ(evalScratch.kingTropism[Black], 4);
    EXPECT_EQ(evalScratch.kingGuard[White], 4);
    EXPECT_EQ(evalScratch.kingGuard[Black], 18);
}

TEST_F(PiecesTest, Outposts) {
    struct OutpostCase {
        const char* fen;
        int colour;
        const char* square;
        int value;
    };
    const OutpostCase cases[] = {
        {"7k/p7/3N4/8/8/8/P7/4K3 w - -", White, "d6", 18},
        // Defended by a pawn: half as much again.
        {"7k/p7/3N4/4P3/8/8/8/4K3 w - -", White, "d6", 27},
        // A Black pawn on c7 could still drive it away; one on c6 cannot. The same for Black with c2.
        {"7k/2p5/3N4/4P3/8/8/8/4K3 w - -", White, "d6", 0},
        {"7k/8/2pN4/4P3/8/8/8/4K3 w - -", White, "d6", 27},
        {"4k3/8/8/8/4p3/3n4/8/7K b - -", Black, "d3", 27},
        {"4k3/8/8/8/4p3/3n4/2P5/7K b - -", Black, "d3", 0},
        // A square the table does not reward.
        {"4k3/p7/1N6/8/8/8/P7/4K3 w - -", White, "b6", 0},
    };
    for (const OutpostCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        evaluate();
        EXPECT_EQ(outpostBonus(c.colour, sq(c.square)), c.value);
    }
}

// How much one weight costs the colour in the piece terms: its net piece sum with the weight as built in,
// less the same with the weight at 0.
int weightEffect(std::int32_t Personality::*weight, int colour) {
    const int with = pieceTerms().net(colour);
    personality.*weight = 0;
    const int without = pieceTerms().net(colour);
    personality = classicPersonality;
    return with - without;
}

TEST_F(PiecesTest, TrappedBoxedAndBlockedPieces) {
    struct TrapCase {
        const char* fen;
        std::int32_t Personality::*weight;
        int colour;
        int effect;
    };
    const TrapCase cases[] = {
        // A rook beside its king toward the corner, on a file with an own pawn, is hemmed in.
        {"r3k3/pppp4/8/8/8/8/7P/6KR w - -", &Personality::trappedRookPenalty, White, -40},
        {"r3k3/pppp4/8/8/8/8/7P/4K2R w - -", &Personality::trappedRookPenalty, White, 0},
        {"r2k4/pppp4/8/8/8/8/P7/R1K5 w - -", &Personality::trappedRookPenalty, White, -40},
        {"r2k4/pppp4/8/8/8/8/P7/RK6 w - -", &Personality::trappedRookPenalty, White, -40},
        {"r2k4/pppp4/8/8/8/8/1P6/KR6 w - -", &Personality::trappedRookPenalty, White, 0},
        {"5k1r/p6p/8/8/8/8/PPPP4/4K3 b - -", &Personality::trappedRookPenalty, Black, -40},
        {"rk6/p1pp4/8/8/8/8/PPPP4/4K3 b - -", &Personality::trappedRookPenalty, Black, -40},
        {"1kr5/p1pp4/8/8/8/8/PPPP4/4K3 b - -", &Personality::trappedRookPenalty, Black, 0},
        // A king on b1, b8 or g8 does not trap a rook on the far side of the board.
        {"r4R2/8/7k/8/8/8/5P2/1K6 w - -", &Personality::trappedRookPenalty, White, 0},
        {"1k6/2p5/8/8/7K/8/5PPP/2r5 b - -", &Personality::trappedRookPenalty, Black, 0},
        {"6k1/5p2/8/8/8/7K/6PP/5r2 b - -", &Personality::trappedRookPenalty, Black, 0},
        // Bishop a7 shut in by b6, which c7 defends; without the defender it is not trapped.
        {"3k4/B1p5/1p6/8/8/8/6PP/6K1 w - -", &Personality::trappedBishopPenalty, White, -100},
        {"3k4/B7/1p6/8/8/8/6PP/6K1 w - -", &Personality::trappedBishopPenalty, White, 0},
        {"6k1/6pp/8/8/8/1P6/b1P5/3K4 b - -", &Personality::trappedBishopPenalty, Black, -100},
        // The start position: both rooks boxed in, both bishops blocked, nothing on an open file.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", &Personality::rookBoxedPenalty, White, -30},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", &Personality::blockedBishopPenalty, Black, -30},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", &Personality::rookOpenFileBonus, White, 0},
        // A bishop is freed by an inner square without an own pawn, or by an edge square (never a corner)
        // without an own piece.
        {"4k3/pppp4/8/8/8/8/PPPP4/B3K3 w - -", &Personality::blockedBishopPenalty, White, -15},
        {"4k3/pppp4/8/8/8/8/P1PP4/B3K3 w - -", &Personality::blockedBishopPenalty, White, 0},
        {"4k3/pppp4/8/8/8/8/PNPP4/B3K3 w - -", &Personality::blockedBishopPenalty, White, 0},
        {"4k3/pppp4/8/8/8/8/N1PP4/1B2K3 w - -", &Personality::blockedBishopPenalty, White, -15},
        {"4k3/pppp4/8/8/8/8/n1PP4/1B2K3 w - -", &Personality::blockedBishopPenalty, White, 0},
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(weightEffect(c.weight, c.colour), c.effect);
    }
}

}  // namespace
