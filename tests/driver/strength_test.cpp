// SPDX-License-Identifier: GPL-3.0-or-later
// The strength levels: a higher Elo never plays weaker in any respect, and an Elo outside the range plays
// as its nearest end.
#include <gtest/gtest.h>

#include "driver/driver_internal.h"

namespace {

TEST(Strength, EveryStepUpTheRangeSearchesMoreAndChoosesMoreSharply) {
    StrengthLevel below = strengthLevel(StrengthMinElo);
    for (int elo = StrengthMinElo + 25; elo <= StrengthMaxElo; elo += 25) {
        SCOPED_TRACE(elo);
        const StrengthLevel level = strengthLevel(elo);
        EXPECT_GE(level.nodes, below.nodes);
        EXPECT_GE(level.lines, 2);  // a choice needs lines to choose from
        EXPECT_LE(level.temperature, below.temperature);
        EXPECT_GT(level.temperature, 0);
        EXPECT_LE(level.maxLoss, below.maxLoss);
        EXPECT_GE(level.bookPlies, below.bookPlies);
        below = level;
    }
    EXPECT_GT(strengthLevel(StrengthMaxElo).nodes, 100 * strengthLevel(StrengthMinElo).nodes);
}

TEST(Strength, AnEloOutsideTheRangePlaysAsItsEnd) {
    EXPECT_EQ(strengthLevel(StrengthMinElo - 500).nodes, strengthLevel(StrengthMinElo).nodes);
    EXPECT_EQ(strengthLevel(StrengthMaxElo + 500).nodes, strengthLevel(StrengthMaxElo).nodes);
    EXPECT_EQ(strengthLevel(StrengthMaxElo + 500).maxLoss, strengthLevel(StrengthMaxElo).maxLoss);
}

}  // namespace
