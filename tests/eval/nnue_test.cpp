// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation network: the reader refuses every kind of bad file and keeps the network in force; small
// hand-made networks give the values worked out by hand; a position and its colour-flipped twin get the same
// value; the vector and plain kernels agree to the bit on networks of every shape; and evaluate() asks the
// network only when it is switched on, never in the classic engine or in the endings the rules settle.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "nnue_test_helpers.h"

namespace {

using namespace nnue_test;

// The inputs of a piece seen from its own side, as the format numbers them.
constexpr int OwnPawns = 0;
constexpr int OwnKnight = 64;
constexpr int OwnQueen = 256;

// Unit 0 counts the side's pawns (10 each); unit 1 starts at 300, beyond the activation's ceiling, and a
// knight on the side's own g1 square takes 100 off it; unit 2 stays below zero unless the side has two queens.
NetworkFile handMadeNetwork(int activation, std::int32_t outputBias) {
    NetworkFile net = zeroNetwork(32, activation);
    const auto weight = [&](int input, int unit) -> std::int16_t& { return net.featureWeights[input * 32 + unit]; };
    for (int square = 0; square < 64; ++square) weight(OwnPawns + square, 0) = 10;
    net.featureBias[1] = 300;
    weight(OwnKnight + 6, 1) = -100;  // g1
    net.featureBias[2] = -50;
    for (int square = 0; square < 64; ++square) weight(OwnQueen + square, 2) = 30;
    net.outputWeights[0] = 64;
    net.outputWeights[32] = -64;
    net.outputWeights[1] = 2;
    net.outputWeights[33] = -3;
    net.outputWeights[2] = 1000;
    net.outputBias = outputBias;
    return net;
}

TEST_F(NetworkTest, HandMadeNetworksGiveTheValuesWorkedOutByHand) {
    // White: six pawns and a knight on g1; Black: four pawns. Accumulators: White's (60, 200, -50), Black's
    // (40, 300, -50); activated White's (60, 200, 0) and Black's (40, 255, 0).
    //   CReLU, White to move:  1000 + 60*64 + 200*2 - 40*64 - 255*3 = 1915; * 400 / (255*64) = 46.9
    //   CReLU, Black to move:  1000 + 40*64 + 255*2 - 60*64 - 200*3 = -370; -9.07 truncates to -9
    //   SCReLU, White to move: (3600*64 + 40000*2 - 1600*64 - 65025*3) / 255 + 55 = 50 + 55; 2.57
    //   SCReLU, Black to move: -117950 / 255 truncates to -462; + 55 = -407, * 400 / 16320 = -9.97
    // The twin with colours exchanged has Black's knight on g8, its own g1.
    const struct {
        int activation;
        std::int32_t outputBias;
        const char* fen;
        int value;
    } cases[] = {
        {CReLU, 1000, "4k3/pppp4/8/8/8/8/PPPPPP2/4K1N1 w - -", 46},
        {CReLU, 1000, "4k3/pppp4/8/8/8/8/PPPPPP2/4K1N1 b - -", -9},
        {CReLU, 1000, "4k1n1/pppppp2/8/8/8/8/PPPP4/4K3 b - -", 46},
        {SCReLU, 55, "4k3/pppp4/8/8/8/8/PPPPPP2/4K1N1 w - -", 2},
        {SCReLU, 55, "4k3/pppp4/8/8/8/8/PPPPPP2/4K1N1 b - -", -9},
        // Two White queens lift unit 2 to 10: 10 * 1000 more, with CReLU 1915 + 10000 = 11915 -> 292.
        {CReLU, 1000, "4k3/pppp4/8/8/8/8/PPPPPP2/3QK1NQ w - -", 292},
        // A bias far beyond any value: held within the evaluation's limit, never a mate score.
        {CReLU, 1 << 30, "4k3/pppp4/8/8/8/8/PPPPPP2/4K1N1 w - -", EvalLimit},
        {CReLU, -(1 << 30), "4k3/pppp4/8/8/8/8/PPPPPP2/4K1N1 w - -", -EvalLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.activation == CReLU ? " CReLU" : " SCReLU"));
        ASSERT_NO_FATAL_FAILURE(useNetwork(handMadeNetwork(c.activation, c.outputBias)));
        setPosition(c.fen);
        EXPECT_EQ(networkEvaluate(), c.value);
        vectorKernels = false;
        EXPECT_EQ(networkEvaluate(), c.value);
        vectorKernels = haveVectorKernels();
    }
}

// -- the reader --------------------------------------------------------------------------------------------

void putU32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(value >> (8 * k));
}

TEST_F(NetworkTest, BadFilesAreRefusedByNameAndTheNetworkInForceStays) {
    const NetworkFile base = randomNetwork(32, CReLU, 7);
    using Edit = std::function<void(std::vector<unsigned char>&)>;
    const auto header = [](std::size_t at, std::uint32_t value) {
        return Edit([=](std::vector<unsigned char>& b) { putU32(b, at, value); sealNetwork(b); });
    };
    NetworkFile loud = base;
    for (int input = 0; input < 768; ++input) loud.featureWeights[static_cast<std::size_t>(input) * 32 + 5] = 1100;
    loud.featureBias[5] = 0;
    const struct {
        const char* name;
        Edit edit;
        const char* message;  // the start of `why`
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "truncated: 0 bytes"},
        {"header cut short", [](auto& b) { b.resize(35); }, "truncated: 35 bytes"},
        {"last byte missing", [](auto& b) { b.pop_back(); },
         "truncated: 49391 bytes, where a network of hidden size 32 takes 49392"},
        {"weights missing", [](auto& b) { b.resize(4000); }, "truncated: 4000 bytes"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, "overlong: 49393 bytes"},
        {"a weight changed", [](auto& b) { b[1000] ^= 4; }, "corrupt: the checksum"},
        {"the checksum changed", [](auto& b) { b.back() ^= 1; }, "corrupt: the checksum"},
        {"another magic", [](auto& b) { b[3] = 'X'; sealNetwork(b); }, "not a VYR network"},
        {"version 2", header(8, 2), "format version 2"},
        {"version 0", header(8, 0), "format version 0"},
        {"769 inputs", header(12, 769), "769 inputs"},
        {"hidden size 48", header(16, 48), "hidden size 48, not a multiple of 32 from 32 to 2048"},
        {"hidden size 0", header(16, 0), "hidden size 0"},
        {"hidden size 4096", header(16, 4096), "hidden size 4096"},
        {"hidden size 64 with the weights of 32", header(16, 64),
         "truncated: 49392 bytes, where a network of hidden size 64"},
        {"activation 2", header(20, 2), "unknown activation 2"},
        {"QA 0", header(24, 0), "QA is 0"},
        {"QB 0", header(28, 0), "QB is 0"},
        {"SCALE 0", header(32, 0), "SCALE is 0"},
        {"weights beyond 16-bit accumulators", [&](auto& b) { b = encodeNetwork(loud); },
         "feature weights too large for 16-bit accumulators: hidden unit 5 can reach 35200"},
    };
    ASSERT_NO_FATAL_FAILURE(useNetwork(randomNetwork(64, CReLU, 3)));
    setPosition("r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - -");
    const std::string inForce = networkDescription();
    const int value = networkEvaluate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = encodeNetwork(base);
        c.edit(bytes);
        std::string why;
        EXPECT_FALSE(loadNetworkBytes(bytes.data(), bytes.size(), why));
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
        EXPECT_EQ(networkDescription(), inForce);
        EXPECT_EQ(networkEvaluate(), value);
    }
    // The unedited file is good.
    const std::vector<unsigned char> bytes = encodeNetwork(base);
    std::string why;
    EXPECT_TRUE(loadNetworkBytes(bytes.data(), bytes.size(), why)) << why;
}

TEST_F(NetworkTest, FilesAreReadFromDiskAndUnreadableOnesNamed) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vyr-network-test";
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "good.nnue").string();
    const std::string longer = (folder / "long.nnue").string();
    std::vector<unsigned char> bytes = encodeNetwork(randomNetwork(64, SCReLU, 11));
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // Longer than the largest network: refused without reading it all.
    bytes.resize(networkFileBytes(MaxHidden) + 100);
    std::ofstream(longer, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));

    std::string why;
    ASSERT_TRUE(loadNetworkFile(good.c_str(), why)) << why;
    const std::string described = "network " + good + ": 768 -> 2x64 -> 1, SCReLU, QA 255, QB 64, SCALE 400";
    EXPECT_EQ(networkDescription().rfind(described, 0), 0u) << networkDescription();
    const std::string inForce = networkDescription();
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {(folder / "missing.nnue").string(), "cannot open " + (folder / "missing.nnue").string()},
        {folder.string(), "cannot read " + folder.string()},
        {longer, "overlong: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(loadNetworkFile(c.path.c_str(), why));
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
        EXPECT_EQ(networkDescription(), inForce);
    }
    std::filesystem::remove_all(folder);
}

// The build compiles in the committed file byte for byte, and it is a network the reader takes.
TEST_F(NetworkTest, TheCompiledInNetworkIsTheCommittedFile) {
    std::ifstream file(VYR_DEFAULT_NETWORK_FILE, std::ios::binary);
    ASSERT_TRUE(file) << VYR_DEFAULT_NETWORK_FILE;
    const std::vector<unsigned char> committed((std::istreambuf_iterator<char>(file)),
                                               std::istreambuf_iterator<char>());
    const std::span<const unsigned char> embedded = defaultNetworkBytes();
    ASSERT_EQ(embedded.size(), committed.size());
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), committed.begin()));
    useDefaultNetwork();
    EXPECT_EQ(networkDescription().rfind("compiled-in network: 768 -> 2x", 0), 0u) << networkDescription();
    EXPECT_EQ(network.hidden, committed[16] | committed[17] << 8);
}

// -- symmetry and the kernels ------------------------------------------------------------------------------

TEST_F(NetworkTest, AColourFlippedTwinGetsTheSameValue) {
    const std::vector<std::string> fens = samplePositions("selfplay-sample.epd", 7);
    ASSERT_GT(fens.size(), 350u);
    for (const NetworkFile& net : {randomNetwork(32, CReLU, 1), noiseNetwork(64, SCReLU, 5, 400, 60)}) {
        ASSERT_NO_FATAL_FAILURE(useNetwork(net));
        int nonzero = 0;
        for (const std::string& fen : fens) {
            SCOPED_TRACE(fen);
            setPosition(fen.c_str());
            const int value = networkEvaluate();
            mirrorPosition();
            EXPECT_EQ(networkEvaluate(), value);
            nonzero += value != 0;
        }
        EXPECT_GT(nonzero, 300);
    }
}

// Every kernel against the plain one: the accumulators from the board, one move's update, and the output.
TEST_F(NetworkTest, VectorAndPlainKernelsAgreeToTheBit) {
    if (!haveVectorKernels()) GTEST_SKIP() << "this processor has no AVX2";
    NetworkFile wide = noiseNetwork(32, SCReLU, 21, 300, 30000);  // squares times weights beyond 16 bits
    NetworkFile extreme = noiseNetwork(64, CReLU, 23, 1000, 32767);
    for (std::int16_t& w : extreme.outputWeights) w = w < 0 ? -32768 : 32767;
    extreme.qa = 100000;  // the activation's ceiling is the accumulator's own
    const struct {
        const char* name;
        NetworkFile net;
    } cases[] = {
        {"the material network", randomNetwork(32, CReLU, 1)},
        {"CReLU, 96 units", noiseNetwork(96, CReLU, 13, 500, 200)},
        {"SCReLU with narrow products", noiseNetwork(64, SCReLU, 17, 400, 120)},
        {"SCReLU with wide products", wide},
        {"SCReLU just past narrow products", noiseNetwork(32, SCReLU, 25, 400, 200)},
        {"CReLU at the ends of the ranges", extreme},
        {"SCReLU, 2048 units", noiseNetwork(2048, SCReLU, 19, 300, 100)},
    };
    const std::vector<std::string> fens = samplePositions("selfplay-sample.epd", 97);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(useNetwork(c.net));
        const int h = network.hidden;
        std::vector<std::int16_t> plain(2 * static_cast<std::size_t>(h)), vector(plain.size());
        for (const std::string& fen : fens) {
            SCOPED_TRACE(fen);
            setPosition(fen.c_str());
            for (int perspective = White; perspective <= Black; ++perspective) {
                refreshAccumulator(plain.data() + perspective * h, perspective, plainKernels);
                refreshAccumulator(vector.data() + perspective * h, perspective, avx2Kernels);
            }
            ASSERT_EQ(plain, vector);
            const std::int64_t value = networkOutput(plain.data(), plain.data() + h, network, plainKernels);
            EXPECT_EQ(networkOutput(vector.data(), vector.data() + h, network, avx2Kernels), value);
            EXPECT_EQ(networkOutput(vector.data() + h, vector.data(), network, avx2Kernels),
                      networkOutput(plain.data() + h, plain.data(), network, plainKernels));
            // A capture's update: the knight of b1 to e4, a pawn of the other side taken on e4 (whether or
            // not they stand there: the kernels only add and subtract rows).
            const std::int16_t* rows = network.featureWeights;
            const std::int16_t* adds[1] = {rows + featureIndex(White, White, Knight, 68) * h};
            const std::int16_t* subs[2] = {rows + featureIndex(White, White, Knight, 113) * h,
                                           rows + featureIndex(White, Black, Pawn, 68) * h};
            std::vector<std::int16_t> plainMoved(static_cast<std::size_t>(h)), vectorMoved(plainMoved.size());
            plainKernels.update(plainMoved.data(), plain.data(), adds, 1, subs, 2, h);
            avx2Kernels.update(vectorMoved.data(), vector.data(), adds, 1, subs, 2, h);
            EXPECT_EQ(plainMoved, vectorMoved);
        }
    }
}

// -- the switch --------------------------------------------------------------------------------------------

TEST_F(NetworkTest, EvaluateAsksTheNetworkOnlyWhenSwitchedOnOutsideTheClassicEngine) {
    ASSERT_NO_FATAL_FAILURE(useNetwork(noiseNetwork(32, CReLU, 31, 200, 200)));
    const struct {
        const char* fen;
        bool ruled;  // a rule of the hand-written evaluation settles it
    } cases[] = {
        {"r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - -", false},
        {"8/2p4P/8/kr6/6R1/8/8/1K6 w - -", false},
        {"8/8/8/4k3/8/8/8/4K3 w - -", true},          // bare kings
        {"8/8/8/4k3/8/8/4P3/4K3 b - -", true},        // king and pawn against king
        {"8/8/8/4k3/8/3n4/4N3/4K3 w - -", true},      // a minor piece each
        {"8/8/8/4k3/8/8/3NN3/4K3 w - -", true},       // knights without pawns
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const int byNetwork = networkEvaluate();
        useClassicEvaluation(false);
        const int handWritten = evaluate();
        if (!c.ruled) {
            ASSERT_NE(byNetwork, handWritten) << "a network that tells them apart";
        }
        setNetworkEnabled(true);
        EXPECT_TRUE(networkInUse());
        EXPECT_EQ(evaluate(), c.ruled ? handWritten : byNetwork);
        EvalTrace trace;
        EXPECT_EQ(evaluateTraced(trace), evaluate());
        EXPECT_EQ(trace.network, byNetwork);
        EXPECT_TRUE(trace.networkInUse);
        // The classic engine evaluates by hand whatever the switch says.
        useClassicEvaluation(true);
        EXPECT_TRUE(networkEnabled());
        EXPECT_FALSE(networkInUse());
        const int classic = evaluate();
        setNetworkEnabled(false);
        EXPECT_EQ(evaluate(), classic);
        EXPECT_FALSE(networkInUse());
    }
}

}  // namespace
