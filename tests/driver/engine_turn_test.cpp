// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's turn in-process, where a long game history is needed: the draw offer, the fifty-move rule and
// the repetition announced after the engine's own move, and the score volatility behind the offer.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/board_test_helpers.h"
#include "driver/driver.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

class EngineTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        startForTests();
        engineSettings.pollConsole = false;  // the test's own standard input must not stop a search
    }
    void TearDown() override { engineSettings.pollConsole = true; }
};

// The engine plays the side to move at depth 1 from the current position; returns what it printed.
std::string engineMoves(InterpreterState& state) {
    state.engineSide = position.side;
    state.maxDepth = 0;
    state.ownTime = 1 << 30;
    state.useBook = false;
    std::string output;
    output = captureStdout([&] { EXPECT_FALSE(engineTurn(state)); });
    return output;
}

// Plays blank-separated moves as typed at the board (a typed move carries the score 0); false at the first
// one the board refuses.
bool typeMoves(InterpreterState& state, const std::string& moves) {
    state.engineSide = NoColour;
    std::size_t at = 0;
    while (at < moves.size()) {
        std::size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        if (end > at) {
            const int before = position.undoCount;
            captureStdout([&] { executeLine(state, (moves.substr(at, end - at) + "\n").c_str()); });
            if (position.undoCount != before + 1) return false;
        }
        at = end + 1;
    }
    return true;
}

// Everything but the thinking lines.
std::string announcements(const std::string& output) {
    std::string kept;
    std::size_t at = 0;
    for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        ThinkingLine parts;
        if (!parseThinkingLine(line, parts)) kept += line + "\n";
    }
    return kept;
}

TEST_F(EngineTurnTest, ADeadLevelGameOffersADrawBeforeTheMove) {
    // Knight against knight evaluates to 0: forty moves of shuffling keep every score at 0.
    setPosition("4k3/8/2n5/8/8/2N5/8/4K3 w - -");
    std::string moves;
    for (int i = 0; i < 20; ++i) moves += "c3b1 c6b8 b1c3 b8c6 ";
    InterpreterState state;
    ASSERT_TRUE(typeMoves(state, moves));
    ASSERT_EQ(position.undoCount, 81);
    state.oppTime = 1000;
    const std::string said = announcements(engineMoves(state));
    EXPECT_EQ(said.rfind("offer draw\nmove ", 0), 0u) << said;

    // Without the opponent's clock no offer is made.
    setPosition("4k3/8/2n5/8/8/2N5/8/4K3 w - -");
    InterpreterState silent;
    ASSERT_TRUE(typeMoves(silent, moves));
    EXPECT_EQ(announcements(engineMoves(silent)).rfind("move ", 0), 0u);
}

// The offer needs a level score, not merely a settled one: a game a pawn up or down is still being played.
TEST_F(EngineTurnTest, ASettledGameOffersADrawOnlyWhenLevel) {
    // Forty moves of knight shuffling, then the a-pawns: their moves cannot be taken back, so no position of
    // the shuffle comes back and the search scores the position itself rather than a repetition.
    std::string moves;
    for (int i = 0; i < 19; ++i) moves += "c3b1 c6b8 b1c3 b8c6 ";
    moves += "a2a3 a7a6 a3a4 a6a5";
    const struct {
        const char* name;
        const char* fen;
        int minScore;  // the range the search's score must lie in for the case to mean what it says
        int maxScore;
        bool offers;
    } cases[] = {
        {"level, the move's tempo aside", "4k3/p7/2n5/8/8/2N5/P7/4K3 w - -", -30, 30, true},
        {"a pawn ahead", "4k3/p7/2n5/8/8/2N5/P6P/4K3 w - -", 60, 499, false},
        {"a pawn behind", "4k3/p6p/2n5/8/8/2N5/P7/4K3 w - -", -499, -60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPosition(c.fen);
        InterpreterState state;
        ASSERT_TRUE(typeMoves(state, moves));
        ASSERT_EQ(position.undoCount, 81);
        // The engine's own last nine moves scored what this search scores: the game has settled.
        Move searched;
        SearchRequest request;
        request.depth = 1;
        captureStdout([&] { searched = think(request).move; });
        resetSearchTables();  // the engine's turn searches afresh, to the same score
        SCOPED_TRACE(searched.score);
        EXPECT_GE(searched.score, c.minScore);
        EXPECT_LE(searched.score, c.maxScore);
        for (int k = 1; k <= 9; ++k) position.undoStack[position.undoCount - 2 * k].move.score = searched.score;
        state.oppTime = 1000;
        const std::string said = announcements(engineMoves(state));
        EXPECT_EQ(said.rfind("offer draw\nmove ", 0) == 0, c.offers) << said;
        EXPECT_NE(said.find("move "), std::string::npos) << said;
    }
}

TEST_F(EngineTurnTest, TheFiftyMoveRuleEndsTheGameAfterTheEnginesMove) {
    // King and knight against king: every move is quiet. 99 half-moves made, the engine's is the 100th.
    setPosition("4k3/8/8/8/8/8/8/1N2K3 w - -");
    std::string moves;
    for (int i = 0; i < 24; ++i) moves += "b1c3 e8d8 c3b1 d8e8 ";
    moves += "b1c3 e8d8 c3b1";
    InterpreterState state;
    ASSERT_TRUE(typeMoves(state, moves));
    ASSERT_EQ(position.fifty, 99);
    const std::string said = announcements(engineMoves(state));
    EXPECT_TRUE(matchesPattern(said, "move ~\n1/2-1/2 {Draw by 50 move rule}\n")) << said;
    EXPECT_EQ(state.engineSide, GameOver);
}

TEST_F(EngineTurnTest, TheEnginesMoveThatRepeatsThePositionAThirdTimeEndsTheGame) {
    // White's king has one move on a1 and one on a2; Black's king walks h8-g8 and back.
    setPosition("1r5k/8/8/8/1p6/8/8/K7 w - -");
    InterpreterState state;
    ASSERT_TRUE(typeMoves(state, "a1a2 h8g8 a2a1 g8h8 a1a2 h8g8 a2a1 g8h8"));
    const std::string said = announcements(engineMoves(state));
    EXPECT_EQ(said, "move a1a2\n1/2-1/2 {Draw by repetition}\n");
    EXPECT_EQ(state.engineSide, GameOver);
}

// Only the board ends a game: a move the search scored as a mate that is not on the board is played and the
// game goes on; a mate or stalemate on the board is announced whatever the move's score.
TEST_F(EngineTurnTest, TheBoardAloneDecidesThatTheEnginesMoveEndedTheGame) {
    const struct {
        const char* fen;
        const char* move;
        int score;
        const char* said;
        bool over;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a2", Infinity - 1, "move a1a2\n", false},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", 0, "move a1a8\n1-0 {White mates}\n", true},
        {"7k/8/8/6Q1/8/8/8/K7 w - -", "g5g1", Infinity - 1, "move g5g1\n", false},
        {"7k/8/8/6Q1/8/8/8/K7 w - -", "g5g6", 30, "move g5g6\n1/2-1/2 {Stalemate}\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        InterpreterState state;
        state.engineSide = position.side;
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        move.score = c.score;
        bool stop = true;
        const std::string said = captureStdout([&] { stop = playSearchedMove(state, move); });
        EXPECT_FALSE(stop);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(state.engineSide == GameOver, c.over);
    }
}

// The engine's move as it announces it: coordinates, but castling in Chess960 as xboard writes it there.
TEST_F(EngineTurnTest, CastlingIsAnnouncedAsOOInChess960) {
    const struct {
        bool chess960;
        const char* fen;
        const char* move;
        const char* text;
    } cases[] = {
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1g1"},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "e1c1"},
        {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", "O-O"},
        {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", "O-O-O"},
        {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", "e1f1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setChess960(c.chess960);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(textToMove(c.move, move));
        char text[MoveTextSize];
        gameMoveText(move, text);
        EXPECT_STREQ(text, c.text);
    }
    setChess960(false);
}

TEST_F(EngineTurnTest, ScoreVolatilitySumsTheChangesOverTheEnginesLastNineMoves) {
    setPosition("4k3/8/2n5/8/8/2N5/8/4K3 w - -");
    std::string moves;
    for (int i = 0; i < 5; ++i) moves += "c3b1 c6b8 b1c3 b8c6 ";
    InterpreterState state;
    ASSERT_TRUE(typeMoves(state, moves));  // typed moves carry the score 0
    EXPECT_EQ(scoreVolatility(0), 0);
    EXPECT_EQ(scoreVolatility(7), 7);
    EXPECT_EQ(scoreVolatility(-12), 12);
    // The engine's own earlier moves two, four, ... half-moves back hold their search scores.
    position.undoStack[position.undoCount - 2].move.score = 30;
    position.undoStack[position.undoCount - 4].move.score = 25;
    EXPECT_EQ(scoreVolatility(30), 0 + 5 + 25);
}

}  // namespace
