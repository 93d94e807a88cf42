// board: helpers shared by the files of this folder only.
#pragma once

#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "board/attack_sets.h"
#include "board/board.h"

// Debug builds check the position after every make and unmake; the full attack-map rebuild only with
// VYR_SLOW_CHECKS, so a debug perft stays quick.
#ifdef VYR_SLOW_CHECKS
constexpr bool SlowChecks = true;
#else
constexpr bool SlowChecks = false;
#endif

// squareBit as a table: one load instead of five operations on make's and unmake's paths.
inline constexpr std::array<std::uint64_t, 128> squareBits = [] {
    std::array<std::uint64_t, 128> bits{};
    for (int square = 0; square < 128; ++square) bits[square] = squareBit(square);
    return bits;
}();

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
// copies them back instead of recomputing the changed pieces' attacks a second time. Copying 64 words in
// wide loads and stores costs less than flipping the changed bits back one by one.
extern constinit thread_local std::uint32_t attackHistory[UndoCapacity][64];

#if defined(__AVX2__)
inline void copyRows(std::uint32_t* to, int toStride, const std::uint32_t* from, int fromStride) {
    for (int row = 0; row < 8; ++row)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + row * toStride),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + row * fromStride)));
}
#elif defined(__SSE2__)
inline void copyRows(std::uint32_t* to, int toStride, const std::uint32_t* from, int fromStride) {
    for (int row = 0; row < 8; ++row) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + row * fromStride));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + row * fromStride + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + row * toStride), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + row * toStride + 4), high);
    }
}
#else
inline void copyRows(std::uint32_t* to, int toStride, const std::uint32_t* from, int fromStride) {
    for (int row = 0; row < 8; ++row) std::memcpy(to + row * toStride, from + row * fromStride, 8 * sizeof *to);
}
#endif

// The stamp (Position::attacksStamp) of each saved copy, and the last stamp handed out.
extern constinit thread_local std::uint64_t attackHistoryStamp[UndoCapacity];
extern constinit thread_local std::uint64_t lastAttacksStamp;

// Every move tried at one node starts from the same map, which unmake has just put back from the copy:
// only the first one needs to save it.
inline void saveAttacks(int record) {
    if (attackHistoryStamp[record] == position.attacksStamp) return;
    copyRows(attackHistory[record], 8, position.attacks, 16);
    attackHistoryStamp[record] = position.attacksStamp;
}
inline void restoreAttacks(int record) {
    copyRows(position.attacks, 16, attackHistory[record], 8);
    position.attacksStamp = attackHistoryStamp[record];
}
// With the map pending: does the top move check the side now to move? Answered from the map as it stood
// before the move, in which that side's king was not attacked: only the moved piece, or a slider of the
// mover's that saw the origin and now sees past it, can check.
bool pendingMoveChecks();

// After any change of the map.
inline void attacksChanged() { position.attacksStamp = ++lastAttacksStamp; }
