// The engine's turn through the real binary: its move lines, the end of the game, resignation, and the
// search commands. The thinking lines (their times vary) are left out of the comparisons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "driver/dialogue.h"
#include "movegen/movegen.h"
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
    EXPECT_EQ(reply("classic on\neval\n"), "0\n");  // the hand-written evaluation is symmetric
    EXPECT_EQ(reply("option UseNNUE=0\neval\n"), "0\n");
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

namespace {

std::string asLines(const std::string& moves) {
    std::string lines;
    std::istringstream words(moves);
    for (std::string move; words >> move;) lines += move + "\n";
    return lines;
}

// Once the engine scored a mate it did not have, announced it, and from then on waited for a move that never
// came. The game as a GUI plays it: the clock, the engine's three moves and the opponent's replies.
TEST(EngineTurnDialogue, AWonGameThatOnceHungEndsInMate) {
    const std::string moves =
        "e2e4 e7e6 d2d4 d7d5 e4d5 e6d5 g1f3 f8b4 b1c3 g8f6 a2a3 b4c3 b2c3 e8g8 f1d3 f8e8 d3e2 d8e7 c1e3 f6g4 "
        "e3g5 f7f6 g5f4 a7a5 h2h3 g4h6 g2g4 h6f7 f4e3 f6f5 d1d3 b8c6 g4f5 f7d6 f5f6 e7f6 a1b1 c8f5 d3d1 d6e4 "
        "b1b3 a5a4 b3b7 e4c3 d1d2 c3e2 d2e2 c6d8 b7c7 f5e4 h1g1 d8e6 c7d7 e4f3 e2d2 a8b8 d2c1 f6f5 g1g3 e8c8 "
        "e1d2 f3e4 c1a1 e4c2 a1f1 b8b1 f1b1 c2b1 d7b7 f5d3 d2e1 c8c2 b7b8 e6f8 b8f8 g8f8 g3f3 f8g8 e3d2 d3f3 "
        "h3h4";
    const VyrRun run = runVyr({"xboard"}, "xboard\nnew\neasy\nlevel 40 1 0\nforce\n" + asLines(moves) +
                                              "go\nf2f4\ne1f1\nfen\nquit\n",
                              {smallIni});
    const std::string finalFen = "6k1/6pp/8/3p4/p2P1P1P/P7/3q4/1br2K2 w - -";
    EXPECT_EQ(withoutThinking(run.output), "\nmove f3d3\nmove d3d2\nmove c2c1\n0-1 {Black mates}\n" + finalFen + "\n");
    startForTests();
    setPosition(finalFen.c_str());
    EXPECT_TRUE(inCheck() && !hasLegalMove());  // the board shows the mate the engine announced
}

// Three games lost by that silence, each replayed up to the position where the engine's move never came,
// one after another in one process: each ends in the mate in one the engine has there.
TEST(EngineTurnDialogue, TheGamesThatHungEndInMateInOneProcess) {
    const char* games[] = {
        "d2d4 g8f6 c2c4 e7e6 g1f3 d7d5 b1c3 f8e7 c1f4 e8g8 e2e3 b8d7 c4c5 f6h5 f1e2 c7c6 e1g1 h5f4 e3f4 b7b6 "
        "b2b4 a7a5 a2a3 a5b4 a3b4 a8a1 d1a1 d8c7 a1c1 f7f6 c3a4 b6c5 a4c5 e7c5 d4c5 e6e5 b4b5 c6b5 c5c6 d7b6 "
        "f4e5 f6e5 e2b5 c8g4 f3d2 b6c8 c1c5 f8d8 f1a1 g4h5 a1a8 h5f7 b5a6 d8e8 a6c8 e8c8 a8c8 c7c8 c6c7 f7e6 "
        "d2f3 c8a6 h2h4 h7h6 g1h2 a6c4 c5d6 c4f4 g2g3 f4f5 h2g2 g8h7 f3e5 f5e4 e5f3 e6g4 d6f8 e4c4 f8e7 c4d3 "
        "e7e3 d3c2 e3e5 g4c8 f3d4 c2c3 e5f4 c3b4 g2h2 b4e7 f4c1 e7f6 c1d2 f6e5 d2c3 e5d6 h2g1 h7g8 g1g2 d6e7 "
        "d4b5 e7e4 g2h2 e4f5 c3c5 c8e6 b5d6 f5f8 f2f4 g7g6 h4h5 g6h5 f4f5 e6d7 c5d5 g8h7 d5e5 h5h4 g3h4 h6h5 "
        "f5f6 d7g4 c7c8q g4c8 e5h5 f8h6 h5f7 h7h8 f7e8 h8h7 e8e7 h7g8 f6f7 g8h8 e7d8 h6f8 d8f8 h8h7 f8g8 h7h6 "
        "f7f8q h6h5 d6c8 h5h4",
        "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4 f8b4 c2c3 b4c5 c1e3 c5b6 d4f5 b6e3 f5e3 g8f6 f1c4 e8g8 b1d2 d7d6 "
        "e1g1 c6e5 d1b3 c7c6 c4e2 d8a5 a2a4 f8e8 a1b1 a5c5 c3c4 e5g6 e2f3 g6h4 f3e2 f6e4 d2e4 e8e4 b1d1 a8b8 "
        "b3d3 e4e6 b2b4 c5g5 g2g3 e6e8 d3d6 c8h3 f1e1 b8d8 d6c7 d8c8 c7a5 g5a5 b4a5 h4g6 d1b1 c8b8 b1b4 e8e5 "
        "e2f3 e5a5 f3c6 g6e5 c6e4 b7b6 b4b5 h3d7 b5a5 b6a5 e1d1 d7e6 c4c5 g8f8 c5c6 b8b4 e4g2 e5g4 g2d5 e6c8 "
        "e3c4 f8e7 d5f7 g4h6 d1e1 e7f6 f7d5 h6f5 e1e8 f5e7 e8f8 f6g5 h2h4 g5h6 d5f7 c8a6 c4e5 g7g6 f8e8 e7f5 "
        "e8a8 b4e4 a8a7 e4e5 a7a6 f5e7 f7c4 e5c5 c4b5 h6g7 g1g2 g7f7 a6a5 e7c6 a5a6 c6d4 a6a7 f7f6 b5f1 h7h6 "
        "a4a5 d4e6 a5a6 c5a5 a7b7 a5a4 f1b5 a4a3 b7b6 f6e5 b5c4 e6f8 h4h5 g6h5 b6h6 f8d7 h6h5 e5d4 c4f1 d7f6 "
        "h5h4 d4c5 h4c4 c5d6 c4f4 d6e5 f1e2 f6d5 f4f7 d5c3 f7f3 e5d4 g3g4 a3b3 g4g5 b3a3 g5g6 a3a5 f3d3 d4e5 "
        "g6g7 c3e2 g7g8q e2f4 g2h2 f4d3 g8g5 e5e6 g5a5 e6d6 a6a7 d3e5 a7a8q e5g4 h2g3 g4f6 a5b6 d6e5 a8a1 e5e4 "
        "a1d4 e4f5 d4f6 f5e4",
        "d2d4 g8f6 c2c4 g7g6 b1c3 d7d5 c4d5 f6d5 c3a4 d5b6 e2e4 e7e5 a4b6 a7b6 d4d5 c7c6 g1f3 f8c5 f1c4 b6b5 "
        "c4b3 c8g4 h2h3 c5b4 e1f1 g4f3 d1f3 c6c5 f1e2 c5c4 b3c2 b4c5 c1h6 c5d4 h6g7 h8g8 g7f6 d8b6 h1b1 b8d7 "
        "f6g5 f7f6 g5d2 b5b4 e2f1 e8f7 g2g3 b6c5 f1g2 b7b6 f3g4 d7f8 g4h4 h7h5 d2e1 g8h8 g3g4 g6g5 h4g3 h5g4 "
        "g3g4 h8h4 g4f3 f8g6 g2g1 g6f4 a2a3 c5c8 a3b4 a8a1 b1a1 h4h3 a1a7 f7g6 a7a8 c8a8 f3g4 a8a1 c2d1 a1b1 "
        "g4f5 g6g7 f5h3 f4h3 g1h2 b1d1 h2h3 d1e1 h3g2 e1f2 g2h3 f2f3 h3h2 g5g4 b2b3 f3f2 h2h1",
    };
    std::string input = "xboard\n";
    for (const char* game : games) input += "new\neasy\nlevel 40 1 0\nforce\n" + asLines(game) + "go\n";
    input += "quit\n";
    const VyrRun run = runVyr({"xboard"}, input, {smallIni});
    EXPECT_EQ(withoutThinking(run.output),
              "\nmove f8h6\n1-0 {White mates}\nmove b6d4\n1-0 {White mates}\nmove f2g1\n0-1 {Black mates}\n");
}

}  // namespace
