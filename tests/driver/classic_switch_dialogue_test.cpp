// SPDX-License-Identifier: GPL-3.0-or-later
// The classic switch through the real binary, in every protocol: the console's and xboard's `classic`,
// xboard's option from its settings dialog, UCI's option. Switched on, a fixed-depth search from the start
// position gives the original engine's thinking, iteration by iteration (the original search is frozen, so
// its figures are written down here); switched off again, the default search's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

const std::string unknown = "unkown command\n";

// One iteration of a search: its depth, score, nodes (the quiescence search's included) and variation.
struct Iteration {
    int depth;
    int score;
    long long nodes;
    std::string pv;
    bool operator==(const Iteration&) const = default;
};

void PrintTo(const Iteration& i, std::ostream* out) {
    *out << "{depth " << i.depth << ", score " << i.score << ", nodes " << i.nodes << ", pv '" << i.pv << "'}";
}

// The original engine to depth 6 from the start position with the small tables of smallIni, in algebraic
// notation as the console and xboard show it, and in coordinates as UCI does.
const std::vector<Iteration> classicThinking = {
    {1, 36, 1, "Nf3"},
    {2, 0, 62, "Nf3 Nf6"},
    {3, 36, 587, "Nf3 Nf6 Nc3"},
    {4, 0, 2055, "Nf3 Nf6 Nc3 Nc6"},
    {5, 30, 12981, "Nc3 Nf6 Nf3 Nc6"},
    {6, 0, 54472, "Nc3 d6 d3 Nc6 Nf3 Nf6"},
};
const std::vector<Iteration> classicUciThinking = {
    {1, 36, 1, "g1f3"},
    {2, 0, 62, "g1f3 g8f6"},
    {3, 36, 587, "g1f3 g8f6 b1c3"},
    {4, 0, 2055, "g1f3 g8f6 b1c3 b8c6"},
    {5, 30, 12981, "b1c3 g8f6 g1f3 b8c6"},
    {6, 0, 54472, "b1c3 d7d6 d2d3 b8c6 g1f3 g8f6"},
};

std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The thinking lines of the console and xboard, without their times; every other line is left in `rest`.
std::vector<Iteration> thinkingOf(const std::string& output, std::string& rest) {
    std::vector<Iteration> iterations;
    rest.clear();
    for (const std::string& line : linesOf(output)) {
        ThinkingLine parts;
        if (!parseThinkingLine(line, parts)) {
            rest += line + "\n";
            continue;
        }
        const std::size_t start = parts.rest.find_first_not_of(' ');
        iterations.push_back({parts.depth, parts.score, parts.nodes,
                              start == std::string::npos ? "" : parts.rest.substr(start)});
    }
    return iterations;
}

// UCI's "info depth" lines, without their times and rates.
std::vector<Iteration> uciThinkingOf(const std::string& output) {
    std::vector<Iteration> iterations;
    for (const std::string& line : linesOf(output)) {
        if (line.rfind("info depth ", 0) != 0) continue;
        std::istringstream words(line);
        Iteration iteration = {-1, -1, -1, ""};
        for (std::string word; words >> word;) {
            if (word == "depth") words >> iteration.depth;
            else if (word == "cp") words >> iteration.score;
            else if (word == "nodes") words >> iteration.nodes;
            else if (word == "pv") std::getline(words >> std::ws, iteration.pv);
        }
        iterations.push_back(iteration);
    }
    return iterations;
}

struct SwitchRun {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::string rest;  // the output besides the thinking lines
};

TEST(ClassicSwitchDialogue, EachProtocolSwitchesToTheOriginalSearch) {
    const SwitchRun runs[] = {
        {"console command", {}, "classic on\nsd 6\nanalyze\n", banner},
        {"xboard command", {"xboard"}, "classic on\nsd 6\nanalyze\n", ""},
        // What xboard sends once its engine settings hold the checkbox; after the handshake `analyze` would
        // run until exit, so a hint searches instead.
        {"xboard option", {"xboard"}, "xboard\nprotover 2\noption Classic=1\nsd 6\nhint\n",
         "\n" + xboardFeatures + "Hint: b1c3\n"},
    };
    for (const SwitchRun& run : runs) {
        SCOPED_TRACE(run.name);
        const VyrRun result = runVyr(run.arguments, run.input, {smallIni});
        std::string rest;
        EXPECT_EQ(thinkingOf(result.output, rest), classicThinking);
        EXPECT_EQ(rest, run.rest);
        EXPECT_EQ(result.exitStatus, 0);
    }

    const VyrRun uci = runVyr({"uci"},
                              "setoption name OwnBook value false\nsetoption name Classic value true\n"
                              "position startpos\ngo depth 6\n",
                              {smallIni});
    EXPECT_EQ(uciThinkingOf(uci.output), classicUciThinking);
    EXPECT_NE(uci.output.find("\nbestmove b1c3 ponder d7d6\n"), std::string::npos) << uci.output;
    EXPECT_EQ(uci.exitStatus, 0);
}

// Switched off again, every protocol searches as if it had never been on; and that search is another one.
TEST(ClassicSwitchDialogue, SwitchedOffTheDefaultSearchIsBack) {
    std::string rest;
    const std::vector<Iteration> selective = thinkingOf(reply("sd 6\nanalyze\n"), rest);
    ASSERT_FALSE(selective.empty()) << rest;
    EXPECT_NE(selective, classicThinking);
    for (const char* input :
         {"classic on\nclassic off\nsd 6\nanalyze\n", "option Classic=1\noption Classic=0\nsd 6\nanalyze\n"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(thinkingOf(reply(input), rest), selective);
        EXPECT_EQ(rest, "");
    }

    const std::string go = "setoption name OwnBook value false\nposition startpos\ngo depth 6\n";
    const std::vector<Iteration> uciSelective = uciThinkingOf(runVyr({"uci"}, go, {smallIni}).output);
    ASSERT_FALSE(uciSelective.empty());
    EXPECT_NE(uciSelective, classicUciThinking);
    const std::string toggled = "setoption name Classic value true\nsetoption name Classic value false\n" + go;
    EXPECT_EQ(uciThinkingOf(runVyr({"uci"}, toggled, {smallIni}).output), uciSelective);
}

struct ReplyCase {
    std::string input;
    std::string expected;
};

// Setting the switch answers nothing, so a scripted dialogue only gains its line; the plain word reports.
TEST(ClassicSwitchDialogue, TheSwitchIsSilentAndReportsItsState) {
    // The handshake's features with the checkbox ticked.
    std::string classicFeatures = xboardFeatures;
    classicFeatures.replace(classicFeatures.find("Classic -check 0"), 16, "Classic -check 1");
    const ReplyCase cases[] = {
        {"classic\n", "classic off\n"},
        {"classic on\n", ""},
        {"classic on\nclassic\n", "classic on\n"},
        {"classic ON\nclassic\n", "classic on\n"},
        {"classic 1\nclassic\n", "classic on\n"},
        {"classic true\nclassic\n", "classic on\n"},
        {"  classic \t on \r\nclassic\n", "classic on\n"},
        {"classic on\nclassic off\nclassic\n", "classic off\n"},
        {"classic on\nclassic 0\nclassic\n", "classic off\n"},
        {"classic on\nclassic False\nclassic\n", "classic off\n"},
        {"classic maybe\nclassic\n", "enter classic on or off\nclassic off\n"},
        {"classic on off\nclassic\n", "enter classic on or off\nclassic off\n"},
        // The command word is matched whole and case-sensitively, like every other.
        {"Classic on\n", unknown},
        {"classicon\n", unknown},
        // xboard's option command, as its settings dialog sends the checkbox.
        {"option Classic=1\n", ""},
        {"option Classic=1\nclassic\n", "classic on\n"},
        {"classic on\noption Classic=0\nclassic\n", "classic off\n"},
        {"option Classic=1\nprotover 2\n", xboardFeaturesClassic()},
        {"option Classic=1\noption Classic=0\nprotover 2\n", xboardFeatures},
        // A value the option does not take: the protocol's error line, with the reason; nothing changes.
        {"option Classic=2\nclassic\n", "Error (Classic takes true or false, not '2'): option Classic=2\nclassic off\n"},
        // Options the engine never announced: answered as any unknown line.
        {"option Classic\n", unknown},
        {"option Hash=64\n", unknown},
        {"option\n", unknown},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(reply(c.input), c.expected);
    }
}

}  // namespace
