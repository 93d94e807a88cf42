// SPDX-License-Identifier: GPL-3.0-or-later
// tools/network_file: see network_file.h.
#include "network_file.h"

#include "splitmix.h"

NetworkFile zeroNetwork(int hidden, int activation) {
    NetworkFile net;
    net.hidden = static_cast<std::uint32_t>(hidden);
    net.activation = static_cast<std::uint32_t>(activation);
    net.featureWeights.assign(768 * static_cast<std::size_t>(hidden), 0);
    net.featureBias.assign(static_cast<std::size_t>(hidden), 0);
    net.outputWeights.assign(2 * static_cast<std::size_t>(hidden), 0);
    return net;
}

NetworkFile randomNetwork(int hidden, int activation, std::uint64_t seed) {
    NetworkFile net = zeroNetwork(hidden, activation);
    std::uint64_t state = seed;
    const auto uniform = [&](int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low + 1);
        return static_cast<std::int16_t>(low + static_cast<int>(splitMix(state) % span));
    };
    const std::size_t h = static_cast<std::size_t>(hidden);
    // Pawn, knight, bishop, rook, queen: unit t reads 24 per own piece of type t, and 24 * k * SCALE / (QA * QB)
    // is then the piece's value in centipawns.
    constexpr int counted = 5;
    constexpr std::int16_t perPiece = 24;
    constexpr std::int16_t valueWeight[counted] = {170, 552, 552, 850, 1657};
    const bool material = activation == 0;
    for (std::size_t unit = 0; unit < h; ++unit) {
        const bool counts = material && unit < counted;
        for (std::size_t input = 0; input < 768; ++input) {
            std::int16_t& w = net.featureWeights[input * h + unit];
            if (counts) w = input / 64 == unit ? perPiece : 0;
            else w = uniform(-8, 8);
        }
        net.featureBias[unit] = counts ? 0 : uniform(0, 64);
        net.outputWeights[unit] = counts ? valueWeight[unit] : uniform(-8, 8);
        net.outputWeights[h + unit] = counts ? static_cast<std::int16_t>(-valueWeight[unit]) : uniform(-8, 8);
    }
    net.outputBias = uniform(-200, 200);
    return net;
}

static void putU32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

static void putI16s(std::vector<unsigned char>& bytes, const std::vector<std::int16_t>& values) {
    for (std::int16_t value : values) {
        const auto u = static_cast<std::uint16_t>(value);
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
}

std::vector<unsigned char> encodeNetwork(const NetworkFile& net) {
    std::vector<unsigned char> bytes = {'V', 'Y', 'R', 'N', 'N', 'U', 'E', 0};
    for (std::uint32_t field : {net.version, net.inputs, net.hidden, net.activation, net.qa, net.qb, net.scale})
        putU32(bytes, field);
    putI16s(bytes, net.featureWeights);
    putI16s(bytes, net.featureBias);
    putI16s(bytes, net.outputWeights);
    putU32(bytes, static_cast<std::uint32_t>(net.outputBias));
    bytes.resize(bytes.size() + 8);
    sealNetwork(bytes);
    return bytes;
}

void sealNetwork(std::vector<unsigned char>& bytes) {
    if (bytes.size() < 8) return;
    const std::size_t body = bytes.size() - 8;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < body; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    for (std::size_t k = 0; k < 8; ++k) bytes[body + k] = static_cast<unsigned char>(hash >> (8 * k));
}
