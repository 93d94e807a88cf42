// movegen: the move record alone, so board/ can keep moves in its undo records without the generators.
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

constexpr bool isCaptureKind(int kind) {
    return kind <= CapturePromoteQueen || (kind >= CapturePromoteRook && kind <= CapturePromoteKnight);
}

constexpr bool isPromotionKind(int kind) {
    return kind == CapturePromoteQueen || kind == PromoteQueen || (kind >= CapturePromoteRook && kind <= PromoteKnight);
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
