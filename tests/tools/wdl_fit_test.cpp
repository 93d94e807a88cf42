// SPDX-License-Identifier: GPL-3.0-or-later
// The win-draw-loss fit: it recovers a model that made the data, scores the truth above a wrong model, and
// reads the self-play lines (score, material, result, move number) as they are written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "splitmix.h"
#include "support/test_support.h"
#include "wdl_fit.h"

namespace {

// Results drawn from `truth` for scores and materials spread over the range the games see (scores on a grid
// of 10, so that the fit's cells stay few and the test quick).
WdlCounts sample(const WdlModel& truth, int positions, std::uint64_t seed) {
    WdlCounts counts;
    std::uint64_t state = seed;
    const auto uniform = [&] { return static_cast<double>(splitMix(state) >> 11) / 9007199254740992.0; };
    for (int i = 0; i < positions; ++i) {
        const int score = 10 * static_cast<int>(uniform() * 160) - 800;
        const int material = static_cast<int>(uniform() * 79);
        const auto [win, loss] = wdlChances(truth, score, material);
        const double u = uniform();
        counts.add(score, material, u < loss ? 0 : u < 1 - win ? 1 : 2);
    }
    return counts;
}

TEST(WdlFit, RecoversTheModelThatMadeTheData) {
    const WdlModel truth = {220, -120, 110, 60};
    const WdlCounts counts = sample(truth, 400000, 7);
    const WdlModel fitted = fitWdl(counts, true);
    EXPECT_NEAR(fitted.a0, truth.a0, 12);
    EXPECT_NEAR(fitted.a1, truth.a1, 20);
    EXPECT_NEAR(fitted.b0, truth.b0, 10);
    EXPECT_NEAR(fitted.b1, truth.b1, 15);
    // The truth fits its data better than a model without material does, by log-likelihood and Brier score.
    const WdlModel plain = fitWdl(counts, false);
    EXPECT_EQ(plain.a1, 0);
    EXPECT_EQ(plain.b1, 0);
    EXPECT_GT(evaluateWdl(truth, counts).logLikelihood, evaluateWdl(plain, counts).logLikelihood + 0.005);
    EXPECT_LT(evaluateWdl(truth, counts).brier, evaluateWdl(plain, counts).brier);

    // Data without a material term is fitted without one.
    const WdlModel flat = {150, 0, 130, 0};
    const WdlModel flatFit = fitWdl(sample(flat, 200000, 11), false);
    EXPECT_NEAR(flatFit.a0, flat.a0, 10);
    EXPECT_NEAR(flatFit.b0, flat.b0, 8);
}

TEST(WdlFit, ChancesAreSymmetricAndSumToOne) {
    const WdlModel model = {220, -120, 110, 60};
    for (int material : {0, 30, 78, 100}) {
        for (int score : {-900, -100, 0, 35, 400}) {
            SCOPED_TRACE(std::to_string(material) + " " + std::to_string(score));
            const auto [win, loss] = wdlChances(model, score, material);
            const auto [otherWin, otherLoss] = wdlChances(model, -score, material);
            EXPECT_NEAR(win, otherLoss, 1e-12);
            EXPECT_NEAR(loss, otherWin, 1e-12);
            EXPECT_GT(1 - win - loss, 0);
            if (score > 0) { EXPECT_GT(win, loss); }
        }
    }
    // Beyond the start position's material the model is the start position's.
    EXPECT_EQ(wdlChances(model, 50, 100), wdlChances(model, 50, 78));
}

TEST(WdlFit, ReadsTheSelfPlayLines) {
    WdlLine line{};
    ASSERT_TRUE(parseWdlLine("r1bqkbn1/pppnpppr/8/3p4/PP3P1p/2NP4/1BP1P1PP/RQ2KBNR w KQq - 1 5 | -55 | 0.0", line));
    EXPECT_EQ(line.score, -55);
    EXPECT_EQ(line.result, 0);
    EXPECT_EQ(line.moveNumber, 5);
    EXPECT_EQ(line.material, 78);  // every piece is still on the board, if not at home
    ASSERT_TRUE(parseWdlLine("4k3/8/8/8/8/8/8/4K2R w K - 0 60 | 812 | 1.0", line));
    EXPECT_EQ(line.material, 5);
    EXPECT_EQ(line.result, 2);
    ASSERT_TRUE(parseWdlLine("4k3/8/8/8/8/8/8/4K3 b - - 12 81 | 0 | 0.5", line));
    EXPECT_EQ(line.result, 1);
    EXPECT_EQ(line.moveNumber, 81);
    for (const char* bad : {"", "4k3/8/8/8/8/8/8/4K3 b - - 12 81", "4k3/8/8/8/8/8/8/4K3 b - - 12 81 | x | 0.5",
                            "4k3/8/8/8/8/8/8/4K3 b - - 12 81 | 0 |", "4k3/8/8/8/8/8/8/4K3 b | 0 | 0.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseWdlLine(bad, line));
    }
    EXPECT_EQ(placementMaterial("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"), 78);
}

// The engine's UCI_ShowWDL computes the fitted model: its own code, the tool's formula, the same numbers.
TEST(WdlFit, TheEngineReportsTheFittedModel) {
    const WdlModel shipped = {wdlParams.drawMargin, wdlParams.drawMarginPerMaterial, wdlParams.scale,
                              wdlParams.scalePerMaterial};
    for (int material : {0, 20, 58, 78, 90}) {
        for (int score : {-2000, -250, -40, 0, 17, 300, 1500}) {
            SCOPED_TRACE(std::to_string(material) + " " + std::to_string(score));
            const auto [win, loss] = wdlChances(shipped, score, material);
            const WdlPermill permill = wdlPermill(score, material);
            EXPECT_NEAR(permill.win, 1000 * win, 0.5);
            EXPECT_NEAR(permill.loss, 1000 * loss, 0.5);
            EXPECT_EQ(permill.win + permill.draw + permill.loss, 1000);
            EXPECT_GE(permill.draw, 0);
        }
    }
    // Mates are certain.
    EXPECT_EQ(wdlPermill(9990, 40).win, 1000);
    EXPECT_EQ(wdlPermill(-9990, 40).loss, 1000);
    // The material it reads: the start position's, and a rook ending's.
    startForTests();
    EXPECT_EQ(boardMaterial(), 78);
    setPosition("4k3/8/8/8/8/8/5P2/4K2R w K -");
    EXPECT_EQ(boardMaterial(), 6);
    startForTests();
}

}  // namespace
