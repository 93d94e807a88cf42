// SPDX-License-Identifier: GPL-3.0-or-later
// Pondering under xboard through the real binary: after its move the engine searches the position after the
// reply it expects; that reply makes the ponder search its own (no new search), any other move is taken as
// it comes (a new search), and `easy` or the console leave the opponent's time alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "driver/dialogue.h"

namespace {

// Out of any book, so that every move is searched; at depth 3 the searches are the same in both protocols.
const std::string position = "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1BN2/PP3PPP/2R3K1 w - -";

// The engine's move and the reply it expects, from UCI's `bestmove M ponder R` for the same search.
std::pair<std::string, std::string> moveAndExpectedReply() {
    const VyrRun run = runVyr({"uci"}, "setoption name OwnBook value false\nposition fen " + position + "\ngo depth 3\n",
                              {smallIni});
    std::string word, move, ponder, reply;
    const std::size_t found = run.output.find("bestmove ");
    EXPECT_NE(found, std::string::npos) << run.output;
    if (found == std::string::npos) return {};
    std::istringstream words(run.output.substr(found));
    words >> word >> move >> ponder >> reply;
    EXPECT_EQ(ponder, "ponder") << run.output;
    return {move, reply};
}

// Searches begun: each starts with its depth-1 line (an aspiration failure's line of the same depth, ending
// in <+> or <->, is no new search).
int searchesBegun(const std::string& output) {
    const std::vector<std::string> lines = outputLines(output);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        const bool failure = line.size() >= 3 && (line.ends_with("<+>") || line.ends_with("<->"));
        return isThinkingLine(line, 1) && !failure;
    }));
}

int movesPlayed(const std::string& output) {
    const std::vector<std::string> lines = outputLines(output);
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("move ", 0) == 0; }));
}

struct PonderCase {
    const char* name;
    const char* mode;  // hard or easy
    bool expectedReply;
    int searches;  // the first move's, then per reply: a ponder search, or a fresh one, or both
};

TEST(PonderDialogue, TheExpectedReplyContinuesThePonderSearch) {
    const auto [move, expected] = moveAndExpectedReply();
    const std::string other = expected == "a7a6" ? "h7h6" : "a7a6";
    const PonderCase cases[] = {
        // Own move, ponder; the hit plays the ponder search's move, then it ponders again until `force`.
        {"hit", "hard", true, 3},
        // Own move, ponder; the other reply is searched afresh, and pondered on after the answer.
        {"miss", "hard", false, 4},
        // No pondering: the first search and the one after the reply.
        {"easy", "easy", true, 2},
    };
    for (const PonderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = c.expectedReply ? expected : other;
        const VyrRun run = runVyr({"xboard"},
                                  "xboard\nprotover 2\n" + std::string(c.mode) + "\nsd 3\nforce\nsetboard " + position +
                                      "\ngo\n" + reply + "\nforce\nfen\nquit\n",
                                  {smallIni});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.output.find("\nmove " + move + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(movesPlayed(run.output), 2) << run.output;
        EXPECT_EQ(searchesBegun(run.output), c.searches) << run.output;
        // `force` ends the last ponder search and takes its expected reply back: Black is to move.
        const std::vector<std::string> lines = outputLines(run.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(lines.back().size() - 6), " b - -") << run.output;
    }
}

// A ping while the engine ponders is answered at once and the ponder search goes on: the expected reply
// that follows is a hit (no fresh search of its position). After the hit the search is the engine's own, and
// a ping then waits for its move.
TEST(PonderDialogue, PingIsAnsweredWhilePondering) {
    const auto [move, expected] = moveAndExpectedReply();
    VyrSession session({"xboard"}, {smallIni});
    session.send("xboard\nprotover 2\nhard\nsd 3\nforce\nsetboard " + position + "\ngo\n");
    ASSERT_TRUE(session.await("move " + move + "\n")) << session.output();
    session.send("ping 1\n");
    ASSERT_TRUE(session.await("pong 1\n")) << session.output();
    session.send(expected + "\nping 2\n");
    ASSERT_TRUE(session.await("move ")) << session.output();
    ASSERT_TRUE(session.await("pong 2\n")) << session.output();
    session.send("force\nquit\n");
    const VyrRun run = session.finish();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(movesPlayed(run.output), 2) << run.output;
    // The first search, the ponder search the hit made the engine's own, the ponder after the second move.
    EXPECT_EQ(searchesBegun(run.output), 3) << run.output;
}

// Pondering and playing on two threads (xboard's `cores`): both searches end in a move whatever the reply,
// and `force` stops the helpers of the last ponder search too.
TEST(PonderDialogue, PondersAndPlaysOnSeveralThreads) {
    const VyrRun run = runVyr({"xboard"},
                              "xboard\nprotover 2\nhard\ncores 2\nsd 5\nforce\nsetboard " + position +
                                  "\ngo\na7a6\nforce\nquit\n",
                              {smallIni}, 90);  // ThreadSanitizer's slow threads; the limit only guards against a hang
    EXPECT_EQ(movesPlayed(run.output), 2) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
}

// Without the xboard handshake `hard` changes nothing: the console never ponders.
TEST(PonderDialogue, TheConsoleNeverPonders) {
    const VyrRun run = runVyr({}, "hard\nsd 3\nforce\nsetboard " + position + "\ngo\nquit\n", {smallIni});
    EXPECT_EQ(searchesBegun(run.output), 1) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
