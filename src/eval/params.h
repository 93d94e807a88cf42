// SPDX-License-Identifier: GPL-3.0-or-later
// eval: the evaluation's numbers other than the personality's weights, one table of named parameters:
// material, piece-square grids, pawn, passer, piece, threat and king-safety values. Two sets: the classic
// one (the engine's first numbers, which the classic engine keeps) and the default one, fitted to game
// results by vyr-tune (eval/tuned.h). Owns `evalParams`, the set in force, and the tables built from it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

// -- codes and records --------------------------------------------------------------------------------------

// Grids are written rank 8 first, as White sees them; Black reads them upside down. Tables "by
// advancement" are indexed by the rows a pawn has come up from its colour's first rank.
struct EvalParams {
    // Material by piece code (Queen, Rook, Bishop, Knight, Pawn; entry 0 unused). The board keeps fixed
    // values for the exchange rules and the special endings; the evaluation counts these.
    int pieceValue[6];
    int fewPiecesStep;    // with fewer than three pieces, each piece gains this ...
    int fewPiecesBase;    // ... and the colour loses this once
    int knightThinBase;   // a knight loses this less the colour's piece weight
    int bigArmyWeight;    // a piece weight beyond this gains its square
    int pawnCountAdjust[9];  // by the colour's pawns: a bishop gains half of it and a knight loses it

    // Piece-square values: king, queen, bishop and knight by square class (centre 5 .. corner 0, and 6 for
    // the outer edge squares), plus a point on the opponent's half; rooks and pawns from grids.
    int squareClassValue[5][7];  // rows King, Queen, (Rook: unused), Bishop, Knight
    int enemyHalfBonus;
    int rookGrid[8][8];
    int pawnGrid[8][8];

    // Pawns and passers, by advancement.
    int passedValue[8];
    int passedSupport[8];
    int candidateValue[8];
    int isolatedValue[8];
    int passerKingValue[8];
    int passerBlockValue[8];
    int unstoppableBonus;

    // Pieces: closeness to the kings by king distance, outposts, the centre weight of pawns for the bishop
    // shade term, and the threats the side to move answers, by the threatened piece and how it is hit.
    int tropismByDistance[8];
    int queenTropismWeight;
    int outpostGrid[8][8];
    int centreGrid[8][8];
    int checkThreat;
    int queenThreat[4];  // unguarded, by a pawn, by a minor, by a rook
    int rookThreat[3];   // unguarded, by a pawn, by a minor
    int minorThreat[2];  // unguarded, by a pawn
    int pawnThreat;      // unguarded
    int queenLineStart;  // line attacks on the enemy king's box
    int rookLineStart;
    int bishopLineStart;
    int knightNearKing;
    int pawnNearKing;

    // King safety: the square's base danger, storming pawns by rows away, the shelter sum through its
    // scale, the shelter's weight by the enemy's piece weight 10..30, crowding, line attacks, and the curve
    // x + (cube x)^3 - (quartic x)^4 (both in ten-thousandths) the danger goes through.
    int kingZoneGrid[8][8];
    int stormByDistance[8];
    int shelterScale[64];
    int phaseRising[21];
    int crowdThreshold;
    int crowdBonus;
    int kingLineWeight;
    int curveCube;
    int curveQuartic;
};

// A parameter by name: `count` values from `offset`; a grid has `rows` rows (1 for a list or a number).
struct EvalParamRow {
    const char* name;
    std::size_t offset;
    int count;
    int rows;
};

// -- state owned here ---------------------------------------------------------------------------------------

extern const EvalParams classicEvalParams;
extern EvalParams evalParams;  // the set in force; change it only through useEvalParams/rebuildEvalTables

// Built from evalParams (the board's pieceSquare and scaleCurve are too).
extern std::array<int, 128> kingZoneBase[2];
extern std::array<int, 128> outpostValue[2];
extern std::array<int, 128> centrePawnWeight[2];
extern std::array<int, 128> phaseScale;

// -- operations ---------------------------------------------------------------------------------------------

// Puts the set in force and rebuilds the tables made from it; empties this thread's pawn hash, whose
// entries the old values made. Never while a search runs.
void useEvalParams(const EvalParams& values);
// The same after evalParams was changed in place (the tuner), without touching the pawn hash.
void rebuildEvalTables();
// The classic engine's evaluation (true) or the default one. The personality's weights follow when they
// are the other engine's own set; weights a personality file changed stay in force in both.
void useClassicEvaluation(bool classic);

std::span<const EvalParamRow> evalParamTable();
int* evalParamValues(EvalParams& values, const EvalParamRow& row);
// The set as a C++ designated initializer of an EvalParams named `name`.
std::string evalParamsSource(const EvalParams& values, const char* name);
