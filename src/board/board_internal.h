// SPDX-License-Identifier: GPL-3.0-or-later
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

// What castling does to the rights, by colour and wing (0 king side, 1 queen side).
struct CastleMarks {
    int keep;  // castling AND mask: clears both of the mover's rights
    int mark;  // has-castled mark
};
constexpr CastleMarks castleMarks[2][2] = {
    {{0xEC, 16}, {0xDC, 32}},
    {{0xB3, 64}, {0x73, 128}},
};

constexpr int castleWing(int kind) { return kind == CastleKingSide ? 0 : 1; }

// The route of one right from its king's and rook's origins on their back rank.
constexpr CastleRoute castleRoute(int wing, int kingFrom, int rookFrom) {
    const int rank = kingFrom & 0x70;
    const int kingTo = rank + (wing == 0 ? 6 : 2);
    const int rookTo = rank + (wing == 0 ? 5 : 3);
    const auto span = [](int a, int b) {
        std::uint64_t squares = 0;
        for (int square = a < b ? a : b; square <= (a < b ? b : a); ++square) squares |= squareBit(square);
        return squares;
    };
    CastleRoute route{};
    route.kingFrom = static_cast<std::uint8_t>(kingFrom);
    route.kingTo = static_cast<std::uint8_t>(kingTo);
    route.rookFrom = static_cast<std::uint8_t>(rookFrom);
    route.rookTo = static_cast<std::uint8_t>(rookTo);
    route.pathFirst = static_cast<std::uint8_t>(kingFrom < kingTo ? kingFrom : kingTo);
    route.pathLast = static_cast<std::uint8_t>(kingFrom < kingTo ? kingTo : kingFrom);
    // Only a queen-side rook between the king's destination and the corner can hide an attacker behind it.
    route.guard = static_cast<std::uint8_t>(wing == 1 && (rookFrom & 7) == 1 ? rank : NoSquare);
    route.mustBeEmpty = (span(kingFrom, kingTo) | span(rookFrom, rookTo)) & ~squareBit(kingFrom) & ~squareBit(rookFrom);
    return route;
}

// Standard chess: kings on e1 and e8, rooks in the corners, whatever rights the position has.
constexpr void setStandardCastling(Position& p) {
    for (std::uint8_t& mask : p.castleMask) mask = 0xFF;
    p.castleMask[0] = 0xF7;    // a8
    p.castleMask[4] = 0xF3;    // e8
    p.castleMask[7] = 0xFB;    // h8
    p.castleMask[112] = 0xFD;  // a1
    p.castleMask[116] = 0xFC;  // e1
    p.castleMask[119] = 0xFE;  // h1
    p.castleRoutes[White][0] = castleRoute(0, 116, 119);
    p.castleRoutes[White][1] = castleRoute(1, 116, 112);
    p.castleRoutes[Black][0] = castleRoute(0, 4, 7);
    p.castleRoutes[Black][1] = castleRoute(1, 4, 0);
}

// The castling field of a FEN, as fen.cpp hands it over: the letters read, and what they give.
constexpr int RightsTextSize = 32;  // more letters than any castling field needs; the rest are ignored
struct CastleSetup {
    int rights = 0;
    int rookFrom[2][2] = {{NoSquare, NoSquare}, {NoSquare, NoSquare}};
    int notation = CastleLettersKQ;
};
int readStandardRights(const char* text, int length);
// nullptr, or why the rights are no position. `board` is the placement read, before it is set up.
const char* readChess960Rights(const BoardSquare* board, const char* text, int length, CastleSetup& castles);
void setCastling(Position& p, const CastleSetup& castles);  // routes, mask and notation of the rights read
char rightLetter(int colour, int wing);  // the letter the position's notation writes for one of its rights

// The attack words of the on-board squares as they stood before each move on the undo stack: unmake
// copies them back instead of recomputing the changed pieces' attacks a second time. Copying 64 words in
// wide loads and stores costs less than flipping the changed bits back one by one. Each saved copy has the
// stamp (Position::attacksStamp) it was taken at; `lastStamp` is the last stamp handed out.
struct AttackRecord {
    alignas(64) std::uint32_t maps[UndoCapacity][64];
    std::uint64_t stamps[UndoCapacity];
    std::uint64_t lastStamp;
};
extern constinit thread_local AttackRecord attackRecord;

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

// Every move tried at one node starts from the same map, which unmake has just put back from the copy:
// only the first one needs to save it.
inline void saveAttacks(int record) {
    if (attackRecord.stamps[record] == position.attacksStamp) return;
    copyRows(attackRecord.maps[record], 8, position.attacks, 16);
    attackRecord.stamps[record] = position.attacksStamp;
}
inline void restoreAttacks(int record) {
    copyRows(position.attacks, 16, attackRecord.maps[record], 8);
    position.attacksStamp = attackRecord.stamps[record];
}
// With the map pending: does the top move check the side now to move? Answered from the map as it stood
// before the move, in which that side's king was not attacked: only the moved piece, or a slider of the
// mover's that saw the origin and now sees past it, can check.
bool pendingMoveChecks();

// After any change of the map.
inline void attacksChanged() { position.attacksStamp = ++attackRecord.lastStamp; }
