// SPDX-License-Identifier: GPL-3.0-or-later
// The interpreter's thinking lines through the real binary: xboard's mate scores after the handshake and the
// console's own scale without it, nopost silencing the lines without changing the search, and the line of a
// book move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

const std::string handshake = "xboard\nprotover 2\n";

// White mates at once with Rd8; Black, to move in the second, can only wait for Qf8 or Qg7.
const std::string whiteMatesInOne = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
const std::string blackMatedInOne = "7k/p4Q2/6K1/8/8/8/8/8 b - -";

std::vector<ThinkingLine> thinkingLines(const std::string& output) {
    std::vector<ThinkingLine> lines;
    for (const std::string& line : outputLines(output)) {
        ThinkingLine parts;
        if (parseThinkingLine(line, parts)) lines.push_back(parts);
    }
    return lines;
}

struct MateCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int lastScore;  // of the deepest line
};

// A mate in N moves is 100000 + N to xboard and being mated in N is -100000 - N; the console keeps the
// search's own scale, where a mate N plies away scores 10000 - N.
TEST(ThinkingDialogue, MateScoresInXboardsFormAfterTheHandshake) {
    const MateCase cases[] = {
        {"xboard, mating", {"xboard"}, handshake + "setboard " + whiteMatesInOne + "\nsd 3\ngo\n", 100001},
        {"xboard, mated", {"xboard"}, handshake + "setboard " + blackMatedInOne + "\nsd 3\ngo\n", -100001},
        {"console, mating", {}, "setboard " + whiteMatesInOne + "\nsd 3\ngo\n", 9999},
        {"console, mated", {}, "setboard " + blackMatedInOne + "\nsd 3\ngo\n", -9998},
        // The command line's xboard alone is no handshake.
        {"xboard on the command line", {"xboard"}, "setboard " + whiteMatesInOne + "\nsd 3\ngo\n", 9999},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VyrRun run = runVyr(c.arguments, c.input, {smallIni});
        const std::vector<ThinkingLine> lines = thinkingLines(run.output);
        ASSERT_FALSE(lines.empty()) << run.output;
        EXPECT_EQ(lines.back().depth, 3);
        EXPECT_EQ(lines.back().score, c.lastScore) << run.output;
        if (c.lastScore > 0) { EXPECT_EQ(lines.back().rest, " Rd8#") << run.output; }
    }
    // Ordinary scores stay centipawns under xboard too.
    const VyrRun quiet = runVyr({"xboard"}, handshake + "nobook\nnew\nsd 2\ngo\nforce\n", {smallIni});
    const std::vector<ThinkingLine> lines = thinkingLines(quiet.output);
    ASSERT_FALSE(lines.empty()) << quiet.output;
    for (const ThinkingLine& line : lines) EXPECT_LT(std::abs(line.score), 200) << quiet.output;
}

// The nodes of each search the log records, in order.
std::vector<std::string> loggedNodes(const std::string& log) {
    std::vector<std::string> counts;
    for (const std::string& line : outputLines(log))
        if (line.rfind("Knps: ", 0) == 0) counts.push_back(line.substr(line.find(" nodes: ")));
    return counts;
}

// nopost stops the lines and post brings them back, in either protocol's session; the silent search is the
// same search, node for node (the log records both).
TEST(ThinkingDialogue, NopostSilencesTheLinesAndChangesNothingElse) {
    const std::string position = "setboard r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 w - -\n";
    const std::string search = position + "sd 6\ngo\nforce\n";
    for (const std::string& start : {std::string(), handshake}) {
        SCOPED_TRACE(start);
        const VyrRun run = runVyr({"--log", "log.txt"}, start + "nopost\n" + search + "post\n" + search, {smallIni});
        const std::vector<std::string> lines = outputLines(run.output);
        // Nothing between the banner (and the features) and the silent search's move.
        std::size_t firstMove = 0;
        while (firstMove < lines.size() && lines[firstMove].rfind("move ", 0) != 0) ++firstMove;
        ASSERT_LT(firstMove, lines.size()) << run.output;
        const std::vector<ThinkingLine> thinking = thinkingLines(run.output);  // the second search's alone
        ASSERT_FALSE(thinking.empty()) << run.output;
        EXPECT_EQ(thinking.back().depth, 6) << run.output;
        for (std::size_t i = 0; i < firstMove; ++i) {
            ThinkingLine parts;
            EXPECT_FALSE(parseThinkingLine(lines[i], parts)) << lines[i];
        }
        const std::vector<std::string> nodes = loggedNodes(readRunFile(run, "log.txt"));
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[0], nodes[1]);
        EXPECT_NE(run.output.find("move "), run.output.rfind("move ")) << run.output;  // both moved
    }
}

// Under xboard with posting on, a book move comes with a line of its own: depth 1, no score, time or nodes,
// the move in algebraic text and "(book)". The console and nopost print the move alone.
TEST(ThinkingDialogue, ABookMoveIsReportedToXboard) {
    const VyrRun run = runVyr({"xboard"}, handshake + "new\ne2e4\n", {smallIni});
    const std::vector<std::string> lines = outputLines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    const std::string& book = lines[lines.size() - 2];
    const std::string& move = lines.back();
    ASSERT_TRUE(matchesPattern(book + "\n", " 1     0      0         0  ~ (book)\n")) << run.output;
    ASSERT_TRUE(matchesPattern(move + "\n", "move ~\n")) << run.output;
    // The text names the move's destination: "e5" for e7e5, "Nf6" for g8f6.
    const std::string text = book.substr(27, book.size() - 27 - 7);
    EXPECT_EQ(text.substr(text.size() - 2), move.substr(7, 2)) << run.output;

    for (const std::string& input : {std::string("new\ne2e4\n"), handshake + "nopost\nnew\ne2e4\n"}) {
        SCOPED_TRACE(input);
        const VyrRun silent = runVyr({"xboard"}, input, {smallIni});
        EXPECT_EQ(silent.output.find("(book)"), std::string::npos) << silent.output;
        EXPECT_NE(silent.output.find("move "), std::string::npos) << silent.output;
    }
}

}  // namespace
