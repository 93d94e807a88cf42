// Search benchmark and signatures: the engine's benchmark positions (driver/bench.cpp, which `vyr bench`
// runs too), once with the classic engine and once with the default one. Each total node count is that
// engine's signature: any change to its search or the evaluation changes it, a refactor must not.
//
//   vyr-bench                  prints "Classic nodes searched: C", "Nodes searched: N" and
//                              "Nodes/second: M" (the default engine's speed)
//   vyr-bench --depth D        another depth (the signatures are taken at the default)
//   vyr-bench --set NAME=V     a search parameter of the default engine changed by name (repeatable)
//   vyr-bench --check FILE     exit status 1 unless C and N equal the two numbers in FILE
//   vyr-bench --network FILE   the default engine with the network in FILE instead of the compiled-in one
// After the signatures it prints the default search once more with the hand-written evaluation:
// "Hand-written evaluation: H nodes, V nodes/second".
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include <string>

#include "driver/driver.h"
#include "eval/eval.h"
#include "search/params.h"

int main(int argc, char** argv) {
    int depth = BenchDepth;
    const char* expectedFile = nullptr;
    const char* networkFile = nullptr;
    SearchParams tuned = selectiveSearchParams;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) break;
        if (std::strcmp(argv[i], "--network") == 0) {
            networkFile = argv[++i];
        } else if (std::strcmp(argv[i], "--depth") == 0) {
            depth = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--check") == 0) {
            expectedFile = argv[++i];
        } else if (std::strcmp(argv[i], "--set") == 0) {
            const char* setting = argv[++i];
            const char* equals = std::strchr(setting, '=');
            searchParams = tuned;
            if (equals == nullptr ||
                !setSearchParam(std::string_view(setting, static_cast<std::size_t>(equals - setting)),
                                std::atoi(equals + 1))) {
                std::fprintf(stderr, "unknown search parameter: %s\n", setting);
                return 2;
            }
            tuned = searchParams;
        }
    }
    if (networkFile != nullptr) {
        std::string why;
        if (!loadNetworkFile(networkFile, why)) {
            std::fprintf(stderr, "network %s refused: %s\n", networkFile, why.c_str());
            return 2;
        }
    }

    prepareBench();
    useClassicSearch(true);
    const BenchResult classic = runBenchPositions(depth);
    useClassicSearch(false);  // the default engine's evaluation too
    searchParams = tuned;
    const BenchResult selective = runBenchPositions(depth);
    setNetworkEnabled(false);
    const BenchResult handWritten = runBenchPositions(depth);
    setNetworkEnabled(true);

    std::printf("Classic nodes searched: %" PRIu64 "\n", classic.nodes);
    std::printf("Nodes searched: %" PRIu64 "\n", selective.nodes);
    std::printf("Nodes/second: %" PRIu64 "\n", nodesPerSecond(selective));
    std::printf("Hand-written evaluation: %" PRIu64 " nodes, %" PRIu64 " nodes/second\n", handWritten.nodes,
                nodesPerSecond(handWritten));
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
