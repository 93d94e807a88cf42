// board: helpers shared by the files of this folder only.
#pragma once

#include <cassert>
#include <cstring>

#include "board/board.h"

// Debug builds check the position after every make and unmake; the full attack-map rebuild only with
// VYR_SLOW_CHECKS, so a debug perft stays quick.
#ifdef VYR_SLOW_CHECKS
constexpr bool SlowChecks = true;
#else
constexpr bool SlowChecks = false;
#endif

constexpr bool isSlider(int piece) { return piece == Queen || piece == Rook || piece == Bishop; }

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

// The attack words of the on-board squares as they stood before each move on the undo stack: unmake
// restores the map from them instead of recomputing the affected pieces a second time.
extern std::uint32_t attackHistory[UndoCapacity][64];

inline void saveAttacks(int record) {
#pragma GCC unroll 8
    for (int row = 0; row < 8; ++row)
        std::memcpy(&attackHistory[record][row * 8], &position.attacks[row * 16], 8 * sizeof(std::uint32_t));
}

inline void restoreAttacks(int record) {
#pragma GCC unroll 8
    for (int row = 0; row < 8; ++row)
        std::memcpy(&position.attacks[row * 16], &attackHistory[record][row * 8], 8 * sizeof(std::uint32_t));
}
