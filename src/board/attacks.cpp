// SPDX-License-Identifier: GPL-3.0-or-later
// The attack map: for every square, one bit per piece of either side that attacks it. Set-up rebuilds it;
// make and unmake recompute only the pieces a move can affect.
//
// A piece's attacked squares are found as a 64-bit square set (ray scans against the occupancy set, so a
// slider costs a few bit operations per direction instead of a branch per square), then written into the
// per-square words.
#include <cstring>

#include "board/board.h"
#include "board/attack_sets.h"
#include "board/board_internal.h"

namespace {

template <bool Add>
inline void markPiece(int piece, int square, int colour, std::uint32_t bit) {
    std::uint64_t targets = attackedSquares(piece, square, colour, position.occupied);
    for (; targets != 0; targets &= targets - 1) {
        std::uint32_t& word = position.attacks[attack_sets::squareOf(__builtin_ctzll(targets))];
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
    attackMap();  // changes build on the complete map
    markPiece<true>(piece, square, colour, bit);
    attacksChanged();
}

void removePieceAttacks(int piece, int square, int colour, std::uint32_t bit) {
    attackMap();  // changes build on the complete map
    markPiece<false>(piece, square, colour, bit);
    attacksChanged();
}

// White's bits come first, then Black's, each lowest first: the low half of the word is White's.
void addAttacks(std::uint32_t pieces) {
    attackMap();  // changes build on the complete map
    markPieces<true>(pieces);
    attacksChanged();
}

void removeAttacks(std::uint32_t pieces) {
    attackMap();  // changes build on the complete map
    markPieces<false>(pieces);
    attacksChanged();
}

void rebuildAttacks() {
    std::memset(position.attacks, 0, sizeof position.attacks);
    position.attacksPending = false;
    for (int square = 0; square < 120; ++square) {
        if (!onBoard(square)) continue;
        const BoardSquare& record = position.board[square];
        if (record.slot > 15 || (record.colour != White && record.colour != Black)) continue;
        markPiece<true>(record.piece, square, record.colour, pieceBit(record.colour, record.slot));
    }
    attacksChanged();
}
