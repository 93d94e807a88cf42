// SPDX-License-Identifier: GPL-3.0-or-later
// Sizing and clearing the transposition table and the pawn hash table.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "hash/hash.h"
#include "support/test_support.h"

namespace {

const std::string badMask = "Error in hash table size (must be of the form (2^k)-1) for some k.\n";

TEST(HashSize, MasksOfTheFormTwoToTheKMinusOne) {
    for (std::uint32_t mask : {0u, 1u, 3u, 7u, 1023u, 0xFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_TRUE(isHashMask(mask)) << mask;
    }
    for (std::uint32_t mask : {2u, 4u, 5u, 6u, 100u, 1024u, 0x80000000u, 0xFFFFFFFEu, 0xFFFF7FFFu}) {
        EXPECT_FALSE(isHashMask(mask)) << mask;
    }
}

struct ResizeCase {
    std::uint32_t mask;
    void (*resize)(std::uint32_t);
    std::uint32_t maskAfter;  // what the table ends with
    std::string output;
};

std::uint32_t mainMask() { return tt.mask; }
std::uint32_t pawnMask() { return pawnHash.mask; }

// The pawn table stops at 2^26 entries, the main table at 2^31 (which no test allocates: a table too large
// is one beyond the mask's reach).
TEST(HashSize, ResizeTakesGoodMasksAndReplacesOthers) {
    const std::string mainDefault = "Using default main hash size.\n";
    const std::string pawnDefault = "Using default pawn hash size.\n";
    const ResizeCase cases[] = {
        {0, ttResize, 0, ""},
        {1, ttResize, 1, ""},
        {1023, ttResize, 1023, ""},
        {6, ttResize, 0xFFFFF, badMask + mainDefault},
        {100, ttResize, 0xFFFFF, badMask + mainDefault},
        {0xFFFFFFFF, ttResize, 0xFFFFF,
         "Hash table of 4294967296 entries is too large; using default main hash size.\n"},
        {0, pawnHashResize, 0, ""},
        {1, pawnHashResize, 1, ""},
        {1023, pawnHashResize, 1023, ""},
        {6, pawnHashResize, 0xFFFF, badMask + pawnDefault},
        {100, pawnHashResize, 0xFFFF, badMask + pawnDefault},
        {MaxPawnHashMask * 2 + 1, pawnHashResize, 0xFFFF,
         "Hash table of 134217728 entries is too large; using default pawn hash size.\n"},
        {0xFFFFFFFF, pawnHashResize, 0xFFFF,
         "Hash table of 4294967296 entries is too large; using default pawn hash size.\n"},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.mask);
        SCOPED_TRACE(c.resize == ttResize ? "main" : "pawn");
        EXPECT_EQ(captureStdout([&] { c.resize(c.mask); }), c.output);
        EXPECT_EQ(c.resize == ttResize ? mainMask() : pawnMask(), c.maskAfter);
        // Every entry of the new size is there and cleared (ASan sees a short array).
        EXPECT_EQ(ttEntryAt(tt.mask).moveTo, 136);
        EXPECT_EQ(pawnHash.entries[pawnHash.mask].key, 0u);
    }
    startForTests();
}

TEST(HashSize, ClearEmptiesEveryEntryAndStartsAFreshAge) {
    startForTests();
    for (std::uint32_t i = 0; i <= tt.mask; ++i) {
        ttPut(i, {i + 1, i + 2, -5, 7, 0x3E, 12, 34, 9});
    }
    tt.age = 40;
    tt.used = 77;
    ttClear();
    EXPECT_EQ(tt.age, 4);
    EXPECT_EQ(tt.used, 0u);
    for (std::uint32_t i = 0; i <= tt.mask; ++i) {
        const TtEntry e = ttEntryAt(i);
        ASSERT_EQ(e.keyLo, 0u) << i;
        ASSERT_EQ(e.keyHi, 0u) << i;
        ASSERT_EQ(e.value, 0) << i;
        ASSERT_EQ(e.depth, 0) << i;
        ASSERT_EQ(e.flags, 0) << i;
        ASSERT_EQ(e.moveFrom, 136) << i;
        ASSERT_EQ(e.moveTo, 136) << i;
        ASSERT_EQ(e.moveKind, 9) << i;  // meaningless without a move, so left alone
    }

    for (std::uint32_t i = 0; i <= pawnHash.mask; ++i) pawnHash.entries[i] = {i + 1, -1, 2, -3, 4, 0x81, 0x18};
    pawnHashClear();
    for (std::uint32_t i = 0; i <= pawnHash.mask; ++i) {
        const PawnHashEntry& e = pawnHash.entries[i];
        ASSERT_EQ(e.key, 0u) << i;
        ASSERT_EQ(e.penaltyWhite, 0) << i;
        ASSERT_EQ(e.penaltyBlack, 0) << i;
        ASSERT_EQ(e.passedWhite, 0) << i;
        ASSERT_EQ(e.passedBlack, 0) << i;
        ASSERT_EQ(e.passedFilesWhite, 0) << i;
        ASSERT_EQ(e.passedFilesBlack, 0) << i;
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Virtual memory of this process in bytes.
std::uint64_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// In a child limited to `headroom` bytes of further address space: `resize` (ttResize(MaxHashMask), say)
// must fall back without a crash. Returns what it printed, then the mask it ended with.
std::string resizeWithHeadroom(std::uint64_t headroom, void (*resize)() = [] { ttResize(MaxHashMask); }) {
    std::fflush(stdout);
    char path[] = "/tmp/vyr-hash-test-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        std::uint64_t limit = addressSpaceInUse() + headroom;
        rlimit rl = {limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        resize();
        std::printf("mask %u\n", static_cast<unsigned>(tt.mask));
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(path);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    close(fd);
    unlink(path);
    if (!WIFEXITED(status)) return output + "killed by signal";
    return output;
}

TEST(HashSize, FailedAllocationFallsBackInsteadOfCrashing) {
    if (sanitized) GTEST_SKIP() << "the sanitizer's own memory needs more address space than the limit allows";
    startForTests();
    EXPECT_EQ(resizeWithHeadroom(256u << 20),
              "Not enough memory for a hash table of 2147483648 entries; using default main hash size.\n"
              "mask 1048575\n");
    EXPECT_EQ(resizeWithHeadroom(4u << 20),
              "Not enough memory for a hash table of 2147483648 entries; using default main hash size.\n"
              "Not enough memory for the default main hash size; using a one-entry table.\nmask 0\n");
}

// The options' resize asks for the largest table and takes the largest the memory holds, silently: of
// 256 MB of headroom a table of 128 MB (2^23 entries), beside the program's own memory.
TEST(HashSize, ResizeWithinHalvesUntilTheTableFits) {
    if (sanitized) GTEST_SKIP() << "the sanitizer's own memory needs more address space than the limit allows";
    startForTests();
    EXPECT_EQ(resizeWithHeadroom(256u << 20, [] { ttResizeWithin(MaxHashMask); }), "mask 8388607\n");
    EXPECT_EQ(resizeWithHeadroom(256u << 20, [] { ttResizeWithin((1u << 16) - 1); }), "mask 65535\n");
    // Within the memory a table is taken as asked, cleared; a mask of the wrong form gets the default.
    EXPECT_EQ(ttResizeWithin(1023), 1023u);
    EXPECT_EQ(ttEntryAt(1023).moveTo, 136);
    EXPECT_EQ(ttResizeWithin(1000), DefaultMainHashMask);
    startForTests();
}

}  // namespace
