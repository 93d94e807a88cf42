// SPDX-License-Identifier: GPL-3.0-or-later
// Chess960 through the real binary: UCI's UCI_Chess960 with castling as the king taking its own rook, and
// xboard's `variant fischerandom`, where castling comes as O-O and O-O-O; `new` is standard chess again.
#include <gtest/gtest.h>

#include <string>

#include "driver/dialogue.h"
#include "support/test_support.h"

namespace {

// A Chess960 start (White: king g1, rooks f1 and h1) after a few moves: both sides may castle either way.
const std::string position960 = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9";

std::string uci(const std::string& input) { return runVyr({"uci"}, "uci\n" + input + "quit\n", {smallIni}).output; }

TEST(Chess960Dialogue, UciCastlingIsTheKingTakingItsOwnRook) {
    EXPECT_NE(uci("").find("option name UCI_Chess960 type check default false\n"), std::string::npos);
    // Once the f1 rook is out of the way the king on g1 takes its h1 rook: short castling, the king stays.
    const std::string moves = " moves f1f2 c8e7 g1h1";
    const std::string on =
        uci("setoption name UCI_Chess960 value true\nposition fen " + position960 + moves + "\ngo depth 1\n");
    EXPECT_EQ(on.find("illegal"), std::string::npos) << on;
    EXPECT_NE(on.find("bestmove "), std::string::npos) << on;
    // In standard chess the same text is no move: a king never takes its own rook.
    const std::string off = uci("position fen " + position960 + moves + "\ngo depth 1\n");
    EXPECT_NE(off.find("info string illegal move g1h1; the moves from it on are ignored\n"), std::string::npos) << off;
    EXPECT_NE(uci("setoption name UCI_Chess960 value maybe\n")
                  .find("info string UCI_Chess960 takes true or false, not 'maybe'\n"),
              std::string::npos);
}

TEST(Chess960Dialogue, XboardVariantReadsCastlingAsOO) {
    const std::string start = "xboard\nprotover 2\nnew\nvariant fischerandom\nsetboard " + position960 + "\nforce\n";
    const VyrRun run = runVyr({"xboard"}, start + "f1f2\nc8e7\nO-O\nfen\nnew\nfen\nvariant crazyhouse\nquit\n",
                              {smallIni});
    EXPECT_NE(run.output.find("feature variants=\"normal,fischerandom\"\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("bq1b1rkr/pp2nppp/3ppn2/2p5/5P2/P2P4/NPP1PRPP/BQ1BNRK1 b hf -\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Error (unsupported variant): variant crazyhouse\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("illegal move"), std::string::npos) << run.output;
}

}  // namespace
