// SPDX-License-Identifier: GPL-3.0-or-later
// board: the move record alone, which the undo records hold and on which the generators build.
#pragma once

#include <cstdint>

// Kind codes are part of the transposition table and of the ordering rules; never renumber them.
enum MoveKind : std::uint8_t {
    Capture = 0,
    EnPassant = 1,
    CapturePromoteQueen = 2,
    PromoteQueen = 3,
    CastleKingSide = 4,
    CastleQueenSide = 5,
    Quiet = 6,
    PawnPush = 7,
    PawnDoublePush = 8,
    CapturePromoteRook = 9,
    CapturePromoteBishop = 10,
    CapturePromoteKnight = 11,
    PromoteRook = 12,
    PromoteBishop = 13,
    PromoteKnight = 14,
    NoMoveKind = 15,
};

struct Move {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t kind;
    std::int32_t score;  // ordering score; never part of a comparison
};
static_assert(sizeof(Move) == 8);

constexpr Move EmptyMove = {136, 136, NoMoveKind, 0};

// Two moves are the same move when squares and kind agree.
constexpr bool sameMove(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.kind == b.kind;
}

// Kind properties as bits, so each test is one table read.
namespace move_kind {
constexpr unsigned CaptureBit = 1;
constexpr unsigned PromotionBit = 2;
constexpr unsigned properties[16] = {
    CaptureBit, CaptureBit, CaptureBit | PromotionBit, PromotionBit, 0, 0, 0, 0, 0,
    CaptureBit | PromotionBit, CaptureBit | PromotionBit, CaptureBit | PromotionBit,
    PromotionBit, PromotionBit, PromotionBit, 0,
};
}  // namespace move_kind

// Capture, EnPassant and the four capture-promotions.
constexpr bool isCaptureKind(int kind) { return (move_kind::properties[kind & 15] & move_kind::CaptureBit) != 0; }

// The four promotions and the four capture-promotions.
constexpr bool isPromotionKind(int kind) {
    return (move_kind::properties[kind & 15] & move_kind::PromotionBit) != 0;
}

// Piece code (Queen 1 .. Knight 4) a promotion kind turns the pawn into.
constexpr int promotedPiece(int kind) {
    switch (kind) {
    case CapturePromoteRook: case PromoteRook: return 2;
    case CapturePromoteBishop: case PromoteBishop: return 3;
    case CapturePromoteKnight: case PromoteKnight: return 4;
    default: return 1;
    }
}

// Upper-case letter of the piece a promotion kind makes, as move text shows it.
constexpr char promotionLetter(int kind) { return "KQRBNP"[promotedPiece(kind)]; }
