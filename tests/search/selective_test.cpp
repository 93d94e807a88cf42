// SPDX-License-Identifier: GPL-3.0-or-later
// The selective search and its parameter table: values set by name, the classic set restored whole, known
// best moves and exact mate distances found with the pruning and reductions on, and a material lead past
// the mate range that the lazy stand-pat must not report as a mate.
#include <set>
#include <string>

#include "eval/eval.h"
#include "search/params.h"
#include "search_test_helpers.h"

namespace {

using namespace search_test;

class SelectiveTest : public SearchTest {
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

TEST_F(SelectiveTest, ParametersAreSetByNameWithinTheirRange) {
    EXPECT_FALSE(classicSearchInForce());
    EXPECT_TRUE(setSearchParam("lmrbase", 120));
    EXPECT_EQ(searchParams.lmrBase, 120);
    EXPECT_TRUE(setSearchParam("NULLMINDEPTH", -5));  // clamped to the smallest depth that makes sense
    EXPECT_EQ(searchParams.nullMinDepth, 1);
    EXPECT_TRUE(setSearchParam("RfpMargin", 1 << 20));
    EXPECT_EQ(searchParams.rfpMargin, 1000);
    const SearchParams before = searchParams;
    EXPECT_FALSE(setSearchParam("NoSuchParameter", 1));
    EXPECT_FALSE(setSearchParam("LmrBas", 1));
    EXPECT_EQ(searchParams.lmrBase, before.lmrBase);

    // A value tuned in the classic engine tunes that engine: it is still the one in force, and switching
    // to the default puts the whole default set back.
    useClassicSearch(true);
    EXPECT_TRUE(classicSearchInForce());
    setSearchParam("NullReduction", 2);
    EXPECT_TRUE(classicSearchInForce());
    useClassicSearch(false);
    EXPECT_FALSE(classicSearchInForce());
    EXPECT_EQ(searchParams.nullReduction, selectiveSearchParams.nullReduction);
    EXPECT_EQ(searchParams.selective, 1);
}

// Parameters that switch a technique on where its inputs are missing or its range is empty must not
// distort the search: without a static evaluation (the classic set) the null move's evaluation share is
// no share at all, and a reduction at a depth-1 node is no reduction.
TEST_F(SelectiveTest, ParametersOutsideTheirTechniquesReachChangeNothingOrStaySafe) {
    const char* middleGame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -";
    useClassicSearch(true);
    setPosition(middleGame);
    thinkToDepth(5);
    const std::uint64_t plain = stats.nodes + stats.qnodes;
    setPosition(middleGame);
    setSearchParam("NullEvalDivisor", 200);
    setSearchParam("NullEvalMax", 3);
    thinkToDepth(5);
    EXPECT_EQ(stats.nodes + stats.qnodes, plain);

    // The standard library checks std::clamp's bounds in the debug and sanitizer builds.
    useClassicSearch(false);
    setSearchParam("LmrMinDepth", 1);
    setSearchParam("LmrMinMoves", 1);
    setPosition(middleGame);
    EXPECT_TRUE(isLegalHere(thinkToDepth(6).move));
}

TEST_F(SelectiveTest, EveryParameterHasItsOwnNameAndItsDefaultsInRange) {
    std::set<std::string> names;
    for (const SearchParamInfo& row : searchParamTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second);
        for (const SearchParams* set : {&classicSearchParams, &selectiveSearchParams}) {
            EXPECT_GE(set->*row.field, row.min);
            EXPECT_LE(set->*row.field, row.max);
        }
    }
}

// Positions with one right move; the depth is a little more than the combination needs.
TEST_F(SelectiveTest, FindsTheKnownBestMove) {
    const struct {
        const char* fen;
        int depth;
        const char* move;
    } cases[] = {
        {"5r1k/6pp/7N/8/8/1Q6/6PP/6K1 w - -", 6, "b3g8"},                 // smothered mate
        {"6q1/8/4k3/8/8/8/PP6/3BK3 w - -", 6, "d1b3"},                    // skewer
        {"4k3/pp6/8/4q3/8/8/PP3K2/R5N1 w - -", 6, "a1e1"},                // pin of the queen
        {"4q1k1/5p1p/8/3N4/8/8/5PPP/6K1 w - -", 6, "d5f6"},               // knight fork
        {"8/3q1P2/6k1/8/8/8/PP6/4K3 w - -", 6, "f7f8n"},                  // underpromotion with a fork
        {"4r1k1/3q1ppp/8/8/8/8/4QPPP/4R1K1 w - -", 6, "e2e8"},            // deflection on the back rank
        {"3r2k1/pp3Npp/8/8/2Q5/8/PPP3PP/6K1 w - -", 8, "f7h6"},           // Philidor's legacy
        {"7K/8/k1P5/7p/8/8/8/8 w - -", 10, "h8g7"},                       // the king walk that draws
        // The Greek gift: only a search that keeps looking at a king under attack sees Bxh7+ win.
        {"rnbq1rk1/ppp2ppp/4p3/3pP3/3P3P/3B1N2/PPP2PP1/RNBQK2R w KQ -", 11, "d3h7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const Thought thought = thinkToDepth(c.depth);
        EXPECT_EQ(coordinates(thought.move), c.move);
    }
}

TEST_F(SelectiveTest, MatesKeepTheirExactDistance) {
    const struct {
        const char* fen;
        int depth;
        int score;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 4, MateScore - 2},                       // mate in one
        {"5r1k/6pp/7N/8/8/1Q6/6PP/6K1 w - -", 6, MateScore - 4},                   // mate in two
        {"k7/8/2K5/8/8/8/8/7R w - -", 6, MateScore - 4},                           // mate in two
        {"3r2k1/pp3Npp/8/8/2Q5/8/PPP3PP/6K1 w - -", 8, MateScore - 6},             // mate in three
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", 4, MateScore - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const Thought thought = thinkToDepth(c.depth);
        EXPECT_EQ(thought.move.score, c.score);
        EXPECT_TRUE(isLegalHere(thought.move));
    }
}

// The ordering's memory of a cut: the cutting quiet move gains, the quiet moves tried before it lose as
// much (never below zero), and it becomes the killer and the counter to the opponent's last move.
TEST_F(SelectiveTest, ACutRewardsItsMoveAndPenalisesTheQuietMovesBeforeIt) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves("e2e4"));
    const Move cut = listedMove("g8f6");
    const Move tried[] = {listedMove("a7a6"), listedMove("b7b6")};
    ASSERT_NE(cut.to, NoSquare);
    ordering.history[Black][tried[0].from][tried[0].to] = 50;
    ordering.history[Black][tried[1].from][tried[1].to] = 3;
    const std::uint32_t before = ordering.history[Black][cut.from][cut.to];

    rewardQuietMove(cut, 3, tried, 2, 2);
    EXPECT_EQ(ordering.history[Black][cut.from][cut.to], before + 9);
    EXPECT_EQ(ordering.history[Black][tried[0].from][tried[0].to], 41u);
    EXPECT_EQ(ordering.history[Black][tried[1].from][tried[1].to], 0u);
    EXPECT_TRUE(sameMove(ordering.killer1[position.ply], cut));
    EXPECT_TRUE(sameMove(histories.counterMove[Pawn][sq("e4")], cut));

    searchParams.historyMalus = 0;
    searchParams.counterMoveScore = 0;
    histories.counterMove[Pawn][cut.to] = EmptyMove;
    rewardQuietMove(cut, 3, tried, 2, 2);
    EXPECT_EQ(ordering.history[Black][tried[0].from][tried[0].to], 41u);  // switched off, nothing else changes
}

// A fresh list rescored: the queen's capture of a defended pawn drops below the killers, an even trade
// keeps the generator's score, and the counter move to the opponent's last move rises to its slot score.
TEST_F(SelectiveTest, LosingCapturesGoBelowTheKillersAndTheCounterMoveRises) {
    setPosition("3qk3/8/8/8/8/2n5/3PP3/4K3 w - -");
    ASSERT_TRUE(playGameMoves("e2e3"));
    const Move losing = listedMove("d8d2");
    const Move even = listedMove("c3d1");
    const Move counter = listedMove("e8f7");
    ASSERT_NE(losing.to, NoSquare);
    histories.counterMove[Pawn][sq("e3")] = counter;  // the last move went to e3

    generateMoves();
    int evenBefore = 0;
    for (int i = listBegin(); i < listEnd(); ++i)
        if (sameMove(moveLists.moves[i], even)) evenBefore = moveLists.moves[i].score;
    rescoreMoves();
    int seen = 0;
    for (int i = listBegin(); i < listEnd(); ++i) {
        const Move& move = moveLists.moves[i];
        if (sameMove(move, losing)) {
            EXPECT_GE(move.score, 1);
            EXPECT_LT(move.score, 140);
            seen += 1;
        } else if (sameMove(move, even)) {
            EXPECT_EQ(move.score, evenBefore);
            seen += 1;
        } else if (sameMove(move, counter)) {
            EXPECT_EQ(move.score, searchParams.counterMoveScore);
            seen += 1;
        }
    }
    EXPECT_EQ(seen, 3);
}

// Eleven queens are worth more than the mate range; far outside the window the stand-pat takes the raw
// balance, which must stay a static value in both engines.
TEST_F(SelectiveTest, AHugeMaterialLeadIsNoMate) {
    for (const bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "selective");
        useClassicSearch(classic);
        setPosition("QQQQQQQQ/QQQ5/8/8/8/8/PP6/k6K w - -");
        int value = 0;
        captureStdout([&] { value = quiesce(-100, 100); });
        EXPECT_GE(value, 100);
        EXPECT_LE(value, EvalLimit);
        const TtEntry* entry = ttProbe();
        ASSERT_NE(entry, nullptr);
        EXPECT_LE(ttScore(*entry), EvalLimit);
    }
}

}  // namespace

namespace {

// The second round's techniques at the depths where they act: with each one on, known best moves are still
// found; switched off by its parameter, the search is a different one (the technique really acts). The
// correction history stays inside its bound and learns nothing while switched off.
TEST_F(SelectiveTest, SingularExtensionsAndCorrectionActAndKeepTheBestMoves) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        {"3r2k1/pp3Npp/8/8/2Q5/8/PPP3PP/6K1 w - -", "f7h6"},        // Philidor's legacy
        {"4q1k1/5p1p/8/3N4/8/8/5PPP/6K1 w - -", "d5f6"},            // knight fork
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -", ""},  // any sound move
    };
    for (const char* parameter : {"SingularMinDepth", "CorrectionLimit"}) {
        SCOPED_TRACE(parameter);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.fen);
            useClassicSearch(false);
            setPosition(c.fen);
            const Thought on = thinkToDepth(10);
            const std::uint64_t nodesOn = stats.nodes + stats.qnodes;
            if (c.move[0] != '\0') {
                EXPECT_EQ(coordinates(on.move), c.move);
            }
            EXPECT_TRUE(isLegalHere(on.move));
            setSearchParam(parameter, 0);
            setPosition(c.fen);
            const Thought off = thinkToDepth(10);
            EXPECT_TRUE(isLegalHere(off.move));
            if (c.move[0] != '\0') {
                EXPECT_EQ(coordinates(off.move), c.move);
            }
            if (c.move[0] == '\0') {
                EXPECT_NE(stats.nodes + stats.qnodes, nodesOn);
            }
        }
    }
    useClassicSearch(false);
    setPosition(cases[2].fen);
    thinkToDepth(9);
    int learned = 0;
    for (const auto& side : histories.correction)
        for (const std::int32_t entry : side) {
            EXPECT_LE(std::abs(entry), searchParams.correctionLimit * 256);
            learned += entry != 0 ? 1 : 0;
        }
    EXPECT_GT(learned, 0);
    setSearchParam("CorrectionLimit", 0);
    setPosition(cases[2].fen);  // the set-up clears the histories
    thinkToDepth(9);
    for (const auto& side : histories.correction)
        for (const std::int32_t entry : side) EXPECT_EQ(entry, 0);
}

}  // namespace
