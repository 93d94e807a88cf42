// The test-suite runner through the real binary: the runsuite command and the command-line suite mode, the
// positions sorted into right.epd and wrong.epd, the console lines, the summary and the edge cases.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

// The console output without the search's thinking lines, whose times vary from run to run.
std::vector<std::string> consoleLines(const std::string& output) {
    static const std::regex thinking("[ 0-9]{2} [ 0-9-]{5} [ 0-9]{6} [ 0-9]{9} .*");
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        if (!std::regex_match(line, thinking)) lines.push_back(line);
    return lines;
}

// Both runs of x86 and other machines print 0/0 as "-nan" or "nan".
std::string withoutNanSign(std::string text) {
    for (std::size_t at; (at = text.find("-nan")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The summary: average depth, kilonodes in all, of the search and of quiescence, quiescence's share and the
// share of cutoffs on the first move; the counts agree with each other.
void expectSummary(const std::string& line) {
    static const std::regex summary(R"(([-0-9.e+na]+) (\d+)K \[(\d+)K (\d+)K \((\d+)%\)\] (\d+)%)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, summary)) << line;
    const long long total = std::stoll(match[2]);
    const long long searched = std::stoll(match[3]);
    const long long quiescence = std::stoll(match[4]);
    EXPECT_EQ(total, searched + quiescence);
    EXPECT_EQ(std::stoll(match[5]), quiescence * 100 / total);
    EXPECT_LE(std::stoll(match[6]), 100);
}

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
    VyrRun run = runVyr({"xboard"}, "sd 3\nrunsuite small\n", {smallIni, smallSuite}, 60);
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
    std::smatch match;
    ASSERT_TRUE(std::regex_match(summary, match, std::regex(R"(#(\S+) (\d+) (.*)  (\S+))"))) << summary;
    EXPECT_EQ(match[1].str() + " " + match[3].str(), lines.back());

    // The interpreter goes on in the suite's last position.
    run = runVyr({"xboard"}, "sd 3\nrunsuite small\nfen\n", {smallIni, smallSuite}, 60);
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
        EXPECT_TRUE(std::regex_match(wrong, std::regex(R"(#nan \d+ 2K \[1K 1K \(50%\)\] 100%  nan)"))) << wrong;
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
    VyrRun run = runVyr({"xboard"}, "sd 2\nrunsuite one\n", {smallIni, suite, blocker}, 60);
    const std::vector<std::string> lines = consoleLines(run.output);
    ASSERT_EQ(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[0], "/a/a/a1 " + pinPosition + " Ra3 id \"not the pin\"");
    EXPECT_EQ(lines[1], "Re1");
    EXPECT_EQ(lines[2].substr(0, 1), "\a");
    expectSummary(lines[2].substr(1));
}

TEST(TestSuiteDialogue, FailedPositionsRunAgainFromWrongEpd) {
    VyrRun run = runVyr({"xboard"}, "sd 3\nrunsuite small\nrunsuite wrong\n", {smallIni, smallSuite}, 60);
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
