// SPDX-License-Identifier: GPL-3.0-or-later
// King safety: for each king, how bare it stands (its square, the pawn shelter of the three files around
// it, enemy pawns storming them, missing flight squares) and how hard the enemy presses it (pieces near it,
// line attacks aimed at it, less the own pieces guarding it), mapped through the non-linear scaleCurve.
#include "board/board.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"

int flightSquares(int colour) {
    const Position& p = position;
    const std::uint32_t* attacks = attackMap();
    const int king = p.pieceList[colour][0];
    int mask = 0;
    for (int i = 0; i < 8; ++i) {
        const int square = king + kingSteps[i];
        if (onBoard(square) && (attacks[square] & enemyBits[colour]) == 0 && p.board[square].colour != colour)
            mask |= 1 << i;
    }
    return mask;
}

KingShelter kingShelter(int colour) {
    const Position& p = position;
    const EvalScratch& e = evalScratch;
    const int king = p.pieceList[colour][0];
    const int kingRow = rowOf(king);
    const int up = forwardStep(colour);
    const PawnFiles own = pawnFiles(e, colour);
    const PawnFiles theirs = pawnFiles(e, colour ^ 1);
    const bool advanced = advancement(colour, kingRow) >= 4;

    // A king on an edge file is sheltered as if one file in.
    const int centre = fileOf(king) == 0 ? king + 1 : fileOf(king) == 7 ? king - 1 : king;
    KingShelter result = {0, kingZoneBase[colour][king]};
    for (int side = -1; side <= 1; ++side) {
        const int x = fileOf(centre) + side + 1;
        const bool sideFile = side != 0;
        if (own.rear[x] == own.noRear) {
            const bool open = theirs.rear[x] == theirs.noRear;
            if (open) result.shelter += sideFile ? personality.shelterSideOpen : personality.shelterKingFileOpen;
            else result.shelter += sideFile ? personality.shelterSideHalfOpen : personality.shelterSideOpen;
        } else if (advanced) {
            result.shelter += sideFile ? personality.shelterSideHalfOpen : personality.shelterSideOpen;
        } else {
            // The nearest own pawn in front of the king's row, on it, then two and three rows up.
            const int base = centre + side;
            const auto ownPawnOn = [&](int square) {
                return p.board[square].piece == Pawn && p.board[square].colour == colour;
            };
            int cost = personality.shelterPawnFar;
            if (ownPawnOn(base + up)) cost = 0;
            else if (ownPawnOn(base)) cost = personality.shelterPawnLevel;
            else if (ownPawnOn(base + 2 * up)) cost = personality.shelterPawnTwoUp;
            else if (ownPawnOn(base + 3 * up)) cost = personality.shelterPawnThreeUp;
            result.shelter += cost;
        }
        // An enemy pawn on the king's row or beyond it on this file storms it.
        const int stormRow = theirs.front[x];
        if (stormRow != theirs.noFront && !beyond(colour, kingRow, stormRow)) {
            const int rows = stormRow > kingRow ? stormRow - kingRow : kingRow - stormRow;
            result.zone += evalParams.stormByDistance[rows];
        }
    }
    return result;
}

int kingDanger(int colour) {
    const EvalScratch& e = evalScratch;
    const int enemy = colour ^ 1;
    const KingShelter cover = kingShelter(colour);
    int danger = (evalParams.shelterScale[clampIndex(cover.shelter, 64)] + cover.zone) *
                 phaseScale[clampIndex(position.pieceWeight[enemy], 128)] / 32;

    // No flight square, one, or only two opposite ones.
    const int flight = flightSquares(colour);
    const bool oppositePair = flight == 5 || flight == 10 || flight == 80 || flight == 160;
    if (flight == 0) danger += personality.kingFlightPenalty;
    else if ((flight & (flight - 1)) == 0 || oppositePair) danger += personality.kingFlightPenalty / 2;

    int pressure = e.kingTropism[enemy];
    if (pressure > evalParams.crowdThreshold) pressure += evalParams.crowdBonus;
    pressure -= e.kingGuard[colour];
    if (pressure > 0) danger += pressure;
    return danger + evalParams.kingLineWeight * e.kingLines[enemy];
}

void evaluateKingSafety() {
    EvalScratch& e = evalScratch;
    for (int colour = White; colour <= Black; ++colour) {
        const int danger = scaleCurve[clampIndex(kingDanger(colour), 256)];
        e.penalty[colour] += danger;
        traceTerm(e, TermKingSafety, colour, -danger);
    }
}
