// SPDX-License-Identifier: GPL-3.0-or-later
// eval: the personality, 43 numbers that size the hash tables, set two search margins and weight the
// evaluation. Owns `personality`; only loadPersonality writes it after load.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

// -- codes and records --------------------------------------------------------------------------------------

// Field order is the file order; reserved positions are read and ignored.
struct Personality {
    std::uint32_t mainHashMask;
    std::uint32_t pawnHashMask;
    std::int32_t reserved1, reserved2, reserved3, reserved4, reserved5, reserved6, reserved7, reserved8;
    std::int32_t lazyMargin;
    std::int32_t deltaMargin;
    std::int32_t multiThreatWeight;
    std::int32_t singleThreatBase;
    std::int32_t earlyQueenPenalty;
    std::int32_t rookBoxedPenalty;
    std::int32_t trappedRookPenalty;
    std::int32_t rookSeventhBonus;
    std::int32_t rookSupportBonus;
    std::int32_t rookOpenFileBonus;
    std::int32_t rookHalfOpenFileBonus;
    std::int32_t passerRookBonus;
    std::int32_t trappedBishopPenalty;
    std::int32_t blockedBishopPenalty;
    std::int32_t bishopPairBonus;
    std::int32_t reserved9, reserved10;
    std::int32_t doubledPawnPenalty;
    std::int32_t pawnStopPenalty;
    std::int32_t unguardedPawnPenalty;
    std::int32_t pawnNeighbourPenalty;
    std::int32_t undevelopedPenalty;
    std::int32_t kingActivityWeight;
    std::int32_t shelterPawnLevel;
    std::int32_t shelterPawnTwoUp;
    std::int32_t shelterPawnThreeUp;
    std::int32_t shelterPawnFar;
    std::int32_t shelterSideHalfOpen;
    std::int32_t shelterSideOpen;
    std::int32_t shelterKingFileOpen;
    std::int32_t reserved11, reserved12;
    std::int32_t kingFlightPenalty;
};
constexpr int PersonalityCount = 43;
// The signed values of a file are taken within +-this limit.
constexpr std::int32_t PersonalityValueLimit = 10000;
static_assert(sizeof(Personality) == PersonalityCount * 4);

// The engine's first numbers, which the classic engine keeps; the default engine's set is in eval/tuned.h.
constexpr Personality classicPersonality = {
    .mainHashMask = 4194303,
    .pawnHashMask = 65535,
    .reserved1 = 0,
    .reserved2 = 0,
    .reserved3 = 0,
    .reserved4 = 0,
    .reserved5 = 0,
    .reserved6 = 0,
    .reserved7 = 0,
    .reserved8 = 0,
    .lazyMargin = 500,
    .deltaMargin = 100,
    .multiThreatWeight = 40,
    .singleThreatBase = 20,
    .earlyQueenPenalty = 4,
    .rookBoxedPenalty = 15,
    .trappedRookPenalty = 40,
    .rookSeventhBonus = 30,
    .rookSupportBonus = 5,
    .rookOpenFileBonus = 15,
    .rookHalfOpenFileBonus = 10,
    .passerRookBonus = 30,
    .trappedBishopPenalty = 100,
    .blockedBishopPenalty = 15,
    .bishopPairBonus = 40,
    .reserved9 = 0,
    .reserved10 = 0,
    .doubledPawnPenalty = 10,
    .pawnStopPenalty = 4,
    .unguardedPawnPenalty = 4,
    .pawnNeighbourPenalty = 4,
    .undevelopedPenalty = 7,
    .kingActivityWeight = 4,
    .shelterPawnLevel = 6,
    .shelterPawnTwoUp = 9,
    .shelterPawnThreeUp = 18,
    .shelterPawnFar = 20,
    .shelterSideHalfOpen = 21,
    .shelterSideOpen = 24,
    .shelterKingFileOpen = 28,
    .reserved11 = 0,
    .reserved12 = 0,
    .kingFlightPenalty = 8,
};

// A weight of the evaluation by name, for the tuner and the trace's readers; the table sizes, the two search
// margins and the reserved places are not among them.
struct PersonalityWeight {
    const char* name;
    std::int32_t Personality::*field;
};

// -- state owned here ---------------------------------------------------------------------------------------

extern Personality personality;

// -- operations ---------------------------------------------------------------------------------------------

// Reads the numbers in file order; the first unreadable one stops the reading and it and all later values
// keep what they held. A signed value beyond PersonalityValueLimit is taken as the limit. False, after
// "couldnt open ini file!", when the file cannot be opened.
bool loadPersonality(const char* path);
// The same from text already open: what the file reader does once it has the file.
void readPersonality(std::istream& in);
// The 43 numbers in the file's layout, which readPersonality reads back.
void writePersonality(std::ostream& out, const Personality& values);
// The set as C++ source, `inline constexpr Personality NAME = {...};`, every field by its name.
std::string personalitySource(const Personality& values, const char* name);

std::span<const PersonalityWeight> personalityWeights();
