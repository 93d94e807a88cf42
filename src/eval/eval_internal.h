// SPDX-License-Identifier: GPL-3.0-or-later
// eval: helpers shared by the files of this folder only, and the inner values of the piece and king terms
// that the tests read directly.
#pragma once

#include <array>

#include "board/board.h"
#include "eval/eval.h"

// -- geometry seen from one colour --------------------------------------------------------------------------

constexpr int rowOf(int square) { return square >> 4; }
constexpr int fileOf(int square) { return square & 7; }

// One row toward the colour's promotion row.
constexpr int forwardStep(int colour) { return colour == White ? -16 : 16; }

// Rows the colour's pieces have moved up from their own first rank: 0 there, 7 on the promotion row.
constexpr int advancement(int colour, int row) { return colour == White ? 7 - row : row; }

// Row `a` lies beyond row `b` as the colour sees it (nearer its promotion row).
constexpr bool beyond(int colour, int a, int b) { return colour == White ? a < b : a > b; }

// Parity of the square's colour, for the bishop and pawn-colour sums.
constexpr int squareShade(int square) { return (fileOf(square) + 1 + rowOf(square)) & 1; }

// A table of the on-board squares from an 8 x 8 grid written rank 8 first, as White sees it; `mirrored`
// turns it upside down for Black.
constexpr std::array<int, 128> boardTable(const int (&grid)[8][8], bool mirrored) {
    std::array<int, 128> table{};
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) table[row * 16 + file] = grid[mirrored ? 7 - row : row][file];
    return table;
}

// Returns the index clamped into a table of `size` entries: past either end the end entry is read.
constexpr int clampIndex(int index, int size) { return index < 0 ? 0 : index >= size ? size - 1 : index; }

// -- the pawn-file arrays of one colour ---------------------------------------------------------------------

// The rearmost and front pawn rows of each file (file + 1), with the value that means "no pawn".
struct PawnFiles {
    const int* rear;
    const int* front;
    int noRear;
    int noFront;
};

inline PawnFiles pawnFiles(const EvalScratch& e, int colour) {
    return colour == White ? PawnFiles{e.whiteRear, e.whiteFront, 0, 7} : PawnFiles{e.blackRear, e.blackFront, 7, 0};
}

// -- inner values, also read by the tests -------------------------------------------------------------------

// What a bishop or knight of the colour on the square gains as an outpost (counted as a debit of the enemy);
// 0 when the square is no outpost or an enemy pawn could still attack it. Needs the pawn-file arrays.
int outpostBonus(int colour, int square);

// The king's pawn cover: `shelter` sums the shelter penalties of the three files around the king; `zone`
// is the king square's base danger plus the storm of enemy pawns on those files.
struct KingShelter {
    int shelter;
    int zone;
};
KingShelter kingShelter(int colour);

// Bit i set when the king's step kingSteps[i] leads to a square that is on the board, not attacked by the
// enemy and not occupied by an own piece.
int flightSquares(int colour);

// The king's danger index before the curve: shelter and storm scaled by the enemy's pieces, flight
// squares, and the enemy's pressure. Needs the king-attack inputs of evaluatePieces.
int kingDanger(int colour);
