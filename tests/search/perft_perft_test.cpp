// SPDX-License-Identifier: GPL-3.0-or-later
// perft against reference counts: the project's suite file, then positions built around the rules a move
// generator most often gets wrong (mate and stalemate, double check, en passant into and out of pins,
// promotions, castling across attacked squares). Every count comes from an independent move generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

// Largest count checked. Debug builds check the position after every make and unmake, several times
// slower, so they stop earlier to keep the run short.
#ifdef NDEBUG
constexpr std::uint64_t MaxNodes = 5'000'000;
#else
constexpr std::uint64_t MaxNodes = 2'500'000;
#endif

struct SuitePosition {
    std::string fen;
    std::string id;
    std::map<int, std::uint64_t> counts;  // depth -> leaves
};

// Lines of "FEN ;D1 n ;D2 n ... ;id "name"".
std::vector<SuitePosition> readSuite(const std::string& path) {
    std::vector<SuitePosition> suite;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::stringstream fields(line);
        SuitePosition position;
        std::getline(fields, position.fen, ';');
        position.fen.erase(position.fen.find_last_not_of(' ') + 1);
        for (std::string field; std::getline(fields, field, ';');) {
            std::stringstream words(field);
            std::string name, value;
            words >> name >> value;
            if (name.size() >= 2 && name[0] == 'D') position.counts[std::atoi(name.c_str() + 1)] = std::stoull(value);
            else if (name == "id") position.id = value;
        }
        suite.push_back(position);
    }
    return suite;
}

struct PerftLine {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

const PerftLine extraPositions[] = {
    // Fool's mate and two stalemates: nothing to count at any depth.
    {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", {0, 0, 0}},
    {"7k/5Q2/6K1/8/8/8/8/8 b - -", {0, 0, 0}},
    {"K7/8/1q6/8/8/8/8/7k w - -", {0, 0, 0}},
    // Double check: blocking the rook or taking the knight does not help; three king moves.
    {"k3r3/8/8/8/7R/3n4/8/1B2K3 w - -", {3, 72, 1403, 28982}},
    // A checking double push answered by en passant, for both colours, and the push that gives it.
    {"4k3/8/8/3Pp3/5K2/8/8/8 w - e6", {9, 49, 364, 2233, 16574}},
    {"8/8/8/5k2/3pP3/8/8/4K3 b - e3", {9, 49, 364, 2233, 16574}},
    {"4k3/4p3/8/3P4/5K2/8/8/8 b - -", {6, 54, 343, 2810, 19228}},
    // In check along the file: the promotion pushes to d8 cannot help, the captures on c8 can.
    {"2r5/3P4/2K5/8/8/8/8/7k w - -", {9, 97, 1031, 13396, 162421}},
    // Castling out of check, through f1, through d1, and with only b1 attacked; Black through f8.
    {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", {4, 68, 1654, 26787}},
    {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", {23, 271, 6617, 99418}},
    {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", {23, 293, 7265, 109547}},
    {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", {26, 357, 9198, 142850}},
    {"r3k2r/8/8/8/8/8/8/4KR2 b kq -", {23, 271, 6617, 99418}},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", {26, 568, 13744, 314346}},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq -", {26, 1141, 27826}},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", {44, 1494, 50509}},
    // En passant that would expose the king along the rank (twice) or the diagonal.
    {"8/8/8/KPp4r/8/8/8/7k w - c6", {4, 56, 259, 4225, 23591}},
    {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3", {6, 136, 863, 20471}},
    {"8/8/1k6/8/3Pp3/8/5B2/4K3 b - d3", {8, 71, 503, 5638, 37419}},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - -", {18, 92, 1670, 10138, 185429}},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", {15, 126, 1928, 13931, 206379}},
    // Promotions, pushes and captures, for both colours.
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", {24, 496, 9483, 182838}},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - -", {11, 133, 1442, 19174}},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - -", {37, 183, 6559, 23527}},
    // The most moves any position has.
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -", {218, 99, 19073}},
};

class PerftTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

std::string currentFen() {
    char text[FenBufferSize];
    writeFen(text);
    return text;
}

TEST_F(PerftTest, SuiteFileCounts) {
    const std::vector<SuitePosition> suite = readSuite(testDataPath("perft.epd"));
    ASSERT_EQ(suite.size(), 7u);
    int checked = 0;
    for (const SuitePosition& p : suite) {
        SCOPED_TRACE(p.id + ": " + p.fen);
        ASSERT_GE(p.counts.size(), 5u);
        ASSERT_EQ(p.counts.begin()->first, 1);
        ASSERT_EQ(p.counts.rbegin()->first, static_cast<int>(p.counts.size()));  // no depth missing
        setPosition(p.fen.c_str());
        for (const auto& [depth, count] : p.counts) {
            if (count > MaxNodes) break;
            SCOPED_TRACE(depth);
            EXPECT_EQ(perft(depth), count);
            ++checked;
        }
    }
    EXPECT_GE(checked, 7 * 3);
}

TEST_F(PerftTest, PositionsAroundTheHardRules) {
    for (const PerftLine& line : extraPositions) {
        SCOPED_TRACE(line.fen);
        setPosition(line.fen);
        for (std::size_t i = 0; i < line.counts.size() && line.counts[i] <= MaxNodes; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(perft(static_cast<int>(i + 1)), line.counts[i]);
        }
    }
}

TEST_F(PerftTest, DepthZeroIsOneLeafAndGeneratesNothing) {
    beginMoveList();  // an empty list, so a generation would show
    stats.nodes = 0;
    EXPECT_EQ(perft(0), 1u);
    EXPECT_EQ(stats.nodes, 1u);
    EXPECT_EQ(perft(-2), 1u);
    EXPECT_EQ(stats.nodes, 2u);
    EXPECT_EQ(listEnd(), listBegin());
}

TEST_F(PerftTest, NodesGrowByOnePerLeaf) {
    setPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    stats.nodes = 5;
    EXPECT_EQ(perft(3), 97862u);
    EXPECT_EQ(stats.nodes, 5u + 97862u);
    setPosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -");
    stats.nodes = 0;
    EXPECT_EQ(perft(2), 0u);
    EXPECT_EQ(stats.nodes, 0u);
}

TEST_F(PerftTest, LeavesThePositionAsItFoundIt) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "4k3/8/8/3Pp3/5K2/8/8/8 w - e6",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        const Position before = position;
        const std::string text = currentFen();
        perft(3);
        EXPECT_EQ(currentFen(), text);
        EXPECT_EQ(position.hashKey, before.hashKey);
        EXPECT_EQ(position.undoCount, before.undoCount);
        EXPECT_EQ(position.ply, before.ply);
        EXPECT_EQ(position.castling, before.castling);
        EXPECT_EQ(position.epSquare, before.epSquare);
        EXPECT_EQ(position.fifty, before.fifty);
        EXPECT_EQ(position.occupied, before.occupied);
        EXPECT_EQ(position.sliders, before.sliders);
        EXPECT_EQ(std::memcmp(position.pieceSets, before.pieceSets, sizeof before.pieceSets), 0);
        EXPECT_EQ(std::memcmp(position.board, before.board, sizeof before.board), 0);
        EXPECT_EQ(std::memcmp(position.pieceList, before.pieceList, sizeof before.pieceList), 0);
        EXPECT_EQ(std::memcmp(position.attacks, before.attacks, sizeof before.attacks), 0);
        EXPECT_EQ(std::memcmp(position.material, before.material, sizeof before.material), 0);
        EXPECT_TRUE(positionIsConsistent());
    }
}

// A game move stays on the undo stack below the counted tree.
TEST_F(PerftTest, CountsFromAPositionReachedByAMove) {
    const Move e4 = {100, 68, PawnDoublePush, 0};
    ASSERT_TRUE(makeMove(e4));
    ASSERT_EQ(position.ply, 2);
    const std::string text = currentFen();
    const std::uint64_t counts[] = {20, 600, 13160};
    for (int depth = 1; depth <= 3; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(perft(depth), counts[depth - 1]);
    }
    EXPECT_EQ(currentFen(), text);
    EXPECT_EQ(position.ply, 2);
    ASSERT_EQ(position.undoCount, 2);
    unmakeMove();
    EXPECT_EQ(currentFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
