// SPDX-License-Identifier: GPL-3.0-or-later
// King and pawn against king: worked values of the rules, the cases where the rules leave the choice to us
// (checked against the exhaustive solution of the ending), and colour symmetry over whole families of
// positions.
#include <gtest/gtest.h>

#include <string>

#include "eval_test_helpers.h"

namespace {

using namespace eval_test;

using KpkTest = EvalTest;

struct KpkCase {
    const char* fen;
    int value;  // evaluate(), for the side to move
};

TEST_F(KpkTest, RuleValues) {
    const KpkCase cases[] = {
        // Rule of the square: the double step makes five moves, the king on h1 is seven from e8.
        {"8/8/8/8/8/8/4P3/4K2k w - -", 495},
        // The defender in front: no rule decides, so an unclear 16 + 100, from either side's view.
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 116},
        {"4k3/8/8/8/8/8/4P3/4K3 b - -", -116},
        // The defender two squares nearer the pawn than the attacker (after the tempo): drawn.
        {"8/8/8/8/8/3k4/4P3/K7 b - -", 0},
        // A rook pawn with the defender in the corner: drawn; with the own king off the file and the corner
        // out of reach: won.
        {"k7/8/K7/P7/8/8/8/8 w - -", 0},
        {"8/3k4/1K6/P7/8/8/8/8 w - -", 497},
        // The own king two files away: unclear, by the moves left (5: 16 + 100).
        {"8/8/4k3/8/8/2K5/4P3/8 w - -", 116},
        // The own king on a rank beyond a pawn on its fifth rank (standing in front of it: four moves): won.
        {"8/2k5/4K3/4P3/8/8/8/8 b - -", -496},
        // Black's pawn outruns the king, White to move: the value is negated.
        {"k7/8/8/8/8/7p/8/K7 w - -", -498},
    };
    for (const KpkCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(evaluate(), c.value);
    }
}

TEST_F(KpkTest, OpenCasesFollowTheTheoryOfTheEnding) {
    const KpkCase cases[] = {
        // The own king one rank ahead of a pawn short of its fifth rank, the defender no nearer: won in the
        // exhaustive solution (as about nine in ten such positions are), so the winning value 500 - 5.
        {"8/8/4k3/8/3K4/4P3/8/8 w - -", 495},
        {"8/8/4p3/3k4/8/4K3/8/8 b - -", 495},
        // The own king beside its pawn on the fifth rank: drawn in the solution (the defender holds e7), and
        // no better than unclear (60 + 100) on either side of the pawn, for either colour.
        {"8/4k3/8/3KP3/8/8/8/8 w - -", 160},
        {"8/4k3/8/4PK2/8/8/8/8 w - -", 160},
        {"8/8/8/8/3kp3/8/4K3/8 b - -", 160},
        {"8/8/8/8/4pk2/8/4K3/8 b - -", 160},
    };
    for (const KpkCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(evaluate(), c.value);
    }
}

std::string kpkFen(int whiteKing, int blackKing, int pawn, bool pawnIsWhite, bool whiteToMove) {
    char board[8][9] = {};
    for (auto& rank : board)
        for (int file = 0; file < 8; ++file) rank[file] = '1';
    const auto put = [&](int square, char letter) { board[square >> 4][square & 7] = letter; };
    put(whiteKing, 'K');
    put(blackKing, 'k');
    put(pawn, pawnIsWhite ? 'P' : 'p');
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        if (row > 0) fen += '/';
        fen += board[row];
    }
    return fen + (whiteToMove ? " w - -" : " b - -");
}

constexpr int mirrorSquare(int square) { return (7 - (square >> 4)) * 16 + (square & 7); }

TEST_F(KpkTest, ColourMirrorsEvaluateAlike) {
    // Every square of the pawn and its king, the defender on a spread of squares, both sides to move.
    const int defenders[] = {sq("a8"), sq("d8"), sq("h8"), sq("c6"), sq("f6"), sq("e5"), sq("b4"), sq("g3")};
    int compared = 0;
    for (int pawn = 16; pawn < 112; ++pawn) {
        if (!onBoard(pawn)) continue;
        for (int king = 0; king < 120; ++king) {
            if (!onBoard(king) || king == pawn) continue;
            for (const int defender : defenders) {
                if (defender == pawn || defender == king || squareDistance[defender - king] < 2) continue;
                for (const bool whiteToMove : {true, false}) {
                    // Black in check with White to move is no position.
                    const bool checked = defender == pawn - 17 || defender == pawn - 15;
                    if (checked && whiteToMove) continue;
                    const std::string fen = kpkFen(king, defender, pawn, true, whiteToMove);
                    ASSERT_TRUE(parseFen(fen.c_str()));
                    const int value = evaluate();
                    const std::string mirror = kpkFen(mirrorSquare(defender), mirrorSquare(king), mirrorSquare(pawn),
                                                      false, !whiteToMove);
                    ASSERT_TRUE(parseFen(mirror.c_str()));
                    ASSERT_EQ(evaluate(), value) << fen << " against " << mirror;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 40000);
}

}  // namespace
