// SPDX-License-Identifier: GPL-3.0-or-later
// eval/personality: the personality parameters and their file reader. Owns `personality`.
#include "eval/personality.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "eval/tuned.h"

Personality personality = defaultPersonality;

// The signed fields in file order, after the two masks.
static constexpr std::int32_t Personality::*signedFields[] = {
    &Personality::reserved1, &Personality::reserved2, &Personality::reserved3, &Personality::reserved4,
    &Personality::reserved5, &Personality::reserved6, &Personality::reserved7, &Personality::reserved8,
    &Personality::lazyMargin, &Personality::deltaMargin, &Personality::multiThreatWeight,
    &Personality::singleThreatBase, &Personality::earlyQueenPenalty, &Personality::rookBoxedPenalty,
    &Personality::trappedRookPenalty, &Personality::rookSeventhBonus, &Personality::rookSupportBonus,
    &Personality::rookOpenFileBonus, &Personality::rookHalfOpenFileBonus, &Personality::passerRookBonus,
    &Personality::trappedBishopPenalty, &Personality::blockedBishopPenalty, &Personality::bishopPairBonus,
    &Personality::reserved9, &Personality::reserved10,
    &Personality::doubledPawnPenalty, &Personality::pawnStopPenalty, &Personality::unguardedPawnPenalty,
    &Personality::pawnNeighbourPenalty, &Personality::undevelopedPenalty, &Personality::kingActivityWeight,
    &Personality::shelterPawnLevel, &Personality::shelterPawnTwoUp, &Personality::shelterPawnThreeUp,
    &Personality::shelterPawnFar, &Personality::shelterSideHalfOpen, &Personality::shelterSideOpen,
    &Personality::shelterKingFileOpen,
    &Personality::reserved11, &Personality::reserved12,
    &Personality::kingFlightPenalty,
};
static_assert(std::size(signedFields) + 2 == PersonalityCount);

static constexpr PersonalityWeight weights[] = {
    {"MultiThreatWeight", &Personality::multiThreatWeight},
    {"SingleThreatBase", &Personality::singleThreatBase},
    {"EarlyQueenPenalty", &Personality::earlyQueenPenalty},
    {"RookBoxedPenalty", &Personality::rookBoxedPenalty},
    {"TrappedRookPenalty", &Personality::trappedRookPenalty},
    {"RookSeventhBonus", &Personality::rookSeventhBonus},
    {"RookSupportBonus", &Personality::rookSupportBonus},
    {"RookOpenFileBonus", &Personality::rookOpenFileBonus},
    {"RookHalfOpenFileBonus", &Personality::rookHalfOpenFileBonus},
    {"PasserRookBonus", &Personality::passerRookBonus},
    {"TrappedBishopPenalty", &Personality::trappedBishopPenalty},
    {"BlockedBishopPenalty", &Personality::blockedBishopPenalty},
    {"BishopPairBonus", &Personality::bishopPairBonus},
    {"DoubledPawnPenalty", &Personality::doubledPawnPenalty},
    {"PawnStopPenalty", &Personality::pawnStopPenalty},
    {"UnguardedPawnPenalty", &Personality::unguardedPawnPenalty},
    {"PawnNeighbourPenalty", &Personality::pawnNeighbourPenalty},
    {"UndevelopedPenalty", &Personality::undevelopedPenalty},
    {"KingActivityWeight", &Personality::kingActivityWeight},
    {"ShelterPawnLevel", &Personality::shelterPawnLevel},
    {"ShelterPawnTwoUp", &Personality::shelterPawnTwoUp},
    {"ShelterPawnThreeUp", &Personality::shelterPawnThreeUp},
    {"ShelterPawnFar", &Personality::shelterPawnFar},
    {"ShelterSideHalfOpen", &Personality::shelterSideHalfOpen},
    {"ShelterSideOpen", &Personality::shelterSideOpen},
    {"ShelterKingFileOpen", &Personality::shelterKingFileOpen},
    {"KingFlightPenalty", &Personality::kingFlightPenalty},
};

std::span<const PersonalityWeight> personalityWeights() { return weights; }

// Every field by the name the source gives it, in declaration (and file) order, for the source the tuner
// writes.
static constexpr struct {
    const char* name;
    bool isMask;
    std::uint32_t Personality::*mask;
    std::int32_t Personality::*value;
} fieldNames[] = {
    {"mainHashMask", true, &Personality::mainHashMask, nullptr},
    {"pawnHashMask", true, &Personality::pawnHashMask, nullptr},
    {"reserved1", false, nullptr, &Personality::reserved1},
    {"reserved2", false, nullptr, &Personality::reserved2},
    {"reserved3", false, nullptr, &Personality::reserved3},
    {"reserved4", false, nullptr, &Personality::reserved4},
    {"reserved5", false, nullptr, &Personality::reserved5},
    {"reserved6", false, nullptr, &Personality::reserved6},
    {"reserved7", false, nullptr, &Personality::reserved7},
    {"reserved8", false, nullptr, &Personality::reserved8},
    {"lazyMargin", false, nullptr, &Personality::lazyMargin},
    {"deltaMargin", false, nullptr, &Personality::deltaMargin},
    {"multiThreatWeight", false, nullptr, &Personality::multiThreatWeight},
    {"singleThreatBase", false, nullptr, &Personality::singleThreatBase},
    {"earlyQueenPenalty", false, nullptr, &Personality::earlyQueenPenalty},
    {"rookBoxedPenalty", false, nullptr, &Personality::rookBoxedPenalty},
    {"trappedRookPenalty", false, nullptr, &Personality::trappedRookPenalty},
    {"rookSeventhBonus", false, nullptr, &Personality::rookSeventhBonus},
    {"rookSupportBonus", false, nullptr, &Personality::rookSupportBonus},
    {"rookOpenFileBonus", false, nullptr, &Personality::rookOpenFileBonus},
    {"rookHalfOpenFileBonus", false, nullptr, &Personality::rookHalfOpenFileBonus},
    {"passerRookBonus", false, nullptr, &Personality::passerRookBonus},
    {"trappedBishopPenalty", false, nullptr, &Personality::trappedBishopPenalty},
    {"blockedBishopPenalty", false, nullptr, &Personality::blockedBishopPenalty},
    {"bishopPairBonus", false, nullptr, &Personality::bishopPairBonus},
    {"reserved9", false, nullptr, &Personality::reserved9},
    {"reserved10", false, nullptr, &Personality::reserved10},
    {"doubledPawnPenalty", false, nullptr, &Personality::doubledPawnPenalty},
    {"pawnStopPenalty", false, nullptr, &Personality::pawnStopPenalty},
    {"unguardedPawnPenalty", false, nullptr, &Personality::unguardedPawnPenalty},
    {"pawnNeighbourPenalty", false, nullptr, &Personality::pawnNeighbourPenalty},
    {"undevelopedPenalty", false, nullptr, &Personality::undevelopedPenalty},
    {"kingActivityWeight", false, nullptr, &Personality::kingActivityWeight},
    {"shelterPawnLevel", false, nullptr, &Personality::shelterPawnLevel},
    {"shelterPawnTwoUp", false, nullptr, &Personality::shelterPawnTwoUp},
    {"shelterPawnThreeUp", false, nullptr, &Personality::shelterPawnThreeUp},
    {"shelterPawnFar", false, nullptr, &Personality::shelterPawnFar},
    {"shelterSideHalfOpen", false, nullptr, &Personality::shelterSideHalfOpen},
    {"shelterSideOpen", false, nullptr, &Personality::shelterSideOpen},
    {"shelterKingFileOpen", false, nullptr, &Personality::shelterKingFileOpen},
    {"reserved11", false, nullptr, &Personality::reserved11},
    {"reserved12", false, nullptr, &Personality::reserved12},
    {"kingFlightPenalty", false, nullptr, &Personality::kingFlightPenalty},
};
static_assert(std::size(fieldNames) == PersonalityCount);

std::string personalitySource(const Personality& values, const char* name) {
    std::string source = std::string("inline constexpr Personality ") + name + " = {\n";
    for (const auto& field : fieldNames) {
        // Each through its own type: a common one would read a negative weight as a huge mask.
        const long long value = field.isMask ? static_cast<long long>(values.*field.mask)
                                             : static_cast<long long>(values.*field.value);
        source += std::string("    .") + field.name + " = " + std::to_string(value) + ",\n";
    }
    return source + "};\n";
}

void writePersonality(std::ostream& out, const Personality& values) {
    // The layout of default.ini: masks, reserved places, search margins, weights, with the reserved places
    // between them on lines of their own.
    const auto field = [&](std::size_t index) { return values.*signedFields[index]; };
    out << values.mainHashMask << ' ' << values.pawnHashMask << '\n';
    const std::size_t lineEnds[] = {8, 10, 23, 25, 38, 40, 41};
    std::size_t index = 0;
    for (const std::size_t end : lineEnds) {
        for (std::size_t first = index; index < end; ++index) out << (index == first ? "" : " ") << field(index);
        out << '\n';
    }
}

void readPersonality(std::istream& in) {
    // Each value goes through a temporary: the first one that cannot be read, and all after it, keep what
    // the parameter held before.
    std::uint32_t mask = 0;
    if (!(in >> mask)) return;
    personality.mainHashMask = mask;
    if (!(in >> mask)) return;
    personality.pawnHashMask = mask;
    for (std::int32_t Personality::*field : signedFields) {
        std::int32_t value = 0;
        if (!(in >> value)) return;
        // Larger weights would overflow the evaluation's sums; no sensible weight comes near the limit.
        personality.*field = std::clamp(value, -PersonalityValueLimit, PersonalityValueLimit);
    }
}

bool loadPersonality(const char* path) {
    std::ifstream file(path);
    if (!file.is_open()) {
        // Scripts match this text byte for byte; keep the spelling and the missing line end.
        std::fputs("couldnt open ini file!", stdout);
        std::fflush(stdout);
        return false;
    }
    readPersonality(file);
    return true;
}
