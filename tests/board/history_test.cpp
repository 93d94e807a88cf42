// SPDX-License-Identifier: GPL-3.0-or-later
// Repetitions and the last-move tests, read from the undo stack, for the search and the driver.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

const char* const KnightShuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};

// Moves made as the search makes them: ply keeps rising.
bool searchMoves(const std::string& moves) {
    std::size_t at = 0;
    while (at < moves.size()) {
        std::size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        const std::string word = moves.substr(at, end - at);
        at = end + 1;
        Move move{};
        if (!word.empty() && (!findMove(word.c_str(), move) || !makeMove(move))) return false;
    }
    return true;
}

TEST_F(HistoryTest, KnightsGoingOutAndBackRepeatThePosition) {
    ASSERT_TRUE(playGameMoves("g1f3 g8f6"));
    EXPECT_FALSE(isRepetition());
    ASSERT_TRUE(playGameMoves("f3g1"));
    EXPECT_FALSE(isRepetition());
    ASSERT_TRUE(playGameMoves("f6g8"));
    EXPECT_TRUE(isRepetition());
    EXPECT_FALSE(isThreefold());
    ASSERT_TRUE(playGameMoves("g1f3"));
    EXPECT_FALSE(isThreefold());
    EXPECT_TRUE(isRepetition());  // the position after 1.Nf3 came before
    ASSERT_TRUE(playGameMoves("g8f6 f3g1"));
    EXPECT_FALSE(isThreefold());
    ASSERT_TRUE(playGameMoves("f6g8"));
    EXPECT_TRUE(isThreefold());
    EXPECT_TRUE(isRepetition());
}

TEST_F(HistoryTest, LostCastlingRightsMakeADifferentPosition) {
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    ASSERT_TRUE(playGameMoves("h1g1 h8g8 g1h1 g8h8"));
    EXPECT_FALSE(isRepetition());  // the same squares, but without two rights
    ASSERT_TRUE(playGameMoves("h1g1 h8g8 g1h1 g8h8"));
    EXPECT_TRUE(isRepetition());
    EXPECT_FALSE(isThreefold());
    ASSERT_TRUE(playGameMoves("h1g1 h8g8 g1h1 g8h8"));
    EXPECT_TRUE(isThreefold());
}

TEST_F(HistoryTest, UsableEnPassantSquareMakesADifferentPosition) {
    // With a Black pawn beside e4 the position after e2-e4 has an en-passant square; the knights' return
    // gives the same squares without it.
    setPosition("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves("e2e4 g8f6 g1f3 f6g8 f3g1"));
    EXPECT_FALSE(isRepetition());
    // No pawn beside: no en-passant square, and the position repeats.
    setPosition("rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves("e2e4 g8f6 g1f3 f6g8 f3g1"));
    EXPECT_TRUE(isRepetition());
}

TEST_F(HistoryTest, ThreefoldCountsAMatchInsideTheSearchLineAtOnce) {
    // All four moves in the search line: one earlier occurrence is enough.
    ASSERT_TRUE(searchMoves("g1f3 g8f6 f3g1 f6g8"));
    EXPECT_EQ(position.ply, 5);
    EXPECT_TRUE(isThreefold());

    // Two game moves, two search moves: the earlier occurrence lies in the game, once only.
    startForTests();
    ASSERT_TRUE(playGameMoves("g1f3 g8f6"));
    ASSERT_TRUE(searchMoves("f3g1 f6g8"));
    EXPECT_TRUE(isRepetition());
    EXPECT_FALSE(isThreefold());
    // Four more in the search: now the latest occurrence is inside the line.
    ASSERT_TRUE(searchMoves("g1f3 g8f6 f3g1 f6g8"));
    EXPECT_TRUE(isThreefold());
}

struct LastMoveCase {
    const char* fen;
    const char* moves;
    bool expected;
};

TEST_F(HistoryTest, RecaptureRestoresTheBalanceOnTheSameSquare) {
    const LastMoveCase cases[] = {
        {"4k3/8/4p3/3p4/4P3/8/8/4K3 w - -", "e4d5 e6d5", true},
        {"4k3/8/5n2/3n4/8/2N5/8/4K3 w - -", "c3d5 f6d5", true},
        {"4k3/8/5n2/3p4/8/8/8/3QK3 w - -", "d1d5 f6d5", false},  // the queen was worth more than the pawn
        {"4k3/8/4p3/3p4/4P3/8/8/4K3 w - -", "e4d5 e8d7", false},  // not on the same square
        {"4k3/8/4p3/3p4/4P3/8/8/4K3 w - -", "e4d5", false},       // no move before it
        {"4k3/8/4p3/8/8/8/8/4K3 w - -", "e1d2 e6e5", false},
    };
    for (const LastMoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.moves);
        setPosition(c.fen);
        ASSERT_TRUE(searchMoves(c.moves));
        EXPECT_EQ(isRecapture(), c.expected);
    }
    // A null move on top is no recapture.
    setPosition("4k3/8/4p3/3p4/4P3/8/8/4K3 w - -");
    ASSERT_TRUE(searchMoves("e4d5"));
    makeNullMove();
    EXPECT_FALSE(isRecapture());
}

TEST_F(HistoryTest, PawnToSeventhIsAPawnArrivingOnItsSeventhRank) {
    const LastMoveCase cases[] = {
        {"4k3/8/4P3/8/8/8/8/4K3 w - -", "e6e7", true},
        {"4k3/3r4/4P3/8/8/8/8/4K3 w - -", "e6d7", true},
        {"4k3/8/8/8/8/4p3/8/4K3 b - -", "e3e2", true},
        {"4k3/8/8/8/8/4p3/3R4/4K3 b - -", "e3d2", true},
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", "e5e6", false},
        {"3k4/8/8/8/8/8/8/4R1K1 w - -", "e1e7", false},
        {"4k3/8/8/8/8/2n5/8/K7 b - -", "c3e2", false},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8q", false},
    };
    for (const LastMoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.moves);
        setPosition(c.fen);
        EXPECT_FALSE(isPawnToSeventh());  // nothing made yet
        ASSERT_TRUE(searchMoves(c.moves));
        EXPECT_EQ(isPawnToSeventh(), c.expected);
    }
    setPosition("4k3/8/4P3/8/8/8/8/4K3 w - -");
    ASSERT_TRUE(searchMoves("e6e7"));
    makeNullMove();
    EXPECT_FALSE(isPawnToSeventh());
}

// The driver's game loop: move, root ply 1, root list, old records dropped.
void playTrimmed(const char* text) {
    Move move{};
    ASSERT_TRUE(findMove(text, move)) << text;
    ASSERT_TRUE(makeMove(move)) << text;
    position.ply = 1;
    generateMoves();
    trimGameHistory();
    ASSERT_LE(position.undoCount, MaxGameRecords + 1);
}

void playShuffle(int plies) {
    for (int i = 0; i < plies && !::testing::Test::HasFatalFailure(); ++i) playTrimmed(KnightShuffle[i % 4]);
}

TEST_F(HistoryTest, LongGameKeepsRoomForTheSearchAndStillSeesRepetitions) {
    playShuffle(4 * 200);
    if (HasFatalFailure()) return;
    EXPECT_EQ(position.undoCount, MaxGameRecords + 1);
    EXPECT_TRUE(positionIsConsistent());
    EXPECT_TRUE(isRepetition());
    EXPECT_TRUE(isThreefold());

    // The search still has its plies above the game, and gives them back.
    const Position game = position;
    int made = 0;
    for (; made < SearchReserve - 2; ++made) {
        Move move{};
        ASSERT_TRUE(findMove(KnightShuffle[made % 4], move));
        ASSERT_TRUE(makeMove(move)) << "search ply " << made;
    }
    EXPECT_TRUE(isThreefold());
    EXPECT_LT(position.undoCount, UndoCapacity);
    for (; made > 0; --made) unmakeMove();
    EXPECT_EQ(positionDifference(game, position), "");

    // After a pawn move the count starts again, on the trimmed stack.
    const char* moves[] = {"e2e4", "g8f6", "g1f3", "f6g8"};
    for (const char* move : moves) playTrimmed(move);
    EXPECT_FALSE(isRepetition());
    playTrimmed("f3g1");
    EXPECT_TRUE(isRepetition());
    EXPECT_FALSE(isThreefold());
    for (const char* move : {"g8f6", "g1f3", "f6g8"}) playTrimmed(move);
    EXPECT_FALSE(isThreefold());
    playTrimmed("f3g1");
    EXPECT_TRUE(isThreefold());
    EXPECT_EQ(position.undoCount, MaxGameRecords + 1);
}

}  // namespace
