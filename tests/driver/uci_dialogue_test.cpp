// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI protocol through the real binary: the handshake, positions with moves, searches under each kind
// of limit, the commands a GUI sends while one runs, and bad input. A search's info lines carry times and
// counts that vary, so they are read by field; everything else is compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

// With the small default.ini the main table is under a megabyte; the option shows its minimum.
const std::string identity =
    "id name VYR\n"
    "id author the VYR developers\n"
    "option name Hash type spin default 1 min 1 max 32768\n"
    "option name Threads type spin default 1 min 1 max 64\n"
    "option name Ponder type check default false\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name OwnBook type check default true\n"
    "option name PersonalityFile type string default <empty>\n"
    "option name Classic type check default false\n"
    "option name UCI_Chess960 type check default false\n"
    "option name UseNNUE type check default true\n"
    "option name EvalFile type string default <default>\n"
    "option name Move Overhead type spin default 10 min 0 max 5000\n"
    "option name Clear Hash type button\n"
    "option name Log File type string default <empty>\n"
    "option name UCI_ShowWDL type check default false\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 2750 min 1200 max 2750\n"
    "uciok\n";

const std::set<std::string> startMoves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                          "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                          "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

// The book is switched off so that searches run from the opening positions too.
VyrRun runUci(const std::string& input, int timeoutSeconds = 20) {
    return runVyr({"uci"}, "setoption name OwnBook value false\n" + input, {smallIni}, timeoutSeconds);
}

// The same in the classic search, whose effort is pinned: its search to depth 7 from the start position runs
// long enough for the lines sent after go to arrive while it searches.
VyrRun runClassicUci(const std::string& input) { return runUci("setoption name Classic value true\n" + input); }

std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// An iteration's line, or the search's last line with its whole effort.
bool isSearchInfo(const std::string& line) {
    return line.rfind("info ", 0) == 0 && line.find(" nodes ") != std::string::npos;
}

// The output without the info lines of the search itself; info strings and all else stay.
std::string withoutSearchInfo(const std::string& output) {
    std::string rest;
    for (const std::string& line : linesOf(output))
        if (!isSearchInfo(line)) rest += line + "\n";
    return rest;
}

// The number after `field` in an info line, -1 if it has none.
long long infoField(const std::string& line, const std::string& field) {
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        if (word != field) continue;
        long long value = -1;
        if (words >> value) return value;
    }
    return -1;
}

// The move after "bestmove" in the last bestmove line; "" if there is none.
std::string bestMove(const std::string& output) {
    std::string move;
    for (const std::string& line : linesOf(output)) {
        std::istringstream words(line);
        std::string word;
        if (words >> word && word == "bestmove") words >> move;
    }
    return move;
}

std::size_t indexOf(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
}

struct HandshakeCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<VyrFile> files;
    std::string input;
    std::string expected;
};

TEST(UciDialogue, HandshakeFromTheCommandLineOrTheFirstCommand) {
    const HandshakeCase cases[] = {
        {"command line", {"uci"}, {smallIni}, "uci\nisready\n", identity + "readyok\n"},
        {"command line, no handshake needed", {"uci"}, {smallIni}, "isready\nquit\nisready\n", "readyok\n"},
        {"first command in the console", {}, {smallIni}, "uci\nisready\n", banner + identity + "readyok\n"},
        {"first command after blank lines", {"xboard"}, {smallIni}, "\n  \nuci\n", identity},
        {"first command, with blanks", {"winboard"}, {smallIni}, "  uci  \r\n", identity},
        {"asked again", {"uci"}, {smallIni}, "uci\nuci\n", identity + identity},
        // Only the very first command switches: later it stays an unknown word of the xboard protocol.
        {"not first", {"xboard"}, {smallIni}, "xboard\nuci\n", "\nunkown command\n"},
        {"not the whole word", {"xboard"}, {smallIni}, "ucinewgame\n", "unkown command\n"},
        // Without default.ini the loader's message has no line end; the GUI's first line must still parse.
        {"no default.ini, command line", {"uci"}, {}, "uci\n", missingIni + "\n" + identity},
        {"no default.ini, xboard", {"xboard"}, {}, "uci\n", missingIni + "\n" + identity},
        {"no default.ini, console banner ends the line", {}, {}, "uci\n", missingIni + banner + identity},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        VyrRun run = runVyr(c.arguments, c.input, c.files);
        std::string output = run.output;
        // The option line of the table size depends on default.ini; the built-in table is 64 MB.
        if (c.files.empty()) {
            const std::string builtIn = "default 64 min 1";
            if (std::size_t at = output.find(builtIn); at != std::string::npos)
                output.replace(at, builtIn.size(), "default 1 min 1");
        }
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(run.exitStatus, 0);
    }
}

// isready is answered as soon as the search reads it, and the search goes on to its depth. The end of
// input does not cut a limited search short either.
TEST(UciDialogue, IsreadyDuringASearchLeavesItRunning) {
    for (const char* input : {"position startpos\ngo depth 7\nisready\n", "position startpos\ngo depth 7\n"}) {
        SCOPED_TRACE(input);
        VyrRun run = runClassicUci(input);
        const std::vector<std::string> lines = linesOf(run.output);
        ASSERT_FALSE(lines.empty());
        const std::size_t ready = indexOf(lines, "readyok");
        const std::size_t best = lines.size() - 1;
        EXPECT_EQ(lines[best].rfind("bestmove ", 0), 0u);
        if (std::string(input).find("isready") != std::string::npos) {
            EXPECT_LT(ready, best);
            EXPECT_TRUE(ready > 0 && isSearchInfo(lines[ready - 1]));  // read while searching
        }
        std::string lastInfo;
        for (const std::string& line : lines)
            if (line.rfind("info depth", 0) == 0) lastInfo = line;
        EXPECT_EQ(infoField(lastInfo, "depth"), 7);
        EXPECT_EQ(startMoves.count(bestMove(run.output)), 1u) << run.output;
        EXPECT_EQ(run.exitStatus, 0);
    }
}

TEST(UciDialogue, InfiniteSearchAnswersOnlyAfterStop) {
    // Under ThreadSanitizer a run with the network on three threads takes most of the usual 20 s to start
    // and end; the limit only guards against a hang.
    constexpr int Timeout = 90;
    // The depth is reached at once, but bestmove waits for stop, so readyok comes first.
    VyrRun run = runUci("position startpos\ngo infinite depth 1\nisready\nstop\nisready\n", Timeout);
    std::string rest = withoutSearchInfo(run.output);
    const std::string move = bestMove(run.output);
    EXPECT_EQ(startMoves.count(move), 1u) << run.output;
    ASSERT_EQ(rest.rfind("readyok\nbestmove " + move, 0), 0u) << rest;
    EXPECT_EQ(rest.substr(rest.size() - 9), "\nreadyok\n");
    EXPECT_EQ(run.exitStatus, 0);

    // Stopped in the middle of the search: readyok while it runs, then its best move so far.
    run = runUci("position startpos\ngo infinite\nisready\nstop\n", Timeout);
    rest = withoutSearchInfo(run.output);
    EXPECT_EQ(rest.rfind("readyok\nbestmove ", 0), 0u) << rest;
    EXPECT_EQ(startMoves.count(bestMove(run.output)), 1u) << run.output;

    // On three threads, stop ends the helpers' search too and the answer is the engine thread's move.
    run = runUci("setoption name Threads value 3\nposition startpos\ngo infinite\nisready\nstop\nisready\n", Timeout);
    rest = withoutSearchInfo(run.output);
    EXPECT_EQ(rest.rfind("readyok\nbestmove ", 0), 0u) << rest;
    EXPECT_EQ(startMoves.count(bestMove(run.output)), 1u) << run.output;
    EXPECT_EQ(run.exitStatus, 0);

    // With the input at its end nobody can say stop: the search ends and the program with it.
    run = runUci("position startpos\ngo infinite\n", Timeout);
    EXPECT_EQ(startMoves.count(bestMove(run.output)), 1u) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
}

// go ponder answers only after ponderhit or stop, however early its search is done; ponderhit hands the
// search the clock's budget, so from then on it ends by itself.
TEST(UciDialogue, PonderSearchAnswersAfterPonderhitOrStop) {
    const std::string pondering = "position startpos moves e2e4\ngo ponder depth 1 wtime 1000 btime 1000\n";
    const auto isBlackMove = [](const std::string& move) { return move.size() == 4 && move[1] >= '7'; };
    for (const char* end : {"ponderhit\n", "stop\n"}) {
        SCOPED_TRACE(end);
        const VyrRun run = runUci(pondering + "isready\n" + end + "isready\n");
        const std::string rest = withoutSearchInfo(run.output);
        const std::string move = bestMove(run.output);
        EXPECT_TRUE(isBlackMove(move)) << run.output;
        ASSERT_EQ(rest.rfind("readyok\nbestmove " + move, 0), 0u) << rest;
        EXPECT_EQ(rest.substr(rest.size() - 9), "\nreadyok\n");
    }

    // The hit arrives while the search runs; the budget of a two-second clock ends it, far inside the timeout.
    VyrRun run = runUci("position startpos moves e2e4\ngo ponder wtime 2000 btime 2000\nponderhit\n", 20);
    EXPECT_TRUE(isBlackMove(bestMove(run.output))) << run.output;
    EXPECT_EQ(run.exitStatus, 0);

    // With the input at its end nobody can say ponderhit or stop: the search ends and the program with it.
    run = runUci("position startpos moves e2e4\ngo ponder wtime 9000000 btime 9000000\n", 20);
    EXPECT_TRUE(isBlackMove(bestMove(run.output))) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
}

// MultiPV: each iteration reports its lines best first with `multipv k`; the one winning move (the back-rank
// mate) is line 1 and the bestmove, two worse moves follow. Classic keeps to one line.
TEST(UciDialogue, SeveralLinesBestFirst) {
    const std::string go = "setoption name MultiPV value 3\nposition fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\ngo depth 3\n";
    const VyrRun run = runUci(go);
    std::vector<std::string> last(4);  // the last line reported under each number
    for (const std::string& line : linesOf(run.output)) {
        const long long number = infoField(line, "multipv");
        if (number >= 1 && number <= 3) last[static_cast<std::size_t>(number)] = line;
        EXPECT_FALSE(number > 3) << line;
    }
    EXPECT_NE(last[1].find(" score mate 1 "), std::string::npos) << run.output;
    EXPECT_NE(last[1].find(" pv d1d8"), std::string::npos) << run.output;
    std::set<std::string> firstMoves;
    for (int k = 1; k <= 3; ++k) {
        const std::size_t pv = last[static_cast<std::size_t>(k)].find(" pv ");
        ASSERT_NE(pv, std::string::npos) << run.output;
        firstMoves.insert(last[static_cast<std::size_t>(k)].substr(pv + 4, 4));
        if (k > 1) {
            EXPECT_NE(last[static_cast<std::size_t>(k)].find(" score cp "), std::string::npos);
        }
    }
    EXPECT_EQ(firstMoves.size(), 3u);
    EXPECT_EQ(bestMove(run.output), "d1d8");

    EXPECT_EQ(runClassicUci(go).output.find("multipv"), std::string::npos);
    // No more lines than legal moves: Kxb2 is the only one.
    const VyrRun single = runUci("setoption name MultiPV value 5\nposition fen 7k/8/8/8/8/8/1q6/K7 w - -\ngo depth 3\n");
    EXPECT_NE(single.output.find(" multipv 1 "), std::string::npos) << single.output;
    EXPECT_EQ(single.output.find(" multipv 2 "), std::string::npos) << single.output;
    EXPECT_EQ(bestMove(single.output), "a1b2");
}

TEST(UciDialogue, QuitDuringASearchEndsTheProgram) {
    // Each of these searches would outlast the timeout by far.
    for (const char* go : {"go infinite\n", "go depth 60\n", "go movetime 1000000\n",
                           "go wtime 9000000 btime 9000000\n", "go wtime 9000000 btime 9000000 movestogo 1\n"}) {
        SCOPED_TRACE(go);
        VyrRun run = runUci(std::string("position startpos\n") + go + "quit\nisready\n", 10);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(startMoves.count(bestMove(run.output)), 1u) << run.output;
        EXPECT_EQ(run.output.find("readyok"), std::string::npos);  // nothing after quit is read
    }
}

// The info lines of a search: depth rising by one, a score, a legal principal variation's first move.
TEST(UciDialogue, MovetimeSearchReportsEachIteration) {
    VyrRun run = runUci("position startpos moves e2e4 e7e5 g1f3\ngo movetime 600\n");
    EXPECT_EQ(run.exitStatus, 0);
    int depth = 0;
    for (const std::string& line : linesOf(run.output)) {
        if (!isSearchInfo(line) || line.rfind("info depth", 0) != 0) continue;
        SCOPED_TRACE(line);
        const long long lineDepth = infoField(line, "depth");
        EXPECT_TRUE(lineDepth == depth || lineDepth == depth + 1);
        depth = static_cast<int>(lineDepth);
        EXPECT_GE(infoField(line, "seldepth"), lineDepth);
        EXPECT_GT(infoField(line, "nodes"), 0);
        EXPECT_GE(infoField(line, "nps"), 0);
        EXPECT_GE(infoField(line, "hashfull"), 0);
        EXPECT_LE(infoField(line, "hashfull"), 1000);
        // Within the move time, give or take what a busy machine costs: the clock is read between nodes,
        // and a test run beside others may keep the engine off the processor for a while.
        EXPECT_LE(infoField(line, "time"), 600 + 3000);
        EXPECT_TRUE(line.find(" score cp ") != std::string::npos || line.find(" score mate ") != std::string::npos);
    }
    EXPECT_GE(depth, 2);
    // Black to move after 1. e4 e5 2. Nf3: a black pawn, knight, bishop, queen or king move.
    const std::string move = bestMove(run.output);
    ASSERT_EQ(move.size(), 4u) << run.output;
    EXPECT_TRUE(move[1] >= '5' && move[1] <= '8') << move;
}

struct ForcedCase {
    const char* name;
    std::string input;
    std::string expected;  // the output without the search's info lines
};

// Positions after castling, en passant and promotion, each built so that its answer is known without the
// engine: a single legal move, mate or stalemate. A move applied wrongly gives another answer.
TEST(UciDialogue, PositionMovesWithCastlingEnPassantAndPromotion) {
    const ForcedCase cases[] = {
        {"queenside castling gives check along the d-file",
         "position fen 2rk4/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1 moves e1c1\ngo depth 2\n", "bestmove d8e8\n"},
        {"en passant is the only answer to the pawn's check",
         "position fen 7k/3p4/4p3/4PP2/3PKP2/3PPP2/8/8 b - - 0 1 moves d7d5\ngo depth 2\n", "bestmove e5d6\n"},
        {"underpromotion to a knight leaves one king move",
         "position fen k7/2P5/1K6/8/8/8/8/8 w - - 0 1 moves c7c8n\ngo depth 2\n", "bestmove a8b8\n"},
        {"promotion to a queen mates", "position fen k7/2P5/1K6/8/8/8/8/8 w - - 0 1 moves c7c8q\ngo depth 2\n",
         "info depth 0 score mate 0\nbestmove 0000\n"},
        {"promotion to a rook mates", "position fen k7/2P5/1K6/8/8/8/8/8 w - - 0 1 moves c7c8r\ngo depth 2\n",
         "info depth 0 score mate 0\nbestmove 0000\n"},
        {"stalemate", "position fen k7/8/1Q6/8/8/8/8/7K b - - 0 1\ngo depth 2\n",
         "info depth 0 score cp 0\nbestmove 0000\n"},
        // Moves after the special ones that only the right board allows: the castled king and rook move on,
        // the pawn that took en passant is taken back on d6.
        {"castled pieces move on",
         "position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 g1f3 c8g4 f1e2 b8c6 e1g1 e8c8 f1e1 c8b8 g1h1\n"
         "isready\n",
         "readyok\n"},
        {"the pawn that took en passant", "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 c7d6 d1g4 c8g4\nisready\n",
         "readyok\n"},
    };
    for (const ForcedCase& c : cases) {
        SCOPED_TRACE(c.name);
        VyrRun run = runUci(c.input);
        std::string rest = withoutSearchInfo(run.output);
        if (std::size_t ponder = rest.find(" ponder "); ponder != std::string::npos)
            rest.erase(ponder, rest.find('\n', ponder) - ponder);
        EXPECT_EQ(rest, c.expected);
        EXPECT_EQ(run.exitStatus, 0);
    }
}

// Whatever a GUI or a user sends, the engine says why it ignores it and stays ready.
TEST(UciDialogue, BadInputIsIgnoredWithAReason) {
    const ForcedCase cases[] = {
        {"unknown command", "xyzzy 1 2 3\n", "info string unknown command 'xyzzy'\n"},
        {"console command", "perft 3\n", "info string unknown command 'perft'\n"},
        {"position without a kind", "position e2e4\n", "info string position needs startpos or fen; ignored\n"},
        {"garbage FEN", "position fen garbage w\n", "info string illegal position: no white king; ignored\n"},
        {"illegal move", "position startpos moves e2e4 e2e4\n",
         "info string illegal move e2e4; the moves from it on are ignored\n"},
        {"not a move", "position startpos moves castle\n",
         "info string illegal move castle; the moves from it on are ignored\n"},
        {"unknown option", "setoption name Cores value 4\n", "info string unknown option 'Cores'\n"},
        {"threads out of range", "setoption name Threads value 0\nsetoption name Threads value 65\n",
         "info string Threads takes a number from 1 to 64, not '0'\n"
         "info string Threads takes a number from 1 to 64, not '65'\n"},
        {"option without a name", "setoption\n", "info string setoption needs 'name'\n"},
        {"stray stop and ponderhit", "stop\nponderhit\ndebug on\nregister later\n", ""},
        {"a line of 100000 bytes", std::string(100000, 'x') + "\n",
         "info string a line longer than 65536 bytes was ignored\n"},
        {"control bytes", std::string("\x01\x02\x7f\xff go\n", 8), "info string unknown command '\x01\x02\x7f\xff'\n"},
        // After a bad position the last good one stays and is searched.
        {"search after bad input",
         "position startpos moves e2e4\nposition fen 8/8/8/8/8/8/8/8 w\ngo depth 1 sideways\n",
         "info string illegal position: no white king; ignored\ninfo string go sideways is not supported; ignored\n"},
    };
    for (const ForcedCase& c : cases) {
        SCOPED_TRACE(c.name);
        VyrRun run = runUci(c.input + "isready\n");
        std::string rest = withoutSearchInfo(run.output);
        const std::string move = bestMove(run.output);
        if (!move.empty()) {
            // Only the search case gets here: Black answers 1. e4.
            EXPECT_TRUE(move[1] == '7' || move[1] == '8') << move;
            rest.erase(rest.find("bestmove"), rest.find('\n', rest.find("bestmove")) + 1 - rest.find("bestmove"));
        }
        EXPECT_EQ(rest, c.expected + "readyok\n");
        EXPECT_EQ(run.exitStatus, 0);
    }
}

// Commands sent while a search runs (a GUI out of step) are executed after it, in their order.
TEST(UciDialogue, CommandsDuringASearchWaitForItsEnd) {
    VyrRun run =
        runClassicUci("position startpos\ngo depth 7\nposition startpos moves e2e4\ngo depth 1\nisready\n");
    const std::vector<std::string> lines = linesOf(withoutSearchInfo(run.output));
    ASSERT_EQ(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[0], "readyok");  // answered during the first search
    EXPECT_EQ(startMoves.count(lines[1].substr(9, 4)), 1u) << lines[1];
    EXPECT_TRUE(lines[2][10] == '7' || lines[2][10] == '8') << lines[2];  // the second search is Black's
}

// The deepest iteration's line: the last "info depth" line with a score.
std::string deepestLine(const std::string& output) {
    std::string last;
    for (const std::string& line : linesOf(output))
        if (line.rfind("info depth ", 0) == 0 && line.find(" score ") != std::string::npos) last = line;
    return last;
}

// The book's move comes with a line that shows it as the engine's line and a string that says what it is.
// An analysis, a ponder search, a mate search and a search among given moves never take it.
TEST(UciDialogue, BookMovesAreReportedAndOnlyWhereAMoveIsWanted) {
    const VyrRun run = runVyr({"uci"}, "position startpos\ngo wtime 1000 btime 1000\n", {smallIni});
    const std::string move = bestMove(run.output);
    EXPECT_EQ(startMoves.count(move), 1u) << run.output;
    EXPECT_EQ(run.output, "info depth 1 score cp 0 time 0 nodes 0 pv " + move + "\ninfo string book move\nbestmove " +
                              move + "\n");

    for (const char* go : {"go infinite\nisready\nstop\n", "go ponder\nisready\nstop\n", "go mate 3 depth 3\n",
                           "go depth 3 searchmoves e2e4 d2d4\n"}) {
        SCOPED_TRACE(go);
        const VyrRun searched = runVyr({"uci"}, std::string("position startpos\n") + go, {smallIni});
        EXPECT_EQ(searched.output.find("book move"), std::string::npos) << searched.output;
        EXPECT_GT(infoField(deepestLine(searched.output), "nodes"), 0) << searched.output;
        EXPECT_EQ(startMoves.count(bestMove(searched.output)), 1u) << searched.output;
    }
}

// A white mate in two (1. Ra6, the only move that mates in two) and a blocked ending without a mate.
const std::string mateInTwo = "position fen kbK5/pp6/1P6/8/8/8/8/R7 w - -\n";
const std::string noMate = "position fen 7k/8/8/p7/P7/8/8/7K w - -\n";

struct MateCase {
    const char* name;
    std::string input;
    const char* score;  // of the deepest line
    int maxDepth;       // the deepest line's depth at most
};

// The first iteration whose line proves a mate (an exact score, not a bound).
long long firstMateDepth(const std::string& output) {
    for (const std::string& line : linesOf(output)) {
        if (line.rfind("info depth ", 0) != 0 || line.find(" score mate ") == std::string::npos) continue;
        if (line.find("bound") == std::string::npos) return infoField(line, "depth");
    }
    return -1;
}

// go mate N ends the search with the iteration that proves a mate in N or fewer moves, where an ordinary
// search may look on; the other limits hold beside it, and a search that proves none ends all the same.
TEST(UciDialogue, GoMateStopsOnceTheMateIsProved) {
    const VyrRun plain = runUci(mateInTwo + "go depth 20\n");
    const int plainDepth = static_cast<int>(infoField(deepestLine(plain.output), "depth"));
    const MateCase cases[] = {
        {"mate in two", mateInTwo + "go mate 2\n", " score mate 2 ", plainDepth},
        {"mate in more", mateInTwo + "go mate 5\n", " score mate 2 ", plainDepth},
        {"with a depth", mateInTwo + "go depth 1 mate 2\n", " score ", 1},
        {"with a node limit", mateInTwo + "go mate 2 nodes 100000\n", " score mate 2 ", plainDepth},
        {"no mate", noMate + "go mate 1\n", " score cp ", 13},
        {"no mate, with a time", noMate + "go movetime 5000 mate 1\n", " score cp ", 13},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VyrRun run = runUci(c.input);
        const std::string deepest = deepestLine(run.output);
        EXPECT_NE(deepest.find(c.score), std::string::npos) << run.output;
        EXPECT_LE(infoField(deepest, "depth"), c.maxDepth) << run.output;
        if (std::string(c.score) == " score mate 2 ") {
            EXPECT_EQ(infoField(deepest, "depth"), firstMateDepth(run.output)) << run.output;
            EXPECT_EQ(bestMove(run.output), "a1a6");
        }
        EXPECT_FALSE(bestMove(run.output).empty()) << run.output;
    }
    // A count that is no number of moves is reported and the search runs without it.
    const ForcedCase bad[] = {
        {"zero", "go mate 0 depth 1\n", "info string go mate takes a number of moves from 1, not 0; ignored\n"},
        {"negative", "go mate -2 depth 1\n", "info string go mate takes a number of moves from 1, not -2; ignored\n"},
        {"missing", "go mate depth 1\n", "info string go mate needs a number\n"},
    };
    for (const ForcedCase& c : bad) {
        SCOPED_TRACE(c.name);
        const VyrRun run = runUci(mateInTwo + c.input);
        EXPECT_EQ(withoutSearchInfo(run.output).rfind(c.expected + "bestmove ", 0), 0u) << run.output;
        EXPECT_EQ(infoField(deepestLine(run.output), "depth"), 1) << run.output;
    }
}

struct SearchMovesCase {
    const char* name;
    std::string go;
    std::set<std::string> allowed;  // the root moves the lines and the answer may start with
    std::string said;               // the info strings
};

// searchmoves limits the root to the moves it names, in every line; the words after it that are no moves
// are the next limits. A move that is not legal is named and left out, and a list left empty searches all.
TEST(UciDialogue, SearchmovesLimitsTheRootMoves) {
    const SearchMovesCase cases[] = {
        {"one move", "go depth 3 searchmoves a2a3", {"a2a3"}, ""},
        {"two, then a limit", "go searchmoves h2h3 a2a3 depth 3", {"a2a3", "h2h3"}, ""},
        {"several lines", "setoption name MultiPV value 3\ngo depth 3 searchmoves h2h3 a2a3", {"a2a3", "h2h3"}, ""},
        {"an illegal move", "go depth 2 searchmoves e2e5 g1f3", {"g1f3"},
         "info string go searchmoves e2e5 is not a legal move; ignored\n"},
        {"into check", "position fen 4k3/8/8/8/8/8/4r3/4K3 w - -\ngo depth 2 searchmoves e1d2 e1e2", {"e1e2"},
         "info string go searchmoves e1d2 is not a legal move; ignored\n"},
        {"a promotion without its letter", "position fen 4k3/P7/8/8/8/8/8/4K3 w - -\ngo depth 2 searchmoves a7a8 e1e2",
         {"e1e2"}, "info string go searchmoves a7a8 is not a legal move; ignored\n"},
        {"none legal", "go depth 1 searchmoves e2e5", startMoves,
         "info string go searchmoves e2e5 is not a legal move; ignored\n"
         "info string go searchmoves names no legal move; every move is searched\n"},
        {"none named", "go depth 1 searchmoves", startMoves,
         "info string go searchmoves names no legal move; every move is searched\n"},
    };
    for (const SearchMovesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string position = c.go.find("position") == std::string::npos ? "position startpos\n" : "";
        const VyrRun run = runUci(position + c.go + "\n");
        EXPECT_EQ(c.allowed.count(bestMove(run.output)), 1u) << run.output;
        for (const std::string& line : linesOf(run.output)) {
            const std::size_t pv = line.find(" pv ");
            if (pv != std::string::npos) { EXPECT_EQ(c.allowed.count(line.substr(pv + 4, 4)), 1u) << line; }
        }
        std::string said;
        for (const std::string& line : linesOf(run.output))
            if (line.rfind("info string ", 0) == 0) said += line + "\n";
        EXPECT_EQ(said, c.said);
    }
}

// UCI_ShowWDL puts "wdl W D L" (per mille, summing to 1000) beside every score, off by default: the side
// ahead is more likely to win than to lose, a mate is certain, and so is the end of a game on the board.
TEST(UciDialogue, ShowWdlReportsTheChancesBesideEachScore) {
    const std::string searches = "position startpos moves e2e4\ngo depth 3\n"
                                 "position fen kbK5/pp6/1P6/8/8/8/8/R7 w - -\ngo depth 3\n"
                                 "position fen k7/1Q6/1K6/8/8/8/8/8 b - -\ngo depth 1\n"
                                 "position fen k7/8/1Q6/8/8/8/8/7K b - -\ngo depth 1\n"
                                 "setoption name MultiPV value 2\nposition fen 4k3/8/8/8/8/8/8/3QK3 w - -\ngo depth 3\n";
    EXPECT_EQ(runUci(searches).output.find(" wdl "), std::string::npos);

    const VyrRun run = runUci("setoption name UCI_ShowWDL value true\n" + searches);
    int scores = 0;
    for (const std::string& line : linesOf(run.output)) {
        if (line.find(" score ") == std::string::npos) continue;
        SCOPED_TRACE(line);
        scores += 1;
        const long long win = infoField(line, "wdl");
        std::istringstream words(line.substr(line.find(" wdl ") + 5));
        long long w = -1, d = -1, l = -1;
        ASSERT_TRUE(words >> w >> d >> l);
        EXPECT_EQ(w, win);
        EXPECT_EQ(w + d + l, 1000);
        EXPECT_TRUE(w >= 0 && d >= 0 && l >= 0);
        const long long cp = infoField(line, "cp");
        const long long mate = infoField(line, "mate");
        if (cp > 50) { EXPECT_GT(w, l); }
        if (cp < -50) { EXPECT_LT(w, l); }
        if (line.find(" score mate ") != std::string::npos) { EXPECT_EQ(mate > 0 ? w : l, 1000); }
        if (line.find(" score cp 0 ") != std::string::npos && line.find("depth 0") != std::string::npos) {
            EXPECT_EQ(d, 1000);  // stalemate on the board
        }
    }
    EXPECT_GE(scores, 10) << run.output;
    EXPECT_NE(run.output.find("info depth 0 score mate 0 wdl 0 0 1000\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("info depth 0 score cp 0 wdl 0 1000 0\n"), std::string::npos) << run.output;

    // The book's line too; a value that is no switch is refused and changes nothing.
    const VyrRun book = runVyr({"uci"}, "setoption name UCI_ShowWDL value true\nposition startpos\ngo depth 1\n",
                               {smallIni});
    EXPECT_TRUE(matchesPattern(outputLines(book.output)[0] + "\n", "info depth 1 score cp 0 wdl # # # time 0 nodes 0 pv ~\n"))
        << book.output;
    const VyrRun refused = runUci("setoption name UCI_ShowWDL value maybe\nposition startpos\ngo depth 1\n");
    EXPECT_NE(refused.output.find("info string UCI_ShowWDL takes true or false, not 'maybe'\n"), std::string::npos);
    EXPECT_EQ(refused.output.find(" wdl "), std::string::npos) << refused.output;
}

TEST(UciDialogue, NodeLimitEndsTheSearchNearIt) {
    VyrRun run = runUci("position startpos\ngo nodes 20000\n");
    const std::vector<std::string> lines = linesOf(run.output);
    ASSERT_GE(lines.size(), 2u);
    const std::string& effort = lines[lines.size() - 2];  // the search's last line, before bestmove
    ASSERT_EQ(effort.rfind("info nodes ", 0), 0u) << run.output;
    // Nothing else ends a search without a clock; the limit is polled when either counter passes a multiple of
    // 1024, but only where the search reads its poll (not at the node counted for a horizon's quiescence
    // search, nor at one that ends early), so it may overshoot by a few polls.
    EXPECT_GE(infoField(effort, "nodes"), 20000);
    EXPECT_LE(infoField(effort, "nodes"), 20000 + 4 * 1024);
    EXPECT_EQ(startMoves.count(bestMove(run.output)), 1u) << run.output;
}

}  // namespace
