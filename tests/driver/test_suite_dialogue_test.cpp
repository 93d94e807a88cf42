// SPDX-License-Identifier: GPL-3.0-or-later
// The test-suite runner through the real binary: the runsuite command and the command-line suite mode, the
// positions sorted into right.epd and wrong.epd, the console lines, the summary and the edge cases.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

// A line of the search's thinking output: depth, score, centiseconds and nodes in their columns, then the
// variation. Their times vary from run to run.
bool isThinkingLine(const std::string& line) {
    static const char columns[] = "nn nnnnn nnnnnn nnnnnnnnn ";  // n: a digit, a blank or a minus sign
    if (line.size() < sizeof columns - 1) return false;
    for (std::size_t i = 0; i < sizeof columns - 1; ++i) {
        const char c = line[i];
        if (columns[i] == ' ' ? c != ' ' : !(c == ' ' || c == '-' || std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    return true;
}

// The console output without the thinking lines.
std::vector<std::string> consoleLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        if (!isThinkingLine(line)) lines.push_back(line);
    return lines;
}

// Machines print 0/0 as "-nan" or "nan".
std::string withoutNanSign(std::string text) {
    for (std::size_t at; (at = text.find("-nan")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The summary: average depth, kilonodes in all, of the search and of quiescence, quiescence's share and the
// share of cutoffs on the first move; the counts agree with each other.
void expectSummary(const std::string& line) {
    char depth[32] = "";
    long long total = 0, searched = 0, quiescence = 0, share = 0, firstMove = 0;
    int length = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%31s %lldK [%lldK %lldK (%lld%%)] %lld%%%n", depth, &total, &searched,
                          &quiescence, &share, &firstMove, &length),
              6)
        << line;
    EXPECT_EQ(static_cast<std::size_t>(length), line.size()) << line;
    EXPECT_EQ(total, searched + quiescence);
    EXPECT_EQ(share, quiescence * 100 / total);
    EXPECT_LE(firstMove, 100);
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The moves the engine chooses where the suite does not force them (Re1 in the pin position) are those of a
// fixed-depth search: the runs below are made in the classic search, whose choices never change.
const std::string classicOn = "classic on\n";

const std::string mateInTwo = "rnb1kbnr/pppp1ppp/8/4p3/2B1P2q/5Q2/PPPP1PPP/RNB1K1NR w KQkq - ";
const std::string twoMates = "6k1/5ppp/8/8/8/3R4/rr3PPP/6K1 b - - ";
const std::string pinPosition = "4k3/pp6/8/4q3/8/8/PP3K2/R5N1 w - - ";
const std::string ladder = "k7/8/1K6/8/8/8/8/7R w - - ";
const std::string mated = "k7/1Q6/1K6/8/8/8/8/8 b - - ";
const std::string arabian = "7k/7p/5N2/8/8/8/PP6/6RK w - - ";

// Lines 1 (comment), 5 (no best move) and 6 (no position) run nothing; the last line has no line end.
const VyrFile smallSuite = {"tests/small.epd",
                            "# the runner's own suite\n" +
                                mateInTwo + "bm Qxf7+; id \"mate in 2\";\n" +
                                twoMates + "bm Ra1+ Rb1+; id \"two mates\";\n" +
                                pinPosition + "bm Ra3; id \"not the pin\";\n"
                                "4k3/8/8/8/8/8/8/4K3 w - - id \"no best move\";\n"
                                "4k3/8/8/8/8/8/8/8 w - - bm Kd2; id \"no white king\";\n" +
                                ladder + "id \"ladder\"; bm Rh8#;\n" +
                                mated + "bm Ka7; id \"mated\";\n" +
                                arabian + "bm Rg8#; id \"last line\";"};

TEST(TestSuiteDialogue, PositionsAreSortedIntoRightAndWrong) {
    VyrRun run = runVyr({"xboard"}, classicOn + "sd 3\nrunsuite small\n", {smallIni, smallSuite}, 60);
    ASSERT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = consoleLines(run.output);
    // The engine's choice between the two mates is its own.
    const std::string twoMatesMove = lines.size() > 3 && lines[3] == "Rb1" ? "Rb1" : "Ra1";
    const std::vector<std::string> expected = {
        "1 " + mateInTwo + " Qxf7+ id \"mate in 2\"",
        "Qxf7",
        "2 " + twoMates + " Ra1+ Rb1+ id \"two mates\"",
        twoMatesMove,
        "3 " + pinPosition + " Ra3 id \"not the pin\"",
        "Re1",
        "\aillegal position: no white king",
        "line 6 skipped: not a position",
        "4 " + ladder + " Rh8# id \"ladder\"",
        "Rh8",
        "5 " + mated + " Ka7 id \"mated\"",
        "",  // no move: an empty text, and no solution
        "\a6 " + arabian + " Rg8# id \"last line\"",
        "Rg8",
    };
    ASSERT_EQ(lines.size(), expected.size() + 1) << run.output;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    expectSummary(lines.back());

    EXPECT_EQ(readRunFile(run, "tests/right.epd"), mateInTwo + "bm Qxf7+; id \"mate in 2\";\n" + twoMates +
                                                       "bm Ra1+ Rb1+; id \"two mates\";\n" + ladder +
                                                       "bm Rh8#; id \"ladder\";\n" + arabian +
                                                       "bm Rg8#; id \"last line\";\n");
    const std::string wrong = readRunFile(run, "tests/wrong.epd");
    const std::string wrongPositions = pinPosition + "bm Ra3; id \"not the pin\";\n" + mated + "bm Ka7; id \"mated\";\n";
    ASSERT_EQ(wrong.substr(0, wrongPositions.size()), wrongPositions);
    // "#", depth, milliseconds, the node counts as on the console, two blanks, branching factor; no line end.
    const std::string summary = wrong.substr(wrongPositions.size());
    ASSERT_EQ(summary.substr(0, 1), "#");
    const std::size_t afterDepth = summary.find(' ');
    const std::size_t afterTime = summary.find(' ', afterDepth + 1);
    const std::size_t beforeBranching = summary.rfind("  ");
    ASSERT_TRUE(afterTime != std::string::npos && beforeBranching > afterTime) << summary;
    EXPECT_TRUE(allDigits(summary.substr(afterDepth + 1, afterTime - afterDepth - 1))) << summary;
    EXPECT_EQ(summary.substr(1, afterDepth) + summary.substr(afterTime + 1, beforeBranching - afterTime - 1),
              lines.back());
    EXPECT_NE(summary.back(), '\n');

    // The interpreter goes on in the suite's last position.
    run = runVyr({"xboard"}, classicOn + "sd 3\nrunsuite small\nfen\n", {smallIni, smallSuite}, 60);
    EXPECT_NE(run.output.find("\n7k/7p/5N2/8/8/8/PP6/6RK w - -\n"), std::string::npos);
}

TEST(TestSuiteDialogue, EmptyAndMissingSuites) {
    // An empty suite still sums up: the counts start at 1 and the averages divide 0 by 0.
    for (const char* contents : {"", "# comments only\n\n"}) {
        SCOPED_TRACE(contents);
        VyrRun run = runVyr({"xboard"}, "runsuite empty\n", {smallIni, {"tests/empty.epd", contents}});
        EXPECT_EQ(withoutNanSign(run.output), "nan 2K [1K 1K (50%)] 100%\n");
        bool exists = false;
        EXPECT_EQ(readRunFile(run, "tests/right.epd", &exists), "");
        EXPECT_TRUE(exists);
        const std::string wrong = withoutNanSign(readRunFile(run, "tests/wrong.epd"));
        const std::string counts = " 2K [1K 1K (50%)] 100%  nan";
        ASSERT_GT(wrong.size(), 5 + counts.size()) << wrong;
        EXPECT_EQ(wrong.substr(0, 5), "#nan ");
        EXPECT_TRUE(allDigits(wrong.substr(5, wrong.size() - 5 - counts.size()))) << wrong;
        EXPECT_EQ(wrong.substr(wrong.size() - counts.size()), counts);
    }

    // A missing suite: the message and nothing else; no result file is touched.
    VyrRun run = runVyr({"xboard"}, "runsuite nosuch\nrunsuite\nxboard\n", {smallIni, {"tests/keep", ""}});
    EXPECT_EQ(run.output, "couldnt open file!couldnt open file!\n");
    bool exists = true;
    readRunFile(run, "tests/right.epd", &exists);
    EXPECT_FALSE(exists);
    readRunFile(run, "tests/wrong.epd", &exists);
    EXPECT_FALSE(exists);
}

TEST(TestSuiteDialogue, WrongFileThatCannotBeCreated) {
    const VyrFile suite = {"tests/one.epd", pinPosition + "bm Ra3; id \"not the pin\";\n"};
    const VyrFile blocker = {"tests/wrong.epd/keep", ""};  // a directory where the file should be
    VyrRun run = runVyr({"xboard"}, classicOn + "sd 2\nrunsuite one\n", {smallIni, suite, blocker}, 60);
    const std::vector<std::string> lines = consoleLines(run.output);
    ASSERT_EQ(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[0], "/a/a/a1 " + pinPosition + " Ra3 id \"not the pin\"");
    EXPECT_EQ(lines[1], "Re1");
    EXPECT_EQ(lines[2].substr(0, 1), "\a");
    expectSummary(lines[2].substr(1));
}

TEST(TestSuiteDialogue, FailedPositionsRunAgainFromWrongEpd) {
    VyrRun run = runVyr({"xboard"}, classicOn + "sd 3\nrunsuite small\nrunsuite wrong\n", {smallIni, smallSuite}, 60);
    const std::vector<std::string> lines = consoleLines(run.output);
    // The second run reads the two failed positions (the summary line is a comment) and fails them again;
    // the bell of the last one precedes the summary.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[lines.size() - 5], "1 " + pinPosition + " Ra3 id \"not the pin\"");
    EXPECT_EQ(lines[lines.size() - 3], "\a2 " + mated + " Ka7 id \"mated\"");
    EXPECT_EQ(lines[lines.size() - 1].substr(0, 1), "\a");
    const std::string wrong = readRunFile(run, "tests/wrong.epd");
    EXPECT_EQ(wrong.substr(0, wrong.find('#')),
              pinPosition + "bm Ra3; id \"not the pin\";\n" + mated + "bm Ka7; id \"mated\";\n");
    EXPECT_EQ(readRunFile(run, "tests/right.epd"), "");
}

TEST(TestSuiteDialogue, CommandLineSuiteRunsAndEnds) {
    // One legal move: the first iteration ends the search.
    const std::string onlyMove = "7k/8/8/8/8/5B2/6PP/r6K w - - ";
    const VyrFile suite = {"tests/one.epd", onlyMove + "bm Bd1; id \"only move\";\n"};
    VyrRun run = runVyr({"one", "1"}, "help\n", {smallIni, suite});
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = consoleLines(run.output);
    ASSERT_EQ(lines.size(), 3u) << run.output;  // standard input is never read: no help text
    EXPECT_EQ(lines[0], "1 " + onlyMove + " Bd1 id \"only move\"");
    EXPECT_EQ(lines[1], "Bd1");
    expectSummary(lines[2]);
    EXPECT_EQ(readRunFile(run, "tests/right.epd"), onlyMove + "bm Bd1; id \"only move\";\n");
}

}  // namespace
