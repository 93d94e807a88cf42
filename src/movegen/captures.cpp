// SPDX-License-Identifier: GPL-3.0-or-later
// The capture generator of the quiescence search: captures, queen promotions, en passant and castling, with
// its own ordering constants (no bonus for a capturing piece on a safe square). Sliders and knights take
// their captures from the attack map; the list is in the same order as a walk along their rays would give.
#include <array>
#include <cstdint>
#include <cstdio>

#include "board/attack_sets.h"
#include "movegen/movegen_internal.h"

namespace {

// For the 0x88 difference of a capture's squares, its place in the capturing piece's own order: the index
// of its direction in kingSteps (the diagonals, then the straight lines, as the bishop and rook arrays list
// them), which the attack map's direction table already gives, or of its knight jump. A slider attacks at
// most one piece per direction, so no two of one piece's captures share a place.
constexpr std::array<std::int8_t, 256> buildCapturePlace() {
    std::array<std::int8_t, 256> place = attack_sets::directionIndex;
    for (int jump = 0; jump < 8; ++jump) place[knightJumps[jump] + 128] = static_cast<std::int8_t>(jump);
    return place;
}
constexpr std::array<std::int8_t, 256> capturePlace = buildCapturePlace();

// The captures of a slider or knight: the enemy pieces the attack map says it attacks (`victims`, by enemy
// slot), in the order of its ray walk: by direction, or by jump.
template <int Us, int Piece>
inline void attackedCaptures(MoveSink<Us>& sink, int from, std::uint32_t victims, const PieceScores& scores) {
    if (victims == 0) return;
    int byPlace[8];
    unsigned places = 0;
    for (; victims != 0; victims &= victims - 1) {
        const int to = position.pieceList[Us ^ 1][__builtin_ctz(victims)];
        const int place = capturePlace[to - from + 128];
        byPlace[place] = to;
        places |= 1u << place;
    }
    const int bonus = attackedByThem<Us>(from) ? scores.standsAttacked : 0;
    for (; places != 0; places &= places - 1) {
        const int to = byPlace[__builtin_ctz(places)];
        const int penalty = attackedByThem<Us>(to) ? scores.destinationAttacked : 0;
        sink.add(Piece, from, to, Capture, pieceValue[position.board[to].piece] + CaptureBase + bonus - penalty);
    }
}

template <int Us>
inline void kingCaptures(MoveSink<Us>& sink, int from) {
    for (int step : kingSteps) {
        const int to = from + step;
        if (!onBoard(to) || attackedByThem<Us>(to)) continue;
        const BoardSquare& target = position.board[to];
        if (target.colour == (Us ^ 1)) sink.add(King, from, to, Capture, pieceValue[target.piece] + CaptureBase);
    }
    castlingMoves<Us>(sink, from);
}

template <int Us>
inline void pawnCaptures(MoveSink<Us>& sink, int from) {
    constexpr int Ahead = Us == White ? -16 : 16;
    constexpr int CaptureSteps[2] = {Us == White ? -17 : 17, Us == White ? -15 : 15};
    const bool onSeventh = Us == White ? from < 24 : from > 95;
    const int advance = (Us == White ? from < 40 : from > 79) ? 14 : 3;

    if (onSeventh && position.board[from + Ahead].piece == Empty) sink.add(Pawn, from, from + Ahead, PromoteQueen, 875);
    for (int step : CaptureSteps) {
        const int to = from + step;
        if (!onBoard(to) || position.board[to].colour != (Us ^ 1)) continue;
        const int score = pieceValue[position.board[to].piece] + advance + CaptureBase -
                          (attackedByThem<Us>(to) ? 66 : 0);
        sink.add(Pawn, from, to, onSeventh ? CapturePromoteQueen : Capture, onSeventh ? score + 875 : score);
    }
    const int ep = position.epSquare;
    if (ep != 0 && (ep == from + CaptureSteps[0] || ep == from + CaptureSteps[1]))
        sink.add(Pawn, from, ep, EnPassant, attackedByThem<Us>(ep) ? 184 : 250);
}

template <int Us>
void captureAll() {
    MoveSink<Us> sink;
    // Which enemy pieces each of our pieces attacks, by our slot: one read of the attack map per enemy
    // piece instead of a walk along every ray of every slider.
    std::uint32_t victims[16] = {};
    for (int slot = 0; slot < 16; ++slot) {
        const int square = position.pieceList[Us ^ 1][slot];
        if (square == NoSquare) continue;
        for (std::uint32_t by = position.attacks[square] >> (16 * Us) & 0xFFFF; by != 0; by &= by - 1)
            victims[__builtin_ctz(by)] |= 1u << slot;
    }
    for (int slot = 0; slot < 16; ++slot) {
        const int square = position.pieceList[Us][slot];
        if (square == NoSquare) continue;
        switch (position.board[square].piece) {
        case King: kingCaptures<Us>(sink, square); break;
        case Queen: attackedCaptures<Us, Queen>(sink, square, victims[slot], queenScores); break;
        case Rook: attackedCaptures<Us, Rook>(sink, square, victims[slot], rookScores); break;
        case Bishop: attackedCaptures<Us, Bishop>(sink, square, victims[slot], bishopScores); break;
        case Knight: attackedCaptures<Us, Knight>(sink, square, victims[slot], knightScores); break;
        case Pawn: pawnCaptures<Us>(sink, square); break;
        default:
            std::printf("ply:%d no %s piece to gencap moves for at %d ", position.ply,
                        Us == White ? "white" : "black", square);
            sink.finish();
            afterMissingPiece();
            sink = MoveSink<Us>();  // the diagnostic may have generated over this ply's list
            break;
        }
    }
    sink.finish();
}

}  // namespace

void gencap() {
    beginMoveList();
    if (position.side == White) captureAll<White>();
    else captureAll<Black>();
}
