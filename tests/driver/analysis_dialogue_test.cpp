// SPDX-License-Identifier: GPL-3.0-or-later
// xboard's analysis mode through the real binary: it searches until `exit`, follows the moves, `undo` and
// `setboard` that arrive meanwhile, answers `.` with a status line, and never plays a move. The console's
// `analyze` (no xboard handshake) stays one search under st and sd; the engine-turn dialogues check that.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "driver/dialogue.h"

namespace {

const std::string handshake = "xboard\nprotover 2\n";

struct AnalysisCase {
    const char* name;
    std::string input;       // after the handshake
    int rootMoves;           // the status line's move total: the position the analysis has reached
    std::string finalBoard;  // `fen` after `exit`
};

TEST(AnalysisDialogue, FollowsTheBoardUntilExit) {
    const AnalysisCase cases[] = {
        // A mate in one is analysed, then another position arrives.
        {"setboard", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\nanalyze\nsetboard 7k/8/8/8/8/8/8/KQ6 w - -\n",
         22, "7k/8/8/8/8/8/8/KQ6 w - -\n"},
        // Two moves, one taken back: Black to move after 1. e4.
        {"moves and undo", "new\nforce\nanalyze\ne2e4\nd7d5\nundo\n", 20,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"},
    };
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VyrRun run = runVyr({"xboard"}, handshake + c.input + ".\nexit\nfen\nquit\n", {smallIni});
        EXPECT_EQ(run.exitStatus, 0);
        const std::size_t status = run.output.find("stat01: ");
        ASSERT_NE(status, std::string::npos) << run.output;
        std::istringstream fields(run.output.substr(status + 8));
        long long centiseconds = -1, nodes = -1, depth = -1, left = -1, total = -1;
        ASSERT_TRUE(fields >> centiseconds >> nodes >> depth >> left >> total) << run.output;
        EXPECT_EQ(total, c.rootMoves);
        EXPECT_LE(left, total);
        // The same poll reads `.` and `exit`: the search stops without a line for its broken-off iteration,
        // which would reach the GUI as if it were about what follows, and nothing more is searched.
        const std::size_t statusEnd = run.output.find('\n', status) + 1;
        EXPECT_EQ(run.output.substr(statusEnd), c.finalBoard) << run.output;
        EXPECT_EQ(run.output.find("move "), std::string::npos) << run.output;  // analysis plays nothing
    }
}

// The search's thinking keeps coming until the input says otherwise; quit and the end of input both end the
// session at once.
TEST(AnalysisDialogue, QuitOrTheEndOfInputEndsIt) {
    for (const char* tail : {"analyze\n", "analyze\nquit\ne2e4\n"}) {
        SCOPED_TRACE(tail);
        const VyrRun run = runVyr({"xboard"}, handshake + tail, {smallIni});
        EXPECT_EQ(run.exitStatus, 0);
        const std::vector<std::string> lines = outputLines(run.output);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return isThinkingLine(l, 1); }))
            << run.output;
        EXPECT_EQ(run.output.find("illegal"), std::string::npos) << run.output;
    }
}

// A ping during the analysis is answered at once and the search goes on: deeper lines follow the pong.
TEST(AnalysisDialogue, PingIsAnsweredWhileAnalysing) {
    VyrSession session({"xboard"}, {smallIni});
    session.send(handshake + "new\nforce\nanalyze\n");
    ASSERT_TRUE(session.await("\n 3 ")) << session.output();
    session.send("ping 7\n");
    ASSERT_TRUE(session.await("pong 7")) << session.output();  // its line end starts the next line's pattern
    // The next iteration's line comes after the pong.
    int depth = 0;
    for (const std::string& line : outputLines(session.output().substr(0, session.output().find("pong 7\n"))))
        if (isThinkingLine(line)) depth = std::stoi(line);
    const std::string next = std::to_string(depth + 1);
    ASSERT_TRUE(session.await("\n" + std::string(next.size() < 2 ? " " : "") + next + " ", 60)) << session.output();
    // Once the analysis has stopped by itself (sd), a ping starts no new search.
    session.send("exit\nsd 2\nanalyze\n");
    ASSERT_TRUE(session.await("\n 2 ")) << session.output();
    session.send("ping 8\nexit\nquit\n");
    const VyrRun run = session.finish();
    EXPECT_EQ(run.exitStatus, 0);
    const std::string tail = run.output.substr(run.output.find("pong 8\n"));
    EXPECT_EQ(tail, "pong 8\n") << run.output;
}

// A depth set by sd ends the analysis's search; the analysis then waits for the next line.
TEST(AnalysisDialogue, SdLimitsTheDepth) {
    const VyrRun run = runVyr({"xboard"}, handshake + "sd 3\nanalyze\n.\nexit\nquit\n", {smallIni});
    EXPECT_EQ(run.exitStatus, 0);
    const std::vector<std::string> lines = outputLines(run.output);
    const auto deepest = [&](int depth) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return isThinkingLine(l, depth); });
    };
    EXPECT_TRUE(deepest(3)) << run.output;
    EXPECT_FALSE(deepest(4)) << run.output;
}

}  // namespace
