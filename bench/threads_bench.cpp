// SPDX-License-Identifier: GPL-3.0-or-later
// Time to depth on several threads: each benchmark position is searched from empty tables to a fixed depth
// with 1, 2, ... threads, and the times are compared. Run it on an otherwise idle machine.
//
//   vyr-threads-bench [--depth D] [--threads N] [--hash MB]
//                     depth 12, up to 2 threads and a 64 MB table unless told otherwise
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/driver.h"
#include "hash/hash.h"
#include "platform/platform.h"
#include "search/params.h"
#include "search/search.h"

int main(int argc, char** argv) {
    int depth = 12;
    int maxThreads = 2;
    int megabytes = 64;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--depth") == 0) depth = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--threads") == 0) maxThreads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--hash") == 0) megabytes = std::atoi(argv[i + 1]);
    }
    if (depth < 1 || depth > 60 || maxThreads < 1 || maxThreads > MaxSearchThreads || megabytes < 1 ||
        megabytes > 1024) {
        std::fprintf(stderr, "usage: vyr-threads-bench [--depth 1-60] [--threads 1-%d] [--hash 1-1024]\n",
                     MaxSearchThreads);
        return 2;
    }
    prepareBench();
    useClassicSearch(false);
    std::uint32_t entries = 1;
    while (entries * 2 <= static_cast<std::uint32_t>(megabytes) << 16) entries *= 2;
    ttResize(entries - 1);

    const auto fens = benchFens();
    std::vector<std::int64_t> totals(static_cast<std::size_t>(maxThreads) + 1, 0);
    std::printf("time to depth %d in ms, by threads\n%-4s", depth, "pos");
    for (int threads = 1; threads <= maxThreads; ++threads) std::printf(" %9d", threads);
    std::printf("\n");
    for (std::size_t i = 0; i < fens.size(); ++i) {
        std::printf("%-4zu", i + 1);
        for (int threads = 1; threads <= maxThreads; ++threads) {
            SearchRequest request;
            request.depth = depth;
            request.threads = threads;
            const int saved = silenceOutput();
            setupPosition(fens[i]);
            const std::int64_t start = nowMs();
            think(request);
            const std::int64_t elapsed = nowMs() - start;
            restoreOutput(saved);
            totals[static_cast<std::size_t>(threads)] += elapsed;
            std::printf(" %9" PRId64, elapsed);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("%-4s", "all");
    for (int threads = 1; threads <= maxThreads; ++threads) std::printf(" %9" PRId64, totals[static_cast<std::size_t>(threads)]);
    std::printf("\n%-4s", "x");
    for (int threads = 1; threads <= maxThreads; ++threads)
        std::printf(" %9.2f", static_cast<double>(totals[1]) / static_cast<double>(totals[static_cast<std::size_t>(threads)] | 1));
    std::printf("\n");
    return 0;
}
