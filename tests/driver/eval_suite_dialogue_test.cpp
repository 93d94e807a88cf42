// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation suite through the real binary: evals.epd from White's point of view, one line per
// position, the log's column header, and the files it cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
const std::string afterE4Mirrored = "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6";
const std::string blackQueenUp = "q3k3/8/8/8/8/8/8/4K3 b - - bm Qa2;";  // operations after the fields are ignored
const std::string whiteQueenUp = "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1";       // the mirror of the one above
const std::string logHeader = "locate\tshield\tadjust\tprox\tlats\tpawns\ts\ttotal\n";

const VyrFile evalSuite = {"tests/ev.epd", "# comment\n" + afterE4 + "\n" + afterE4Mirrored + "\r\n" + blackQueenUp +
                                               "\n\n8/8/8/8/8/8/8/8 w - -\n" + whiteQueenUp};

std::vector<int> numbers(const std::string& text) {
    std::vector<int> values;
    std::istringstream stream(text);
    for (int value; stream >> value;) values.push_back(value);
    return values;
}

TEST(EvalSuiteDialogue, ScoresFromWhitesPointOfView) {
    VyrRun run = runVyr({"--log", "log.txt", "xboard"}, "evalsuite ev\nevalsuite ev\nfen\n", {smallIni, evalSuite});
    ASSERT_EQ(run.exitStatus, 0);
    // The second run replaces the first one's lines: one per position, none for the comment, the blank line
    // and the text that is no position.
    const std::string evals = readRunFile(run, "tests/evals.epd");
    const std::vector<int> values = numbers(evals);
    ASSERT_EQ(values.size(), 4u) << evals;
    EXPECT_EQ(std::count(evals.begin(), evals.end(), '\n'), 4);
    // A position and its mirror with the colours exchanged score the same for the other side.
    EXPECT_EQ(values[0], -values[1]);
    EXPECT_EQ(values[2], -values[3]);
    EXPECT_LT(values[2], -500);  // Black is a queen up

    EXPECT_EQ(readRunFile(run, "log.txt"), logHeader + logHeader);
    // Each position is shown with its line; the refused one is named.
    for (const std::string& line : {afterE4, afterE4Mirrored, blackQueenUp, whiteQueenUp}) {
        const std::string shown = "    a    b    c    d    e    f    g    h \n" + line + "\n";
        EXPECT_NE(run.output.find(shown), std::string::npos) << line;
    }
    EXPECT_NE(run.output.find("illegal position: no white king\nline 6 skipped: not a position\n"), std::string::npos);
    // The interpreter goes on in the last position.
    const std::string lastFen = "4k3/8/8/8/8/8/8/Q3K3 w - -\n";
    ASSERT_GE(run.output.size(), lastFen.size());
    EXPECT_EQ(run.output.substr(run.output.size() - lastFen.size()), lastFen);
}

TEST(EvalSuiteDialogue, MissingSuiteWritesNothing) {
    VyrRun run = runVyr({"xboard", "--log", "log.txt"}, "evalsuite nosuch\nxboard\n", {smallIni, {"tests/keep", ""}});
    EXPECT_EQ(run.output, "couldnt open file!\n");
    bool exists = true;
    readRunFile(run, "tests/evals.epd", &exists);
    EXPECT_FALSE(exists);
    EXPECT_EQ(readRunFile(run, "log.txt"), "");
}

}  // namespace
