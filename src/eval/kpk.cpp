// SPDX-License-Identifier: GPL-3.0-or-later
// King and pawn against king: a rule-based verdict from king distances and the rule of the square, about
// 493 to 499 for a won ending, 100 to 260 for an unclear one, 0 for a draw. The values are complete
// evaluations; no material is added.
#include <cstdlib>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"

static int distance(int a, int b) { return squareDistance[a - b]; }

int kpkProbe() {
    const Position& p = position;
    for (int slot = 1; slot <= 8; ++slot) {
        const int square = p.pieceList[p.side][slot];
        if (square != NoSquare && p.board[square].piece == Pawn) return evaluateKpk(square);
    }
    for (int slot = 1; slot <= 8; ++slot) {
        const int square = p.pieceList[p.xside][slot];
        if (square != NoSquare && p.board[square].piece == Pawn) return -evaluateKpk(square);
    }
    return 0;
}

int evaluateKpk(int square) {
    const Position& p = position;
    if (!onBoard(square) || p.board[square].piece != Pawn) return 0;
    const int colour = p.board[square].colour;
    const int forward = forwardStep(colour);
    const int attacker = p.pieceList[colour][0];
    const int defender = p.pieceList[colour ^ 1][0];
    const int pawnToMove = p.side == colour ? 1 : 0;
    const int row = rowOf(square);
    const int file = fileOf(square);
    const int promotion = colour == White ? file : 112 + file;
    const int attackerToPawn = distance(attacker, square) - pawnToMove;
    int defenderToPawn = distance(defender, square) - (1 - pawnToMove);
    const int attackerToQueen = distance(attacker, promotion) - pawnToMove;
    const int defenderToQueen = distance(defender, promotion) - (1 - pawnToMove);

    // 1. Moves to promote: one more when the own king blocks the pawn, the double step from the start row.
    int moves = 7 - advancement(colour, row);
    if (attacker == square + forward) moves += 1;
    else if (advancement(colour, row) == 1 && attacker != square + 2 * forward) moves = 5;

    // 2. The rule of the square.
    if (defenderToQueen > moves) return 500 - moves;
    // 3-6. The defender reaches the pawn first; standing on a forward diagonal of the pawn costs it a move.
    if (defenderToPawn + 2 <= attackerToPawn) return 0;
    const int ahead = (defender - square) * (colour == White ? -1 : 1);
    if (ahead > 14 && (ahead % 17 == 0 || ahead % 15 == 0)) defenderToPawn += 1;
    if (defenderToPawn + 1 <= attackerToPawn) return 0;
    const int rookPawn = (file == 0 || file == 7) ? 1 : 0;
    if (defenderToPawn + 1 <= attackerToPawn + rookPawn) return 0;

    // 7. A rook pawn: drawn if the defender reaches the corner, or if the own king stands on the pawn's file.
    if (rookPawn) {
        if (defenderToQueen - (moves == 1 ? 1 : 0) - 1 < attackerToQueen) return 0;
        return fileOf(attacker) != file ? 500 - moves : 0;
    }
    // 8. An own king away from the pawn's and the neighbouring files.
    const int unclear = evalParams.passedValue[7 - moves] + 100;
    if (std::abs(fileOf(attacker) - file) > 1) return unclear;

    // 9. An own king on a rank beyond the pawn wins. Short of the fifth rank that needs the king two ranks
    // ahead on the key squares, or one rank ahead, where the exhaustive solution wins nine positions in ten.
    // A king beside the pawn on its own rank is no such case, whichever side it stands on.
    const int ranksAhead = advancement(colour, rowOf(attacker)) - advancement(colour, row);
    if (ranksAhead > 0) return 500 - moves;
    // 10.
    return unclear;
}
