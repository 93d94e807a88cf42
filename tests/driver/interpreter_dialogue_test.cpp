// The interpreter's answers through the real binary, byte for byte: commands that need no position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

struct ReplyCase {
    std::string input;
    std::string expected;
};

void expectReplies(const ReplyCase* begin, const ReplyCase* end) {
    for (const ReplyCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->input);
        EXPECT_EQ(reply(c->input), c->expected);
    }
}

const std::string helpText =
    "help - displays this list\n"
    "new - game\n"
    "black - computer plays black\n"
    "white - computer plays white\n"
    "go - computer plays side to move\n"
    "force - computer off\n"
    "bye - quit program\n"
    "quit - quit program\n"
    "display - board\n"
    "hint - gives idea of best move\n"
    "list - legal moves\n"
    "say - displays board after each turn with extra search info\n"
    "nosay - stop output of board and extra info\n"
    "undo - take back one move\n"
    "remove - go back 1 full turn [2 moves]\n"
    "st m - set milliseconds for VYR to 'think'\n"
    "sd d - set 'moves ahead' VYR should search\n"
    "setboard fen - set board to FEN string\n"
    "fen - display fen string\n"
    "flip - exchange positions\n"
    "phash kbytes - set pawn hash\n"
    "hash kbytes - set hash size\n"
    "classic on|off - the original full-width search\n"
    "trace - the evaluation term by term\n";

TEST(InterpreterDialogue, HelpInConsoleMode) {
    VyrRun run = runVyr({}, "help\nquit\n", {smallIni});
    EXPECT_EQ(run.output, banner + helpText);
    EXPECT_EQ(run.exitStatus, 0);
}

// The trace: the network's value on its first line, the hand-written terms, and as its last line the
// number `eval` prints: the network's when it is in use (the default), the terms' total when it is not.
// Over UCI `eval` prints the same.
TEST(InterpreterDialogue, TraceEndsWithTheEvaluation) {
    const std::string fen = "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BPP1N2/PP3PPP/RNBQR1K1 b - -";
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "hand-written");
        const std::string setting = network ? "" : "option UseNNUE=0\n";
        const VyrRun console = runVyr({}, setting + "setboard " + fen + "\ntrace\neval\nquit\n", {smallIni});
        const std::vector<std::string> lines = outputLines(console.output);
        ASSERT_GE(lines.size(), 18u) << console.output;
        const std::string value = lines.back();
        EXPECT_EQ(lines[lines.size() - 2], value) << console.output;  // trace's last line, then eval's
        const std::string first = lines[lines.size() - 18];
        EXPECT_TRUE(matchesPattern(first, network ? "Network: # (in use)" : "Network: # (not in use)"))
            << console.output;
        if (network) {
            EXPECT_EQ(first, "Network: " + value + " (in use)") << console.output;
        }
        EXPECT_EQ(lines[lines.size() - 17].rfind("Term ", 0), 0u) << console.output;
        EXPECT_EQ(lines[lines.size() - 4].rfind("Total ", 0), 0u) << console.output;
        EXPECT_TRUE(matchesPattern(lines[lines.size() - 3], "Black to move: #")) << console.output;
        if (!network) {
            EXPECT_EQ(lines[lines.size() - 3], "Black to move: " + value) << console.output;
        }

        const std::string uciSetting = network ? "" : "setoption name UseNNUE value false\n";
        const VyrRun uci = runVyr({"uci"}, uciSetting + "position fen " + fen + "\neval\n", {smallIni});
        EXPECT_NE(uci.output.find("\n" + value + "\n"), std::string::npos) << uci.output;
        EXPECT_NE(uci.output.find(first + "\n"), std::string::npos) << uci.output;
    }
}

TEST(InterpreterDialogue, XboardHandshake) {
    const std::string features = xboardFeatures;
    const ReplyCase cases[] = {
        {"xboard\n", "\n"},
        {"xboard\nprotover 2\n", "\n" + features},
        {"protover\n", features},
        {"protover two\n", features},
        {"protover 99999999999999999999\n", features},
        {"xboard extra words\n", "\n"},
    };
    expectReplies(std::begin(cases), std::end(cases));
}

TEST(InterpreterDialogue, UnknownCommands) {
    const std::string unknown = "unkown command\n";
    const ReplyCase cases[] = {
        // Protocol commands the engine has no entry for.
        {"ping 1\n", unknown},
        {"result 1-0 {White mates}\n", unknown},
        {"draw\n", unknown},
        {"accepted setboard\n", unknown},
        // Words are matched whole and case-sensitively.
        {"HELP\n", unknown},
        {"helpme\n", unknown},
        {"hel\n", unknown},
        // A move must begin at the line's first character.
        {"  e2e4\n", unknown},
        {"\te2e4\n", unknown},
        {"e2\n", unknown},
        {"i2i4\n", unknown},
        {"e9e4\n", unknown},
        {"e2-e4\n", unknown},
        // The batch commands are whole words too.
        {"runsuites wac\n", unknown},
        {"evalsuit wac\n", unknown},
        {"Play 2\n", unknown},
        {"ping 1\nping 2\n", unknown + unknown},
    };
    expectReplies(std::begin(cases), std::end(cases));
}

TEST(InterpreterDialogue, SilentAndIgnoredLines) {
    const char* inputs[] = {
        "\n", "   \n", "\t \r\n", "\r\n",
        "post\n", "nopost\n", "computer\n", "hard\n", "easy\n", "random\n", "force\n", "book\n", "nobook\n",
        "nosay\n", "st 5\n", "sd 4\n", "level 40 5 0\n", "level 40 0:30 0\n", "time 100\n", "otim 100\n",
        "st\n", "sd\n", "time\n", "otim\n", "level\n", "level 40\n",
        // Huge numbers saturate instead of overflowing.
        "st 99999999999999999999\n", "time -99999999999999999999\n", "sd -2147483648\n",
        "level 2147483647 2147483647 2147483647\n",
        // Leading blanks before a command word are allowed, and so is a Windows line end.
        "  force\n", "force\r\n",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_EQ(reply(input), "");
    }
}

TEST(InterpreterDialogue, QuitAndByeEndTheSession) {
    const ReplyCase cases[] = {
        {"quit\nxboard\n", ""},
        {"bye\nxboard\n", ""},
        {"xboard\nquit extra\nxboard\n", "\n"},
    };
    expectReplies(std::begin(cases), std::end(cases));
}

TEST(InterpreterDialogue, HashSizesInKilobytes) {
    const std::string refused = "enter size in Kbytes from 16 to 262144\n";
    const ReplyCase cases[] = {
        {"hash 16\n", "main hash set to 1023 entries\n"},
        {"hash 100\n", "main hash set to 4095 entries\n"},
        {"hash 1024\n", "main hash set to 65535 entries\n"},
        {"hash 1025\n", "main hash set to 65535 entries\n"},
        {"hash 2047\n", "main hash set to 65535 entries\n"},
        {"phash 16\n", "pawn hash set to 1023 entries\n"},
        {"phash 100\n", "pawn hash set to 4095 entries\n"},
        {"phash 1024\n", "pawn hash set to 65535 entries\n"},
        {"hash 15\n", refused},
        {"hash 262145\n", refused},
        {"hash -16\n", refused},
        {"hash 0\n", refused},
        {"hash\n", refused},
        {"hash many\n", refused},
        {"hash 99999999999999999999\n", refused},
        {"hash 4294967312\n", refused},  // 2^32 + 16 must not wrap to 16
        {"phash 15\n", refused},
        {"phash 262145\n", refused},
        {"phash\n", refused},
        {"hash 16\nhash 100\nphash 32\n", "main hash set to 1023 entries\nmain hash set to 4095 entries\n"
                                          "pawn hash set to 2047 entries\n"},
    };
    expectReplies(std::begin(cases), std::end(cases));
}

TEST(InterpreterDialogue, PerftDepthOutOfRangeRunsNothing) {
    const std::string refused = "enter depth from 0 to 20\n";
    const ReplyCase cases[] = {
        {"perft\n", refused},
        {"perft -1\n", refused},
        {"perft 21\n", refused},
        {"perft deep\n", refused},
        {"perft 99999999999999999999\n", refused},
    };
    expectReplies(std::begin(cases), std::end(cases));
}

// Input lines hold at most 255 bytes with their line end; a longer line comes in pieces, each one a line.
TEST(InterpreterDialogue, LongLinesAreReadInPieces) {
    const std::string unknown = "unkown command\n";
    const ReplyCase cases[] = {
        {std::string(254, 'x') + "\n", unknown},
        {std::string(256, 'x') + "\n", unknown + unknown},
        {std::string(600, 'x') + "\n", unknown + unknown + unknown},
        // The second piece starts with the command word.
        {std::string(255, ' ') + "xboard\n", "\n"},
        {std::string(100000, ' ') + "\n", ""},
    };
    expectReplies(std::begin(cases), std::end(cases));
}

}  // namespace
