// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark on the command line, `vyr bench [depth]`, through the real binary: its one line, its node
// count against the committed signature and against vyr-bench, and what it never reads or writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

// The node count of "<nodes> nodes <nps> nps\n", the whole output; -1 for any other output.
long long benchNodes(const std::string& output) {
    if (!matchesPattern(output, "# nodes # nps\n") || output[0] == '-') return -1;
    return std::stoll(output);
}

// The default engine's signature: the second number of bench/expected_nodes.txt.
long long committedSignature() {
    long long classic = 0;
    long long selective = -1;
    std::ifstream(VYR_BENCH_EXPECTED) >> classic >> selective;
    return selective;
}

// vyr-bench's "Nodes searched:" figure at a depth (it searches with the classic engine first); -1 when it
// is not built.
long long vyrBenchNodes(int depth) {
    long long found = -1;
#ifdef VYR_BENCH_BINARY
    const std::string command = std::string(VYR_BENCH_BINARY) + " --depth " + std::to_string(depth);
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr) std::sscanf(line, "Nodes searched: %lld", &found);
        pclose(pipe);
    }
#else
    (void)depth;
#endif
    return found;
}

TEST(BenchDialogue, DefaultDepthGivesTheCommittedSignature) {
    const long long signature = committedSignature();
    ASSERT_GT(signature, 0);
    // Sanitizer builds search slowly; the depth is fixed, so time only guards against a hang.
    const VyrRun run = runVyr({"bench"}, "", {}, 300);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(benchNodes(run.output), signature) << run.output;
}

// Neither the working directory's default.ini nor a file or folder called bench changes the count, and
// the run leaves no log behind.
TEST(BenchDialogue, CountMatchesVyrBenchAndNoFileIsReadOrWritten) {
    constexpr int depth = 3;
    const long long expected = vyrBenchNodes(depth);
#ifndef VYR_BENCH_BINARY
    GTEST_SKIP() << "vyr-bench is not built";
#endif
    ASSERT_GT(expected, 0);
    // Weights far from the built-in ones: read, they would change the search.
    const std::string decoy = "1023 1023\n0 0 0 0 0 0 0 0\n500 100\n90 90 90 90 90 90 90 90 90 90 90 90 90\n0 0\n"
                              "90 90 90 90 90 90 90 90 90 90 90 90 90\n0 0\n8\n";
    struct FilesCase {
        const char* name;
        std::vector<VyrFile> files;
    };
    const FilesCase cases[] = {
        {"empty directory", {}},
        {"another default.ini", {{"default.ini", decoy}}},
        {"a personality file called bench", {{"bench", decoy}}},
        {"a folder called bench, as in the repository", {{"bench/expected_nodes.txt", "1 2\n"}}},
    };
    for (const FilesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VyrRun run = runVyr({"bench", std::to_string(depth)}, "", c.files);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(benchNodes(run.output), expected) << run.output;
        bool logWritten = true;
        readRunFile(run, "log.txt", &logWritten);
        EXPECT_FALSE(logWritten);
    }
}

// Only "bench" as the first argument, followed by nothing or one depth, is the benchmark; everything else
// goes on to the usual reading of the command line.
TEST(BenchDialogue, OtherArgumentsGiveTheUsageLine) {
    const std::vector<std::string> argumentLists[] = {
        {"bench", "0"}, {"bench", "61"}, {"bench", "-3"}, {"bench", "+3"}, {"bench", " 3"}, {"bench", "3x"},
        {"bench", "x"}, {"bench", ""},   {"bench", "3", "4"}, {"xboard", "bench"}, {"Bench"},
    };
    for (const std::vector<std::string>& arguments : argumentLists) {
        std::string trace;
        for (const std::string& argument : arguments) trace += "[" + argument + "]";
        SCOPED_TRACE(trace);
        const VyrRun run = runVyr(arguments, "help\n", {smallIni});
        EXPECT_EQ(run.output, usageLine);
        EXPECT_EQ(run.exitStatus, 0);
    }
}

}  // namespace
