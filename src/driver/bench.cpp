// driver/bench: the search benchmark that `vyr bench` and vyr-bench run. Fixed positions, each searched to
// a fixed depth from cleared tables with the built-in personality, no book, no deadline and no console
// poll. The total node count is the signature of the search in force: a change of that search or of the
// evaluation changes it, a refactor must not.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "eval/eval.h"
#include "eval/personality.h"
#include "eval/tuned.h"
#include "hash/hash.h"
#include "search/params.h"
#include "search/search.h"

// Openings, middle games, endgames and tactical positions.
static constexpr const char* benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq -",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq -",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R w KQkq -",
    "rnbq1rk1/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQ -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/2pb1ppp/2pp1q2/p7/1nP1B3/1P2P3/P2N1PPP/R2QK2R w KQkq -",
    "4rrk1/2p1b1p1/p1p3q1/4p3/2P2n1p/1P1NR2P/PB3PP1/3R1QK1 b - -",
    "r3qbrk/6p1/2b2pPp/p3pP1Q/PpPpP2P/3P1B2/2PB3K/R5R1 w - -",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - -",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPP1Q1PP/2KR3R w - -",
    "6k1/1R3p2/6p1/2Bp3p/3P2q1/P7/1P2rQ1K/5R2 b - -",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - -",
    "8/8/8/5N2/8/p7/8/2NK3k w - -",
    "8/3k4/8/8/8/4B3/4KB2/2B5 w - -",
    "8/8/1P6/5pr1/8/4R3/7k/2K5 w - -",
    "8/2p4P/8/kr6/6R1/8/8/1K6 w - -",
    "8/8/3P3k/8/1p6/8/1P6/1K3n2 b - -",
    "8/R7/2q5/8/6k1/8/1P5p/K6R w - -",
    "8/8/8/8/5p2/1K4kp/8/8 b - -",
    "8/5k2/8/3P4/8/2K5/8/8 w - -",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -",
    "7k/p7/1R5K/6r1/6p1/6P1/8/8 w - -",
    "r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - -",
    "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - -",
    "2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - -",
};

std::span<const char* const> benchFens() { return benchPositions; }

void prepareBench() {
    initTables();
    personality = defaultPersonality;
    ttResize((1u << 18) - 1);
    pawnHashResize((1u << 14) - 1);
    engineSettings.pollConsole = false;
    engineSettings.sayMode = 0;
    setNetworkEnabled(true);  // the default engine evaluates with its compiled-in network
}

BenchResult runBenchPositions(int depth) {
    BenchResult result;
    const std::int64_t start = nowMs();
    for (const char* fen : benchPositions) {
        // The thinking output goes nowhere while the benchmark runs.
        const int saved = silenceOutput();
        const bool accepted = setupPosition(fen);
        // One thread: the signature is a one-thread count. No input is read.
        SearchRequest request;
        request.depth = depth;
        if (accepted) think(request);
        restoreOutput(saved);
        if (!accepted) {
            std::fprintf(stderr, "benchmark position refused: %s\n", fen);
            std::exit(2);
        }
        result.nodes += stats.nodes + stats.qnodes;
    }
    result.milliseconds = nowMs() - start;
    return result;
}

std::uint64_t nodesPerSecond(const BenchResult& result) {
    return result.milliseconds > 0 ? result.nodes * 1000 / static_cast<std::uint64_t>(result.milliseconds) : 0;
}

void runBench(int depth) {
    prepareBench();
    useClassicSearch(false);
    const BenchResult result = runBenchPositions(depth);
    // Testing frameworks read the last line of the output: the node count, then the speed.
    std::printf("%" PRIu64 " nodes %" PRIu64 " nps\n", result.nodes, nodesPerSecond(result));
    std::fflush(stdout);
}
