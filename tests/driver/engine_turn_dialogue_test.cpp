// The engine's turn through the real binary: its move lines, the end of the game, resignation, and the
// search commands. The thinking lines (their times vary) are left out of the comparisons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

// The output without the thinking lines "%2d %5d %6d %9ld ...".
std::string withoutThinking(const std::string& output) {
    std::istringstream in(output);
    std::string kept;
    ThinkingLine parts;
    for (std::string line; std::getline(in, line);) {
        if (!parseThinkingLine(line, parts)) kept += line + "\n";
    }
    return kept;
}

struct TurnCase {
    const char* name;
    std::string input;
    std::string expected;  // without the thinking lines
};

TEST(EngineTurnDialogue, MovesAndTheEndOfTheGame) {
    const TurnCase cases[] = {
        {"the engine mates", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nsd 3\ngo\n", "move a1a8\n1-0 {White mates}\n"},
        {"the engine is mated", "setboard k7/1Q6/1K6/8/8/8/8/8 b - -\ngo\n", "1-0 {White mates}\n"},
        {"the engine is mated as white", "setboard K7/1q6/1k6/8/8/8/8/8 w - -\ngo\n", "0-1 {Black mates}\n"},
        {"stalemate", "setboard k7/2Q5/1K6/8/8/8/8/8 b - -\ngo\n", "1/2-1/2 {Stalemate}\n"},
        // After a finished game the engine waits: the next command is answered as usual.
        {"silent after the end", "setboard k7/1Q6/1K6/8/8/8/8/8 b - -\ngo\nfen\n",
         "1-0 {White mates}\nk7/1Q6/1K6/8/8/8/8/8 b - -\n"},
        // A promotion goes out with its lower-case letter, in the move line and in the hint.
        {"promotion", "setboard 1r5k/P7/8/8/8/8/8/K7 w - -\nsd 3\nhint\ngo\n", "Hint: a7b8q\nmove a7b8q\n"},
        // Hopeless with the opponent's clock known: resign, without a move.
        {"resign", "setboard k7/8/8/8/8/8/qr6/7K w - -\notim 100\nsd 2\ngo\n", "0-1 {White resigns}\n"},
        {"resign as black", "setboard 7k/QR6/8/8/8/8/8/K7 b - -\notim 100\nsd 2\ngo\n", "1-0 {Black resigns}\n"},
        // Without otim the engine never resigns: it plays on.
        {"no otim", "setboard k7/8/8/8/8/8/qr6/7K w - -\nsd 2\ngo\nforce\n", "move h1g1\n"},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withoutThinking(reply(c.input)), c.expected);
    }
}

// sd 0 still searches one iteration and announces a legal move: the pinned knight cannot take the queen,
// so only the king moves.
TEST(EngineTurnDialogue, DepthZeroStillPlaysALegalMove) {
    const std::string moves =
        withoutThinking(reply("setboard 4r1k1/8/8/6q1/4N3/8/8/4K3 w - -\nsd 0\ngo\nforce\n"));
    EXPECT_TRUE(moves == "move e1d1\n" || moves == "move e1d2\n" || moves == "move e1e2\n" ||
                moves == "move e1f1\n" || moves == "move e1f2\n")
        << moves;
}

TEST(EngineTurnDialogue, NewGameUnderXboardClocks) {
    // The GUI's side of a game start: the engine plays Black and answers White's first move at once.
    const VyrRun run = runVyr({"xboard"}, "xboard\nprotover 2\nnew\nnobook\nlevel 40 5 0\ntime 3000\notim 3000\ne2e4\n",
                              {smallIni});
    EXPECT_EQ(run.exitStatus, 0);
    const std::string moves = withoutThinking(run.output);
    EXPECT_TRUE(matchesPattern(moves, "\n" + xboardFeatures + "move ~\n")) << moves;
    EXPECT_EQ(moves.size(), ("\n" + xboardFeatures + "move e7e5\n").size()) << moves;
    // The log holds the new-game marker and the search's time budget and record.
    const std::string log = readRunFile(run, "log.txt");
    EXPECT_EQ(log.find("\n**** NEW GAME ****\n"), 0u) << log;
    EXPECT_NE(log.find("max_time = 29250 reg_time = 750 ovr_time = 14625 opponents time = 30000 "
                       "moves_remaining = 79\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"), std::string::npos) << log;
}

TEST(EngineTurnDialogue, TheLineThatStoppedTheSearchIsReadAfterwards) {
    // A long think is cut short by the waiting line, which is then executed as a command.
    const VyrRun run = runVyr({"xboard"}, "nobook\nst 30\ngo\nfen\n", {smallIni}, 10);
    const std::string moves = withoutThinking(run.output);
    EXPECT_TRUE(matchesPattern(moves, "move ~\n~ b KQkq -\n")) << moves;
}

TEST(EngineTurnDialogue, SearchCommands) {
    EXPECT_EQ(reply("eval\n"), "0\n");
    EXPECT_EQ(reply("setboard 4k3/8/8/8/8/8/8/R3K3 b - -\neval\n").substr(0, 1), "-");
    // search prints its value and the deepest ply the quiescence search reached.
    EXPECT_TRUE(matchesPattern(reply("search 3\n"), "#\n#\n"));
    EXPECT_EQ(reply("setboard k7/1Q6/1K6/8/8/8/8/8 b - -\nsearch 3\n"), "-10000\n0\n");
    // analyze thinks aloud and plays nothing; the position stays.
    const std::string analysis = reply("sd 3\nanalyze\nfen\n");
    EXPECT_EQ(withoutThinking(analysis), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
    EXPECT_NE(analysis, withoutThinking(analysis));
    // No hint when there is no move.
    EXPECT_EQ(reply("setboard k7/2Q5/1K6/8/8/8/8/8 b - -\nhint\n"), "");
}

}  // namespace
