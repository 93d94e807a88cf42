// SPDX-License-Identifier: GPL-3.0-or-later
// The tuner: it reads the data generator's lines, splits off the same tenth for the same seed, gives the same
// error on any number of threads, and recovers weights that made the data: positions labelled by the
// evaluation's own expected result under known weights are tuned back to those weights from the defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "support/test_support.h"
#include "tuner.h"

namespace {

// Positions from random games: `count` of them, each some plies after the start.
std::vector<std::string> randomPositions(int count) {
    std::vector<std::string> fens;
    std::uint64_t state = 12345;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    while (static_cast<int>(fens.size()) < count) {
        setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        const int plies = 10 + static_cast<int>(next() % 50);
        for (int ply = 0; ply < plies; ++ply) {
            position.ply = 1;
            moveLists.end[0] = 0;
            generateMoves();
            std::vector<Move> legal;
            for (int i = listBegin(); i < listEnd(); ++i) {
                if (!makeMove(moveLists.moves[i])) continue;
                unmakeMove();
                legal.push_back(moveLists.moves[i]);
            }
            if (legal.empty()) break;
            makeMove(legal[next() % legal.size()]);
        }
        if (inCheck()) continue;
        char fen[FenBufferSize];
        writeFen(fen);
        fens.emplace_back(fen);
    }
    return fens;
}

class TunerTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
    void TearDown() override {
        personality = classicPersonality;
        startForTests();
    }
};

TEST_F(TunerTest, ReadsResultsAndSplitsTheSameWayEachTime) {
    TuneSample sample;
    ASSERT_TRUE(parseTuneLine("8/8/8/4k3/8/8/4P3/4K3 w - - c9 \"1-0\";", sample));
    EXPECT_EQ(sample.fen, "8/8/8/4k3/8/8/4P3/4K3 w - -");
    EXPECT_EQ(sample.result, 1.0);
    ASSERT_TRUE(parseTuneLine("8/8/8/4k3/8/8/4P3/4K3 b - - c9 \"1/2-1/2\";", sample));
    EXPECT_EQ(sample.result, 0.5);
    ASSERT_TRUE(parseTuneLine("8/8/8/4k3/8/8/4P3/4K3 b - - c9 \"0.25\";", sample));
    EXPECT_EQ(sample.result, 0.25);
    for (const char* bad : {"8/8/8/4k3/8/8/4P3/4K3 w - -", "8/8/8/4k3/8/8/4P3/4K3 w - - c9 \"2-0\";",
                            "8/8/8/8/8/8/8/8 w - - c9 \"1-0\";", "8/8/8/4k3/8/8/4P3/4K3 w - - c9 \"1.5\";"}) {
        EXPECT_FALSE(parseTuneLine(bad, sample)) << bad;
    }

    std::vector<TuneSample> samples;
    for (const std::string& fen : randomPositions(200)) samples.push_back({fen, 0.5});
    const TuneData a = splitHeldOut(samples, 9);
    const TuneData b = splitHeldOut(samples, 9);
    EXPECT_EQ(a.heldOut.size(), b.heldOut.size());
    EXPECT_GT(a.heldOut.size(), 5u);
    EXPECT_LT(a.heldOut.size(), 40u);
    EXPECT_EQ(a.training.size() + a.heldOut.size(), samples.size());
    EXPECT_EQ(meanSquaredError(a.training, 1.0, 1), meanSquaredError(a.training, 1.0, 3));
}

TEST_F(TunerTest, RecoversTheWeightsThatMadeTheData) {
    const std::vector<std::string> fens = randomPositions(600);
    constexpr double TrueScale = 0.6;
    personality.doubledPawnPenalty = 25;  // defaults 10 and 7
    personality.undevelopedPenalty = 15;
    std::vector<TuneSample> samples;
    for (const std::string& fen : fens) {
        setPosition(fen.c_str());
        const int score = evaluate();
        samples.push_back({fen, expectedResult(TrueScale, position.side == White ? score : -score)});
    }
    personality = classicPersonality;

    const TuneData data = splitHeldOut(samples, 1);
    const double k = fitScale(data.training, 2);
    EXPECT_NEAR(k, TrueScale, 0.2);
    std::vector<TuneParam> weights;
    for (const TuneParam& param : tunableParams()) {
        if (param.name == "DoubledPawnPenalty" || param.name == "UndevelopedPenalty" || param.name == "pieceValue[0]")
            weights.push_back(param);
    }
    ASSERT_EQ(weights.size(), 3u);
    double startError = 0;
    const TunePass last = tuneWeights(data, k, weights, 2, 100, [&](const TunePass& pass) {
        if (pass.pass == 0) startError = pass.heldOutError;
    });
    EXPECT_NEAR(personality.doubledPawnPenalty, 25, 2);
    EXPECT_NEAR(personality.undevelopedPenalty, 15, 2);
    EXPECT_EQ(evalParams.pieceValue[0], 0);  // the king's entry: no position reads it
    EXPECT_LT(last.heldOutError, startError / 4);
    EXPECT_EQ(last.changed, 0);
}

// The evaluation gives a position and its colour-flipped twin the same value, over the held-out tenth of a
// sample of the data generator's positions, with the classic numbers and the tuned ones.
TEST_F(TunerTest, TheEvaluationIsSymmetricOverTheHeldOutSet) {
    std::size_t skipped = 0;
    const TuneData data = splitHeldOut(readTuneFile(testDataPath("selfplay-sample.epd"), skipped), 1);
    EXPECT_EQ(skipped, 0u);
    ASSERT_GE(data.heldOut.size(), 200u);
    EXPECT_EQ(asymmetricPositions(data.heldOut), 0u);
    useClassicSearch(false);
    EXPECT_EQ(asymmetricPositions(data.heldOut), 0u);
    useClassicSearch(true);
}

// The error is summed from positions kept as the evaluation reads them; it must be the figure reading each
// FEN again gives.
TEST_F(TunerTest, KeptPositionsEvaluateAsTheirFen) {
    std::size_t skipped = 0;
    std::vector<TuneSample> kept = readTuneFile(testDataPath("selfplay-sample.epd"), skipped);
    ASSERT_GE(kept.size(), 1000u);
    std::vector<TuneSample> read = kept;
    for (TuneSample& sample : read) sample.snapshot = nullptr;
    EXPECT_EQ(meanSquaredError(kept, 0.8, 2), meanSquaredError(read, 0.8, 2));
}

// Every number by its name, so that a reader of the generated header sees what each one weighs.
TEST_F(TunerTest, WritesThePersonalityAsSource) {
    const std::string source = personalitySource(classicPersonality, "tunedPersonality");
    EXPECT_EQ(source.rfind("inline constexpr Personality tunedPersonality = {\n    .mainHashMask = 4194303,\n"
                           "    .pawnHashMask = 65535,\n", 0), 0u) << source;
    EXPECT_NE(source.find("\n    .bishopPairBonus = 40,\n"), std::string::npos) << source;
    EXPECT_NE(source.find("\n    .kingFlightPenalty = 8,\n};\n"), std::string::npos) << source;
    std::size_t fields = 0;
    for (std::size_t at = source.find("\n    ."); at != std::string::npos; at = source.find("\n    .", at + 1)) ++fields;
    EXPECT_EQ(fields, std::size_t{PersonalityCount});
}

}  // namespace
