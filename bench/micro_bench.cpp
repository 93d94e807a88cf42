// Micro-benchmarks of the hot paths: move generation, and make/unmake of every move of a list.
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"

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
        benchmark::DoNotOptimize(moveListEnd[1]);
    }
    state.SetItemsProcessed(state.iterations() * (moveListEnd[1] - moveListEnd[0]));
}
BENCHMARK(generate)->DenseRange(0, 2);

void makeUnmake(benchmark::State& state) {
    setUp(static_cast<int>(state.range(0)));
    generateMoves();
    const int begin = moveListEnd[0];
    const int end = moveListEnd[1];
    for (auto _ : state) {
        for (int i = begin; i < end; ++i) {
            if (makeMove(moveStack[i])) unmakeMove();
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
        benchmark::DoNotOptimize(moveListEnd[1]);
    }
}
BENCHMARK(captures)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
