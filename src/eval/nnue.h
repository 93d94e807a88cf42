// SPDX-License-Identifier: GPL-3.0-or-later
// eval/nnue: the evaluation network's records and kernels, shared by the files of this folder and read by its
// tests. The interface the rest of the engine uses is in eval.h.
//
// The network: each perspective's 768 piece inputs feed H hidden units through one feature transformer;
// the two accumulators are activated, the side to move's first, and one output unit reads the 2H values.
// The arithmetic is integer and exact: 16-bit accumulators (the loader refuses a network whose units could
// leave that range), 32-bit output sums that wrap as the hardware's do, so the plain and the vector kernels
// give the same numbers for every network the loader accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "board/board.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int NetworkInputs = 768;
constexpr int MinHidden = 32;
constexpr int MaxHidden = 2048;
constexpr int HiddenStep = 32;
constexpr int NetworkHeaderBytes = 36;
constexpr int CReLU = 0;
constexpr int SCReLU = 1;

// Bytes of a network file of hidden size H: header, weights, output bias and checksum.
constexpr std::size_t networkFileBytes(int hidden) {
    const std::size_t h = static_cast<std::size_t>(hidden);
    return NetworkHeaderBytes + 2 * (NetworkInputs * h + h + 2 * h) + 4 + 8;
}

// FNV-1a 64, the file's checksum.
std::uint64_t fnv1a64(const unsigned char* bytes, std::size_t size);

struct AlignedDelete {
    void operator()(std::int16_t* p) const;
};

struct Network {
    int hidden = 0;  // 0: none loaded yet
    int activation = CReLU;
    std::uint32_t qa = 0;
    std::uint32_t qb = 0;
    std::uint32_t scale = 0;
    std::int32_t outputBias = 0;
    std::uint64_t checksum = 0;
    // The activation's ceiling as a 16-bit accumulator can reach it: min(QA, 32767).
    std::int16_t ceiling = 0;
    // SCReLU only: every activated value times any output weight fits 16 bits, so the vector kernel may
    // form that product first (otherwise both kernels take the plain loop).
    bool narrowProducts = false;
    std::unique_ptr<std::int16_t[], AlignedDelete> storage;  // all the weights, 64-byte aligned
    const std::int16_t* featureWeights = nullptr;            // [input * hidden + unit]
    const std::int16_t* featureBias = nullptr;               // [hidden]
    const std::int16_t* outputWeights = nullptr;             // [2 * hidden], the side to move's half first
    std::string origin;                                      // "compiled-in network" or "network PATH"
};

// The perspective's input of a piece of `colour` and code `piece` (King .. Pawn) on an 0x88 square.
constexpr int featureIndex(int perspective, int colour, int piece, int square) {
    const int row = square >> 4;  // 0 = rank 8
    const int file = square & 7;
    const int seen = perspective == White ? (7 - row) * 8 + file : row * 8 + file;
    return (colour == perspective ? 0 : 384) + (Pawn - piece) * 64 + seen;
}

// Per search thread: accumulators for the positions on the undo stack, by undo count modulo the ring's
// length, each marked with the key of the position it was made for. Sized for the largest network.
constexpr int AccumulatorRing = 128;
struct AccumulatorStack {
    alignas(64) std::int16_t values[AccumulatorRing][2][MaxHidden];
    std::uint64_t keys[AccumulatorRing];
    std::uint64_t generations[AccumulatorRing];  // the network each entry was made with (networkGeneration)
    std::uint64_t refreshes;                     // accumulator pairs made from the board
    std::uint64_t replays;                       // made from an earlier pair, one move at a time
};

// -- state owned here ---------------------------------------------------------------------------------------

extern Network network;                  // the network in force; replaced only while no search runs
extern std::uint64_t networkGeneration;  // counts the networks put in force, so stale accumulators show
extern bool vectorKernels;               // the AVX2 kernels (set where the processor has them)
extern bool networkActive;               // evaluate() asks the network: on, and not the classic engine
extern constinit thread_local AccumulatorStack accumulatorStack;

// -- operations ---------------------------------------------------------------------------------------------

// Parses and checks a network file; on success `into` holds it. `why` names the first fault.
bool parseNetwork(std::span<const unsigned char> bytes, Network& into, std::string& why);
// The network file compiled into the program.
std::span<const unsigned char> defaultNetworkBytes();
// Puts the compiled-in network in force when none is.
void ensureNetwork();
// The classic evaluation's switch (useClassicEvaluation) tells the network's: the classic engine never
// uses the network.
void networkFollowsClassic(bool classic);

// The kernels. `adds` and `subs` hold rows of the feature weights; out may equal in.
struct Kernels {
    void (*refresh)(std::int16_t* out, const std::int16_t* bias, const std::int16_t* const* rows, int count,
                    int hidden);
    void (*update)(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                   const std::int16_t* const* subs, int subCount, int hidden);
    // The wrapped 32-bit sum over one half: activation(acc[j]) * weights[j].
    std::uint32_t (*halfSum)(const std::int16_t* acc, const std::int16_t* weights, const Network& net);
};
extern const Kernels plainKernels;
extern const Kernels avx2Kernels;  // only where haveVectorKernels()
bool haveVectorKernels();          // the processor runs the AVX2 kernels
inline const Kernels& kernelsInForce() { return vectorKernels ? avx2Kernels : plainKernels; }

// The value for the side to move from its accumulator and the other's, by the format's formula, before
// the evaluation's limit is applied.
std::int64_t networkOutput(const std::int16_t* us, const std::int16_t* them, const Network& net,
                           const Kernels& kernels);

// A perspective's accumulator of the position as it stands, from the board alone.
void refreshAccumulator(std::int16_t* out, int perspective, const Kernels& kernels);
// This thread's accumulators of the position as it stands (made incrementally where the stack allows);
// [perspective][unit].
const std::int16_t (*currentAccumulators())[MaxHidden];
