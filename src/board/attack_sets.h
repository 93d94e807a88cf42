// SPDX-License-Identifier: GPL-3.0-or-later
// board: the squares one piece attacks, as 64-bit square sets (a8 = bit 0, h1 = bit 63), and their writing
// into the per-square attack words. Shared by the attack map, make and unmake, by the evaluation's walks
// toward the enemy king, and by the capture generator's ordering.
#pragma once

#include "board/board.h"

namespace attack_sets {

constexpr int indexOf(int square) { return (square >> 4) * 8 + (square & 7); }
constexpr int squareOf(int index) { return index + (index & ~7); }

// Directions in the order of kingSteps: the four diagonals, then the four straight lines. A step towards
// higher 0x88 squares is a step towards higher set bits too.
constexpr int DirectionCount = 8;
constexpr bool risingDirection(int direction) { return kingSteps[direction] > 0; }

struct Tables {
    std::uint64_t rays[DirectionCount][64];  // from a square to the edge, the square itself excluded
    std::uint64_t knight[64];
    std::uint64_t king[64];
    std::uint64_t pawn[2][64];
};

constexpr Tables buildTables() {
    Tables tables{};
    for (int index = 0; index < 64; ++index) {
        const int from = squareOf(index);
        for (int direction = 0; direction < DirectionCount; ++direction) {
            const int step = kingSteps[direction];
            for (int to = from + step; onBoard(to); to += step) tables.rays[direction][index] |= squareBit(to);
            if (onBoard(from + step)) tables.king[index] |= squareBit(from + step);
        }
        for (int jump : knightJumps)
            if (onBoard(from + jump)) tables.knight[index] |= squareBit(from + jump);
        for (int step : {-17, -15})
            if (onBoard(from + step)) tables.pawn[White][index] |= squareBit(from + step);
        for (int step : {17, 15})
            if (onBoard(from + step)) tables.pawn[Black][index] |= squareBit(from + step);
    }
    return tables;
}

inline constexpr Tables tables = buildTables();

// For the 0x88 difference q - s of two squares on one line, the bit of the direction (1 << index into
// kingSteps) in which q lies seen from s; 0 when they share no line.
constexpr std::array<std::uint8_t, 256> buildDirectionBits() {
    std::array<std::uint8_t, 256> bits{};
    for (int direction = 0; direction < DirectionCount; ++direction)
        for (int distance = 1; distance < 8; ++distance)
            bits[kingSteps[direction] * distance + 128] = static_cast<std::uint8_t>(1u << direction);
    return bits;
}

inline constexpr std::array<std::uint8_t, 256> directionBits = buildDirectionBits();

// For the 0x88 difference q - s, the index into kingSteps of the direction from s to q; -1 off every line.
constexpr std::array<std::int8_t, 256> buildDirectionIndex() {
    std::array<std::int8_t, 256> index{};
    index.fill(-1);
    for (int direction = 0; direction < DirectionCount; ++direction)
        for (int distance = 1; distance < 8; ++distance)
            index[kingSteps[direction] * distance + 128] = static_cast<std::int8_t>(direction);
    return index;
}

inline constexpr std::array<std::int8_t, 256> directionIndex = buildDirectionIndex();

// The directions a piece slides in, as direction bits; none for kings, knights and pawns.
inline constexpr std::array<std::uint8_t, 7> slidingDirections = {0, 0xFF, 0xF0, 0x0F, 0, 0, 0};

// The ray of one direction up to and including its first occupied square. The sentinel bit stands for
// "no blocker": the ray from that corner square in that direction is empty.
template <int Direction>
inline std::uint64_t ray(int index, std::uint64_t occupied) {
    const std::uint64_t full = tables.rays[Direction][index];
    const std::uint64_t blockers = full & occupied;
    int first;
    if constexpr (risingDirection(Direction)) first = __builtin_ctzll(blockers | (1ull << 63));
    else first = 63 - __builtin_clzll(blockers | 1ull);
    return full ^ tables.rays[Direction][first];
}

inline std::uint64_t diagonals(int index, std::uint64_t occupied) {
    return ray<0>(index, occupied) | ray<1>(index, occupied) | ray<2>(index, occupied) | ray<3>(index, occupied);
}

inline std::uint64_t straights(int index, std::uint64_t occupied) {
    return ray<4>(index, occupied) | ray<5>(index, occupied) | ray<6>(index, occupied) | ray<7>(index, occupied);
}

// The same as ray<Direction>, for a direction known only at run time. Rising directions (towards higher
// squares) are those with bit 1 set in their index: 17, 15, 1 and 16.
inline std::uint64_t rayIn(int direction, int index, std::uint64_t occupied) {
    const std::uint64_t full = tables.rays[direction][index];
    const std::uint64_t blockers = full & occupied;
    // Both ends are found and one is picked without a branch: which one depends on data the processor
    // cannot foresee.
    const int rising = __builtin_ctzll(blockers | (1ull << 63));
    const int falling = 63 - __builtin_clzll(blockers | 1ull);
    const int pick = -((direction >> 1) & 1);  // all ones for a rising direction
    const int first = (rising & pick) | (falling & ~pick);
    return full ^ tables.rays[direction][first];
}
static_assert(risingDirection(2) && risingDirection(3) && risingDirection(6) && risingDirection(7) &&
              !risingDirection(0) && !risingDirection(1) && !risingDirection(4) && !risingDirection(5));

}  // namespace attack_sets

// Squares a piece of a type and colour on a square attacks, with the given squares occupied.
inline std::uint64_t attackedSquares(int piece, int square, int colour, std::uint64_t occupied) {
    using namespace attack_sets;
    const int index = indexOf(square);
    switch (piece) {
    case King: return tables.king[index];
    case Queen: return diagonals(index, occupied) | straights(index, occupied);
    case Rook: return straights(index, occupied);
    case Bishop: return diagonals(index, occupied);
    case Knight: return tables.knight[index];
    case Pawn: return tables.pawn[colour][index];
    default: return 0;
    }
}

namespace attack_sets {
// squareOf as a table: one load in the innermost loop of make.
constexpr std::array<std::uint8_t, 64> buildSquareTable() {
    std::array<std::uint8_t, 64> squares{};
    for (int index = 0; index < 64; ++index) squares[index] = static_cast<std::uint8_t>(squareOf(index));
    return squares;
}
inline constexpr std::array<std::uint8_t, 64> squareTable = buildSquareTable();
}  // namespace attack_sets

// Flips one piece's bit in the attack word of every square of the set.
inline void toggleSquares(std::uint64_t squares, std::uint32_t bit) {
    for (; squares != 0; squares &= squares - 1)
        position.attacks[attack_sets::squareTable[__builtin_ctzll(squares)]] ^= bit;
}
