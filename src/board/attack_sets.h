// board: the squares one piece attacks, as 64-bit square sets (a8 = bit 0, h1 = bit 63), and their writing
// into the per-square attack words. Shared by the attack map, make and unmake of this folder only.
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

// The same as ray<Direction>, for a direction known only at run time.
inline std::uint64_t rayIn(int direction, int index, std::uint64_t occupied) {
    const std::uint64_t full = tables.rays[direction][index];
    const std::uint64_t blockers = full & occupied;
    const int rising = __builtin_ctzll(blockers | (1ull << 63));
    const int falling = 63 - __builtin_clzll(blockers | 1ull);
    return full ^ tables.rays[direction][kingSteps[direction] > 0 ? rising : falling];
}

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

// Flips one piece's bit in the attack word of every square of the set.
inline void toggleSquares(std::uint64_t squares, std::uint32_t bit) {
    for (; squares != 0; squares &= squares - 1)
        position.attacks[attack_sets::squareOf(__builtin_ctzll(squares))] ^= bit;
}

// The squares whose occupancy a move changes (repeats allowed).
struct ChangedSquares {
    int squares[4];
};

// Brings the attacks of pieces that stand on the same square before and after a move from the one
// occupancy to the other, which equals removing their attacks on the one board and adding them on the
// other. Only a slider's rays through a changed square can differ, so only those are computed, on both
// boards, and only their difference is written; kings, knights and pawns that stay put keep their attacks.
inline void toggleStillPieces(std::uint32_t pieces, const ChangedSquares& changed, std::uint64_t occupiedBefore,
                              std::uint64_t occupiedAfter) {
    using namespace attack_sets;
    for (; pieces != 0; pieces &= pieces - 1) {
        const int bit = __builtin_ctz(pieces);
        const int square = position.pieceList[bit >> 4][bit & 15];
        unsigned directions = directionBits[changed.squares[0] - square + 128] |
                              directionBits[changed.squares[1] - square + 128] |
                              directionBits[changed.squares[2] - square + 128] |
                              directionBits[changed.squares[3] - square + 128];
        directions &= slidingDirections[position.board[square].piece];
        const int index = indexOf(square);
        std::uint64_t difference = 0;
        for (; directions != 0; directions &= directions - 1) {
            const int direction = __builtin_ctz(directions);
            difference ^= rayIn(direction, index, occupiedBefore) ^ rayIn(direction, index, occupiedAfter);
        }
        toggleSquares(difference, 1u << bit);
    }
}
