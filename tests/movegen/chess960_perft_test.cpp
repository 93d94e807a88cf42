// SPDX-License-Identifier: GPL-3.0-or-later
// Chess960 perft against reference counts: the 40 positions of tests/data/perft960.epd (Shredder-form
// rights, counts from independent move generators), each also mirrored, and positions built around the
// castling rules only Chess960 has. Release builds go a ply deeper than sanitizer and debug builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

#ifdef NDEBUG
constexpr bool Optimized = !Sanitized;
#else
constexpr bool Optimized = false;
#endif

// Every position is counted to depth 4; an optimized build also counts depth 5 where it has no more leaves
// than this (most of the suite, about ten seconds in all).
constexpr std::uint64_t DeepestCount = 20'000'000;

// Leaves of the legal move tree, through the generator and make/unmake alone.
std::uint64_t countLeaves(int depth) {
    if (depth == 0) return 1;
    generateMovesUnscored();
    std::uint64_t count = 0;
    const int ply = position.ply;
    for (int i = moveLists.end[ply - 1]; i < moveLists.end[ply]; ++i) {
        if (!makeMove(moveLists.moves[i])) continue;
        count += countLeaves(depth - 1);
        unmakeMove();
    }
    return count;
}

struct SuiteLine {
    std::string fen;  // the four fields
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

// Lines of "placement side rights ep halfmove fullmove ;D1 n ;D2 n ...".
std::vector<SuiteLine> readSuite() {
    std::vector<SuiteLine> suite;
    std::ifstream file(testDataPath("perft960.epd"));
    for (std::string line; std::getline(file, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::stringstream fields(line);
        std::string board, side, rights, ep;
        fields >> board >> side >> rights >> ep;
        SuiteLine entry{board + " " + side + " " + rights + " " + ep, {}};
        std::getline(fields, line, ';');  // the move counters
        for (std::string field; std::getline(fields, field, ';');) {
            std::stringstream words(field);
            std::string name, value;
            words >> name >> value;
            if (name == "D" + std::to_string(entry.counts.size() + 1)) entry.counts.push_back(std::stoull(value));
        }
        suite.push_back(entry);
    }
    return suite;
}

class Chess960PerftTest : public ::testing::Test {
protected:
    void SetUp() override {
        startForTests();
        setChess960(true);
    }
};

std::string currentFen() {
    char text[FenBufferSize];
    writeFen(text);
    return text;
}

constexpr int SuiteSize = 40;

// The file read whole, each line written back as it was read and counted to depth 3 (quick in every build).
TEST_F(Chess960PerftTest, SuiteCountsAndFenRoundTrips) {
    const std::vector<SuiteLine> suite = readSuite();
    ASSERT_EQ(suite.size(), static_cast<std::size_t>(SuiteSize)) << "the suite file was not read whole";
    for (const SuiteLine& line : suite) {
        SCOPED_TRACE(line.fen);
        ASSERT_EQ(line.counts.size(), 5u);
        setPosition(line.fen.c_str());
        EXPECT_EQ(currentFen(), line.fen);  // the Shredder form is written as it was read
        for (int depth = 1; depth <= 3; ++depth) {
            SCOPED_TRACE(depth);
            EXPECT_EQ(countLeaves(depth), line.counts[depth - 1]);
        }
        EXPECT_EQ(currentFen(), line.fen);
        EXPECT_TRUE(positionIsConsistent());
    }
}

// Depth 4, and 5 in an optimized build, one line per test so that CTest spreads them over its jobs.
class Chess960SuiteLine : public Chess960PerftTest, public ::testing::WithParamInterface<int> {};

TEST_P(Chess960SuiteLine, DeeperCounts) {
    const std::vector<SuiteLine> suite = readSuite();
    ASSERT_LT(GetParam(), static_cast<int>(suite.size()));
    const SuiteLine& line = suite[GetParam()];
    SCOPED_TRACE(line.fen);
    ASSERT_EQ(line.counts.size(), 5u);
    setPosition(line.fen.c_str());
    EXPECT_EQ(countLeaves(4), line.counts[3]);
    if (Optimized && line.counts[4] <= DeepestCount) {
        EXPECT_EQ(countLeaves(5), line.counts[4]);
    }
}

INSTANTIATE_TEST_SUITE_P(Perft960, Chess960SuiteLine, ::testing::Range(0, SuiteSize));

// The mirror exchanges the colours, so the rights change hands: the counts stay.
TEST_F(Chess960PerftTest, MirroredSuitePositionsCountTheSame) {
    const std::vector<SuiteLine> suite = readSuite();
    ASSERT_EQ(suite.size(), 40u);
    for (const SuiteLine& line : suite) {
        SCOPED_TRACE(line.fen);
        setPosition(line.fen.c_str());
        mirrorPosition();
        ASSERT_TRUE(positionIsConsistent());
        for (int depth = 1; depth <= 3; ++depth) {
            SCOPED_TRACE(depth);
            EXPECT_EQ(countLeaves(depth), line.counts[depth - 1]);
        }
    }
}

struct PerftLine {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

// Counts from an independent move generator.
const PerftLine castlingPositions[] = {
    // The rook on b1 hides the rook or queen on a1 from c1: castling long would put the king in check. A
    // knight there sees nothing.
    {"1r2k3/8/8/8/8/8/8/rR2K3 w B -", {8, 177, 2300, 55510}},
    {"1r2k3/8/8/8/8/8/8/qR2K3 w B -", {8, 226, 2761, 83450}},
    {"1r2k3/8/8/8/8/8/8/NR2K3 w B -", {17, 213, 3619, 55079}},
    // The king stays where it is (on g1, on c1), or goes to the square its rook leaves, or the rook goes to
    // the square the king leaves, or the rook stays (on f1, on d1); the king goes one step right from b1.
    {"4k3/8/8/8/8/8/8/6KR w H -", {12, 53, 948, 5571}},
    {"4k3/8/8/8/8/8/8/R1K5 w A -", {14, 63, 1125, 6672}},
    {"4k3/8/8/8/8/8/8/4K1R1 w G -", {15, 66, 1187, 6539}},
    {"4k3/8/8/8/8/8/8/5K1R w H -", {14, 63, 1128, 6659}},
    {"4k3/8/8/8/8/8/8/4KR2 w F -", {14, 47, 781, 4432}},
    {"4k3/8/8/8/8/8/8/3RK3 w D -", {15, 52, 866, 4965}},
    {"4k3/8/8/8/8/8/8/RK6 w A -", {12, 53, 945, 5549}},
    // A long way for the king, across a square the bishop sees.
    {"4k3/8/8/b7/8/8/8/1K5R w H -", {17, 181, 3161, 37117}},
    // Both sides with both rights, rooks on inner files.
    {"rk2r3/8/8/8/8/8/8/RK2R3 w EAea -", {23, 442, 9899, 211156}},
    {"r3k1r1/8/8/8/8/8/8/R3K1R1 b GAga -", {25, 525, 12415, 277828}},
    {"2r1k2r/8/8/8/8/8/8/2R1K2R w HChc -", {25, 526, 12368, 275421}},
    {"1rk3r1/8/8/8/8/8/8/1RK3R1 b GBgb -", {23, 442, 9940, 214105}},
};

// Each position, and its mirror, in which the other colour castles.
TEST_F(Chess960PerftTest, PositionsAroundTheCastlingRules) {
    for (const PerftLine& line : castlingPositions) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(line.fen) + (mirrored ? " mirrored" : ""));
            setPosition(line.fen);
            if (mirrored) mirrorPosition();
            for (std::size_t i = 0; i < line.counts.size(); ++i) {
                SCOPED_TRACE(i + 1);
                EXPECT_EQ(countLeaves(static_cast<int>(i + 1)), line.counts[i]);
            }
            EXPECT_TRUE(positionIsConsistent());
        }
    }
}

}  // namespace
