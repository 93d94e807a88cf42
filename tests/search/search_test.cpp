// SPDX-License-Identifier: GPL-3.0-or-later
// The alpha-beta and quiescence searches: mate scores and where they are stored, draws, the stand pat with
// its lazy and delta margins, and the stop on a time-out that must leave nothing behind.
#include <cstdint>

#include "search_test_helpers.h"

namespace {

using namespace search_test;

// A fixed-depth search from the root of the current position, as the `search` command runs it.
int searchAt(int depth) {
    int value = 0;
    captureStdout([&] { value = fixedDepthSearch(depth); });
    return value;
}

TEST_F(SearchTest, MatedSideScoresItsPlyAndStoresAnExactMate) {
    setPosition("k7/1Q6/1K6/8/8/8/8/8 b - -");  // Qb7 mate
    EXPECT_EQ(searchAt(3), 1 - MateScore);
    const TtEntry* entry = ttProbe();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ttBound(*entry), ExactBound);
    EXPECT_EQ(ttScore(*entry), 1 - MateScore);
    EXPECT_EQ(entry->moveTo, NoSquare);

    setPosition("k7/2Q5/1K6/8/8/8/8/8 b - -");  // stalemate
    EXPECT_EQ(searchAt(3), 0);
    entry = ttProbe();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ttBound(*entry), ExactBound);
    EXPECT_EQ(entry->value, 0);
}

TEST_F(SearchTest, MatesAreFoundAtTheirDistance) {
    const struct {
        const char* fen;
        int depth;
        int score;
        const char* move;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 2, MateScore - 2, "a1a8"},  // back rank, mate in one
        {"k7/8/2K5/8/8/8/8/7R w - -", 4, MateScore - 4, nullptr},      // king and rook, mate in two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const Thought thought = thinkToDepth(c.depth);
        EXPECT_EQ(thought.move.score, c.score);
        if (c.move != nullptr) {
            EXPECT_EQ(coordinates(thought.move), c.move);
        }
        EXPECT_TRUE(isLegalHere(thought.move));
    }
}

TEST_F(SearchTest, RepetitionAndTheFiftyMoveLimitAreDrawsBeforeTheTable) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves("g1f3 g8f6 f3g1 f6g8"));  // the start position again, four plies on
    stats.nodes = 0;
    EXPECT_EQ(searchAt(4), 0);
    EXPECT_EQ(stats.nodes, 1u);  // returned before any move was tried
    EXPECT_EQ(ttProbe(), nullptr);

    // Inside a null-move subtree the limit is twice as far.
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - -");
    position.fifty = 100;
    stats.nodes = 0;
    EXPECT_EQ(searchAt(3), 0);
    EXPECT_EQ(stats.nodes, 1u);
    position.fiftyLimit = 200;
    EXPECT_GT(searchAt(3), 400);  // a rook up
    position.fiftyLimit = 100;
}

TEST_F(SearchTest, QuiescenceStandsPatOnQuietPositionsAndStoresAnUpperBound) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    position.ply = 1;
    EXPECT_EQ(quiesce(-100, 100), 0);
    const TtEntry* entry = ttProbe();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ttBound(*entry), UpperBound);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->value, 0);
}

TEST_F(SearchTest, FarFromTheWindowTheMaterialBalanceStandsInForTheEvaluation) {
    setPosition("4k3/8/8/8/8/8/8/R3K2R b - -");  // Black, two rooks down, has no capture
    stats.lazyCuts = 0;
    EXPECT_EQ(quiesce(-100, 100), -1000);
    EXPECT_EQ(stats.lazyCuts, 1);
    // Within the margin the evaluation is asked.
    stats.lazyCuts = 0;
    setPosition("4k3/8/8/8/8/8/8/R3K3 b - -");
    quiesce(-100, 100);
    EXPECT_EQ(stats.lazyCuts, 0);
}

TEST_F(SearchTest, DeltaPruningSkipsHopelessCapturesUnlessTheyCheckOrOnlyPawnsAreLeft) {
    const struct {
        const char* name;
        const char* fen;
        bool searched;
    } cases[] = {
        // The pawn capture cannot lift White's score anywhere near alpha.
        {"hopeless pawn capture", "4k3/3r4/8/4p3/3P4/8/8/4K3 w - -", false},
        // The same capture gives check: always searched.
        {"checking capture", "8/3r4/5k2/4p3/3P4/8/8/4K3 w - -", true},
        // Black keeps only pawns: nothing is pruned.
        {"opponent has only pawns", "4k3/8/8/4p3/3P4/8/8/4K3 w - -", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPosition(c.fen);
        stats.qnodes = 0;
        quiesce(900, 1000);
        EXPECT_EQ(stats.qnodes > 0, c.searched);
    }
}

// A quiescence search cut off by the clock returns 0 at every level and stores nothing: a 0 taken for a
// real score would fail high and stay in the table for the next search.
TEST_F(SearchTest, QuiescenceCutOffByTheClockStoresNothing) {
    setPosition("4k3/8/3q4/8/3R4/8/8/4K3 w - -");  // White can take the queen
    rootState.stop = false;
    searchClock.deadline = 0;  // long past
    stats.qnodes = 8190;      // the child's node count reaches the poll
    const int value = quiesce(-Infinity, Infinity);
    EXPECT_TRUE(rootState.stop);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ttProbe(), nullptr);
    rootState.stop = false;
}

// With no iteration completed (`sd 0`) the literal rules would hand back the top of the sorted list: here
// the pinned knight's capture of the queen, which the board refuses.
TEST_F(SearchTest, ThinkReturnsOnlyAMoveTheBoardAccepts) {
    setPosition("4r1k1/8/8/6q1/4N3/8/8/4K3 w - -");
    for (int depth : {-5, 0, 1}) {
        SCOPED_TRACE(depth);
        Move move = EmptyMove;
        SearchRequest request;
        request.depth = depth;
        captureStdout([&] { move = think(request).move; });
        EXPECT_TRUE(isLegalHere(move)) << coordinates(move);
        EXPECT_NE(coordinates(move), "e4g5");
    }

    // A deadline already past: whatever think returns is legal.
    Move move = EmptyMove;
    SearchRequest request;
    request.time.regTime = -1000;
    captureStdout([&] { move = think(request).move; });
    EXPECT_TRUE(isLegalHere(move)) << coordinates(move);
}

TEST_F(SearchTest, ThinkWithoutALegalMoveReturnsNoSquare) {
    for (const char* fen : {"k7/1Q6/1K6/8/8/8/8/8 b - -", "k7/2Q5/1K6/8/8/8/8/8 b - -",
                            "7k/6Q1/5K2/8/8/8/8/8 b - -"}) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        const Thought thought = thinkToDepth(4);
        EXPECT_EQ(thought.move.to, NoSquare);
        EXPECT_EQ(thought.output, "");
    }
}

}  // namespace
