// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the network tests: networks put in force through the engine's own reader from files the tools'
// writer makes, a fixture that puts the compiled-in network and the switch back, and positions to try.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "network_file.h"
#include "splitmix.h"
#include "support/test_support.h"

namespace nnue_test {

// Fails the calling test when the engine refuses the file.
inline void useNetwork(const NetworkFile& net) {
    const std::vector<unsigned char> bytes = encodeNetwork(net);
    std::string why;
    ASSERT_TRUE(loadNetworkBytes(bytes.data(), bytes.size(), why)) << why;
}

// Every weight uniformly random within its range; biases within half the feature range.
inline NetworkFile noiseNetwork(int hidden, int activation, std::uint64_t seed, int featureRange, int outputRange) {
    NetworkFile net = zeroNetwork(hidden, activation);
    std::uint64_t state = seed;
    const auto draw = [&](int range) {
        return static_cast<std::int16_t>(static_cast<int>(splitMix(state) % static_cast<std::uint64_t>(2 * range + 1)) -
                                         range);
    };
    for (std::int16_t& w : net.featureWeights) w = draw(featureRange);
    for (std::int16_t& w : net.featureBias) w = draw(featureRange / 2);
    for (std::int16_t& w : net.outputWeights) w = draw(outputRange);
    net.outputBias = static_cast<std::int32_t>(splitMix(state) % 2001) - 1000;
    return net;
}

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
    void TearDown() override {
        setNetworkEnabled(false);
        useDefaultNetwork();
        vectorKernels = haveVectorKernels();
    }
};

// The placement, side, castling and en-passant fields of every `step`-th line of a test data file.
inline std::vector<std::string> samplePositions(const char* file, int step) {
    std::vector<std::string> fens;
    std::ifstream in(testDataPath(file));
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n % step != 0 || line.empty()) continue;
        std::size_t at = 0;
        for (int field = 0; field < 4 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
        fens.push_back(line.substr(0, at));
    }
    return fens;
}

}  // namespace nnue_test
