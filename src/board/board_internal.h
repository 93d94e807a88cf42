// board: helpers shared by the files of this folder only.
#pragma once

#include <cassert>

#include "board/board.h"

// Debug builds check the position after every make and unmake; the full attack-map rebuild only with
// VYR_SLOW_CHECKS, so a debug perft stays quick.
#ifdef VYR_SLOW_CHECKS
constexpr bool SlowChecks = true;
#else
constexpr bool SlowChecks = false;
#endif

// The attack set of a move without its kings, knights and pawns: what remains are the sliders, whose rays
// can change when a square is emptied or filled.
inline std::uint32_t slidersOnly(std::uint32_t pieces) {
    std::uint32_t sliders = pieces & ~(pieceBit(White, 0) | pieceBit(Black, 0));
    for (std::uint32_t rest = sliders; rest != 0; rest &= rest - 1) {
        const int bit = __builtin_ctz(rest);
        const int square = position.pieceList[bit >> 4][bit & 15];
        const int piece = position.board[square].piece;
        if (piece == Knight || piece == Pawn) sliders &= ~(1u << bit);
    }
    return sliders;
}

// Promotion gains by promoted piece code (Queen .. Knight): its value less the pawn's.
constexpr std::array<int, 5> promotionGain = {0, 875, 400, 225, 225};

// The rook's part of castling, by colour and wing (0 king side, 1 queen side).
struct CastleGeometry {
    int rookFrom;
    int rookTo;
    int keep;  // castling AND mask: clears both of the mover's rights
    int mark;  // has-castled mark
};
constexpr CastleGeometry castleGeometry[2][2] = {
    {{119, 117, 0xEC, 16}, {112, 115, 0xDC, 32}},
    {{7, 5, 0xB3, 64}, {0, 3, 0x73, 128}},
};

inline const CastleGeometry& castleFor(int colour, int kind) {
    return castleGeometry[colour][kind == CastleKingSide ? 0 : 1];
}

// What a move changes, seen alike by make (before -> after) and unmake (after -> before).
struct MoveChange {
    std::uint32_t moverBit;
    int from;
    int to;
    int pieceBefore;  // a pawn for promotions
    int pieceAfter;
    std::uint32_t rookBit;  // castling only, else 0
    int rookFrom;
    int rookTo;
    std::uint32_t capturedBit;  // 0 when nothing is captured
    int capturedSquare;
    int capturedPiece;
    std::uint64_t occupiedBefore;
    std::uint64_t occupiedAfter;
};

// Brings the attacks of the given pieces from the board before the move to the board after it, or back:
// each piece's squares are computed on both boards and only the difference is written, which equals
// removing its attacks on the one board and adding them on the other. A captured piece only loses (or
// regains) its attacks. Pieces other than the mover, the rook and the captured piece must stand on the
// same square in both positions, as they do.
void toggleAttackChanges(std::uint32_t pieces, const MoveChange& change);
