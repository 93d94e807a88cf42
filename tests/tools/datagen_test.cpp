// The data generator: a game from a fixed opening and seed is the same each time, its kept positions are
// quiet and carry the search's score from White's side, and the tool's file does not depend on the number of
// workers nor on being stopped and started again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "data_record.h"
#include "datagen.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

const char* const opening = "rnbqkbnr/p3pppp/1pp5/3p4/2P5/3P4/PP1BPPPP/RN1QKBNR w KQkq - 0 4";

DataGame playGame(const char* fen, std::uint64_t seed, DatagenSettings settings) {
    DataGame game;
    captureStdout([&] {
        prepareDatagen();
        game = playDataGame(fen, seed, settings);
    });
    return game;
}

DatagenSettings quickSettings() {
    DatagenSettings settings;
    settings.nodes = 1500;
    settings.hardNodes = 6000;
    return settings;
}

TEST(Datagen, GamesAreReproducibleAndKeepOnlyQuietPositions) {
    DatagenSettings settings = quickSettings();
    settings.quiescenceFilter = true;
    const DataGame first = playGame(opening, 7, settings);
    const DataGame again = playGame(opening, 7, settings);
    ASSERT_EQ(first.positions.size(), again.positions.size());
    for (std::size_t i = 0; i < first.positions.size(); ++i) {
        EXPECT_EQ(first.positions[i].fen, again.positions[i].fen);
        EXPECT_EQ(first.positions[i].score, again.positions[i].score);
    }
    EXPECT_STREQ(first.result, again.result);
    EXPECT_EQ(first.plies, again.plies);
    EXPECT_GT(first.plies, 20) << first.plies;
    EXPECT_GE(first.positions.size(), 10u) << first.plies;
    const std::string result = first.result;
    EXPECT_TRUE(result == "1-0" || result == "0-1" || result == "1/2-1/2") << result;
    rootState.stop = false;  // the game's last search may have ended on its node limit
    int lastFullmove = 4;
    for (const KeptPosition& kept : first.positions) {
        SCOPED_TRACE(kept.fen);
        DataPosition data;
        std::string error;
        ASSERT_TRUE(parseDataFen(kept.fen, data, error)) << error;
        EXPECT_GE(data.fullmove, lastFullmove);  // counters carried on from the opening's
        lastFullmove = data.fullmove;
        EXPECT_LE(std::abs(kept.score), settings.scoreBound);
        setPosition(kept.fen.c_str());
        EXPECT_FALSE(inCheck());
        const int still = evaluate();
        EXPECT_EQ(quiesce(-Infinity, Infinity), still);  // a fresh set-up: nothing in the table
    }
    EXPECT_NE(playGame(opening, 8, settings).positions.size(), 0u);
    startForTests();
}

// Scores are White's whichever side is to move: a queen up for White reads high on both sides' turns.
TEST(Datagen, ScoresAreFromWhitesSide) {
    DatagenSettings settings = quickSettings();
    settings.randomMin = settings.randomMax = 0;
    settings.maxPlies = 30;
    const DataGame game = playGame("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 1, settings);
    int whiteTurns = 0, blackTurns = 0;
    for (const KeptPosition& kept : game.positions) {
        SCOPED_TRACE(kept.fen);
        EXPECT_GT(kept.score, 300);
        (kept.fen.find(" w ") != std::string::npos ? whiteTurns : blackTurns) += 1;
    }
    EXPECT_GT(whiteTurns, 3);
    EXPECT_GT(blackTurns, 3);
    startForTests();
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int run(const std::string& arguments) {
    const int status = std::system((std::string(VYR_DATAGEN_BINARY) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void removeRun(const std::string& path) {
    std::remove(path.c_str());
    std::remove((path + ".games").c_str());
}

// The program's file depends on its arguments, not on how many workers played the games, nor on a stop
// (here: part of a game left behind) and a restart, nor on growing a finished file by raising --games.
TEST(Datagen, TheFileDoesNotDependOnWorkersOrRestarts) {
    const std::string base = ::testing::TempDir() + "vyr-datagen-test";
    const std::string common = " --nodes 500 --seed 3 --out ";
    for (const char* suffix : {"1", "2", "3"}) removeRun(base + suffix);
    ASSERT_EQ(run("--games 6 --workers 1" + common + base + "1"), 0);
    ASSERT_EQ(run("--games 3 --workers 2" + common + base + "2"), 0);
    {
        std::ofstream cut(base + "2", std::ios::binary | std::ios::app);
        cut << std::string(40, 'x');  // what a stop in the middle of writing a game leaves
        std::ofstream line(base + "2.games", std::ios::app);
        line << "12 38";  // ... and its line, cut short
    }
    ASSERT_EQ(run("--games 6 --workers 3" + common + base + "2"), 0);
    const std::string one = fileText(base + "1");
    ASSERT_GT(one.size(), 0u);
    EXPECT_EQ(one.size() % DataRecordSize, 0u);
    EXPECT_EQ(one, fileText(base + "2"));
    EXPECT_EQ(fileText(base + "1.games"), fileText(base + "2.games"));

    std::vector<DataRecord> records;
    std::string error;
    EXPECT_TRUE(readRecordFile(base + "1", records, error)) << error;

    // The same games as text lines of the converter's form.
    ASSERT_EQ(run("--games 6 --format text --workers 2" + common + base + "3"), 0);
    std::istringstream lines(fileText(base + "3"));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        DataSample sample;
        ASSERT_TRUE(parseSampleLine(line, sample, error)) << line << ": " << error;
        ASSERT_LT(count, records.size());
        EXPECT_EQ(packSample(sample).bytes, records[count].bytes) << line;
    }
    EXPECT_EQ(count, records.size());

    // Another setting on the same file, a file of unknown origin, and bad arguments are refused.
    EXPECT_EQ(run("--games 8 --workers 1 --nodes 600 --seed 3 --out " + base + "1"), 2);
    std::remove((base + "3.games").c_str());
    EXPECT_EQ(run("--games 8 --format text --workers 1" + common + base + "3"), 2);
    for (const char* bad : {"--games 0 --out x", "--nodes 10 --out x", "--games 2", "--workers",
                            "--random-plies 5-2 --out x", "--format csv --out x", "--nodes 5000 --hard-nodes 1000 --out x",
                            "--network /nonexistent.nnue --out x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(bad), 2);
    }
    for (const char* suffix : {"1", "2", "3"}) removeRun(base + suffix);
}

TEST(Datagen, TunerLinesCarryTheResult) {
    EXPECT_EQ(dataLine("8/8/8/4k3/8/8/4P3/4K3 w - - 3 40", "1-0"), "8/8/8/4k3/8/8/4P3/4K3 w - - c9 \"1-0\";");
    EXPECT_EQ(dataLine("8/8/8/4k3/8/8/4P3/4K3 w - -", "0-1"), "8/8/8/4k3/8/8/4P3/4K3 w - - c9 \"0-1\";");
}

}  // namespace
