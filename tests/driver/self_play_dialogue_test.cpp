// SPDX-License-Identifier: GPL-3.0-or-later
// Self-play through the real binary: games.pgn with its tags, numbered moves and results, checked by the
// standard PGN tool pgn-extract, and the counts the play command refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/movetext.h"

namespace {

// pgn-extract from the PATH or from where Debian installs it; empty when it is not installed.
std::string pgnExtract() {
    for (const char* candidate : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract", "/usr/local/bin/pgn-extract"})
        if (access(candidate, X_OK) == 0) return candidate;
    return "";
}

// What a command writes to standard output and standard error together.
std::string commandOutput(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

std::string machineName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "?";
    return name;
}

TEST(SelfPlayDialogue, GamesAreRecordedInStandardPgn) {
    VyrRun run = runVyr({"xboard"}, "sd 2\nplay 2\nfen\n", {smallIni}, 120);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("game 1 of 2\n"), std::string::npos);
    EXPECT_NE(run.output.find("game 2 of 2\n"), std::string::npos);
    const std::string pgn = readRunFile(run, "games.pgn");

    // Each game: the eight tags, an empty line, moves four full moves to a line, the result (also in the
    // Result tag), and two empty lines.
    const std::string before = "[Event \"Self Play Test\"]\n[Site \"" + machineName() +
                               "\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"VYR\"]\n[Black \"VYR\"]\n"
                               "[Result \"";
    const std::string after = "\"]\n[ECO \"\"]\n\n";
    std::size_t games = 0;
    std::size_t at = 0;
    for (std::size_t end; (end = pgn.find("\n\n\n", at)) != std::string::npos; at = end + 3, ++games) {
        const std::string game = pgn.substr(at, end - at);
        SCOPED_TRACE(game);
        ASSERT_EQ(game.substr(0, before.size()), before);
        const std::size_t resultEnd = game.find('"', before.size());
        ASSERT_NE(resultEnd, std::string::npos);
        const std::string result = game.substr(before.size(), resultEnd - before.size());
        EXPECT_TRUE(result == "1-0" || result == "0-1" || result == "1/2-1/2") << result;
        ASSERT_EQ(game.substr(resultEnd, after.size()), after);
        const std::string record = game.substr(resultEnd + after.size());
        ASSERT_GE(record.size(), result.size());
        EXPECT_EQ(record.substr(record.size() - result.size()), result);
        int halfMoves = 0;
        EXPECT_EQ(movetextFault(record.substr(0, record.size() - result.size()), halfMoves), "");
        EXPECT_GT(halfMoves, 0);
    }
    EXPECT_EQ(at, pgn.size()) << "text after the last game";
    EXPECT_EQ(games, 2u) << pgn;

    // The interpreter goes on in the last game's final position, not the start position.
    EXPECT_EQ(run.output.find("\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"), std::string::npos);

    const std::string checker = pgnExtract();
    if (checker.empty()) GTEST_SKIP() << "pgn-extract is not installed (tools/setup.sh installs it)";
    const std::string file = run.directory + "/games.pgn";
    // -r: report errors only; -s: silent otherwise. A clean file gives no output at all.
    EXPECT_EQ(commandOutput(checker + " -r -s " + file), "");
    // Every game read, none rejected.
    const std::string copy = run.directory + "/checked.pgn";
    commandOutput(checker + " -s -o " + copy + " " + file);
    bool exists = false;
    const std::string checked = readRunFile(run, "checked.pgn", &exists);
    ASSERT_TRUE(exists);
    std::size_t events = 0;
    for (std::size_t found = 0; (found = checked.find("[Event ", found)) != std::string::npos; ++found) ++events;
    EXPECT_EQ(events, 2u);
}

TEST(SelfPlayDialogue, CheckerRejectsTheUnmendedForm) {
    const std::string checker = pgnExtract();
    if (checker.empty()) GTEST_SKIP() << "pgn-extract is not installed (tools/setup.sh installs it)";
    // The checker is only worth its name if it refuses castling written as a king's move and "=-=".
    VyrRun run = runVyr({"xboard"}, "quit\n", {smallIni,
        {"old.pgn", "[Event \"Self Play Test\"]\n[Result \"\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. Kg1 Nf6 =-=\n\n\n"},
        {"castle.pgn", "[Event \"Self Play Test\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. Kg1 *\n\n\n"}});
    EXPECT_NE(commandOutput(checker + " -r -s " + run.directory + "/old.pgn"), "");
    EXPECT_NE(commandOutput(checker + " -r -s " + run.directory + "/castle.pgn"), "");
}

TEST(SelfPlayDialogue, CountsOutsideOneTo255PlayNothing) {
    for (const char* input : {"play 0\n", "play 256\n", "play -1\n", "play\n", "protover 2\nplay\n"}) {
        SCOPED_TRACE(input);
        VyrRun run = runVyr({"xboard"}, std::string("sd 1\n") + input, {smallIni});
        EXPECT_EQ(run.output.find("game 1 of"), std::string::npos);
        bool exists = true;
        readRunFile(run, "games.pgn", &exists);
        EXPECT_FALSE(exists);
    }
}

}  // namespace
