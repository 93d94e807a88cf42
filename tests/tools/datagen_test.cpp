// The data generator: a game from a fixed opening and seed is the same each time, its kept positions are
// quiet (no check, the quiescence search agrees with the evaluation) and carry a proper result, and the
// tool's file does not depend on the number of workers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "datagen.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

const char* const opening = "rnbqkbnr/p3pppp/1pp5/3p4/2P5/3P4/PP1BPPPP/RN1QKBNR w KQkq - 0 4";

DataGame quietGame(std::uint64_t seed) {
    DataGame game;
    captureStdout([&] {
        prepareDatagen();
        DatagenSettings settings;
        settings.nodes = 1500;
        game = playDataGame(opening, seed, settings);
    });
    return game;
}

TEST(Datagen, GamesAreReproducibleAndKeepOnlyQuietPositions) {
    const DataGame first = quietGame(7);
    const DataGame again = quietGame(7);
    EXPECT_EQ(first.fens, again.fens);
    EXPECT_STREQ(first.result, again.result);
    EXPECT_EQ(first.plies, again.plies);
    EXPECT_GT(first.plies, 20) << first.plies;
    EXPECT_GE(first.fens.size(), 10u) << first.plies;
    const std::string result = first.result;
    EXPECT_TRUE(result == "1-0" || result == "0-1" || result == "1/2-1/2") << result;
    rootState.stop = false;  // the game's last search may have ended on its node limit
    for (const std::string& fen : first.fens) {
        SCOPED_TRACE(fen);
        setPosition(fen.c_str());
        EXPECT_FALSE(inCheck());
        const int still = evaluate();
        EXPECT_EQ(quiesce(-Infinity, Infinity), still);  // a fresh set-up: nothing in the table
    }
    EXPECT_NE(quietGame(8).fens, first.fens);  // another seed, other random plies
    startForTests();
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's file depends on its arguments, not on how many workers played the games; bad arguments
// get the usage and status 2.
TEST(Datagen, TheFileDoesNotDependOnTheWorkers) {
    const std::string base = ::testing::TempDir() + "vyr-datagen-test";
    const std::string command = std::string(VYR_DATAGEN_BINARY) + " --games 4 --nodes 500 --seed 3 --out ";
    ASSERT_EQ(std::system((command + base + "1 --workers 1 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((command + base + "2 --workers 3 2>/dev/null").c_str()), 0);
    const std::string one = fileText(base + "1");
    EXPECT_GT(one.size(), 0u);
    EXPECT_EQ(one, fileText(base + "2"));
    EXPECT_NE(one.find(" c9 \""), std::string::npos);
    for (const char* bad : {" --games 0 --out x", " --nodes 10 --out x", " --games 2", " --workers"}) {
        SCOPED_TRACE(bad);
        const int status = std::system((std::string(VYR_DATAGEN_BINARY) + bad + " 2>/dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    }
    std::remove((base + "1").c_str());
    std::remove((base + "2").c_str());
}

TEST(Datagen, LinesCarryTheResult) {
    EXPECT_EQ(dataLine("8/8/8/4k3/8/8/4P3/4K3 w - -", "1-0"), "8/8/8/4k3/8/8/4P3/4K3 w - - c9 \"1-0\";");
}

}  // namespace
