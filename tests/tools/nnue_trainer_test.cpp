// The trainer: it recovers a known function of the pieces from the scores it gave, its gradient is the
// loss's, its runs repeat
// bit for bit for a seed and a thread count, a run resumed from a checkpoint ends where an unbroken one
// does, the learning rate follows its schedule, and vyr-train writes files the integer evaluation reads.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nnue_trainer.h"
#include "tools/nnue_test_helpers.h"

namespace {

// A known function of the inputs: material (own minus other's) plus a random piece-square term, in
// centipawns from White's side.
struct MaterialCount {
    int bonus[6][64];
    explicit MaterialCount(std::uint64_t seed) {
        for (auto& row : bonus)
            for (int& value : row) value = static_cast<int>(splitMix(seed) % 41) - 20;
    }
    int white(const DataPosition& p) const {
        static constexpr int value[6] = {50, 150, 160, 250, 450, 0};
        int score = 0;
        for (int square = 0; square < 64; ++square) {
            const int code = p.squares[static_cast<std::size_t>(square)];
            if (code == DataNoPiece) continue;
            const int type = code & 7;
            score += code < 8 ? value[type] + bonus[type][square] : -value[type] - bonus[type][square ^ 56];
        }
        return score;
    }
};

std::vector<DataRecord> scoredData(int count, std::uint64_t seed, const auto& whiteScore) {
    std::vector<DataRecord> records;
    std::uint64_t state = seed;
    for (int i = 0; i < count; ++i) {
        DataSample sample;
        sample.position = randomPosition(state, 10);
        sample.score = whiteScore(sample.position);
        sample.result = 1;
        records.push_back(packSample(sample));
    }
    return records;
}

TrainSettings smallSettings() {
    TrainSettings s;
    s.hidden = 32;
    s.lambda = 0;
    s.lr = 0.01;
    s.lrEnd = 0.0005;
    s.batch = 128;
    s.epochs = 3;
    s.threads = 2;
    s.seed = 7;
    return s;
}

DataSample sampleAt(const TrainData& data, std::uint32_t i) {
    DataSample sample;
    std::string error;
    unpackRecord(data.records[i], sample, error);
    return sample;
}

TEST(NnueTrainer, RecoversAKnownFunctionOfThePieces) {
    const MaterialCount count(77);
    const auto truth = [&](const DataPosition& p) { return count.white(p); };
    const TrainData data = splitTrainData(scoredData(20000, 5, truth), 3);
    ASSERT_EQ(data.heldOut.size(), 2000u);
    for (const Activation activation : {Activation::CReLU, Activation::SCReLU}) {
        SCOPED_TRACE(static_cast<int>(activation));
        TrainSettings s = smallSettings();
        s.activation = activation;
        s.epochs = 10;
        TrainState state = startTraining(s, data);
        const double before = meanLoss(state.net, s, data.records, data.heldOut, 2);
        while (state.epoch < s.epochs) trainEpoch(state, data, nullptr);
        const LossFigures figures = lossFigures(state.net, s, data.records, data.heldOut, 2);
        const double after = figures.blend;
        EXPECT_LT(after, before / 500) << before;
        EXPECT_EQ(figures.blend, figures.score);  // lambda 0
        EXPECT_LE(figures.scaledResult, figures.result);  // the best scale does at least as well as 1

        // Held-out positions within 400 cp, where the loss's curve is steep enough to see centipawns.
        const QuantNet quant = quantize(state.net, s.qa, s.qb, s.scale);
        double distance = 0, gap = 0;
        int central = 0;
        for (const std::uint32_t i : data.heldOut) {
            const DataSample sample = sampleAt(data, i);
            const int own = truth(sample.position) * (sample.position.blackToMove ? -1 : 1);
            const double eval = floatEval(state.net, sample.position) * 400.0;
            gap += std::abs(quantEval(quant, sample.position) - eval);
            if (std::abs(own) > 400) continue;
            central += 1;
            distance += std::abs(eval - own);
        }
        EXPECT_GT(central, 500);
        EXPECT_LT(distance / central, 15.0);
        // The quantized network, as written to the file, stays close to the float one it came from (the
        // output weights' steps of 1/64 cost a few centipawns).
        EXPECT_LT(gap / static_cast<double>(data.heldOut.size()), 10.0);
    }
}

// The gradient the batches use against central differences of the loss, for the output layer and for
// rows of inputs that the positions use.
TEST(NnueTrainer, GradientMatchesFiniteDifferences) {
    for (const Activation activation : {Activation::CReLU, Activation::SCReLU}) {
        SCOPED_TRACE(static_cast<int>(activation));
        const FloatNet net = randomNet(32, activation, 3, 0.15, 0.5);
        std::vector<DataRecord> records;
        std::uint64_t state = 9;
        for (int i = 0; i < 20; ++i) {
            DataSample sample;
            sample.position = randomPosition(state, 20);
            sample.score = static_cast<int>(splitMix(state) % 600) - 300;
            sample.result = static_cast<int>(splitMix(state) % 3);
            records.push_back(packSample(sample));
        }
        std::vector<std::uint32_t> all(records.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
        TrainSettings s;
        s.lambda = 0.3;
        std::vector<float> gradient;
        lossGradient(net, s, records, all, gradient);
        int checked = 0;
        for (std::size_t i = 0; i < net.size(); i += 7) {
            if (gradient[i] == 0.0f) continue;
            FloatNet up = net, down = net;
            const float h = 1e-3f;
            up.values[i] += h;
            down.values[i] -= h;
            const double numeric = (meanLoss(up, s, records, all, 1) - meanLoss(down, s, records, all, 1)) / (2 * h);
            // A step across a clamp's corner bends the loss: allow a little beside the relative error.
            EXPECT_NEAR(gradient[i], numeric, 0.02 * std::abs(numeric) + 2e-7) << i;
            checked += 1;
        }
        EXPECT_GT(checked, 300);
    }
}

TEST(NnueTrainer, RunsRepeatAndResumeBitForBit) {
    const MaterialCount count(4);
    const TrainData data = splitTrainData(scoredData(3000, 8, [&](const DataPosition& p) { return count.white(p); }), 1);
    TrainSettings s = smallSettings();
    s.threads = 3;
    s.warmupBatches = 10;

    TrainState unbroken = startTraining(s, data);
    for (int e = 0; e < s.epochs; ++e) trainEpoch(unbroken, data, nullptr);
    TrainState again = startTraining(s, data);
    for (int e = 0; e < s.epochs; ++e) trainEpoch(again, data, nullptr);
    EXPECT_EQ(unbroken.net.values, again.net.values);

    TrainState first = startTraining(s, data);
    trainEpoch(first, data, nullptr);
    const std::string path = ::testing::TempDir() + "vyr-trainer-test.ckpt";
    std::string error;
    ASSERT_TRUE(saveCheckpoint(path, first, error)) << error;
    TrainState resumed;
    ASSERT_TRUE(loadCheckpoint(path, resumed, error)) << error;
    EXPECT_EQ(resumed.epoch, 1);
    while (resumed.epoch < s.epochs) trainEpoch(resumed, data, nullptr);
    EXPECT_EQ(resumed.net.values, unbroken.net.values);
    EXPECT_EQ(resumed.m, unbroken.m);
    EXPECT_EQ(resumed.v, unbroken.v);
    EXPECT_EQ(resumed.step, unbroken.step);

    // Another seed starts elsewhere; a damaged checkpoint is refused.
    s.seed = 8;
    EXPECT_NE(startTraining(s, data).net.values, unbroken.net.values);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(200);
        file.put('\x7f');
    }
    EXPECT_FALSE(loadCheckpoint(path, resumed, error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    std::remove(path.c_str());
}

// A tenth held out in runs of 256 consecutive records, the same for a seed, another for another seed.
TEST(NnueTrainer, HeldOutTenthIsDrawnInRunsBySeed) {
    const std::vector<DataRecord> records(100000);
    const TrainData a = splitTrainData(records, 1);
    EXPECT_EQ(a.heldOut, splitTrainData(records, 1).heldOut);
    EXPECT_NE(a.heldOut, splitTrainData(records, 2).heldOut);
    EXPECT_NEAR(static_cast<double>(a.heldOut.size()), 10000.0, 300.0);
    EXPECT_EQ(a.heldOut.size() + a.training.size(), records.size());
    std::vector<int> side(records.size(), 0);
    for (const std::uint32_t i : a.heldOut) side[i] += 1;
    for (const std::uint32_t i : a.training) side[i] += 2;
    for (std::size_t i = 0; i < side.size(); ++i) {
        ASSERT_TRUE(side[i] == 1 || side[i] == 2) << i;  // each record on exactly one side
        ASSERT_EQ(side[i], side[i / 256 * 256]) << i;    // ... the side of its run
    }
}

TEST(NnueTrainer, LearningRateFollowsTheSchedule) {
    TrainSettings s;
    s.lr = 0.001;
    s.lrEnd = 0.00001;
    s.epochs = 10;
    s.schedule = Schedule::Cosine;
    EXPECT_DOUBLE_EQ(learningRate(s, 0, 0, 100), 0.001);
    EXPECT_NEAR(learningRate(s, 5, 0, 100), (0.001 + 0.00001) / 2, 1e-6);
    EXPECT_DOUBLE_EQ(learningRate(s, 9, 99, 100), 0.00001);
    s.schedule = Schedule::Step;
    s.stepEvery = 3;
    s.gamma = 0.5;
    EXPECT_DOUBLE_EQ(learningRate(s, 2, 99, 100), 0.001);
    EXPECT_DOUBLE_EQ(learningRate(s, 3, 0, 100), 0.0005);
    EXPECT_DOUBLE_EQ(learningRate(s, 7, 0, 100), 0.00025);
    s.warmupBatches = 100;
    EXPECT_DOUBLE_EQ(learningRate(s, 0, 49, 100), 0.0005);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program end to end: its files after each epoch, a resumed run, and `eval`, which must print the
// integer evaluation of the file it wrote.
TEST(NnueTrainer, ProgramWritesNetworksAndEvaluates) {
    const MaterialCount count(6);
    const std::string base = ::testing::TempDir() + "vyr-train-test";
    {
        std::FILE* out = std::fopen((base + ".bin").c_str(), "wb");
        ASSERT_TRUE(writeRecords(out, scoredData(2000, 1, [&](const DataPosition& p) { return count.white(p); })));
        std::fclose(out);
    }
    const std::string train = std::string(VYR_TRAIN_BINARY) + " --data " + base + ".bin --out " + base;
    ASSERT_EQ(run(train + " --hidden 32 --epochs 2 --batch 256 --threads 2 >" + base + ".log 2>/dev/null"), 0);
    const std::string log = fileText(base + ".log");
    EXPECT_NE(log.find("epoch 2/2"), std::string::npos) << log;
    for (const char* suffix : {".nnue", "-epoch1.nnue", "-epoch2.nnue", ".ckpt", ".txt"}) {
        std::ifstream file(base + suffix);
        EXPECT_TRUE(file.good()) << suffix;
    }
    ASSERT_EQ(run(train + " --resume " + base + ".ckpt --epochs 3 >" + base + ".log 2>/dev/null"), 0);
    EXPECT_NE(fileText(base + ".log").find("epoch 3/3"), std::string::npos);
    EXPECT_EQ(fileText(base + "-epoch3.nnue"), fileText(base + ".nnue"));
    EXPECT_EQ(run(train + " --resume " + base + ".ckpt --hidden 64 2>/dev/null >/dev/null"), 2);
    EXPECT_EQ(run(train + " --hidden 48 2>/dev/null"), 2);

    QuantNet net;
    std::string error;
    ASSERT_TRUE(readNetFile(base + ".nnue", net, error)) << error;
    const char* const fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                "r3k2r/pp3ppp/8/3q4/8/2N5/PP3PPP/R2QK2R b KQkq - 0 15"};
    std::string command = std::string(VYR_TRAIN_BINARY) + " eval " + base + ".nnue";
    std::string expected;
    for (const char* text : fens) {
        command += std::string(" '") + text + "'";
        DataPosition p;
        ASSERT_TRUE(parseDataFen(text, p, error));
        expected += std::to_string(quantEval(net, p)) + " " + text + "\n";
    }
    ASSERT_EQ(run(command + " >" + base + ".log"), 0);
    EXPECT_EQ(fileText(base + ".log"), expected);
    EXPECT_EQ(run(std::string(VYR_TRAIN_BINARY) + " eval " + base + ".bin x 2>/dev/null"), 3);
    for (const char* suffix : {".bin", ".log", ".nnue", "-epoch1.nnue", "-epoch2.nnue", "-epoch3.nnue", ".ckpt", ".txt"})
        std::remove((base + suffix).c_str());
}

}  // namespace
