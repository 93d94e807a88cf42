// SPDX-License-Identifier: GPL-3.0-or-later
// eval/nnue_loader: reading and checking network files, the compiled-in network, and the switch between the
// network and the hand-written evaluation. Owns `network`, `networkGeneration` and the switch.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "eval/eval.h"
#include "eval/nnue.h"

// The compiled-in network file, generated into the build from src/eval/default.nnue.
extern const unsigned char vyrDefaultNetwork[];
extern const std::size_t vyrDefaultNetworkSize;

Network network;
std::uint64_t networkGeneration = 0;
bool vectorKernels = false;
bool networkActive = false;

static bool networkSwitch = false;
static bool classicEvaluationInForce = false;

void AlignedDelete::operator()(std::int16_t* p) const { ::operator delete[](p, std::align_val_t{64}); }

std::uint64_t fnv1a64(const unsigned char* bytes, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::span<const unsigned char> defaultNetworkBytes() { return {vyrDefaultNetwork, vyrDefaultNetworkSize}; }

namespace {

std::uint32_t readU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t readU64(const unsigned char* p) {
    return static_cast<std::uint64_t>(readU32(p)) | static_cast<std::uint64_t>(readU32(p + 4)) << 32;
}

std::int16_t readI16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

std::string format(const char* pattern, auto... values) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// How high and how low a hidden unit's accumulator can get in a real position: its bias, each king's
// extreme weight, and the fifteen extreme weights of each colour's other pieces. Kings are inputs too, so
// a position holds one king and at most fifteen other pieces of each colour.
struct Reach {
    std::int64_t high;
    std::int64_t low;
};
Reach unitReach(const Network& net, int unit, std::vector<std::int16_t>& column) {
    const int h = net.hidden;
    column.resize(NetworkInputs);
    for (int i = 0; i < NetworkInputs; ++i) column[i] = net.featureWeights[i * h + unit];
    std::int64_t high = net.featureBias[unit];
    std::int64_t low = high;
    for (int side = 0; side < 2; ++side) {
        const auto begin = column.begin() + side * 384;
        const auto kings = begin + 320;  // king rows follow the five other types
        const auto [least, most] = std::minmax_element(kings, kings + 64);
        high += std::max<int>(0, *most);
        low += std::min<int>(0, *least);
        // The fifteen smallest to the front, the fifteen largest to the back.
        std::nth_element(begin, begin + 15, kings);
        std::nth_element(begin + 15, kings - 15, kings);
        for (int k = 0; k < 15; ++k) {
            high += std::max<int>(0, *(kings - 1 - k));
            low += std::min<int>(0, *(begin + k));
        }
    }
    return {high, low};
}

}  // namespace

bool parseNetwork(std::span<const unsigned char> bytes, Network& into, std::string& why) {
    const std::size_t size = bytes.size();
    const unsigned char* p = bytes.data();
    if (size < NetworkHeaderBytes) {
        why = format("truncated: %zu bytes, fewer than a header's %d", size, NetworkHeaderBytes);
        return false;
    }
    static constexpr unsigned char magic[8] = {'V', 'Y', 'R', 'N', 'N', 'U', 'E', '\0'};
    if (!std::equal(magic, magic + 8, p)) {
        why = "not a VYR network: the file does not begin with VYRNNUE and a zero byte";
        return false;
    }
    const std::uint32_t version = readU32(p + 8);
    const std::uint32_t inputs = readU32(p + 12);
    const std::uint32_t hidden = readU32(p + 16);
    const std::uint32_t activation = readU32(p + 20);
    const std::uint32_t qa = readU32(p + 24);
    const std::uint32_t qb = readU32(p + 28);
    const std::uint32_t scale = readU32(p + 32);
    if (version != 1) {
        why = format("format version %" PRIu32 ", where this engine reads version 1", version);
        return false;
    }
    if (inputs != NetworkInputs) {
        why = format("%" PRIu32 " inputs, where the architecture has %d", inputs, NetworkInputs);
        return false;
    }
    if (hidden < MinHidden || hidden > MaxHidden || hidden % HiddenStep != 0) {
        why = format("hidden size %" PRIu32 ", not a multiple of %d from %d to %d", hidden, HiddenStep, MinHidden,
                     MaxHidden);
        return false;
    }
    if (activation != CReLU && activation != SCReLU) {
        why = format("unknown activation %" PRIu32 " (0 is CReLU, 1 SCReLU)", activation);
        return false;
    }
    if (qa == 0 || qb == 0 || scale == 0) {
        why = format("%s is 0", qa == 0 ? "QA" : qb == 0 ? "QB" : "SCALE");
        return false;
    }
    const int h = static_cast<int>(hidden);
    const std::size_t expected = networkFileBytes(h);
    if (size != expected) {
        why = format("%s: %zu bytes, where a network of hidden size %d takes %zu",
                     size < expected ? "truncated" : "overlong", size, h, expected);
        return false;
    }
    const std::uint64_t stored = readU64(p + expected - 8);
    const std::uint64_t computed = fnv1a64(p, expected - 8);
    if (stored != computed) {
        why = format("corrupt: the checksum %016" PRIx64 " does not match the bytes' %016" PRIx64, stored, computed);
        return false;
    }

    Network net;
    const std::size_t weights = static_cast<std::size_t>(NetworkInputs + 1 + 2) * hidden;
    net.storage.reset(new (std::align_val_t{64}) std::int16_t[weights]);
    std::int16_t* w = net.storage.get();
    const unsigned char* at = p + NetworkHeaderBytes;
    for (std::size_t i = 0; i < weights; ++i, at += 2) w[i] = readI16(at);
    net.hidden = h;
    net.activation = static_cast<int>(activation);
    net.qa = qa;
    net.qb = qb;
    net.scale = scale;
    net.outputBias = static_cast<std::int32_t>(readU32(at));
    net.checksum = stored;
    net.featureWeights = w;
    net.featureBias = w + static_cast<std::size_t>(NetworkInputs) * hidden;
    net.outputWeights = net.featureBias + hidden;
    net.ceiling = static_cast<std::int16_t>(std::min<std::uint32_t>(qa, 32767));

    std::vector<std::int16_t> column;
    for (int unit = 0; unit < h; ++unit) {
        const Reach reach = unitReach(net, unit, column);
        if (reach.high > 32767 || reach.low < -32768) {
            why = format("feature weights too large for 16-bit accumulators: hidden unit %d can reach %" PRId64,
                         unit, reach.high > 32767 ? reach.high : reach.low);
            return false;
        }
    }
    int widest = 0;
    for (int j = 0; j < 2 * h; ++j) widest = std::max(widest, std::abs(static_cast<int>(net.outputWeights[j])));
    net.narrowProducts = static_cast<std::int64_t>(net.ceiling) * widest <= 32767;
    into = std::move(net);
    return true;
}

static void putInForce(Network&& net) {
    network = std::move(net);
    networkGeneration += 1;
    vectorKernels = haveVectorKernels();
}

static void updateActive() { networkActive = networkSwitch && !classicEvaluationInForce && network.hidden > 0; }

bool loadNetworkBytes(const unsigned char* bytes, std::size_t size, std::string& why) {
    Network net;
    if (!parseNetwork({bytes, size}, net, why)) return false;
    net.origin = "network from memory";
    putInForce(std::move(net));
    updateActive();
    return true;
}

bool loadNetworkFile(const char* path, std::string& why) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = format("cannot open %s", path);
        return false;
    }
    // One byte more than the largest network shows an overlong file without reading all of it.
    const std::size_t limit = networkFileBytes(MaxHidden) + 1;
    std::vector<unsigned char> bytes(limit);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    if (file.bad()) {
        why = format("cannot read %s", path);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    Network net;
    if (!parseNetwork(bytes, net, why)) return false;
    net.origin = std::string("network ") + path;
    putInForce(std::move(net));
    updateActive();
    return true;
}

void useDefaultNetwork() {
    Network net;
    std::string why;
    if (!parseNetwork(defaultNetworkBytes(), net, why)) {
        // The build embeds a file the tests check; this would be a broken build, not bad input.
        std::fprintf(stderr, "the compiled-in network is unusable: %s\n", why.c_str());
        return;
    }
    net.origin = "compiled-in network";
    putInForce(std::move(net));
    updateActive();
}

void ensureNetwork() {
    if (network.hidden == 0) useDefaultNetwork();
}

void setNetworkEnabled(bool on) {
    if (on) ensureNetwork();
    networkSwitch = on;
    updateActive();
}

bool networkEnabled() { return networkSwitch; }
bool networkInUse() { return networkActive; }

void networkFollowsClassic(bool classic) {
    classicEvaluationInForce = classic;
    updateActive();
}

std::string networkDescription() {
    ensureNetwork();
    const Network& n = network;
    return format("%s: 768 -> 2x%d -> 1, %s, QA %" PRIu32 ", QB %" PRIu32 ", SCALE %" PRIu32
                  ", checksum %016" PRIx64,
                  n.origin.c_str(), n.hidden, n.activation == CReLU ? "CReLU" : "SCReLU", n.qa, n.qb, n.scale,
                  n.checksum);
}
