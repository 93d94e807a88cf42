// Search benchmark and signatures: a fixed set of positions, each searched to a fixed depth from cleared
// tables with the built-in personality, no book, no deadline and no console poll, once by the classic
// engine and once by the default one. Each total node count is that engine's signature: any change to its
// search or the evaluation changes it, a refactor must not.
//
//   vyr-bench                  prints "Classic nodes searched: C", "Nodes searched: N" and
//                              "Nodes/second: M" (the default engine's speed)
//   vyr-bench --depth D        another depth (the signatures are taken at the default)
//   vyr-bench --set NAME=V     a search parameter of the default engine changed by name (repeatable)
//   vyr-bench --check FILE     exit status 1 unless C and N equal the two numbers in FILE
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "board/board.h"
#include "eval/personality.h"
#include "hash/hash.h"
#include "search/params.h"
#include "search/search.h"

namespace {

constexpr int DefaultDepth = 6;

// Openings, middle games, endgames and tactical positions.
constexpr const char* benchPositions[] = {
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

// The thinking output goes nowhere while the benchmark runs.
struct QuietStdout {
    int saved;
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        close(devNull);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// Total nodes of the benchmark positions, and the seconds they took.
struct BenchRun {
    std::uint64_t nodes = 0;
    double seconds = 0;
};

BenchRun runPositions(int depth) {
    BenchRun run;
    const auto start = std::chrono::steady_clock::now();
    for (const char* fen : benchPositions) {
        QuietStdout quiet;
        if (!setupPosition(fen)) std::exit(2);
        think(1 << 30, 0, depth - 1, nullptr);
        run.nodes += nodes + qnodes;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = DefaultDepth;
    const char* expectedFile = nullptr;
    SearchParams tuned = selectiveSearchParams;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--depth") == 0) {
            depth = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--check") == 0) {
            expectedFile = argv[i + 1];
        } else if (std::strcmp(argv[i], "--set") == 0) {
            const char* equals = std::strchr(argv[i + 1], '=');
            searchParams = tuned;
            if (equals == nullptr ||
                !setSearchParam(std::string_view(argv[i + 1], static_cast<std::size_t>(equals - argv[i + 1])),
                                std::atoi(equals + 1))) {
                std::fprintf(stderr, "unknown search parameter: %s\n", argv[i + 1]);
                return 2;
            }
            tuned = searchParams;
        }
    }

    initTables();
    personality = defaultPersonality;
    ttResize((1u << 18) - 1);
    pawnHashResize((1u << 14) - 1);
    pollConsole = false;
    sayMode = 0;

    useClassicSearch(true);
    const BenchRun classic = runPositions(depth);
    searchParams = tuned;
    const BenchRun selective = runPositions(depth);

    std::printf("Classic nodes searched: %" PRIu64 "\n", classic.nodes);
    std::printf("Nodes searched: %" PRIu64 "\n", selective.nodes);
    std::printf("Nodes/second: %.0f\n",
                selective.seconds > 0 ? static_cast<double>(selective.nodes) / selective.seconds : 0.0);
    if (expectedFile == nullptr) return 0;
    std::uint64_t expectedClassic = 0;
    std::uint64_t expected = 0;
    std::ifstream(expectedFile) >> expectedClassic >> expected;
    if (expectedClassic != classic.nodes || expected != selective.nodes) {
        std::printf("Signature mismatch: expected %" PRIu64 " and %" PRIu64 "\n", expectedClassic, expected);
        return 1;
    }
    return 0;
}
