// SPDX-License-Identifier: GPL-3.0-or-later
// Perft speed: the start position to depth 6 and "kiwipete" to depth 5, each count checked against the
// known value. Prints count, time and million nodes per second per position; exit status 1 on a wrong count.
//
//   vyr-perft-bench            both positions at full depth
//   vyr-perft-bench --runs N   repeat N times and report the median rate of each position
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

struct BenchCase {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

constexpr BenchCase benchCases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 119060324},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 1;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));

    initTables();
    ttResize(1023);
    pawnHashResize(1023);

    bool allRight = true;
    for (const BenchCase& c : benchCases) {
        std::vector<double> rates;
        for (int run = 0; run < runs; ++run) {
            parseFen(c.fen);
            const auto start = std::chrono::steady_clock::now();
            const std::uint64_t count = perft(c.depth);
            const auto stop = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
            const double mnps = count / (ms * 1000.0);
            rates.push_back(mnps);
            const bool right = count == c.nodes;
            allRight = allRight && right;
            std::printf("%-9s perft %d  %12" PRIu64 " nodes  %9.0f ms  %6.2f Mnps%s\n", c.name, c.depth, count,
                        ms, mnps, right ? "" : "  WRONG COUNT");
        }
        std::sort(rates.begin(), rates.end());
        if (runs > 1) std::printf("%-9s median %6.2f Mnps over %d runs\n", c.name, rates[rates.size() / 2], runs);
    }
    return allRight ? 0 : 1;
}
