// The attack map: for every square, one bit per piece of either side that attacks it. Set-up rebuilds it;
// make and unmake recompute only the pieces a move can affect.
//
// A piece's attacked squares are found as a 64-bit square set (ray scans against the occupancy set, so a
// slider costs a few bit operations per direction instead of a branch per square), then written into the
// per-square words.
#include <cstring>

#include "board/board.h"
#include "board/board_internal.h"

namespace {

constexpr int indexOf(int square) { return (square >> 4) * 8 + (square & 7); }
constexpr int squareOf(int index) { return index + (index & ~7); }

// Directions in the order of kingSteps: the four diagonals, then the four straight lines. A step towards
// higher 0x88 squares is a step towards higher set bits too.
constexpr int DirectionCount = 8;
constexpr bool risingDirection(int direction) { return kingSteps[direction] > 0; }

struct AttackSets {
    std::uint64_t rays[DirectionCount][64];  // squares from a square to the edge, the square itself excluded
    std::uint64_t knight[64];
    std::uint64_t king[64];
    std::uint64_t pawn[2][64];
};

constexpr AttackSets buildAttackSets() {
    AttackSets sets{};
    for (int index = 0; index < 64; ++index) {
        const int from = squareOf(index);
        for (int direction = 0; direction < DirectionCount; ++direction) {
            const int step = kingSteps[direction];
            for (int to = from + step; onBoard(to); to += step) sets.rays[direction][index] |= squareBit(to);
            if (onBoard(from + step)) sets.king[index] |= squareBit(from + step);
        }
        for (int jump : knightJumps)
            if (onBoard(from + jump)) sets.knight[index] |= squareBit(from + jump);
        for (int step : {-17, -15})
            if (onBoard(from + step)) sets.pawn[White][index] |= squareBit(from + step);
        for (int step : {17, 15})
            if (onBoard(from + step)) sets.pawn[Black][index] |= squareBit(from + step);
    }
    return sets;
}

constexpr AttackSets attackSets = buildAttackSets();

// The ray of one direction up to and including its first occupied square. The sentinel bit stands for
// "no blocker": the ray from that corner square in that direction is empty.
template <int Direction>
inline std::uint64_t rayAttacks(int index, std::uint64_t occupied) {
    const std::uint64_t ray = attackSets.rays[Direction][index];
    const std::uint64_t blockers = ray & occupied;
    int first;
    if constexpr (risingDirection(Direction)) first = __builtin_ctzll(blockers | (1ull << 63));
    else first = 63 - __builtin_clzll(blockers | 1ull);
    return ray ^ attackSets.rays[Direction][first];
}

inline std::uint64_t diagonalAttacks(int index, std::uint64_t occupied) {
    return rayAttacks<0>(index, occupied) | rayAttacks<1>(index, occupied) | rayAttacks<2>(index, occupied) |
           rayAttacks<3>(index, occupied);
}

inline std::uint64_t straightAttacks(int index, std::uint64_t occupied) {
    return rayAttacks<4>(index, occupied) | rayAttacks<5>(index, occupied) | rayAttacks<6>(index, occupied) |
           rayAttacks<7>(index, occupied);
}

inline std::uint64_t attackedSquares(int piece, int square, int colour, std::uint64_t occupied) {
    const int index = indexOf(square);
    switch (piece) {
    case King: return attackSets.king[index];
    case Queen: return diagonalAttacks(index, occupied) | straightAttacks(index, occupied);
    case Rook: return straightAttacks(index, occupied);
    case Bishop: return diagonalAttacks(index, occupied);
    case Knight: return attackSets.knight[index];
    case Pawn: return attackSets.pawn[colour][index];
    default: return 0;
    }
}

template <bool Add>
inline void markPiece(int piece, int square, int colour, std::uint32_t bit) {
    std::uint64_t targets = attackedSquares(piece, square, colour, position.occupied);
    for (; targets != 0; targets &= targets - 1) {
        std::uint32_t& word = position.attacks[squareOf(__builtin_ctzll(targets))];
        if constexpr (Add) word |= bit;
        else word &= ~bit;
    }
}

template <bool Add>
inline void markPieces(std::uint32_t pieces) {
    for (std::uint32_t rest = pieces; rest != 0; rest &= rest - 1) {
        const int bit = __builtin_ctz(rest);
        const int colour = bit >> 4;
        const int square = position.pieceList[colour][bit & 15];
        markPiece<Add>(position.board[square].piece, square, colour, 1u << bit);
    }
}

}  // namespace

void addPieceAttacks(int piece, int square, int colour, std::uint32_t bit) {
    markPiece<true>(piece, square, colour, bit);
}

void removePieceAttacks(int piece, int square, int colour, std::uint32_t bit) {
    markPiece<false>(piece, square, colour, bit);
}

// White's bits come first, then Black's, each lowest first: the low half of the word is White's.
void addAttacks(std::uint32_t pieces) { markPieces<true>(pieces); }

void removeAttacks(std::uint32_t pieces) { markPieces<false>(pieces); }

void toggleAttackChanges(std::uint32_t pieces, const MoveChange& change) {
    for (std::uint32_t rest = pieces; rest != 0; rest &= rest - 1) {
        const int bitIndex = __builtin_ctz(rest);
        const std::uint32_t bit = 1u << bitIndex;
        const int colour = bitIndex >> 4;
        std::uint64_t difference;
        if (bit == change.capturedBit) {
            difference = attackedSquares(change.capturedPiece, change.capturedSquare, colour, change.occupiedBefore);
        } else if (bit == change.moverBit) {
            difference = attackedSquares(change.pieceBefore, change.from, colour, change.occupiedBefore) ^
                         attackedSquares(change.pieceAfter, change.to, colour, change.occupiedAfter);
        } else if (bit == change.rookBit) {
            difference = attackedSquares(Rook, change.rookFrom, colour, change.occupiedBefore) ^
                         attackedSquares(Rook, change.rookTo, colour, change.occupiedAfter);
        } else {
            const int square = position.pieceList[colour][bitIndex & 15];
            const int piece = position.board[square].piece;
            difference = attackedSquares(piece, square, colour, change.occupiedBefore) ^
                         attackedSquares(piece, square, colour, change.occupiedAfter);
        }
        for (; difference != 0; difference &= difference - 1)
            position.attacks[squareOf(__builtin_ctzll(difference))] ^= bit;
    }
}

void rebuildAttacks() {
    std::memset(position.attacks, 0, sizeof position.attacks);
    for (int square = 0; square < 120; ++square) {
        if (!onBoard(square)) continue;
        const BoardSquare& record = position.board[square];
        if (record.slot > 15 || (record.colour != White && record.colour != Black)) continue;
        addPieceAttacks(record.piece, square, record.colour, pieceBit(record.colour, record.slot));
    }
}
