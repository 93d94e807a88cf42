// SPDX-License-Identifier: GPL-3.0-or-later
// The network's inputs, float forward pass, quantization, file and integer evaluation.
#include "nnue_net.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char Magic[8] = {'V', 'Y', 'R', 'N', 'N', 'U', 'E', '\0'};
constexpr std::uint32_t FormatVersion = 1;
constexpr std::size_t HeaderSize = 36;

// Input of piece `code` (type + 8 for Black) on `square` seen from `perspective`.
int featureIndex(int perspective, int code, int square) {
    const int colour = code >> 3;
    return (colour == perspective ? 0 : 384) + (code & 7) * 64 + (perspective == 0 ? square : square ^ 56);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putI16(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits & 255));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

std::uint64_t getLE(const std::uint8_t* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

std::int16_t quantizeValue(float value, double factor, int& saturated) {
    const double q = std::round(static_cast<double>(value) * factor);
    if (q > 32767 || q < -32767) ++saturated;
    return static_cast<std::int16_t>(std::clamp(q, -32767.0, 32767.0));
}

// Division that truncates toward zero, as C++'s does; written out so the reference says it plainly.
std::int64_t divideTruncating(std::int64_t a, std::int64_t b) { return a / b; }

}  // namespace

FloatNet makeFloatNet(int hidden, Activation activation) {
    FloatNet net;
    net.hidden = hidden;
    net.activation = activation;
    net.values.assign(net.size(), 0.0f);
    return net;
}

int featureIndices(const DataRecord& record, int* white, int* black) {
    int n = 0;
    for (std::uint64_t rest = recordOccupancy(record); rest != 0; rest &= rest - 1, ++n) {
        const int square = std::countr_zero(rest);
        const int code = recordPieceCode(record, n);
        white[n] = featureIndex(0, code, square);
        black[n] = featureIndex(1, code, square);
    }
    return n;
}

int featureIndices(const DataPosition& position, int* white, int* black) {
    int n = 0;
    for (int square = 0; square < 64; ++square) {
        const int code = position.squares[static_cast<std::size_t>(square)];
        if (code == DataNoPiece || n >= DataMaxPieces) continue;
        white[n] = featureIndex(0, code, square);
        black[n] = featureIndex(1, code, square);
        ++n;
    }
    return n;
}

float floatForward(const FloatNet& net, const int* us, const int* them, int count, float* scratch) {
    const std::size_t h = static_cast<std::size_t>(net.hidden);
    const float* v = net.values.data();
    float* accUs = scratch;
    float* accThem = scratch + h;
    std::copy_n(v + net.featureBias(), h, accUs);
    std::copy_n(v + net.featureBias(), h, accThem);
    for (int k = 0; k < count; ++k) {
        const float* rowUs = v + static_cast<std::size_t>(us[k]) * h;
        const float* rowThem = v + static_cast<std::size_t>(them[k]) * h;
        for (std::size_t j = 0; j < h; ++j) {
            accUs[j] += rowUs[j];
            accThem[j] += rowThem[j];
        }
    }
    const float* w = v + net.outputWeights();
    float sum = 0;
    for (std::size_t j = 0; j < h; ++j) {
        float a = std::clamp(accUs[j], 0.0f, 1.0f);
        float b = std::clamp(accThem[j], 0.0f, 1.0f);
        if (net.activation == Activation::SCReLU) {
            a *= a;
            b *= b;
        }
        sum += a * w[j] + b * w[h + j];
    }
    return sum + v[net.outputBias()];
}

QuantNet quantize(const FloatNet& net, std::uint32_t qa, std::uint32_t qb, std::uint32_t scale, int* saturated) {
    QuantNet q;
    q.hidden = net.hidden;
    q.activation = net.activation;
    q.qa = qa;
    q.qb = qb;
    q.scale = scale;
    int over = 0;
    const float* v = net.values.data();
    for (std::size_t i = 0; i < net.featureBias(); ++i) q.featureWeights.push_back(quantizeValue(v[i], qa, over));
    for (std::size_t i = net.featureBias(); i < net.outputWeights(); ++i)
        q.featureBiases.push_back(quantizeValue(v[i], qa, over));
    for (std::size_t i = net.outputWeights(); i < net.outputBias(); ++i)
        q.outputWeights.push_back(quantizeValue(v[i], qb, over));
    const double bias = std::round(static_cast<double>(v[net.outputBias()]) * qa * qb);
    if (std::abs(bias) > 2147483647.0) ++over;
    q.outputBias = static_cast<std::int32_t>(std::clamp(bias, -2147483647.0, 2147483647.0));
    if (saturated != nullptr) *saturated = over;
    return q;
}

std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::vector<std::uint8_t> netFileBytes(const QuantNet& net) {
    std::vector<std::uint8_t> out(Magic, Magic + 8);
    putU32(out, FormatVersion);
    putU32(out, NetInputs);
    putU32(out, static_cast<std::uint32_t>(net.hidden));
    putU32(out, static_cast<std::uint32_t>(net.activation));
    putU32(out, net.qa);
    putU32(out, net.qb);
    putU32(out, net.scale);
    for (const std::int16_t w : net.featureWeights) putI16(out, w);
    for (const std::int16_t b : net.featureBiases) putI16(out, b);
    for (const std::int16_t w : net.outputWeights) putI16(out, w);
    putU32(out, static_cast<std::uint32_t>(net.outputBias));
    const std::uint64_t sum = fnv1a(out.data(), out.size());
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    return out;
}

bool writeNetFile(const std::string& path, const QuantNet& net, std::string& error) {
    const std::vector<std::uint8_t> bytes = netFileBytes(net);
    // Written beside and renamed, so a reader never sees half a network.
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out == nullptr || std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

bool parseNetFile(const std::vector<std::uint8_t>& bytes, QuantNet& net, std::string& error) {
    if (bytes.size() < HeaderSize) {
        error = "shorter than the header";
        return false;
    }
    const std::uint8_t* b = bytes.data();
    const auto u32 = [&](std::size_t offset) { return static_cast<std::uint32_t>(getLE(b + offset, 4)); };
    if (std::memcmp(b, Magic, 8) != 0) error = "not a network file (magic)";
    else if (u32(8) != FormatVersion) error = "format version " + std::to_string(u32(8));
    else if (u32(12) != NetInputs) error = "input count " + std::to_string(u32(12));
    else if (u32(16) < NetMinHidden || u32(16) > NetMaxHidden || u32(16) % 32 != 0)
        error = "hidden size " + std::to_string(u32(16));
    else if (u32(20) > 1) error = "activation " + std::to_string(u32(20));
    else if (u32(24) == 0 || u32(28) == 0 || u32(32) == 0) error = "QA, QB or SCALE is 0";
    if (!error.empty()) return false;
    const std::size_t h = u32(16);
    const std::size_t expected = HeaderSize + 2 * (NetInputs * h + h + 2 * h) + 4 + 8;
    if (bytes.size() != expected) {
        error = std::to_string(bytes.size()) + " bytes where this header needs " + std::to_string(expected);
        return false;
    }
    if (fnv1a(b, expected - 8) != getLE(b + expected - 8, 8)) {
        error = "checksum mismatch";
        return false;
    }
    net.hidden = static_cast<int>(h);
    net.activation = static_cast<Activation>(u32(20));
    net.qa = u32(24);
    net.qb = u32(28);
    net.scale = u32(32);
    std::size_t at = HeaderSize;
    const auto readI16 = [&](std::vector<std::int16_t>& into, std::size_t count) {
        into.resize(count);
        for (std::size_t i = 0; i < count; ++i, at += 2) into[i] = static_cast<std::int16_t>(getLE(b + at, 2));
    };
    readI16(net.featureWeights, NetInputs * h);
    readI16(net.featureBiases, h);
    readI16(net.outputWeights, 2 * h);
    net.outputBias = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLE(b + at, 4)));
    return true;
}

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = path + ": cannot open";
        return false;
    }
    bytes.clear();
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(in);
    return true;
}

bool readNetFile(const std::string& path, QuantNet& net, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    if (!parseNetFile(bytes, net, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

int quantEval(const QuantNet& net, const DataPosition& position, std::int64_t* outputSum) {
    int white[DataMaxPieces];
    int black[DataMaxPieces];
    const int count = featureIndices(position, white, black);
    const int* us = position.blackToMove ? black : white;
    const int* them = position.blackToMove ? white : black;
    const std::size_t h = static_cast<std::size_t>(net.hidden);
    std::vector<std::int32_t> accUs(net.featureBiases.begin(), net.featureBiases.end());
    std::vector<std::int32_t> accThem(accUs);
    for (int k = 0; k < count; ++k) {
        for (std::size_t j = 0; j < h; ++j) {
            accUs[j] += net.featureWeights[static_cast<std::size_t>(us[k]) * h + j];
            accThem[j] += net.featureWeights[static_cast<std::size_t>(them[k]) * h + j];
        }
    }
    const std::int64_t qa = net.qa;
    std::int64_t out = net.activation == Activation::CReLU ? net.outputBias : 0;
    for (std::size_t j = 0; j < h; ++j) {
        const std::int64_t a = std::clamp<std::int64_t>(accUs[j], 0, qa);
        const std::int64_t b = std::clamp<std::int64_t>(accThem[j], 0, qa);
        if (net.activation == Activation::CReLU) out += a * net.outputWeights[j] + b * net.outputWeights[h + j];
        else out += a * a * net.outputWeights[j] + b * b * net.outputWeights[h + j];
    }
    if (outputSum != nullptr) *outputSum = out;
    if (net.activation == Activation::SCReLU) out = divideTruncating(out, qa) + net.outputBias;
    return static_cast<int>(divideTruncating(out * net.scale, qa * net.qb));
}

std::int64_t worstOutputSum(const QuantNet& net) {
    std::int64_t up = 0;
    std::int64_t down = 0;
    for (const std::int16_t w : net.outputWeights) (w > 0 ? up : down) += std::abs(static_cast<std::int64_t>(w));
    const std::int64_t top = net.activation == Activation::CReLU ? net.qa : std::int64_t{net.qa} * net.qa;
    const std::int64_t bias = net.activation == Activation::CReLU ? std::abs(std::int64_t{net.outputBias}) : 0;
    return std::max(up, down) * top + bias;
}
