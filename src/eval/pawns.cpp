// SPDX-License-Identifier: GPL-3.0-or-later
// Pawn structure and passed pawns. The pawn-file arrays are built on every call, because the rook and
// shelter terms read them; the per-pawn terms depend on the pawns alone and come from the pawn hash when
// the same structure was seen before; the passed-pawn terms that depend on kings, rooks and the side to
// move are added on every call.
#include <algorithm>
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "hash/hash.h"

// The square of the colour's pawn in a pawn slot, or NoSquare (slot empty or holding a promoted piece).
static int pawnIn(int colour, int slot) {
    const int square = position.pieceList[colour][slot];
    return square != NoSquare && position.board[square].piece == Pawn ? square : NoSquare;
}

// Fills the pawn-file arrays and returns the pawn key: the low halves of the pawns' Zobrist keys,
// complemented when Black is to move. The pawns are those of slots 1 to 8, found in the position's pawn set
// rather than by reading every slot's square.
static std::uint32_t fillPawnFiles(EvalScratch& e) {
    constexpr std::uint32_t PawnSlots = 0x1FE;
    const std::uint32_t pawns = position.pieceSets[Pawn];
    std::uint32_t key = 0;
    for (std::uint32_t bits = pawns & PawnSlots; bits != 0; bits &= bits - 1) {
        const int white = position.pieceList[White][__builtin_ctz(bits)];
        const int x = fileOf(white) + 1;
        e.whiteRear[x] = std::max(e.whiteRear[x], rowOf(white));
        e.whiteFront[x] = std::min(e.whiteFront[x], rowOf(white));
        key ^= static_cast<std::uint32_t>(pieceKeys[White][Pawn][white]);
    }
    for (std::uint32_t bits = pawns >> 16 & PawnSlots; bits != 0; bits &= bits - 1) {
        const int black = position.pieceList[Black][__builtin_ctz(bits)];
        const int x = fileOf(black) + 1;
        e.blackRear[x] = std::min(e.blackRear[x], rowOf(black));
        e.blackFront[x] = std::max(e.blackFront[x], rowOf(black));
        key ^= static_cast<std::uint32_t>(pieceKeys[Black][Pawn][black]);
    }
    return position.side == Black ? ~key : key;
}

// The per-pawn terms of one colour: piece-square values (as the enemy's debit), structure debits, and the
// base value of passed and half-free pawns.
static void scorePawns(EvalScratch& e, int colour) {
    const Position& p = position;
    const std::uint32_t* attacks = attackMap();
    const int enemy = colour ^ 1;
    const int forward = forwardStep(colour);
    const PawnFiles own = pawnFiles(e, colour);
    const PawnFiles theirs = pawnFiles(e, enemy);
    const std::uint32_t ownPawns = e.pieceBits[colour][Pawn];
    const std::uint32_t enemyPawns = e.pieceBits[enemy][Pawn];

    for (int slot = 1; slot <= 8; ++slot) {
        const int square = pawnIn(colour, slot);
        if (square == NoSquare) continue;
        const int row = rowOf(square);
        const int x = fileOf(square) + 1;
        const int a = advancement(colour, row);
        const int missingNeighbours = (own.rear[x - 1] == own.noRear) + (own.rear[x + 1] == own.noRear);

        e.penalty[enemy] += pieceSquare[Pawn][colour][square];

        // Structure: the rear pawns of a doubled file, isolated front pawns, and weak pawns.
        int debit = 0;
        bool weak = true;
        if (beyond(colour, own.front[x], row)) {
            debit = personality.doubledPawnPenalty;
        } else if (missingNeighbours == 2) {
            debit = evalParams.isolatedValue[a];
            weak = false;
        }
        if (weak) {
            debit += missingNeighbours * personality.pawnNeighbourPenalty;
            if ((attacks[square] & ownPawns) == 0) debit += personality.unguardedPawnPenalty;
            const int stop = square + forward;
            const bool blocked = p.board[stop].piece == Pawn && p.board[stop].colour == enemy;
            const bool controlled = (attacks[stop] & ownPawns) == 0 && (attacks[stop] & enemyPawns) != 0;
            if (blocked || controlled) debit += personality.pawnStopPenalty;
        }
        e.penalty[colour] += debit;

        // Passed and half-free pawns; an enemy pawn level with this one on a neighbour file does not stop it.
        const bool fileFree = beyond(colour, row, theirs.rear[x]);
        const int freeNeighbours =
            !beyond(colour, theirs.rear[x - 1], row) + !beyond(colour, theirs.rear[x + 1], row);
        int credit = 0;
        if (fileFree && freeNeighbours == 2) {
            credit = evalParams.passedValue[a];
            if (row != own.front[x]) credit /= 2;
            e.passedFiles[colour] |= static_cast<std::uint8_t>(0x80 >> (x - 1));
            const bool supported = (attacks[square] & ownPawns) != 0 ||
                                   (attacks[square + forward] & ownPawns) != 0 ||
                                   (a < 6 && (attacks[square + 2 * forward] & ownPawns) != 0);
            if (supported) credit += evalParams.passedSupport[a];
        } else if (fileFree) {
            credit = evalParams.candidateValue[a] * freeNeighbours;
        }
        e.bonus[colour] += credit;
    }
}

// The cache holds 16-bit values; a result computed here is used as the cache would give it back, so a
// structure scores the same whether it was found or computed.
static std::int16_t cacheValue(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

void evaluatePawns() {
    EvalScratch& e = evalScratch;
    const std::uint32_t key = fillPawnFiles(e);
    PawnHashEntry& entry = pawnHash.entries[key & pawnHash.mask];
    if (entry.key != key) {
        scorePawns(e, White);
        scorePawns(e, Black);
        entry.key = key;
        entry.penaltyWhite = cacheValue(e.penalty[White]);
        entry.penaltyBlack = cacheValue(e.penalty[Black]);
        entry.passedWhite = cacheValue(e.bonus[White]);
        entry.passedBlack = cacheValue(e.bonus[Black]);
        entry.passedFilesWhite = e.passedFiles[White];
        entry.passedFilesBlack = e.passedFiles[Black];
    }
    e.penalty[White] = entry.penaltyWhite;
    e.penalty[Black] = entry.penaltyBlack;
    e.bonus[White] = entry.passedWhite;
    e.bonus[Black] = entry.passedBlack;
    e.passedFiles[White] = entry.passedFilesWhite;
    e.passedFiles[Black] = entry.passedFilesBlack;
}

void evaluatePassers() {
    const Position& p = position;
    const std::uint32_t* attacks = attackMap();
    EvalScratch& e = evalScratch;
    for (int colour = White; colour <= Black; ++colour) {
        const int enemy = colour ^ 1;
        const int forward = forwardStep(colour);
        const int enemyKing = p.pieceList[enemy][0];
        int value = e.bonus[colour];
        for (unsigned files = e.passedFiles[colour]; files != 0; files &= files - 1) {
            // Bit 0x80 >> file; only the front pawn of the file gets these terms.
            const int file = 7 - __builtin_ctz(files);
            const int row = pawnFiles(e, colour).front[file + 1];
            const int square = row * 16 + file;
            const int a = advancement(colour, row);
            const std::uint32_t behindToo = attacks[square] & attacks[square - forward];

            const bool ownKing = (attacks[square] & pieceBit(colour, 0)) != 0;
            const bool enemyKingNear = (attacks[square] & pieceBit(enemy, 0)) != 0;
            value += evalParams.passerKingValue[a] * (ownKing - enemyKingNear);

            const int promotion = colour == White ? file : 112 + file;
            const int tempo = p.side == enemy ? 1 : 0;
            if (squareDistance[enemyKing - promotion] > 7 - a + 1 + tempo) value += evalParams.unstoppableBonus;

            if (p.board[square + forward].colour == enemy) value -= evalParams.passerBlockValue[a];
            if ((behindToo & e.pieceBits[enemy][Rook]) != 0) value -= personality.passerRookBonus / 2;
            if ((behindToo & e.pieceBits[colour][Rook]) != 0) value += personality.passerRookBonus;
        }
        // Passed pawns count up to a quarter less while the opponent keeps its pieces.
        e.bonus[colour] = value - value * p.pieceWeight[enemy] / 136;
    }
}
