// xboard's analysis mode through the real binary: it searches until `exit`, follows the moves, `undo` and
// `setboard` that arrive meanwhile, answers `.` with a status line, and never plays a move. The console's
// `analyze` (no xboard handshake) stays one search under st and sd; the engine-turn dialogues check that.
#include <gtest/gtest.h>

#include <regex>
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
        std::smatch status;
        ASSERT_TRUE(std::regex_search(run.output, status, std::regex("stat01: (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) ")))
            << run.output;
        EXPECT_EQ(std::stoi(status[5]), c.rootMoves);
        EXPECT_LE(std::stoi(status[4]), c.rootMoves);  // moves left of the total
        // The same poll reads `.` and `exit`: the search stops without a line for its broken-off iteration,
        // which would reach the GUI as if it were about what follows, and nothing more is searched.
        const std::size_t statusEnd = run.output.find('\n', status.position(0)) + 1;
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
        EXPECT_TRUE(std::regex_search(run.output, std::regex("\n +1 +-?\\d+ +\\d+ +\\d+ +\\S"))) << run.output;
        EXPECT_EQ(run.output.find("illegal"), std::string::npos) << run.output;
    }
}

// A depth set by sd ends the analysis's search; the analysis then waits for the next line.
TEST(AnalysisDialogue, SdLimitsTheDepth) {
    const VyrRun run = runVyr({"xboard"}, handshake + "sd 3\nanalyze\n.\nexit\nquit\n", {smallIni});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\n +3 +-?\\d+ +\\d+ +\\d+ +\\S")));
    EXPECT_FALSE(std::regex_search(run.output, std::regex("\n +4 +-?\\d+ +\\d+ +\\d+ +\\S"))) << run.output;
}

}  // namespace
