// SPDX-License-Identifier: GPL-3.0-or-later
// The tools' seeded generator (SplitMix64): small, fast and the same on every platform, so a seed names
// the same data set and the same held-out tenth everywhere.
#pragma once

#include <cstdint>

inline std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
