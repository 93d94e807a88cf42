// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation network as the trainer sees it: 768 inputs per perspective into H hidden units (one
// feature transformer for both), the two activated halves side to move first, one output. The float form
// the trainer fits (its output is eval / SCALE), the quantized form written to the network file, and a
// plain integer evaluation of that form for checking the engine's reader.
//
// Input of a piece seen from perspective P (0 White, 1 Black): (own piece ? 0 : 384) + type * 64 + square,
// the square a1 = 0 ... h8 = 63, flipped vertically (square ^ 56) for Black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_record.h"

constexpr int NetInputs = 768;
constexpr int NetMinHidden = 32;
constexpr int NetMaxHidden = 2048;

enum class Activation : std::uint32_t { CReLU = 0, SCReLU = 1 };

// The float network. All values in one vector, so the optimizer, the gradient and a checkpoint treat them
// alike: feature weights (input-major, input i to hidden j at i * H + j), feature biases, output weights
// (the side to move's half first), output bias.
struct FloatNet {
    int hidden = 0;
    Activation activation = Activation::CReLU;
    std::vector<float> values;

    std::size_t featureBias() const { return static_cast<std::size_t>(NetInputs) * static_cast<std::size_t>(hidden); }
    std::size_t outputWeights() const { return featureBias() + static_cast<std::size_t>(hidden); }
    std::size_t outputBias() const { return outputWeights() + 2 * static_cast<std::size_t>(hidden); }
    std::size_t size() const { return outputBias() + 1; }
};

// A zero network of the given shape.
FloatNet makeFloatNet(int hidden, Activation activation);

// The active inputs of a position from each side's perspective; returns their count (one per piece).
int featureIndices(const DataRecord& record, int* white, int* black);
int featureIndices(const DataPosition& position, int* white, int* black);

// The float output (eval / SCALE, the side to move's view) for the inputs of the side to move (`us`) and
// of the other side; `scratch` holds 2H floats.
float floatForward(const FloatNet& net, const int* us, const int* them, int count, float* scratch);

// The quantized network, as in the file.
struct QuantNet {
    int hidden = 0;
    Activation activation = Activation::CReLU;
    std::uint32_t qa = 255, qb = 64, scale = 400;
    std::vector<std::int16_t> featureWeights;  // 768 * H
    std::vector<std::int16_t> featureBiases;   // H
    std::vector<std::int16_t> outputWeights;   // 2H
    std::int32_t outputBias = 0;
};

// Rounds each value to the nearest integer step: feature values times QA, output weights times QB, the
// output bias times QA * QB. The trainer's clipping keeps them in range; a value beyond is saturated and
// counted in `saturated`.
QuantNet quantize(const FloatNet& net, std::uint32_t qa, std::uint32_t qb, std::uint32_t scale, int* saturated = nullptr);

// The file's bytes, checksum included, and the file read back with every check of the format.
std::vector<std::uint8_t> netFileBytes(const QuantNet& net);
bool writeNetFile(const std::string& path, const QuantNet& net, std::string& error);
bool parseNetFile(const std::vector<std::uint8_t>& bytes, QuantNet& net, std::string& error);
bool readNetFile(const std::string& path, QuantNet& net, std::string& error);

std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash = 14695981039346656037ull);
// A whole file's bytes; false (and "PATH: cannot open" in `error`) when it cannot be opened.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// The quantized network's evaluation in centipawns from the side to move's view, by the integer formula of
// the format. `outputSum`, if set, gets the output neuron's sum before the final scaling: a value beyond
// 32 bits means an int32 implementation would overflow on this position.
int quantEval(const QuantNet& net, const DataPosition& position, std::int64_t* outputSum = nullptr);

// The largest output sum any position could give (every hidden unit at its worst): within 32 bits, no
// position can overflow an int32 implementation.
std::int64_t worstOutputSum(const QuantNet& net);
