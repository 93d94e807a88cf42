// SPDX-License-Identifier: GPL-3.0-or-later
// How a self-play game ends and what it records: decided scores, positions without a move, and a dead draw
// that settles once 39 moves have been made.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "driver/movetext.h"
#include "support/test_support.h"

namespace {

constexpr int NoTimeLimit = 1073741823;

SelfPlayGame playFrom(const char* fen, int maxDepth) {
    startForTests();
    setPosition(fen);
    SelfPlayGame game;
    captureStdout([&] { game = playSelfGame(NoTimeLimit, maxDepth, 1, 1); });
    return game;
}

TEST(SelfPlay, GameEndsBeforeAMoveOnceDecidedOrWithoutAMove) {
    struct EndCase {
        const char* name;
        const char* fen;
        const char* result;
    };
    const EndCase cases[] = {
        {"White a queen up, White to move", "4k3/8/8/8/8/8/8/Q3K3 w - -", "1-0"},
        {"White a queen up, Black to move", "4k3/8/8/8/8/8/8/Q3K3 b - -", "1-0"},
        {"Black a queen up, White to move", "q3k3/8/8/8/8/8/8/4K3 w - -", "0-1"},
        {"White mates in one", "6k1/5ppp/8/8/8/8/8/3R2K1 w - -", "1-0"},
        {"White is mated", "4k3/8/8/8/8/8/5PPP/3r2K1 w - -", "0-1"},
        {"Black is mated", "k7/1Q6/1K6/8/8/8/8/8 b - -", "1-0"},
        {"Black is stalemated", "k7/8/1Q6/8/8/8/8/4K3 b - -", "1/2-1/2"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SelfPlayGame game = playFrom(c.fen, 2);
        EXPECT_EQ(game.moves, "");
        EXPECT_EQ(game.result, c.result);
        EXPECT_FALSE(game.stopped);
    }
}

// Bare kings score 0 at every move: once 39 moves have been made the score has settled, and the game is drawn
// before the 40th. White's moves are numbered, four full moves to a line.
TEST(SelfPlay, DeadDrawEndsAfterThirtyNineMoves) {
    const SelfPlayGame game = playFrom("4k3/8/8/8/8/8/8/4K3 w - -", 1);
    EXPECT_EQ(game.result, "1/2-1/2");
    int halfMoves = 0;
    EXPECT_EQ(movetextFault(game.moves, halfMoves), "") << game.moves;
    EXPECT_EQ(halfMoves, 39) << game.moves;
    EXPECT_EQ(game.moves.substr(game.moves.rfind('\n') + 1, 4), "17. ");
}

}  // namespace
