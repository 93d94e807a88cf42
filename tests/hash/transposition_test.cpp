// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table: a hit needs the whole key, mate scores travel relative to the node, and the
// replacement keeps a deeper entry of the current search only.
#include <gtest/gtest.h>

#include "board/board.h"
#include "hash/hash.h"
#include "support/test_support.h"

namespace {

class TranspositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        startForTests();
        ttResize(1023);
    }
};

const Move e2e4 = {100, 68, PawnDoublePush, 0};

TEST_F(TranspositionTest, AHitNeedsTheWholeKey) {
    EXPECT_EQ(ttProbe(), nullptr);
    ttStore(5, 37, LowerBound | MateThreat, e2e4);
    const TtEntry* entry = ttProbe();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ttScore(*entry), 37);
    EXPECT_EQ(entry->depth, 5);
    EXPECT_EQ(ttBound(*entry), LowerBound);
    EXPECT_NE(entry->flags & MateThreat, 0);
    EXPECT_TRUE(sameMove(ttMove(*entry), e2e4));

    // Same slot, other high half: no hit.
    position.hashKey ^= std::uint64_t{1} << 40;
    EXPECT_EQ(ttProbe(), nullptr);
    // Other slot: no hit either.
    position.hashKey ^= (std::uint64_t{1} << 40) | 1;
    EXPECT_EQ(ttProbe(), nullptr);
}

// A node at ply 10 whose opponent is mated at ply 13: stored as a mate 3 plies below the node, with the
// depth of a near mate, and read back at any ply as the same distance from the reading node.
TEST_F(TranspositionTest, MateScoresAreStoredRelativeToTheNode) {
    position.ply = 10;
    ttStore(2, 10001 - 13, ExactBound, e2e4);
    const TtEntry* entry = ttProbe();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, 10001 - 3);
    EXPECT_EQ(entry->depth, 62);
    position.ply = 4;
    EXPECT_EQ(ttScore(*entry), 10001 - 7);
    position.ply = 10;
    EXPECT_EQ(ttScore(*entry), 10001 - 13);

    // The mated side's view, the same way down.
    ttStore(2, 13 - 10001, ExactBound, e2e4);
    entry = ttProbe();  // a probe hands out a copy
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, 3 - 10001);
    EXPECT_EQ(entry->depth, 62);
    position.ply = 5;
    EXPECT_EQ(ttScore(*entry), 8 - 10001);
    position.ply = 1;
}

TEST_F(TranspositionTest, ADeeperEntryOfTheCurrentSearchIsKept) {
    ttStore(5, 50, ExactBound, e2e4);
    ttStore(3, 30, ExactBound, e2e4);
    EXPECT_EQ(ttProbe()->depth, 5);
    ttStore(5, 55, LowerBound, e2e4);  // as deep: replaced
    EXPECT_EQ(ttProbe()->value, 55);
    ttNewSearch();
    ttStore(3, 30, ExactBound, e2e4);  // an older search's entry goes, whatever its depth
    EXPECT_EQ(ttProbe()->depth, 3);
    EXPECT_EQ(ttProbe()->value, 30);
}

TEST_F(TranspositionTest, UsedCountsSlotsClaimedByTheCurrentSearch) {
    ttStore(0, 0, UpperBound, e2e4);  // a cleared entry has age 0, the table age 4: always taken
    EXPECT_EQ(tt.used, 1u);
    ttStore(0, 1, UpperBound, e2e4);  // the same slot again
    EXPECT_EQ(tt.used, 1u);
    ttNewSearch();
    EXPECT_EQ(tt.used, 0u);
    ttRefresh(*ttProbe());  // used for a cutoff: it belongs to this search now
    EXPECT_EQ(tt.used, 1u);
    EXPECT_EQ(ttProbe()->flags & 0x3C, tt.age);
    EXPECT_EQ(ttBound(*ttProbe()), UpperBound);

    const int age = tt.age;
    for (int i = 0; i < 16; ++i) ttNewSearch();
    EXPECT_EQ(tt.age, age);
}

TEST_F(TranspositionTest, AOneEntryTableHoldsOnePositionAtATime) {
    captureStdout([] { ttResize(0); });
    ASSERT_EQ(tt.mask, 0u);
    ttStore(4, 10, ExactBound, e2e4);
    const std::uint64_t first = position.hashKey;
    position.hashKey ^= 0x123456789ull;
    EXPECT_EQ(ttProbe(), nullptr);
    ttStore(4, 20, ExactBound, e2e4);  // same age, same depth: replaces the other position
    EXPECT_EQ(ttProbe()->value, 20);
    position.hashKey = first;
    EXPECT_EQ(ttProbe(), nullptr);
}

}  // namespace
