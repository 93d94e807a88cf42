// SPDX-License-Identifier: GPL-3.0-or-later
// tools/network_file: evaluation-network files written from their numbers, byte by byte as the format lays
// them out: for the network generator and for the tests, which so check the engine's reader against a writer
// of their own.
#pragma once

#include <cstdint>
#include <vector>

struct NetworkFile {
    std::uint32_t version = 1;
    std::uint32_t inputs = 768;
    std::uint32_t hidden = 32;
    std::uint32_t activation = 0;  // 0 CReLU, 1 SCReLU
    std::uint32_t qa = 255;
    std::uint32_t qb = 64;
    std::uint32_t scale = 400;
    std::vector<std::int16_t> featureWeights;  // inputs * hidden, input-major
    std::vector<std::int16_t> featureBias;     // hidden
    std::vector<std::int16_t> outputWeights;   // 2 * hidden, the side to move's half first
    std::int32_t outputBias = 0;
};

// All weights zero.
NetworkFile zeroNetwork(int hidden, int activation);

// A deterministic network of no skill but sane values: with CReLU, five units count each side's pawns,
// knights, bishops, rooks and queens, which the output weighs at about their usual values; every other
// weight is small noise drawn from the seed.
NetworkFile randomNetwork(int hidden, int activation, std::uint64_t seed);

// The file's bytes, checksum included. Header fields are written as they stand, even when wrong.
std::vector<unsigned char> encodeNetwork(const NetworkFile& net);

// Rewrites the last eight bytes as the checksum of all the others.
void sealNetwork(std::vector<unsigned char>& bytes);
