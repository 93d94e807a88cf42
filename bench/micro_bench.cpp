// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of the hot paths: move generation, make/unmake of every move of a list, and the
// evaluation of every position a move of the list leads to, by hand and by networks of several sizes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "eval/params.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "network_file.h"

namespace {

constexpr const char* positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
};

void setUp(int index) {
    static bool ready = false;
    if (!ready) {
        initTables();
        ttResize(1023);
        pawnHashResize(1023);
        ready = true;
    }
    parseFen(positions[index]);
}

void generate(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        generateMoves();
        benchmark::DoNotOptimize(moveLists.end[1]);
    }
    state.SetItemsProcessed(state.iterations() * (moveLists.end[1] - moveLists.end[0]));
}
BENCHMARK(generate)->DenseRange(0, 2);

void makeUnmake(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)));
    generateMoves();
    const int begin = moveLists.end[0];
    const int end = moveLists.end[1];
    for (auto _ : state) {
        for (int i = begin; i < end; ++i) {
            if (makeMove(moveLists.moves[i])) unmakeMove();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (end - begin));
}
BENCHMARK(makeUnmake)->DenseRange(0, 2);

void captures(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        gencap();
        benchmark::DoNotOptimize(moveLists.end[1]);
    }
}
BENCHMARK(captures)->DenseRange(0, 2);

// The evaluation of each child of the position: by hand (the default engine's numbers), or by a network of
// no skill whose hidden size is the second argument, each child's accumulators made from the root's by
// one move (the search's common case) or, with the third argument 1, from the board.
void evaluateChildren(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)));
    const int hidden = static_cast<int>(state.range(1));
    const bool refresh = state.range(2) != 0;
    useClassicEvaluation(false);
    if (hidden > 0) {
        const std::vector<unsigned char> bytes = encodeNetwork(randomNetwork(hidden, 0, 1));
        std::string why;
        if (!loadNetworkBytes(bytes.data(), bytes.size(), why)) state.SkipWithError(why.c_str());
    }
    setNetworkEnabled(hidden > 0);
    generateMoves();
    const int begin = moveLists.end[0];
    const int end = moveLists.end[1];
    if (hidden > 0) evaluate();  // the root's accumulators
    alignas(64) static std::int16_t fresh[2][MaxHidden];
    const Kernels& kernels = kernelsInForce();
    int evaluated = 0;
    for (auto _ : state) {
        for (int i = begin; i < end; ++i) {
            if (!makeMove(moveLists.moves[i])) continue;
            if (refresh && hidden > 0) {
                refreshAccumulator(fresh[White], White, kernels);
                refreshAccumulator(fresh[Black], Black, kernels);
                benchmark::DoNotOptimize(networkOutput(fresh[position.side], fresh[position.xside], network, kernels));
            } else {
                benchmark::DoNotOptimize(evaluate());
            }
            unmakeMove();
            evaluated += 1;
        }
    }
    setNetworkEnabled(false);
    state.SetItemsProcessed(evaluated);
}
BENCHMARK(evaluateChildren)
    ->Args({2, 0, 0})
    ->Args({2, 32, 0})
    ->Args({2, 256, 0})
    ->Args({2, 1024, 0})
    ->Args({2, 32, 1})
    ->Args({2, 256, 1})
    ->Args({2, 1024, 1});

}  // namespace

BENCHMARK_MAIN();
