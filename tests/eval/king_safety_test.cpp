// SPDX-License-Identifier: GPL-3.0-or-later
// King safety, worked out by hand: shelter and storm around each king, flight squares, the danger index with
// the enemy's pressure, and the ends of the tables.
#include <gtest/gtest.h>

#include "eval_test_helpers.h"

namespace {

using namespace eval_test;

using KingSafetyTest = EvalTest;

TEST_F(KingSafetyTest, ShelterAndStorm) {
    struct ShelterCase {
        const char* fen;
        int colour;
        int shelter, zone;
    };
    const ShelterCase cases[] = {
        // King g2 behind g3 and h3; the f-pawn one row up, level, two up, three up, far, missing.
        {"4k3/pppppppp/8/8/8/5PPP/6K1/8 w - -", White, 0, 8},
        {"4k3/pppppppp/8/8/8/6PP/5PK1/8 w - -", White, 6, 8},
        {"4k3/pppppppp/8/8/5P2/6PP/6K1/8 w - -", White, 9, 8},
        {"4k3/pppppppp/8/5P2/8/6PP/6K1/8 w - -", White, 18, 8},
        {"4k3/pppppppp/5P2/8/8/6PP/6K1/8 w - -", White, 20, 8},
        // A side file with only a Black pawn, or none at all; the king's own file the same.
        {"4k3/pppppppp/8/8/8/6PP/6K1/8 w - -", White, 21, 8},
        {"4k3/ppppp1pp/8/8/8/6PP/6K1/8 w - -", White, 24, 8},
        {"4k3/pppppppp/8/8/8/5P1P/6K1/8 w - -", White, 24, 8},
        {"4k3/pppppp1p/8/8/8/5P1P/6K1/8 w - -", White, 28, 8},
        // A king on its fifth rank is bare whatever its pawns (21 + 24 + 21); the Black pawns two rows up
        // storm it (12 each) on top of the square's 32.
        {"4k3/pppppppp/8/6K1/5PPP/8/8/8 w - -", White, 66, 68},
        // Kings on the edge files are sheltered as if one file in: h1 by f2, g2, h2; a1 by a2, b3 (two up),
        // c2.
        {"4k3/pppppppp/8/8/8/8/5PPP/7K w - -", White, 0, 2},
        {"4k3/pppppppp/8/8/8/1P6/P1P5/K7 w - -", White, 9, 2},
        // Storming pawns three and two rows from the king: 6 + 12.
        {"4k3/8/8/8/6p1/7p/5PPP/6K1 w - -", White, 0, 18},
        // Black, mirrored.
        {"8/6k1/5ppp/8/8/8/PPPPPPPP/4K3 b - -", Black, 0, 8},
        {"6k1/5ppp/7P/6P1/8/8/8/4K3 b - -", Black, 0, 18},
        {"8/pppppppp/8/8/6k1/8/PPPPPPPP/4K3 b - -", Black, 66, 68},
    };
    for (const ShelterCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        evaluate();
        const KingShelter shelter = kingShelter(c.colour);
        EXPECT_EQ(shelter.shelter, c.shelter);
        EXPECT_EQ(shelter.zone, c.zone);
    }
}

TEST_F(KingSafetyTest, FlightSquares) {
    struct FlightCase {
        const char* fen;
        int colour;
        int mask;  // bit i: kingSteps[i] = -17, -15, 17, 15, -1, -16, 1, 16
    };
    const FlightCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", White, 0},
        {"4k3/pppp4/8/8/8/8/3PPP2/4K3 w - -", White, 80},     // d1 and f1
        {"4k3/pppp4/8/8/8/7b/3PPP2/4K3 w - -", White, 16},    // f1 watched by the bishop
        {"4k3/3ppp2/8/8/8/8/PPPP4/4K3 b - -", Black, 80},     // d8 and f8
        // The rook holds d1, but not f1 behind the king: the map has no x-rays.
        {"4k3/8/8/8/8/8/8/r3K3 w - -", White, 1 | 2 | 32 | 64},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(flightSquares(c.colour), c.mask);
    }
}

TEST_F(KingSafetyTest, DangerIndex) {
    struct DangerCase {
        const char* fen;
        int tropism, guard, lines;  // the enemy's tropism and lines, the own guard, set by hand
        int danger;                 // of White's king
    };
    const DangerCase cases[] = {
        // King g1 behind f2, g2, h2 against a full army: no shelter or zone debit; f1 and h1 are opposite
        // flight squares, half of 8.
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq -", 0, 0, 0, 4},
        // Tropism above 35 counts 16 more; guard is taken off; a negative difference adds nothing; each
        // line attack counts twice.
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq -", 35, 0, 0, 39},
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq -", 36, 0, 0, 56},
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq -", 36, 10, 0, 46},
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq -", 36, 60, 0, 4},
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq -", 0, 0, 7, 18},
        // Three open files around the king: 24 + 28 + 24 = 76 reads the last entry of the shelter scale, 75,
        // counted fully against a full army. Three flight squares cost nothing.
        {"rnbqkbnr/ppppp3/8/8/8/8/PPPPP3/RNBQ2K1 w kq -", 0, 0, 0, 75},
        // Against a rook and a bishop (weight 8) the shelter counts nothing; with a queen more (20) it
        // counts 27/32: 75 * 27 / 32 = 63.
        {"r1b1k3/pppp4/8/8/8/8/PPPP4/6K1 w - -", 0, 0, 0, 0},
        {"rqb1k3/pppp4/8/8/8/8/PPPP4/6K1 w - -", 0, 0, 0, 63},
        // Nine queens, two rooks, bishops and knights weigh 130, past the end of the phase scale: counted
        // fully. The queens take every flight square: 75 + 8.
        {"rnbqkbnr/qqqqqqqq/8/8/8/8/PPPPP3/6K1 w - -", 0, 0, 0, 83},
    };
    for (const DangerCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        evaluate();
        evalScratch.kingTropism[Black] = c.tropism;
        evalScratch.kingGuard[White] = c.guard;
        evalScratch.kingLines[Black] = c.lines;
        EXPECT_EQ(kingDanger(White), c.danger);
    }
}

TEST_F(KingSafetyTest, DangerBeyondTheCurveReadsItsEnds) {
    // A danger index above 255 costs the curve's last value, one below 0 its first.
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPP3/RNBQ2K1 w kq -");
    evaluate();
    evalScratch.penalty[White] = evalScratch.penalty[Black] = 0;
    evalScratch.kingLines[Black] = 200;
    evaluateKingSafety();
    EXPECT_EQ(evalScratch.penalty[White], 929);

    personality.kingFlightPenalty = -1000;
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    evaluate();
    evalScratch.penalty[White] = evalScratch.penalty[Black] = 0;
    evaluateKingSafety();
    EXPECT_EQ(evalScratch.penalty[White], 0);
    EXPECT_EQ(evalScratch.penalty[Black], 0);
}

}  // namespace
