// eval/personality: the personality parameters and their file reader. Owns `personality`.
#include "eval/personality.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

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
