// SPDX-License-Identifier: GPL-3.0-or-later
// The search on several threads: the engine thread still finds known best moves and exact mates with
// helpers filling the shared table beside it, the helpers really search, and the classic engine keeps to
// one thread with its node count unchanged.
#include "eval/eval.h"
#include "search/params.h"
#include "search_test_helpers.h"

namespace {

using namespace search_test;

class SearchThreads : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        useClassicSearch(false);
    }
    void TearDown() override {
        useClassicSearch(true);
        SearchTest::TearDown();
    }
};

TEST_F(SearchThreads, FindKnownBestMovesAndExactMates) {
    const struct {
        const char* fen;
        int depth;
        const char* move;
        int score;  // 0: any
    } cases[] = {
        {"5r1k/6pp/7N/8/8/1Q6/6PP/6K1 w - -", 6, "b3g8", MateScore - 4},        // smothered mate
        {"3r2k1/pp3Npp/8/8/2Q5/8/PPP3PP/6K1 w - -", 8, "f7h6", MateScore - 6},  // Philidor's legacy
        {"4q1k1/5p1p/8/3N4/8/8/5PPP/6K1 w - -", 6, "d5f6", 0},                   // knight fork
        {"6q1/8/4k3/8/8/8/PP6/3BK3 w - -", 6, "d1b3", 0},                        // skewer
    };
    for (int threads : {2, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.fen) + " on " + std::to_string(threads) + " threads");
            setPosition(c.fen);
            const Thought thought = thinkToDepth(c.depth, nullptr, threads);
            EXPECT_EQ(coordinates(thought.move), c.move);
            if (c.score != 0) {
                EXPECT_EQ(thought.move.score, c.score);
            }
        }
    }
}

TEST_F(SearchThreads, HelpersSearchAndLeaveTheGameAlone) {
    setPosition("r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - - 0 9");
    const std::uint64_t key = position.hashKey;
    const int records = position.undoCount;
    const Thought thought = thinkToDepth(7, nullptr, 2);
    EXPECT_TRUE(isLegalHere(thought.move));
    EXPECT_GT(helperNodeCount(), 0u);
    EXPECT_EQ(position.hashKey, key);
    EXPECT_EQ(position.undoCount, records);
}

// Each thread keeps its own accumulators over the one network the threads share (ThreadSanitizer watches).
TEST_F(SearchThreads, SearchWithTheNetworkOnSeveralThreads) {
    setNetworkEnabled(true);
    ASSERT_TRUE(networkInUse());
    for (const char* fen : {"r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - - 0 9",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"}) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        const Thought thought = thinkToDepth(6, nullptr, 3);
        EXPECT_TRUE(isLegalHere(thought.move));
        EXPECT_GT(helperNodeCount(), 0u);
    }
    setNetworkEnabled(false);
}

TEST_F(SearchThreads, ClassicKeepsOneThread) {
    useClassicSearch(true);
    setPosition("r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - - 0 9");
    thinkToDepth(4);
    const std::uint64_t alone = stats.nodes + stats.qnodes;
    setPosition("r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - - 0 9");
    thinkToDepth(4, nullptr, 4);
    EXPECT_EQ(stats.nodes + stats.qnodes, alone);
    EXPECT_EQ(helperNodeCount(), 0u);
}

}  // namespace
