// SPDX-License-Identifier: GPL-3.0-or-later
// Commands that set up, change and show the position, through the real binary, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";
const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n";

struct ReplyCase {
    std::string input;
    std::string expected;
};

void expectReplies(const std::vector<ReplyCase>& cases) {
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(reply(c.input), c.expected);
    }
}

TEST(BoardCommandsDialogue, MovesUndoRemoveAndNew) {
    expectReplies({
        {"fen\n", startFen},
        {"e2e4\nfen\n", afterE4},
        {"e2e4\ne7e5\ng1f3\nfen\n", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -\n"},
        // Only the first four characters (five for a promotion) are the move.
        {"e2e4 and more words\nfen\n", afterE4},
        {"undo\nfen\n", startFen},
        {"e2e4\nundo\nfen\n", startFen},
        {"e2e4\ne7e5\nundo\nundo\nundo\nfen\n", startFen},
        {"e2e4\nremove\nfen\n", afterE4},
        {"e2e4\ne7e5\nremove\nfen\n", startFen},
        {"e2e4\ne7e5\ng1f3\nremove\nfen\n", afterE4},
        // After undo the root list is the mover's again.
        {"e2e4\nundo\nd2d4\nfen\n", "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -\n"},
        // new sets up the start position; force keeps the engine from taking Black's turn.
        {"e2e4\nnew\nfen\n", startFen},
        {"new\nforce\ne2e4\nfen\n", afterE4},
    });
}

TEST(BoardCommandsDialogue, IllegalMovesAreEchoedWithTheirLine) {
    const std::string checkFen = "setboard 4k3/8/8/8/8/8/3r4/4K3 w - -\n";
    const std::string promotionFen = "setboard 7k/4P3/8/8/8/8/8/K7 w - -\n";
    expectReplies({
        {"e2e5\nfen\n", "illegal move: e2e5\n" + startFen},
        {"e2e5", "illegal move: e2e5"},  // the line's own end, or none at the end of input
        {"e2e5 please\n", "illegal move: e2e5 please\n"},
        {"e2e4\ne2e4\n", "illegal move: e2e4\n"},
        {"e7e5\n", "illegal move: e7e5\n"},
        // Pseudo-legal, but the king would stand in check: makeMove refuses it.
        {checkFen + "e1d1\nfen\n", "illegal move: e1d1\n4k3/8/8/8/8/8/3r4/4K3 w - -\n"},
        {checkFen + "e1f1\nfen\n", "4k3/8/8/8/8/8/3r4/5K2 b - -\n"},
        // A promotion needs its piece letter, in either case.
        {promotionFen + "e7e8\nfen\n", "illegal move: e7e8\n7k/4P3/8/8/8/8/8/K7 w - -\n"},
        {promotionFen + "e7e8q\nfen\n", "4Q2k/8/8/8/8/8/8/K7 b - -\n"},
        {promotionFen + "e7e8R\nfen\n", "4R2k/8/8/8/8/8/8/K7 b - -\n"},
        {promotionFen + "e7e8b\nfen\n", "4B2k/8/8/8/8/8/8/K7 b - -\n"},
        {promotionFen + "e7e8k\n", "illegal move: e7e8k\n"},
    });
}

// Castling may also be typed by its name, with letters or zeros.
TEST(BoardCommandsDialogue, CastlingTypedAsOO) {
    const std::string castles = "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq -\nforce\n";
    expectReplies({
        {castles + "O-O\nfen\n", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -\n"},
        {castles + "O-O-O\nO-O\nfen\n", "r4rk1/8/8/8/8/8/8/2KR3R w - -\n"},
        {castles + "0-0-0\nfen\n", "r3k2r/8/8/8/8/8/8/2KR3R b kq -\n"},
        {"setboard r3k2r/8/8/8/8/8/8/R3K2R w Qkq -\nforce\nO-O\n", "illegal move: O-O\n"},
    });
}

TEST(BoardCommandsDialogue, SetboardFlipAndSideToMove) {
    expectReplies({
        {"setboard 8/8/8/8/8/8/8/K6k b - - 12 40\nfen\n", "8/8/8/8/8/8/8/K6k b - -\n"},
        {"setboard   r3k2r/8/8/8/8/8/8/R3K2R   w   KQkq   -\nfen\n", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -\n"},
        {"setboard 8/8/8/8/8/8/8/K6k b\nfen\n", "8/8/8/8/8/8/8/K6k b - -\n"},
        {"e2e4\nflip\nfen\n", "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"},
        {"setboard r3k3/8/8/8/8/8/8/4K2R w Kq -\nflip\nfen\n", "4k2r/8/8/8/8/8/8/R3K3 b Qk -\n"},
        // flip rebuilds the list the moves are looked up in: the mirrored side's moves, not the old ones.
        {"e2e4\nflip\nd2d4\nfen\n", "rnbqkbnr/pppp1ppp/8/4p3/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -\n"},
        {"e2e4\nflip\ne7e6\n", "illegal move: e7e6\n"},
        // black and white set the side to move and rebuild the list the moves are looked up in.
        {"black\nforce\ne7e5\nfen\n", "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"},
        {"black\nforce\ne2e4\n", "illegal move: e2e4\n"},
        {"e2e4\nwhite\nforce\nd2d4\nfen\n", "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq -\n"},
        // The side in check cannot be left not to move: its king could be taken. The engine takes the
        // colour named all the same, finds itself mated and says so.
        {"setboard 4k3/4Q3/4K3/8/8/8/8/8 b - -\nwhite\nfen\n",
         "illegal position: the side not to move is in check\n1-0 {White mates}\n4k3/4Q3/4K3/8/8/8/8/8 b - -\n"},
        // A text that is no position is refused and the old position stays.
        {"setboard 8/8/8/8/8/8/8/K7 w - -\nfen\n", "illegal position: no black king\n" + startFen},
    });
}

// A game longer than the undo stack drops its oldest moves instead of running off the stack's end, and
// undo stops where the kept history stops.
TEST(BoardCommandsDialogue, LongGameStaysWithinTheUndoStack) {
    std::string input;
    for (int cycle = 0; cycle < 200; ++cycle) input += "g1f3\ng8f6\nf3g1\nf6g8\n";
    input += "fen\n";
    for (int i = 0; i < 900; ++i) input += "undo\n";
    input += "fen\n";
    const std::string cycle[] = {
        startFen,
        "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -\n",
        "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -\n",
        "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -\n",
    };
    VyrRun run = runVyr({"xboard"}, input, {smallIni});
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(run.output.substr(0, startFen.size()), startFen);
    std::string last = run.output.substr(startFen.size());
    EXPECT_NE(std::find(std::begin(cycle), std::end(cycle), last), std::end(cycle)) << last;
}

std::vector<std::uint64_t> numbers(const std::string& text) {
    std::vector<std::uint64_t> result;
    std::istringstream in(text);
    for (std::uint64_t value = 0; in >> value;) result.push_back(value);
    return result;
}

TEST(BoardCommandsDialogue, ZobristIsComplementedOnlyWhenTheSideChanges) {
    std::vector<std::uint64_t> keys =
        numbers(reply("zobrist\nwhite\nzobrist\nblack\nzobrist\nblack\nzobrist\nwhite\nzobrist\n"));
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[1], keys[0]);   // white with White to move
    EXPECT_EQ(keys[2], ~keys[1]);  // black: the side changes
    EXPECT_EQ(keys[3], keys[2]);   // black again
    EXPECT_EQ(keys[4], ~keys[3]);  // and back
    EXPECT_EQ(keys[4], keys[0]);
}

TEST(BoardCommandsDialogue, HistoryShowsTheStateBeforeEachMove) {
    std::string output = reply("zobrist\ng1f3\nzobrist\ng8f6\nphist\n");
    std::vector<std::uint64_t> keys = numbers(output);
    ASSERT_GE(keys.size(), 2u);
    std::string k0 = std::to_string(keys[0]);
    std::string k1 = std::to_string(keys[1]);
    EXPECT_EQ(output, k0 + "\n" + k1 + "\n1\t" + k0 + "\t0\t15\t0\n2\t" + k1 + "\t1\t15\t0\n");
}

TEST(BoardCommandsDialogue, PerftPrintsCountTimeAndRate) {
    const struct {
        const char* input;
        std::uint64_t count;
    } cases[] = {{"perft 3\n", 8902}, {"perft 0\n", 1}, {"perft 1\n", 20}, {"e2e4\nperft 2\n", 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string output = reply(c.input);
        std::vector<std::uint64_t> figures = numbers(output);
        ASSERT_EQ(figures.size(), 3u) << output;
        EXPECT_EQ(output, std::to_string(figures[0]) + " " + std::to_string(figures[1]) + " " +
                              std::to_string(figures[2]) + "\n");
        EXPECT_EQ(figures[0], c.count);
        EXPECT_LE(figures[2], c.count);  // count per millisecond, one at the least
        EXPECT_GE(figures[2], 1u);
    }
    // perft leaves the position as it was.
    std::string output = reply("perft 2\nfen\n");
    EXPECT_EQ(output.substr(output.find('\n') + 1), startFen);
}

// The display as drawn from eight ranks (8 to 1, '.' for an empty square): code-page-437 shading bytes,
// raw on a pipe.
std::string expectedDisplay(const std::vector<std::string>& ranks) {
    std::string out = "\n    a    b    c    d    e    f    g    h               WHITE\tBLACK\n";
    for (int row = 0; row < 8; ++row) {
        char digit = static_cast<char>('8' - row);
        std::string pieces = std::string(1, digit) + " ";
        std::string colours = "  ";
        for (int file = 0; file < 8; ++file) {
            char shade = (row + file) % 2 == 0 ? '\xB1' : '\xB2';
            char piece = ranks[row][file];
            bool empty = piece == '.';
            char letter = empty ? shade : static_cast<char>(std::toupper(static_cast<unsigned char>(piece)));
            char mark = empty ? shade : (std::isupper(static_cast<unsigned char>(piece)) ? '\xFF' : '\xDB');
            pieces += std::string(2, shade) + letter + std::string(2, shade);
            colours += std::string(2, shade) + mark + std::string(2, shade);
        }
        out += pieces + " " + digit + " \n" + colours + "\n";
    }
    return out + "    a    b    c    d    e    f    g    h \n";
}

TEST(BoardCommandsDialogue, DisplayDrawsTheBoardWithShadingBytes) {
    const std::vector<std::string> start = {"rnbqkbnr", "pppppppp", "........", "........",
                                            "........", "........", "PPPPPPPP", "RNBQKBNR"};
    const std::vector<std::string> open = {"rnbqkbnr", "pppp.ppp", "........", "....p...",
                                           "....P...", ".....N..", "PPPP.PPP", "RNBQKB.R"};
    EXPECT_EQ(reply("display\n"), expectedDisplay(start));
    EXPECT_EQ(reply("e2e4\ne7e5\ng1f3\ndisplay\n"), expectedDisplay(open));
    // say shows the board before every line read, until nosay.
    EXPECT_EQ(reply("say\nxboard\nnosay\nxboard\n"), expectedDisplay(start) + "\n" + expectedDisplay(start) + "\n");
}

// Runs vyr xboard on a raw pseudo-terminal (no echo, no line-end translation) under the given locale.
std::string runOnTerminal(const char* locale, const std::string& input) {
    VyrRun setup = runVyr({"xboard"}, "quit\n", {smallIni});  // a working directory with default.ini
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pseudo-terminal";
    // Raw before the engine starts, so no byte of the input is echoed or translated.
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios mode;
    if (slave < 0 || tcgetattr(slave, &mode) != 0) return "no terminal";
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(slave, 0);
        dup2(slave, 1);
        close(slave);
        close(master);
        if (chdir(setup.directory.c_str()) != 0) _exit(127);
        setenv("LC_ALL", locale, 1);
        execl(VYR_BINARY, VYR_BINARY, "xboard", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    // The engine reads its input at once; it ends at quit and closes the terminal.
    if (write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return "write failed";
    std::string output;
    char buffer[4096];
    for (;;) {
        pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0) {
            kill(pid, SIGKILL);  // hung: the comparison below fails
            break;
        }
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // the engine has ended and closed the terminal
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
}

std::string replaced(std::string text, char byte, const std::string& glyph) {
    for (std::size_t at = 0; (at = text.find(byte, at)) != std::string::npos; at += glyph.size()) {
        text.replace(at, 1, glyph);
    }
    return text;
}

TEST(BoardCommandsDialogue, UnicodeGlyphsOnlyOnAUtf8Terminal) {
    const std::vector<std::string> start = {"rnbqkbnr", "pppppppp", "........", "........",
                                            "........", "........", "PPPPPPPP", "RNBQKBNR"};
    std::string raw = expectedDisplay(start) + startFen;
    std::string glyphs = raw;
    glyphs = replaced(glyphs, '\xB1', "\u2592");
    glyphs = replaced(glyphs, '\xB2', "\u2593");
    glyphs = replaced(glyphs, '\xDB', "\u2588");
    glyphs = replaced(glyphs, '\xFF', "\u00A0");
    EXPECT_EQ(runOnTerminal("C.UTF-8", "display\nfen\nquit\n"), glyphs);
    EXPECT_EQ(runOnTerminal("C", "display\nfen\nquit\n"), raw);
}

}  // namespace
