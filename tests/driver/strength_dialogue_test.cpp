// SPDX-License-Identifier: GPL-3.0-or-later
// The strength limit through the real binary: the options in both protocols, the node budget and a legal
// move in every kind of position, mates in one at high settings, nothing changed while the limit is off, and
// the wait for a natural share of the clock, which input cuts short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "driver/dialogue.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

const std::string limitOn = "setoption name OwnBook value false\nsetoption name UCI_LimitStrength value true\n";

VyrRun uci(const std::string& input, int timeoutSeconds = 30) {
    return runVyr({"uci"}, input, {smallIni}, timeoutSeconds);
}

// What each search of a UCI run answered: the nodes of its last "info nodes" line and its move.
struct Answer {
    std::uint64_t nodes = 0;
    std::string move;
};
std::vector<Answer> answers(const std::string& output) {
    std::vector<Answer> found;
    Answer current;
    for (const std::string& line : outputLines(output)) {
        if (line.rfind("info nodes ", 0) == 0) current.nodes = std::stoull(line.substr(11));
        if (line.rfind("bestmove ", 0) == 0) {
            current.move = line.substr(9, line.find(' ', 9) == std::string::npos ? std::string::npos : line.find(' ', 9) - 9);
            found.push_back(current);
            current = {};
        }
    }
    return found;
}

// Whether `text` is a legal move of `fen`; with `mating`, one that mates.
bool playsLegally(const char* fen, const std::string& text, bool mating = false) {
    startForTests();
    setPosition(fen);
    Move move = EmptyMove;
    if (!textToMove(text.c_str(), move) || !makeMove(move)) return false;
    const bool mate = inCheck() && !hasLegalMove();
    unmakeMove();
    return !mating || mate;
}

// Positions of every kind: openings, middle games, endings, checks, promotions, castling, en passant, a
// single reply.
const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4k3/8/8/8/8/8/4p3/4K3 b - -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    "4k3/8/8/8/8/8/1q6/K7 w - -",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    "8/P6k/8/8/8/8/6p1/K7 b - -",
    "6k1/5ppp/8/8/8/8/r4PPP/6K1 w - -",
};

// Mates in one: a back rank, a smothered king, a queen at the edge, promotions, Scholar's and Fool's mate.
const char* const matesInOne[] = {
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
    "6rk/6pp/8/6N1/8/8/8/6K1 w - -",
    "7k/8/6K1/8/8/8/Q7/8 w - -",
    "k7/2P5/1K6/8/8/8/8/8 w - -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
    "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -",
};

// Every position searched with no clock (so without the wait) stops within the level's node budget and
// plays a legal move, at the bottom and in the middle of the range; at its top, whose budget would take a
// sanitizer build minutes, a smaller `go nodes` comes first and holds.
TEST(StrengthDialogue, ALimitedSearchKeepsToItsNodesAndPlaysALegalMove) {
    constexpr std::uint64_t goNodes = 5000;
    for (const int elo : {StrengthMinElo, 1800, StrengthMaxElo}) {
        SCOPED_TRACE(elo);
        const bool top = elo == StrengthMaxElo;
        std::string input = limitOn + "setoption name UCI_Elo value " + std::to_string(elo) + "\n";
        for (const char* fen : positions)
            input += std::string("position fen ") + fen + (top ? "\ngo nodes 5000\n" : "\ngo depth 60\n");
        const VyrRun run = uci(input, 60);
        ASSERT_EQ(run.exitStatus, 0);
        const std::vector<Answer> found = answers(run.output);
        ASSERT_EQ(found.size(), std::size(positions)) << run.output;
        // The search looks at its node count now and then (as under `go nodes`), so it may pass its budget by
        // some hundreds of nodes, never by the factors between two levels.
        const std::uint64_t budget = top ? goNodes : strengthLevel(elo).nodes;
        ASSERT_LT(budget, strengthLevel(StrengthMaxElo).nodes);
        for (std::size_t k = 0; k < found.size(); ++k) {
            SCOPED_TRACE(positions[k]);
            EXPECT_GT(found[k].nodes, 0u);
            EXPECT_LE(found[k].nodes, budget + budget / 2 + 512);
            EXPECT_TRUE(playsLegally(positions[k], found[k].move)) << found[k].move;
        }
    }
}

// A position without a legal move answers as it always did, limited or not.
TEST(StrengthDialogue, NoLegalMoveIsAnsweredWithTheNullMove) {
    const VyrRun run = uci(limitOn + "setoption name UCI_Elo value 1200\n"
                                     "position fen 7k/5QQ1/8/8/8/8/8/K7 b - -\ngo wtime 60000 btime 60000\n"
                                     "position fen 7k/5Q2/6K1/8/8/8/8/8 b - -\ngo wtime 60000 btime 60000\n");
    EXPECT_NE(run.output.find("info depth 0 score mate 0\nbestmove 0000\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("info depth 0 score cp 0\nbestmove 0000\n"), std::string::npos) << run.output;
}

// A mate the search sees is never traded for another line: at the top of the range and in the middle every
// mate in one is played.
TEST(StrengthDialogue, MatesInOneAreFoundAtHighSettings) {
    for (const int elo : {1800, StrengthMaxElo}) {
        SCOPED_TRACE(elo);
        std::string input = limitOn + "setoption name UCI_Elo value " + std::to_string(elo) + "\n";
        for (const char* fen : matesInOne) input += std::string("position fen ") + fen + "\ngo depth 60\n";
        const std::vector<Answer> found = answers(uci(input).output);
        ASSERT_EQ(found.size(), std::size(matesInOne));
        for (std::size_t k = 0; k < found.size(); ++k)
            EXPECT_TRUE(playsLegally(matesInOne[k], found[k].move, true)) << matesInOne[k] << ": " << found[k].move;
    }
}

// The search's own effort, without the times and speeds that vary from run to run.
std::string withoutTimes(std::string output) {
    for (const std::string field : {" nps ", " time "}) {
        for (std::size_t at = output.find(field); at != std::string::npos; at = output.find(field, at)) {
            std::size_t end = at + field.size();
            while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
            output.erase(at, end - at);
        }
    }
    return output;
}

// Switched on and off again, or given an Elo while off, the limit leaves every search as it was: the same
// lines, node counts and moves, with one line and with several.
TEST(StrengthDialogue, WithTheLimitOffEverySearchIsAsBefore) {
    const std::string searches = "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -\n"
                                 "go depth 7\nsetoption name MultiPV value 3\ngo depth 6\n"
                                 "position startpos moves e2e4\ngo nodes 20000\n";
    const std::string plain = uci("setoption name OwnBook value false\n" + searches).output;
    const std::string toggled = uci(limitOn + "setoption name UCI_Elo value 1200\n"
                                              "setoption name UCI_LimitStrength value false\n" + searches).output;
    ASSERT_EQ(answers(plain).size(), 3u);
    EXPECT_EQ(withoutTimes(toggled), withoutTimes(plain));
}

// Limited, the search weighs more lines than it reports: the GUI sees the lines it asked for.
TEST(StrengthDialogue, OnlyTheLinesAskedForAreReported) {
    const std::string search = "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -\ngo depth 60\n";
    const std::string one = uci(limitOn + "setoption name UCI_Elo value 2200\n" + search).output;
    EXPECT_NE(one.find(" multipv 1 "), std::string::npos) << one;
    EXPECT_EQ(one.find(" multipv 2 "), std::string::npos) << one;
    const std::string two = uci(limitOn + "setoption name UCI_Elo value 2200\nsetoption name MultiPV value 2\n" + search).output;
    EXPECT_NE(two.find(" multipv 2 "), std::string::npos) << two;
    EXPECT_EQ(two.find(" multipv 3 "), std::string::npos) << two;
}

// Under xboard and at the console the options are set with `option NAME=VALUE`, announced with the value in
// force, and a value out of range is refused with the reason and changes nothing. The limited engine prints
// its thinking line by line as the full one does.
TEST(StrengthDialogue, XboardSetsTheOptionsAndRefusesBadValues) {
    const std::string output = reply("xboard\noption UCI_LimitStrength=1\noption UCI_Elo=1500\noption UCI_Elo=900\n"
                                     "option UCI_Elo=15OO\noption UCI_LimitStrength=sometimes\nprotover 2\n"
                                     "nobook\npost\nsd 4\nsetboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\ngo\n");
    EXPECT_NE(output.find("Error (UCI_Elo takes a number from 1200 to 2750, not '900'): option UCI_Elo=900\n"),
              std::string::npos) << output;
    EXPECT_NE(output.find("Error (UCI_Elo takes a number from 1200 to 2750, not '15OO'): option UCI_Elo=15OO\n"),
              std::string::npos) << output;
    EXPECT_NE(output.find("Error (UCI_LimitStrength takes true or false, not 'sometimes'): "
                          "option UCI_LimitStrength=sometimes\n"), std::string::npos) << output;
    EXPECT_NE(output.find("feature option=\"UCI_LimitStrength -check 1\"\nfeature option=\"UCI_Elo -spin 1500 1200 2750\"\n"),
              std::string::npos) << output;
    bool thinking = false;
    for (const std::string& line : outputLines(output)) thinking = thinking || isThinkingLine(line);
    EXPECT_TRUE(thinking) << output;
    EXPECT_NE(output.find("move a1a8\n"), std::string::npos) << output;
}

// The milliseconds from the start of a run to its first output line that begins with `start`; -1 when none.
std::int64_t timeOf(const VyrRun& run, const std::string& start) {
    const std::vector<std::string> lines = outputLines(run.output);
    for (std::size_t k = 0; k < lines.size() && k < run.lineTimes.size(); ++k)
        if (lines[k].rfind(start, 0) == 0) return run.lineTimes[k];
    return -1;
}

// Under a clock the limited engine takes a share of its time however soon its search is done: the start
// position, whose moves lie close together, is no obvious choice.
TEST(StrengthDialogue, ALimitedMoveTakesAShareOfItsTime) {
    const VyrRun run = runVyrTimed({"uci"}, {{0, limitOn + "setoption name UCI_Elo value 1200\n"
                                                           "position startpos\ngo movetime 1500\n"}}, {smallIni});
    const std::int64_t answered = timeOf(run, "bestmove ");
    ASSERT_GE(answered, 0) << run.output;
    EXPECT_GE(answered, 1500 * 40 / 100 - 50) << run.output;
    EXPECT_LE(answered, 1500 + 1000) << run.output;
}

// The wait reads the input: isready is answered at once and the wait goes on; stop ends it with the move.
TEST(StrengthDialogue, TheWaitAnswersAtOnceAndStopEndsIt) {
    const VyrRun run = runVyrTimed({"uci"}, {{0, limitOn + "setoption name UCI_Elo value 1400\n"
                                                           "position startpos moves d2d4 d7d5\n"
                                                           "go wtime 600000 btime 600000\n"},
                                             {500, "isready\n"},
                                             {1000, "stop\n"}}, {smallIni});
    const std::int64_t ready = timeOf(run, "readyok");
    const std::int64_t answered = timeOf(run, "bestmove ");
    ASSERT_GE(ready, 0) << run.output;
    ASSERT_GE(answered, 0) << run.output;
    EXPECT_GE(ready, 500);
    EXPECT_LT(ready, 1000) << "isready waited for the move";
    EXPECT_GE(answered, 1000) << "the move came before the wait was cut short";
    EXPECT_LT(answered, 2500) << "stop did not end the wait";
    EXPECT_TRUE(playsLegally("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -",
                             answers(run.output).at(0).move));
}

// A ponder search under its budget ends long before the opponent moves; the wait then runs from ponderhit
// on, and stop ends it.
TEST(StrengthDialogue, APonderSearchWaitsFromItsHit) {
    const VyrRun run = runVyrTimed({"uci"}, {{0, limitOn + "setoption name UCI_Elo value 1400\n"
                                                           "position startpos moves d2d4 d7d5 c2c4\n"
                                                           "go ponder wtime 600000 btime 600000\n"},
                                             {400, "ponderhit\n"},
                                             {1000, "stop\n"}}, {smallIni});
    const std::int64_t answered = timeOf(run, "bestmove ");
    ASSERT_GE(answered, 0) << run.output;
    EXPECT_GE(answered, 1000) << "the move came at the hit, without the wait";
    EXPECT_LT(answered, 2500) << "stop did not end the wait";
}

// Under xboard any line cuts the wait short: "?" (move now) brings the move, then is read as the command it
// is.
TEST(StrengthDialogue, UnderXboardALineEndsTheWait) {
    const VyrRun run = runVyrTimed({"xboard"}, {{0, "xboard\nprotover 2\noption UCI_LimitStrength=1\noption UCI_Elo=1200\n"
                                                    "nobook\nlevel 0 10 0\nsetboard 4k3/pppp4/8/8/8/8/PPPP4/4K3 w - -\n"
                                                    "time 60000\notim 60000\ngo\n"},
                                                {700, "?\n"}}, {smallIni});
    const std::int64_t moved = timeOf(run, "move ");
    ASSERT_GE(moved, 0) << run.output;
    EXPECT_GE(moved, 700) << "the move came before the wait was cut short";
    EXPECT_LT(moved, 2200) << "the line did not end the wait";
}

}  // namespace
