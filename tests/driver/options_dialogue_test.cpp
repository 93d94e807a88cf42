// SPDX-License-Identifier: GPL-3.0-or-later
// The options the protocols share, through the real binary: what each one changes, and the values each
// refuses, which change nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

// The number after `field` in the last line of `output` that has it; -1 when none has.
long long lastField(const std::string& output, const std::string& field) {
    long long value = -1;
    for (const std::string& line : outputLines(output)) {
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word == field && !(words >> value)) value = -1;
    }
    return value;
}

// The time budget the log records for the engine's first move: a 40-move period of 5 minutes with 30 s left.
std::string budgetLine(const std::string& overhead) {
    const VyrRun run = runVyr({"xboard"},
                              "xboard\nprotover 2\noption Log File=log.txt\n" + overhead +
                                  "new\nnobook\nlevel 40 5 0\ntime 3000\notim 3000\nsd 1\ne2e4\n",
                              {smallIni});
    const std::string log = readRunFile(run, "log.txt");
    const std::size_t at = log.find("max_time = ");
    return at == std::string::npos ? log : log.substr(at, log.find('\n', at) - at);
}

// Move Overhead comes off the clock before any plan is made: 30 s less 1 s shared over 40 moves.
TEST(OptionsDialogue, MoveOverheadComesOffEveryClock) {
    EXPECT_EQ(budgetLine("option Move Overhead=1000\n"),
              "max_time = 28275 reg_time = 725 ovr_time = 14137 opponents time = 30000 moves_remaining = 79");
    EXPECT_EQ(budgetLine("option Move Overhead=0\n"),
              "max_time = 29250 reg_time = 750 ovr_time = 14625 opponents time = 30000 moves_remaining = 79");
    // Refused values leave the default, 10 ms.
    for (const char* bad : {"-1", "5001", "ten", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(budgetLine(std::string("option Move Overhead=") + bad + "\n"),
                  "max_time = 29241 reg_time = 749 ovr_time = 14620 opponents time = 30000 moves_remaining = 79");
    }

    // Over UCI a fixed time loses it too: of 3000 ms, 2900 kept back leave a tenth of a second, and the
    // search ends long before the half (the margin is for a busy machine), where it otherwise goes on.
    const std::string go = "setoption name OwnBook value false\nposition startpos moves e2e4 e7e5 g1f3 b8c6\n"
                           "go movetime 3000\n";
    const VyrRun kept = runVyr({"uci"}, "setoption name Move Overhead value 2900\n" + go, {smallIni});
    EXPECT_LT(lastField(kept.output, "time"), 1500) << kept.output;
    const VyrRun refused = runVyr({"uci"}, "setoption name Move Overhead value 5001\n" + go, {smallIni});
    EXPECT_NE(refused.output.find("info string Move Overhead takes milliseconds from 0 to 5000, not '5001'\n"),
              std::string::npos)
        << refused.output;
    EXPECT_GE(lastField(refused.output, "time"), 1500) << refused.output;
}

// Clear Hash forgets what earlier searches stored: the same search again costs what it cost in a fresh
// engine, where without the button the table's entries shorten it.
TEST(OptionsDialogue, ClearHashMakesTheNextSearchAFreshOne) {
    const std::string search = "position fen r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 w - -\n"
                               "go depth 6\n";
    const std::string start = "setoption name OwnBook value false\nsetoption name Hash value 16\n";
    const auto nodesOfSecond = [&](const std::string& between) {
        const VyrRun run = runVyr({"uci"}, start + search + between + search, {smallIni});
        return lastField(run.output, "nodes");
    };
    const long long fresh = lastField(runVyr({"uci"}, start + search, {smallIni}).output, "nodes");
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(nodesOfSecond("setoption name Clear Hash\n"), fresh);
    EXPECT_EQ(nodesOfSecond("setoption name clear hash value now\n"), fresh);  // a button takes no value
    EXPECT_NE(nodesOfSecond(""), fresh);

    // xboard's engine settings press it with "option Clear Hash"; the console takes the same line. (The
    // engine's move is taken back with undo: setboard would clear the tables itself.)
    const auto xboardNodes = [&](const std::string& between) {
        const std::string go = "go\nforce\n";
        const VyrRun run = runVyr({"--log", "log.txt", "xboard"},
                                  "xboard\nprotover 2\nnobook\nnopost\nsd 6\nsetboard "
                                  "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 w - -\n" +
                                      go + "undo\n" + between + go,
                                  {smallIni});
        EXPECT_EQ(run.output.find("unkown command"), std::string::npos) << run.output;
        std::vector<std::string> nodes;
        for (const std::string& line : outputLines(readRunFile(run, "log.txt")))
            if (line.rfind("Knps: ", 0) == 0) nodes.push_back(line.substr(line.find(" nodes: ")));
        return nodes;
    };
    const std::vector<std::string> cleared = xboardNodes("option Clear Hash\n");
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0], cleared[1]);
    const std::vector<std::string> kept = xboardNodes("");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0], kept[1]);
}

}  // namespace

namespace {

// The size the uci answer gives the table, in MB; -1 when it names none.
long long announcedHash(const std::string& output) {
    const std::string prefix = "option name Hash type spin default ";
    const std::size_t at = output.rfind(prefix);
    return at == std::string::npos ? -1 : std::stoll(output.substr(at + prefix.size()));
}

// Hash takes up to 32768 MB. Where the memory cannot hold the table asked for, the largest that fits is
// taken and the GUI told so; the engine searches on. (Here the address space is held to 512 MB; no test
// allocates a large table for real.)
TEST(OptionsDialogue, HashTakesTheLargestTableTheMemoryHolds) {
    const VyrRun small = runVyr({"uci"}, "setoption name Hash value 16\nuci\n", {smallIni});
    EXPECT_EQ(announcedHash(small.output), 16) << small.output;
    const VyrRun refused = runVyr({"uci"}, "setoption name Hash value 32769\nuci\n", {smallIni});
    EXPECT_NE(refused.output.find("info string Hash takes a size from 1 to 32768 MB, not '32769'\n"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(announcedHash(refused.output), 1) << refused.output;  // the small default.ini's table stays

    if (addressSanitizerBuild) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer";
    const std::uint64_t limit = std::uint64_t{512} << 20;
    const VyrRun run = runVyr({"uci"},
                              "setoption name Hash value 32768\nuci\nsetoption name OwnBook value false\n"
                              "position startpos\ngo depth 4\n",
                              {smallIni}, 20, limit);
    EXPECT_EQ(run.exitStatus, 0);
    const long long got = announcedHash(run.output);
    EXPECT_GE(got, 64) << run.output;
    EXPECT_LE(got, 256) << run.output;
    EXPECT_EQ(run.output.rfind("info string not enough memory for a table of 32768 MB; Hash is " +
                                   std::to_string(got) + " MB\n",
                               0),
              0u)
        << run.output;
    EXPECT_NE(run.output.find("\nbestmove "), std::string::npos) << run.output;

    // xboard's memory sizes the same table, with the same note for its user.
    const VyrRun xboard = runVyr({"xboard"}, "xboard\nprotover 2\nmemory 40000\nmemory 16\n", {smallIni}, 20, limit);
    EXPECT_NE(xboard.output.find("\ntelluser not enough memory for a table of 32768 MB; Hash is "), std::string::npos)
        << xboard.output;
    EXPECT_EQ(xboard.output.find("telluser", xboard.output.find("telluser") + 1), std::string::npos)
        << xboard.output;  // 16 MB fits: nothing to say
}

TEST(OptionsDialogue, MemoryRefusesWhatIsNoSize) {
    for (const char* bad : {"0", "-5", "lots", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(reply(std::string("memory ") + bad + "\n"),
                  std::string("Error (memory takes a size in MB from 1 on): memory ") + bad + "\n");
    }
    EXPECT_EQ(reply("memory 2\n"), "");
}

}  // namespace
