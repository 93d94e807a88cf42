// The network file and its integer evaluation: inputs numbered as the format says, hand-computed evaluations
// (side to move's half first, division truncating toward zero), a position and its colour-flipped twin
// valued alike, the quantized network close to the float one, the file read back exactly, and every kind
// of bad file refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "nnue_net.h"
#include "tools/nnue_test_helpers.h"

namespace {

DataPosition fen(const char* text) {
    DataPosition p;
    std::string error;
    EXPECT_TRUE(parseDataFen(text, p, error)) << text << ": " << error;
    return p;
}

TEST(NnueNet, InputsAreNumberedFromEachSidesView) {
    // White: king e1, pawn e2, knight g1 ... seen by White, then by Black (square ^ 56, own/other swapped).
    const DataPosition p = fen("4k3/3p4/8/8/8/8/4P3/4K1N1 w - - 0 1");
    int white[DataMaxPieces];
    int black[DataMaxPieces];
    ASSERT_EQ(featureIndices(p, white, black), 5);
    const std::vector<int> expectWhite = {5 * 64 + 4, 1 * 64 + 6, 12, 384 + 51, 384 + 5 * 64 + 60};
    const std::vector<int> expectBlack = {384 + 5 * 64 + 60, 384 + 64 + 62, 384 + 52, 11, 5 * 64 + 4};
    EXPECT_EQ(std::vector<int>(white, white + 5), expectWhite);
    EXPECT_EQ(std::vector<int>(black, black + 5), expectBlack);
    // The record gives the same inputs as the position it holds.
    DataSample sample;
    sample.position = p;
    int recordWhite[DataMaxPieces];
    int recordBlack[DataMaxPieces];
    ASSERT_EQ(featureIndices(packSample(sample), recordWhite, recordBlack), 5);
    EXPECT_EQ(std::vector<int>(recordWhite, recordWhite + 5), expectWhite);
    EXPECT_EQ(std::vector<int>(recordBlack, recordBlack + 5), expectBlack);
}

// One hidden unit reads White's pawn on e2 (200); the side to move's half weighs 2, the other's -1.
// White to move: 200 * 2 = 400, eval 400 * 400 / (255 * 64) = 9.8 -> 9. Black to move: -200 -> -4.9 -> -4
// (toward zero). SCReLU: 200 * 200 * 2 / 255 = 313.7 -> 313 - 5 = 308 -> 7.5 -> 7, and -156.8 -> -156 - 5 =
// -161 -> -3.9 -> -3.
TEST(NnueNet, IntegerEvaluationFollowsTheFormula) {
    struct Case { Activation activation; const char* fen; int eval; };
    const Case cases[] = {
        {Activation::CReLU, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 9},
        {Activation::CReLU, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", -4},
        {Activation::SCReLU, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 7},
        {Activation::SCReLU, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        QuantNet net;
        net.hidden = 32;
        net.activation = c.activation;
        net.featureWeights.assign(768 * 32, 0);
        net.featureBiases.assign(32, 0);
        net.outputWeights.assign(64, 0);
        net.featureWeights[12 * 32 + 0] = 200;  // White's e2 pawn from White's side
        net.outputWeights[0] = 2;
        net.outputWeights[32] = -1;
        net.outputBias = c.activation == Activation::CReLU ? 0 : -5;
        EXPECT_EQ(quantEval(net, fen(c.fen)), c.eval);
    }
}

TEST(NnueNet, ColourFlippedTwinsEvaluateAlike) {
    for (const Activation activation : {Activation::CReLU, Activation::SCReLU}) {
        const FloatNet net = randomNet(64, activation, 5, 0.2, 0.5);
        const QuantNet quant = quantize(net, 255, 64, 400);
        std::uint64_t state = 11;
        for (int i = 0; i < 50; ++i) {
            const DataPosition p = randomPosition(state, 30);
            const DataPosition twin = flipped(p);
            SCOPED_TRACE(dataFen(p));
            EXPECT_NEAR(floatEval(net, p), floatEval(net, twin), 1e-5);  // the same sums in another order
            EXPECT_EQ(quantEval(quant, p), quantEval(quant, twin));
        }
    }
}

// The integer evaluation is the float network of the rounded values, but for the divisions' truncation
// (under 1 cp, and SCReLU's 1/QA step of the output sum); against the unrounded network it differs by the output weights' coarse steps.
TEST(NnueNet, QuantizedEvaluationFollowsTheFloatNetwork) {
    for (const Activation activation : {Activation::CReLU, Activation::SCReLU}) {
        SCOPED_TRACE(static_cast<int>(activation));
        const FloatNet net = randomNet(128, activation, 3, 0.15, 0.2);
        const QuantNet quant = quantize(net, 255, 64, 400);
        FloatNet rounded = net;
        for (std::size_t i = 0; i < net.size(); ++i) {
            const double step = i < net.outputWeights() ? 255.0 : i < net.outputBias() ? 64.0 : 255.0 * 64.0;
            rounded.values[i] = static_cast<float>(std::round(net.values[i] * step) / step);
        }
        std::uint64_t state = 2;
        double sum = 0, spread = 0;
        constexpr int Count = 300;
        for (int i = 0; i < Count; ++i) {
            const DataPosition p = randomPosition(state, 30);
            SCOPED_TRACE(dataFen(p));
            const int eval = quantEval(quant, p);
            EXPECT_LT(std::abs(eval - floatEval(rounded, p) * 400.0), 1.03);
            sum += std::abs(eval - floatEval(net, p) * 400.0);
            spread += std::abs(floatEval(net, p) * 400.0);
        }
        EXPECT_GT(spread / Count, 50.0);  // the network's values are far from all alike
        EXPECT_LT(sum / Count, 10.0);
    }
}

std::vector<std::uint8_t> sampleFile(Activation activation) {
    return netFileBytes(quantize(randomNet(32, activation, 9, 0.5, 0.5), 255, 64, 400));
}

// Header fields at the format's offsets; the checksum is FNV-1a 64 (known value for "a").
TEST(NnueNet, FileLayoutAndRoundTrip) {
    const std::uint8_t a = 'a';
    EXPECT_EQ(fnv1a(&a, 1), 0xaf63dc4c8601ec8cull);
    for (const Activation activation : {Activation::CReLU, Activation::SCReLU}) {
        const std::vector<std::uint8_t> bytes = sampleFile(activation);
        ASSERT_EQ(bytes.size(), 36u + 2 * (768 * 32 + 32 + 64) + 4 + 8);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("VYRNNUE\0", 8));
        const auto u32 = [&](std::size_t at) {
            return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        };
        EXPECT_EQ(u32(8), 1u);
        EXPECT_EQ(u32(12), 768u);
        EXPECT_EQ(u32(16), 32u);
        EXPECT_EQ(u32(20), static_cast<std::uint32_t>(activation));
        EXPECT_EQ(u32(24), 255u);
        EXPECT_EQ(u32(28), 64u);
        EXPECT_EQ(u32(32), 400u);

        QuantNet back;
        std::string error;
        ASSERT_TRUE(parseNetFile(bytes, back, error)) << error;
        EXPECT_EQ(netFileBytes(back), bytes);
        const std::string path = ::testing::TempDir() + "vyr-nnue-test.nnue";
        ASSERT_TRUE(writeNetFile(path, back, error)) << error;
        QuantNet again;
        ASSERT_TRUE(readNetFile(path, again, error)) << error;
        EXPECT_EQ(netFileBytes(again), bytes);
        std::remove(path.c_str());
        std::uint64_t state = 4;
        for (int i = 0; i < 20; ++i) {
            const DataPosition p = randomPosition(state, 20);
            EXPECT_EQ(quantEval(again, p), quantEval(back, p));
        }
    }
}

TEST(NnueNet, BadFilesAreRefused) {
    const std::vector<std::uint8_t> good = sampleFile(Activation::CReLU);
    // A header field changed, with the checksum made right again so the field's own check must catch it.
    const auto withField = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        const std::uint64_t sum = fnv1a(bytes.data(), bytes.size() - 8);
        for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
        return bytes;
    };
    struct Bad { const char* what; std::vector<std::uint8_t> bytes; const char* reason; };
    std::vector<std::uint8_t> shortFile(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> longFile = good;
    longFile.push_back(0);
    std::vector<std::uint8_t> damaged = good;
    damaged[1000] ^= 1;
    const Bad cases[] = {
        {"empty", {}, "shorter"},
        {"short", shortFile, "bytes where"},
        {"long", longFile, "bytes where"},
        {"magic", withField(0, 0x4E525957), "magic"},
        {"version", withField(8, 2), "version"},
        {"inputs", withField(12, 769), "input"},
        {"hidden not a multiple of 32", withField(16, 48), "hidden"},
        {"hidden too small", withField(16, 0), "hidden"},
        {"hidden too large", withField(16, 4096), "hidden"},
        {"activation", withField(20, 2), "activation"},
        {"QA", withField(24, 0), "QA"},
        {"QB", withField(28, 0), "QA"},
        {"SCALE", withField(32, 0), "QA"},
        {"weight changed", damaged, "checksum"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        QuantNet net;
        std::string error;
        EXPECT_FALSE(parseNetFile(c.bytes, net, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
