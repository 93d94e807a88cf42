// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table shared by the search's threads: an entry read while another thread writes it is
// either whole or not found, never a key with another position's data.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "board/board.h"
#include "hash/hash.h"
#include "support/test_support.h"

namespace {

// Everything an entry holds follows from its key, so a reader can tell a whole entry from a mixed one.
std::int16_t valueOf(std::uint64_t key) { return static_cast<std::int16_t>((key >> 20) % 2000); }
std::uint8_t squareOf(std::uint64_t key) { return static_cast<std::uint8_t>((key >> 40) & 0x77); }

Move moveOf(std::uint64_t key) { return {squareOf(key), squareOf(key >> 3), Quiet, 0}; }

TEST(TableThreads, ATornEntryIsNeverTrusted) {
    startForTests();
    const std::uint64_t keyA = 0x1234567800000005;
    const std::uint64_t keyB = 0x9abcdef000000005;  // the same slot
    position.ply = 1;
    position.hashKey = keyB;
    ttStore(3, valueOf(keyB), ExactBound, moveOf(keyB));
    const std::uint64_t dataB = tt.entries[5].data.load();
    position.hashKey = keyA;
    ttStore(9, valueOf(keyA), LowerBound, moveOf(keyA));
    ASSERT_NE(ttProbe(), nullptr);
    // A's key word with B's data word: what a reader sees when a store of B has got halfway.
    tt.entries[5].data.store(dataB);
    EXPECT_EQ(ttProbe(), nullptr);
    position.hashKey = keyB;
    EXPECT_EQ(ttProbe(), nullptr);
    startForTests();
}

// Two threads store and probe keys that share a handful of slots, as fast as they can; every hit must carry
// its own key's data. (Under ThreadSanitizer this is also the table's race check.)
TEST(TableThreads, ConcurrentStoresNeverMixEntries) {
    startForTests();
    ttResize(3);
    std::atomic<int> mixed{0};
    std::atomic<int> hits{0};
    // Sixteen keys, four to each of the table's four slots.
    std::uint64_t keys[16];
    for (std::uint64_t i = 0; i < 16; ++i) keys[i] = ((i + 1) * 0x9E3779B97F4A7C15ull & ~std::uint64_t{3}) | (i & 3);
    std::atomic<int> ready{0};
    auto hammer = [&](std::uint64_t seed) {
        std::uint64_t state = seed;
        position.ply = 1;
        ready += 1;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < 3000000; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const std::uint64_t key = keys[state >> 60];
            position.hashKey = key;
            if (i % 2 == 0) {
                ttStore(5, valueOf(key), ExactBound, moveOf(key));
            } else if (const TtEntry* entry = ttProbe()) {
                hits += 1;
                if (entry->value != valueOf(key) || !sameMove(ttMove(*entry), moveOf(key))) mixed += 1;
            }
        }
    };
    std::vector<std::thread> threads;
    for (std::uint64_t seed : {1u, 2u}) threads.emplace_back(hammer, seed);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(hits.load(), 0);
    startForTests();
}

}  // namespace
