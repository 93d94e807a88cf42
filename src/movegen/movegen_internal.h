// movegen: helpers shared by the generators of this folder only.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"

// Attacked always means attacked by the enemies of the side to move.
template <int Us>
inline bool attackedByThem(int square) {
    return (position.attacks[square] & enemyBits[Us]) != 0;
}

// Ordering constants of a moving piece: a bonus for leaving an attacked square (a smaller one for a safe
// square in the full generator) and a penalty for going to an attacked square.
struct PieceScores {
    int standsAttacked;
    int standsSafe;
    int destinationAttacked;
};
constexpr PieceScores knightScores = {15, 2, 216};
constexpr PieceScores bishopScores = {15, 2, 216};
constexpr PieceScores rookScores = {40, 1, 332};
constexpr PieceScores queenScores = {90, 0, 650};

constexpr int CaptureBase = 150;
constexpr int CastleScore = 13;

// The castling squares of one side and wing.
struct CastleRule {
    int right;
    int mustBeEmpty[3];
    int emptyCount;
    int mustBeSafe[3];
    int kingTo;
    int kind;
};
constexpr CastleRule castleRules[2][2] = {
    {{1, {117, 118, 0}, 2, {116, 117, 118}, 118, CastleKingSide},
     {2, {115, 114, 113}, 3, {116, 115, 114}, 114, CastleQueenSide}},
    {{4, {5, 6, 0}, 2, {4, 5, 6}, 6, CastleKingSide},
     {8, {3, 2, 1}, 3, {4, 3, 2}, 2, CastleQueenSide}},
};

// Castling, king side first; the same in both generators.
template <int Us>
inline void castlingMoves(int from) {
    for (const CastleRule& rule : castleRules[Us]) {
        if ((position.castling & rule.right) == 0) continue;
        bool open = true;
        for (int i = 0; i < rule.emptyCount; ++i) open = open && position.board[rule.mustBeEmpty[i]].piece == Empty;
        for (int square : rule.mustBeSafe) open = open && !attackedByThem<Us>(square);
        if (open) addMove(from, rule.kingTo, rule.kind, CastleScore);
    }
}

// After the diagnostic of a piece-list slot whose square is empty (the board and the lists disagree): shows
// the board and waits for a key only on a terminal, never on a GUI's pipe. The generator goes on with the
// next slot; no moves are taken back, so the caller's search stays in step with the position.
void afterMissingPiece();
