// SPDX-License-Identifier: GPL-3.0-or-later
// makeMove: legal moves update every field of the position in one pass; refused moves leave no trace.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

class MakeMoveTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

// Plays blank-separated moves, search style (ply keeps rising); fails the test at a refused one.
void makeMoves(const std::string& moves) {
    std::size_t at = 0;
    while (at < moves.size()) {
        std::size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        const std::string word = moves.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        Move move{};
        ASSERT_TRUE(findMove(word.c_str(), move)) << word << " not generated in " << currentFen();
        ASSERT_TRUE(makeMove(move)) << word << " refused in " << currentFen();
    }
}

struct MoveCase {
    const char* fen;
    const char* move;  // coordinates of a generated move
};

TEST_F(MakeMoveTest, MovesThatExposeTheKingAreRefusedWithoutTrace) {
    const MoveCase cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3"},   // knight pinned on the file
        {"4k3/8/8/8/q7/8/2B5/3K4 w - -", "c2d3"},    // bishop leaves its pin diagonal
        {"4k3/8/8/8/b7/8/2P5/3K4 w - -", "c2c4"},    // pinned pawn's double push
        {"4k3/8/8/8/8/8/8/r2RK3 w - -", "d1d4"},     // rook leaves its pin rank
        {"b3k3/1P6/8/8/8/8/8/7K w - -", "b7b8q"},    // pinned pawn promotes off the diagonal
        {"4k3/8/8/8/8/8/8/r3K3 w - -", "e1f1"},      // king steps along the checking rank
        {"4k3/8/8/8/8/8/8/r3K2N w - -", "h1g3"},     // check ignored
        {"8/8/8/K2pP2r/8/8/8/7k w - d6", "e5d6"},    // en passant opens the rank to the king
        {"8/8/8/8/R2Pp2k/8/8/7K b - d3", "e4d3"},    // Black's en passant, the same along rank 4
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        const Position before = position;
        EXPECT_FALSE(makeMove(move));
        EXPECT_EQ(positionDifference(before, position), "");
        EXPECT_TRUE(positionIsConsistent());
    }
}

TEST_F(MakeMoveTest, PinnedPiecesMayMoveAlongTheirLine) {
    const MoveCase cases[] = {
        {"4k3/8/8/8/q7/8/2B5/3K4 w - -", "c2b3"},
        {"4k3/8/8/8/q7/8/2B5/3K4 w - -", "c2a4"},
        {"b3k3/1P6/8/8/8/8/8/7K w - -", "b7a8q"},
        {"8/8/8/K2pP3/8/8/8/7k w - d6", "e5d6"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        EXPECT_TRUE(makeMove(move));
        EXPECT_TRUE(positionIsConsistent());
        EXPECT_EQ(attackMapDifference(), "");
    }
}

// Captures, quiet moves and pawn pushes leave the map's update for its first reader; inCheck() answers
// before that from the old map. Direct checks by every kind of piece, discovered checks (also behind a
// capture and a pawn push), and moves that only look like checks.
TEST_F(MakeMoveTest, CheckIsSeenBeforeTheMapIsBroughtUpToDate) {
    const struct {
        const char* fen;
        const char* move;
        bool check;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/4K1N1 w - -", "g1f3", true},        // knight
        {"4k3/8/8/8/8/8/8/4K1N1 w - -", "g1f3", false},
        {"8/8/8/4k3/8/8/3P4/4K3 w - -", "d2d4", true},        // pawn, double push
        {"8/8/8/4k3/8/8/8/2B1K3 w - -", "c1b2", true},        // bishop along the long diagonal
        {"4k3/8/8/8/8/8/4p3/3QK3 w - -", "d1e2", true},       // queen, capturing onto the king's file
        {"r3k3/8/8/8/8/8/8/4K3 b - -", "a8a1", true},         // rook, Black to move
        {"4k3/8/8/8/4N3/8/8/4R2K w - -", "e4c3", true},       // discovered by the rook
        {"4k3/8/8/8/4N3/3p4/8/4R2K w - -", "e4d2", true},     // discovered behind a quiet move
        {"4k3/8/8/8/4B3/3p4/8/4R2K w - -", "e4d3", true},     // discovered behind a capture
        {"8/8/8/4k3/8/2P5/1B6/4K3 w - -", "c3c4", true},      // discovered behind a pawn push
        {"4k3/4p3/8/8/8/8/8/4R1K1 w - -", "g1h1", false},     // the rook's line stays blocked
        {"4k3/8/8/8/8/8/4P3/4R2K w - -", "e2e4", false},      // a pawn advancing along the line
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1a7", false},        // beside the king's file, not on it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        ASSERT_TRUE(makeMove(move));
        EXPECT_TRUE(position.attacksPending);
        EXPECT_EQ(inCheck(), c.check);
        attackMap();
        EXPECT_FALSE(position.attacksPending);
        EXPECT_EQ(inCheck(), c.check);
        EXPECT_EQ(attackMapDifference(), "");
    }
}

TEST_F(MakeMoveTest, KingMayNotTakeADefendedPiece) {
    // The generator leaves this capture out; makeMove must refuse it on its own.
    setPosition("4k3/8/8/8/1b6/8/3q4/4K3 w - -");
    const Move capture = {static_cast<std::uint8_t>(sq("e1")), static_cast<std::uint8_t>(sq("d2")), Capture, 0};
    const Position before = position;
    EXPECT_FALSE(makeMove(capture));
    EXPECT_EQ(positionDifference(before, position), "");

    // Undefended, the same capture is fine.
    setPosition("4k3/8/8/8/8/8/3q4/4K3 w - -");
    EXPECT_TRUE(makeMove(capture));
    EXPECT_EQ(position.material[Black], 0);
    EXPECT_TRUE(positionIsConsistent());
}

TEST_F(MakeMoveTest, MovesNoGeneratorProducesAreRefusedWithoutTrace) {
    const auto move = [](const char* from, int to, int kind) {
        return Move{static_cast<std::uint8_t>(sq(from)), static_cast<std::uint8_t>(to),
                    static_cast<std::uint8_t>(kind), 0};
    };
    const Move moves[] = {
        move("e2", sq("e4"), NoMoveKind),
        move("e2", sq("e4"), 200),
        move("e2", sq("e4") + 8, PawnDoublePush),  // off-board destination
        move("g1", sq("h3") + 1, Quiet),
        {static_cast<std::uint8_t>(sq("e2") + 8), static_cast<std::uint8_t>(sq("e4")), PawnDoublePush, 0},
        {NoSquare, static_cast<std::uint8_t>(sq("e4")), Quiet, 0},
        move("e4", sq("e5"), PawnPush),            // empty origin
        move("e7", sq("e5"), PawnDoublePush),      // the other side's pawn
        move("g8", sq("f6"), Quiet),               // the other side's knight
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(describeMove(m));
        const Position before = position;
        EXPECT_FALSE(makeMove(m));
        EXPECT_EQ(positionDifference(before, position), "");
    }
}

TEST_F(MakeMoveTest, FullUndoStackRefusesTheMoveAndNeverRunsPastItsEnd) {
    // Null moves fill the stack until two records are left; Black is then to move.
    while (position.undoCount < UndoCapacity - 2) makeNullMove();
    ASSERT_EQ(position.side, Black);
    const Move blackPush = {static_cast<std::uint8_t>(sq("e7")), static_cast<std::uint8_t>(sq("e5")),
                            PawnDoublePush, 0};
    const Move whitePush = {static_cast<std::uint8_t>(sq("e2")), static_cast<std::uint8_t>(sq("e4")),
                            PawnDoublePush, 0};
    ASSERT_TRUE(makeMove(blackPush));
    EXPECT_LT(position.undoCount, UndoCapacity);
    // The last record is never filled: undoCount stays below the capacity.
    const Position before = position;
    EXPECT_FALSE(makeMove(whitePush));
    EXPECT_EQ(positionDifference(before, position), "");
    EXPECT_TRUE(positionIsConsistent());
}

struct EpCase {
    const char* fen;
    const char* move;
    const char* epSquare;  // "-" for none
};

TEST_F(MakeMoveTest, DoublePushSetsTheEnPassantSquareOnlyBesideAnEnemyPawn) {
    const EpCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "-"},
        {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e3"},
        {"rnbqkbnr/ppppp1pp/8/8/5p2/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e3"},
        {"rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq -", "d7d5", "d6"},
        {"rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq -", "f7f5", "f6"},
        {"rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq -", "a7a5", "-"},
        {"4k3/8/8/8/1p6/8/P7/4K3 w - -", "a2a4", "a3"},
        {"4k3/8/8/8/6p1/8/7P/4K3 w - -", "h2h4", "h3"},
        {"4k3/8/8/8/8/p7/7P/4K3 w - -", "h2h4", "-"},
        {"4k3/7p/8/P7/8/8/8/4K3 b - -", "h7h5", "-"},
        {"4k3/8/8/8/3P4/8/4P3/4K3 w - -", "e2e4", "-"},  // own pawn beside
        {"4k3/8/8/8/3n4/8/4P3/4K3 w - -", "e2e4", "-"},  // enemy piece, not a pawn
        {"4k3/8/8/8/8/3p4/4P3/4K3 w - -", "e2e4", "-"},  // enemy pawn behind, not beside
    };
    for (const EpCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        ASSERT_EQ(move.kind, PawnDoublePush);
        ASSERT_TRUE(makeMove(move));
        EXPECT_EQ(position.epSquare, std::string(c.epSquare) == "-" ? 0 : sq(c.epSquare));
        EXPECT_EQ(position.hashKey, computeHashKey());
    }
}

TEST_F(MakeMoveTest, EnPassantSquareLastsOneMove) {
    setPosition("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -");
    makeMoves("e2e4");
    ASSERT_EQ(position.epSquare, sq("e3"));
    makeMoves("g8f6");
    EXPECT_EQ(position.epSquare, 0);
    EXPECT_EQ(position.hashKey, computeHashKey());
}

struct CastlingCase {
    const char* fen;
    const char* moves;
    int castling;
};

TEST_F(MakeMoveTest, CastlingRightsFollowKingAndRookSquares) {
    const CastlingCase cases[] = {
        {"r3k2r/8/6N1/8/8/8/8/R3K2R w KQkq -", "g6h8", 1 | 2 | 8},     // a knight takes the h8 rook
        {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2h8", 1 | 2 | 8},     // a bishop takes it
        {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq -", "g7h8q", 1 | 2 | 8},    // a pawn takes it and promotes
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 1 | 4},           // rook takes rook: both queen sides
        {"r3k2r/1b6/8/8/8/8/8/R3K2R b KQkq -", "b7h1", 2 | 4 | 8},     // Black takes the h1 rook
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1d2", 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1g1", 2 | 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1b1", 1 | 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8d8", 1 | 2},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "h8h7", 1 | 2 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "a8b8", 1 | 2 | 4},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 16 | 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", 32 | 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", 1 | 2 | 64},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", 1 | 2 | 128},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8 e1d1", 64},         // the mark survives the king move
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1 e8c8", 16 | 128},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1 e8g8 d1d8", 32 | 64},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1 h8h1", 16 | 8},     // the rook leaves h8 and lands on h1
    };
    for (const CastlingCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.moves);
        setPosition(c.fen);
        makeMoves(c.moves);
        EXPECT_EQ(position.castling, c.castling);
        EXPECT_EQ(position.hashKey, computeHashKey());
    }
}

struct CastleMoveCase {
    const char* before;  // quiet moves first, so that fifty is above 0
    const char* castle;
    const char* king;
    const char* rookFrom;
    const char* rookTo;
    int castling;
};

TEST_F(MakeMoveTest, CastlingMovesKingAndRookAndResetsFifty) {
    const CastleMoveCase cases[] = {
        {"c3d5 c6d4", "e1g1", "g1", "h1", "f1", 16 | 4 | 8},
        {"c3d5 c6d4", "e1c1", "c1", "a1", "d1", 32 | 4 | 8},
        {"c3d5 c6d4 d5c3", "e8g8", "g8", "h8", "f8", 1 | 2 | 64},
        {"c3d5 c6d4 d5c3", "e8c8", "c8", "a8", "d8", 1 | 2 | 128},
    };
    for (const CastleMoveCase& c : cases) {
        SCOPED_TRACE(c.castle);
        setPosition("r3k2r/8/2n5/8/8/2N5/8/R3K2R w KQkq -");
        makeMoves(c.before);
        ASSERT_GT(position.fifty, 0);
        const int colour = position.side;
        const BoardSquare rook = position.board[sq(c.rookFrom)];
        Move move{};
        ASSERT_TRUE(findMove(c.castle, move));
        EXPECT_EQ(move.kind, c.king[0] == 'g' ? CastleKingSide : CastleQueenSide);
        ASSERT_TRUE(makeMove(move));
        EXPECT_EQ(position.fifty, 0);
        EXPECT_EQ(position.castling, c.castling);
        EXPECT_EQ(position.pieceList[colour][0], sq(c.king));
        EXPECT_EQ(position.board[sq(c.king)].piece, King);
        EXPECT_EQ(position.board[sq(c.rookTo)].piece, Rook);
        EXPECT_EQ(position.board[sq(c.rookTo)].slot, rook.slot);
        EXPECT_EQ(position.pieceList[colour][rook.slot], sq(c.rookTo));
        EXPECT_EQ(position.board[sq(c.rookFrom)].piece, Empty);
        EXPECT_TRUE(positionIsConsistent());
        EXPECT_EQ(attackMapDifference(), "");
    }
}

struct FiftyStep {
    const char* move;
    int fifty;
};

TEST_F(MakeMoveTest, FiftyCountsQuietPieceMovesOnly) {
    const FiftyStep game[] = {
        {"g1f3", 1}, {"g8f6", 2}, {"b1c3", 3}, {"e7e5", 0}, {"f3e5", 0}, {"b8c6", 1}, {"e5c6", 0},
        {"d7c6", 0}, {"c3b1", 1}, {"f8d6", 2}, {"h2h3", 0}, {"d8e7", 1}, {"b1c3", 2}, {"e8g8", 0},
        {"c3e4", 1}, {"f6e4", 0},
    };
    for (const FiftyStep& step : game) {
        SCOPED_TRACE(step.move);
        ASSERT_TRUE(playGameMove(step.move));
        EXPECT_EQ(position.fifty, step.fifty);
    }
    setPosition("k7/4P3/8/8/8/8/8/2K5 w - -");
    const FiftyStep promotion[] = {{"c1c2", 1}, {"a8a7", 2}, {"e7e8q", 0}, {"a7a6", 1}};
    for (const FiftyStep& step : promotion) {
        SCOPED_TRACE(step.move);
        ASSERT_TRUE(playGameMove(step.move));
        EXPECT_EQ(position.fifty, step.fifty);
    }
}

struct MaterialCase {
    const char* fen;
    const char* move;
    int material[2];
    int weight[2];
};

TEST_F(MakeMoveTest, MaterialAndWeightAfterCapturesAndPromotions) {
    const MaterialCase cases[] = {
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q", {975, 500}, {12, 5}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8r", {500, 500}, {5, 5}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8b", {325, 500}, {3, 5}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8n", {325, 500}, {3, 5}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8q", {975, 0}, {12, 0}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8r", {500, 0}, {5, 0}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8b", {325, 0}, {3, 0}},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8n", {325, 0}, {3, 0}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2a1q", {500, 975}, {5, 12}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2a1r", {500, 500}, {5, 5}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2a1b", {500, 325}, {5, 3}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2a1n", {500, 325}, {5, 3}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2b1q", {0, 975}, {0, 12}},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2b1n", {0, 325}, {0, 3}},
        {"4k3/8/8/3q4/8/8/8/3RK3 w - -", "d1d5", {500, 0}, {5, 0}},
        {"4k3/8/2b5/3R4/8/8/8/4K3 b - -", "c6d5", {0, 325}, {0, 3}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", {100, 0}, {0, 0}},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4d3", {0, 100}, {0, 0}},
        {"4k3/8/8/3p4/4N3/8/8/4K3 w - -", "e4d6", {325, 100}, {3, 0}},  // no capture, nothing changes
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        makeMoves(c.move);
        EXPECT_EQ(position.material[White], c.material[White]);
        EXPECT_EQ(position.material[Black], c.material[Black]);
        EXPECT_EQ(position.pieceWeight[White], c.weight[White]);
        EXPECT_EQ(position.pieceWeight[Black], c.weight[Black]);
        EXPECT_TRUE(positionIsConsistent());
    }
}

TEST_F(MakeMoveTest, CapturedSlotEmptiesAndTheMoverKeepsItsSlot) {
    setPosition("4k3/8/8/3q4/8/8/8/3RK3 w - -");
    const BoardSquare rook = position.board[sq("d1")];
    const BoardSquare queen = position.board[sq("d5")];
    makeMoves("d1d5");
    EXPECT_EQ(position.pieceList[Black][queen.slot], NoSquare);
    EXPECT_EQ(position.pieceList[White][rook.slot], sq("d5"));
    EXPECT_EQ(position.board[sq("d5")].colour, White);
    EXPECT_EQ(position.board[sq("d5")].piece, Rook);
    EXPECT_EQ(position.board[sq("d5")].slot, rook.slot);
    EXPECT_EQ(position.board[sq("d1")].piece, Empty);
    EXPECT_EQ(position.board[sq("d1")].slot, 16);

    setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const BoardSquare pawn = position.board[sq("e5")];
    const BoardSquare taken = position.board[sq("d5")];
    makeMoves("e5d6");
    EXPECT_EQ(position.pieceList[Black][taken.slot], NoSquare);
    EXPECT_EQ(position.board[sq("d5")].piece, Empty);
    EXPECT_EQ(position.board[sq("d6")].slot, pawn.slot);
    EXPECT_EQ(position.pieceList[White][pawn.slot], sq("d6"));
}

TEST_F(MakeMoveTest, PromotedPieceTakesThePawnsSlot) {
    const char* promotions[] = {"a7b8q", "a7b8r", "a7b8b", "a7b8n", "a7a8q", "a7a8n"};
    const int pieces[] = {Queen, Rook, Bishop, Knight, Queen, Knight};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(promotions[i]);
        setPosition("1r2k3/P7/8/8/8/8/8/4K3 w - -");
        const BoardSquare pawn = position.board[sq("a7")];
        makeMoves(promotions[i]);
        const int to = sq(promotions[i] + 2);
        EXPECT_EQ(position.board[to].colour, White);
        EXPECT_EQ(position.board[to].piece, pieces[i]);
        EXPECT_EQ(position.board[to].slot, pawn.slot);
        EXPECT_EQ(position.pieceList[White][pawn.slot], to);
        EXPECT_EQ(position.board[sq("a7")].piece, Empty);
        EXPECT_EQ(attackMapDifference(), "");
    }
}

TEST_F(MakeMoveTest, UndoRecordHoldsTheStateBeforeTheMove) {
    setPosition("4k3/8/8/3q4/8/8/8/3RK3 w - -");
    makeMoves("e1e2 e8e7 e2e1 e7e8");  // fifty 4, four records below
    Move move{};
    ASSERT_TRUE(findMove("d1d5", move));
    const Position before = position;
    const BoardSquare rook = position.board[sq("d1")];
    const BoardSquare queen = position.board[sq("d5")];
    ASSERT_TRUE(makeMove(move));
    ASSERT_EQ(position.undoCount, before.undoCount + 1);
    EXPECT_EQ(position.ply, before.ply + 1);
    const UndoRecord& record = position.undoStack[before.undoCount];
    EXPECT_TRUE(sameMove(record.move, move));
    EXPECT_EQ(record.move.score, move.score);
    EXPECT_EQ(record.captured.colour, queen.colour);
    EXPECT_EQ(record.captured.piece, queen.piece);
    EXPECT_EQ(record.captured.slot, queen.slot);
    EXPECT_EQ(record.fifty, 4);
    EXPECT_EQ(record.hashKey, before.hashKey);
    EXPECT_EQ(record.castling, before.castling);
    EXPECT_EQ(record.epSquare, before.epSquare);
    EXPECT_EQ(record.balance, 500 - 975);
    // The affected pieces are recorded when the map update runs, at its first reader.
    attackMap();
    EXPECT_NE(record.affected & pieceBit(White, rook.slot), 0u);
    EXPECT_NE(record.affected & pieceBit(Black, queen.slot), 0u);

    // A quiet move: empty captured record, and the slider whose ray ends on the destination is affected.
    setPosition("3rk3/8/8/8/8/8/8/R3K3 w - -");
    const std::uint32_t blackRook = pieceBit(Black, position.board[sq("d8")].slot);
    const std::uint32_t whiteRook = pieceBit(White, position.board[sq("a1")].slot);
    const int balance = position.material[White] - position.material[Black];
    makeMoves("a1d1");
    const UndoRecord& quiet = position.undoStack[position.undoCount - 1];
    EXPECT_EQ(quiet.captured.colour, NoColour);
    EXPECT_EQ(quiet.captured.piece, Empty);
    EXPECT_EQ(quiet.captured.slot, 16);
    EXPECT_EQ(quiet.balance, balance);
    attackMap();
    EXPECT_NE(quiet.affected & whiteRook, 0u);
    EXPECT_NE(quiet.affected & blackRook, 0u);

    // The square the last double push jumped over is saved, and Black's balance is Black's view.
    setPosition("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBN1 w Qkq -");
    makeMoves("e2e4");
    const int blackBalance = position.material[Black] - position.material[White];
    makeMoves("d4e3");
    const UndoRecord& ep = position.undoStack[position.undoCount - 1];
    EXPECT_EQ(ep.epSquare, sq("e3"));
    EXPECT_EQ(ep.castling, 2 | 4 | 8);
    EXPECT_EQ(ep.balance, blackBalance);
    EXPECT_EQ(ep.balance, 500);
    EXPECT_EQ(ep.captured.piece, Pawn);
    EXPECT_EQ(ep.captured.colour, White);
}

// The key kept through moves is the key a set-up of the same position computes, whatever the road.
TEST_F(MakeMoveTest, KeyAfterMovesIsTheKeyOfTheSamePositionSetUp) {
    const char* games[] = {
        "g1f3 g8f6 b1c3",
        "e2e4 d7d5 e4d5 c7c6 d5c6 b8c6 f1b5 a7a6 g1f3 a6b5 e1g1",
        "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 d1c2 e8g8 a2a3 b4c3 b2c3",
        "e2e4 a7a6 e4e5 d7d5",
        "e2e4 a7a6 e4e5 d7d5 e5d6",
        "h2h4 g7g5 h4g5 h7h5 g5h6 f8g7 h6g7 g8f6 g7h8q",
        "h2h4 g7g5 h4g5 h7h5 g5h6 f8g7 h6g7 g8f6 g7h8n",
        "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 d2d3 e8g8 c1g5 d7d6 b1c3 c8g4",
    };
    for (const char* game : games) {
        SCOPED_TRACE(game);
        startForTests();
        ASSERT_TRUE(playGameMoves(game));
        const std::uint64_t kept = position.hashKey;
        const std::string fen = currentFen();
        setPosition(fen.c_str());
        EXPECT_EQ(position.hashKey, kept) << fen;
    }
}

TEST_F(MakeMoveTest, TranspositionsMeetInOneKeyAndOneMap) {
    ASSERT_TRUE(playGameMoves("g1f3 g8f6 b1c3 b8c6"));
    attackMap();
    const Position first = position;
    startForTests();
    ASSERT_TRUE(playGameMoves("b1c3 b8c6 g1f3 g8f6"));
    EXPECT_EQ(position.hashKey, first.hashKey);
    const std::uint32_t* attacks = attackMap();
    for (int s = 0; s < 128; ++s) EXPECT_EQ(attacks[s], first.attacks[s]) << squareName(s);
}

}  // namespace
