// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the network reader. A refused file names its fault and leaves the network in force; an
// accepted one evaluates every position within the evaluation's limit, alike for a position and its
// colour-flipped twin and alike in both kernels, and its lazily made accumulators equal fresh ones (the
// build's assertions compare them) along the moves of a short search.
//
// Byte 0 of the input chooses how the rest makes a file, since random bytes would rarely get past the
// checksum or reach the size a header asks for:
//   bit 0 clear: the rest is the file, as it is (bit 1 set: its last eight bytes made its checksum);
//   bit 0 set:   the next 36 bytes (zeros after the input's end) are the header, and the bytes after them,
//                repeated, fill the weights of the size the header names, each 16-bit value shifted right
//                by bits 5-7; bits 3-4 make the file one byte short (1) or long (2); bit 1 seals it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "fuzz_support.h"
#include "search/search.h"

namespace {

constexpr const char* positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
};

void fail(const char* what, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::abort();
}

void seal(std::vector<unsigned char>& file) {
    if (file.size() < 8) return;
    const std::size_t body = file.size() - 8;
    const std::uint64_t sum = fnv1a64(file.data(), body);
    for (int k = 0; k < 8; ++k) file[body + static_cast<std::size_t>(k)] = static_cast<unsigned char>(sum >> (8 * k));
}

std::vector<unsigned char> makeFile(const std::uint8_t* data, std::size_t size) {
    const unsigned mode = data[0];
    std::vector<unsigned char> file;
    if ((mode & 1) == 0) {
        file.assign(data + 1, data + size);
    } else {
        file.assign(NetworkHeaderBytes, 0);
        const std::size_t headerBytes = std::min<std::size_t>(size - 1, NetworkHeaderBytes);
        std::memcpy(file.data(), data + 1, headerBytes);
        const std::uint32_t hidden = static_cast<std::uint32_t>(file[16] | file[17] << 8 | file[18] << 16) |
                                     static_cast<std::uint32_t>(file[19]) << 24;
        // A hidden size outside the rule gets the smallest network's body, which the reader refuses anyway.
        const int h = hidden >= MinHidden && hidden <= MaxHidden ? static_cast<int>(hidden) : MinHidden;
        const std::size_t total = networkFileBytes(h);
        const std::uint8_t* payload = data + 1 + headerBytes;
        const std::size_t payloadSize = size - 1 - headerBytes;
        const int shift = static_cast<int>(mode >> 5);
        // The weights and the output bias, as 16-bit values, then the checksum's place.
        file.resize(total);
        if (payloadSize > 0) {
            std::size_t k = 0;
            for (std::size_t at = NetworkHeaderBytes; at + 8 < total; at += 2) {
                const int low = payload[k];
                k = k + 1 == payloadSize ? 0 : k + 1;
                const int high = payload[k];
                k = k + 1 == payloadSize ? 0 : k + 1;
                const auto value = static_cast<std::int16_t>(static_cast<std::int16_t>(low | high << 8) >> shift);
                file[at] = static_cast<unsigned char>(value & 0xFF);
                file[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
            }
        }
        const unsigned length = (mode >> 3) & 3;
        if (length == 1) file.pop_back();
        if (length == 2) file.push_back(0);
    }
    if ((mode & 2) != 0) seal(file);
    return file;
}

void checkAccepted() {
    char detail[FenBufferSize + 64];
    for (const char* fen : positions) {
        if (!setupPosition(fen)) fail("a fixed position is refused", fen);
        const int value = networkEvaluate();
        std::snprintf(detail, sizeof detail, "%d in %s", value, fen);
        if (value < -EvalLimit || value > EvalLimit) fail("the network's value beyond the limit", detail);
        if (haveVectorKernels()) {
            vectorKernels = !vectorKernels;
            networkGeneration += 1;  // every kept accumulator counts as stale: the other kernels make them anew
            if (networkEvaluate() != value) fail("the kernels disagree", detail);
            vectorKernels = !vectorKernels;
        }
        mirrorPosition();
        if (networkEvaluate() != value) fail("the colour-flipped twin gets another value", detail);
    }
    // A short search with the network as the evaluation, where the accumulators follow the moves; fewer
    // nodes for a larger network, whose every accumulator the assertions count again from the board.
    setNetworkEnabled(true);
    searchNodeCap = static_cast<std::uint64_t>(std::max(64, 16 * 1024 / network.hidden));  // the poll follows it
    for (const char* fen : {positions[1], positions[3]}) {
        setupPosition(fen);
        fixedDepthSearch(3);
        checkPosition(fen);
    }
    setNetworkEnabled(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzReset();
    setNetworkEnabled(false);
    useDefaultNetwork();
    const std::string before = networkDescription();
    const std::uint64_t generation = networkGeneration;

    const std::vector<unsigned char> file = makeFile(data, size);
    std::string why;
    if (!loadNetworkBytes(file.data(), file.size(), why)) {
        if (why.empty()) fail("a refusal without a reason", "");
        if (networkDescription() != before || networkGeneration != generation)
            fail("a refused file changed the network in force", why.c_str());
        return 0;
    }
    if (network.hidden < MinHidden || file.size() != networkFileBytes(network.hidden))
        fail("accepted a file of the wrong size", networkDescription().c_str());
    checkAccepted();
    return 0;
}
