// SPDX-License-Identifier: GPL-3.0-or-later
// unmakeMove gives back the position from before the move; the null move passes the turn and comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

class UnmakeMoveTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

struct TakeBackCase {
    const char* fen;
    const char* before;  // moves played first (may be empty)
    const char* move;
};

// Makes the move, takes it back, and compares every field with the position from before.
void makeAndTakeBack(const TakeBackCase& c) {
    setPosition(c.fen);
    ASSERT_TRUE(playGameMoves(c.before));
    Move move{};
    ASSERT_TRUE(findMove(c.move, move));
    const Position before = position;
    ASSERT_TRUE(makeMove(move));
    unmakeMove();
    EXPECT_EQ(positionDifference(before, position), "");
    EXPECT_TRUE(positionIsConsistent());
}

TEST_F(UnmakeMoveTest, EveryKindOfMoveIsTakenBackExactly) {
    const TakeBackCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "", "e2e3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4 d7d5", "e4d5"},
        {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -", "", "e2e4"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "", "e5d6"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "", "e4d3"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", "a1a8"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7a8q"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7a8r"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7a8b"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7a8n"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7b8q"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7b8r"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7b8b"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "", "a7b8n"},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "", "a2b1q"},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - -", "", "a2a1n"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "", "e2a6"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "a2a4", "b4a3"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "", "f3f6"},
    };
    for (const TakeBackCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.before + " " + c.move);
        makeAndTakeBack(c);
    }
}

TEST_F(UnmakeMoveTest, EnPassantTakenBackPutsThePawnBesideTheOrigin) {
    setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const BoardSquare taken = position.board[sq("d5")];
    const BoardSquare mover = position.board[sq("e5")];
    Move move{};
    ASSERT_TRUE(findMove("e5d6", move));
    ASSERT_EQ(move.kind, EnPassant);
    ASSERT_TRUE(makeMove(move));
    unmakeMove();
    EXPECT_EQ(position.board[sq("d6")].piece, Empty);
    EXPECT_EQ(position.board[sq("d5")].piece, Pawn);
    EXPECT_EQ(position.board[sq("d5")].colour, Black);
    EXPECT_EQ(position.board[sq("d5")].slot, taken.slot);
    EXPECT_EQ(position.pieceList[Black][taken.slot], sq("d5"));
    EXPECT_EQ(position.board[sq("e5")].slot, mover.slot);
    EXPECT_EQ(position.pieceList[White][mover.slot], sq("e5"));
    EXPECT_EQ(position.epSquare, sq("d6"));
}

TEST_F(UnmakeMoveTest, CastlingTakenBackPutsTheRookInItsCornerAndSlot) {
    const std::pair<const char*, const char*> castles[] = {
        {"e1g1", "h1"}, {"e1c1", "a1"}, {"e8g8", "h8"}, {"e8c8", "a8"}};
    for (const auto& [castle, corner] : castles) {
        SCOPED_TRACE(castle);
        setPosition(castle[1] == '1' ? "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -" : "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
        const BoardSquare rook = position.board[sq(corner)];
        Move move{};
        ASSERT_TRUE(findMove(castle, move));
        ASSERT_TRUE(makeMove(move));
        unmakeMove();
        EXPECT_EQ(position.board[sq(corner)].piece, Rook);
        EXPECT_EQ(position.board[sq(corner)].slot, rook.slot);
        EXPECT_EQ(position.pieceList[rook.colour][rook.slot], sq(corner));
        EXPECT_EQ(position.pieceList[rook.colour][0], sq(castle));
        EXPECT_EQ(position.castling, 15);
    }
}

TEST_F(UnmakeMoveTest, CapturePromotionTakenBackRestoresBothSlots) {
    setPosition("1r2k3/P7/8/8/8/8/8/4K3 w - -");
    const BoardSquare pawn = position.board[sq("a7")];
    const BoardSquare rook = position.board[sq("b8")];
    Move move{};
    ASSERT_TRUE(findMove("a7b8n", move));
    ASSERT_EQ(move.kind, CapturePromoteKnight);
    ASSERT_TRUE(makeMove(move));
    unmakeMove();
    EXPECT_EQ(position.board[sq("a7")].piece, Pawn);
    EXPECT_EQ(position.board[sq("a7")].slot, pawn.slot);
    EXPECT_EQ(position.board[sq("b8")].piece, Rook);
    EXPECT_EQ(position.board[sq("b8")].colour, Black);
    EXPECT_EQ(position.board[sq("b8")].slot, rook.slot);
    EXPECT_EQ(position.pieceList[Black][rook.slot], sq("b8"));
    EXPECT_EQ(position.material[White], 100);
    EXPECT_EQ(position.material[Black], 500);
    EXPECT_EQ(position.pieceWeight[White], 0);
    EXPECT_EQ(position.pieceWeight[Black], 5);
}

TEST_F(UnmakeMoveTest, GameMovesTakenBackOneByOne) {
    const char* moves[] = {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3",
                           "a7a6", "c1e3", "e7e5", "d4b3", "f8e7", "f1e2", "e8g8", "e1g1", "c8e6"};
    std::vector<Position> before;
    for (const char* move : moves) {
        before.push_back(position);
        ASSERT_TRUE(playGameMove(move)) << move;
    }
    // As the driver's undo does it: take back, root ply 1, list regenerated.
    while (!before.empty()) {
        SCOPED_TRACE(before.size());
        unmakeMove();
        position.ply = 1;
        generateMoves();
        EXPECT_EQ(positionDifference(before.back(), position), "");
        before.pop_back();
    }
    EXPECT_EQ(position.undoCount, 1);
}

TEST_F(UnmakeMoveTest, TakeBackWithNothingToTakeBackDoesNothing) {
    Position before = position;
    unmakeMove();
    EXPECT_EQ(positionDifference(before, position), "");

    ASSERT_TRUE(playGameMove("e2e4"));
    unmakeMove();
    position.ply = 1;
    before = position;
    unmakeMove();
    EXPECT_EQ(positionDifference(before, position), "");
}

TEST_F(UnmakeMoveTest, NullMovePassesTheTurnAndComesBack) {
    setPosition("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves("g1f3 g8f6 e2e4"));
    ASSERT_EQ(position.epSquare, sq("e3"));
    ASSERT_EQ(position.side, Black);
    const Position before = position;

    makeNullMove();
    EXPECT_EQ(position.side, White);
    EXPECT_EQ(position.xside, Black);
    EXPECT_EQ(position.epSquare, 0);
    EXPECT_EQ(position.fifty, before.fifty + 1);
    EXPECT_EQ(position.fiftyLimit, 200);
    EXPECT_EQ(position.ply, before.ply + 1);
    EXPECT_EQ(position.undoCount, before.undoCount + 1);
    EXPECT_EQ(position.hashKey, computeHashKey());
    const UndoRecord& record = position.undoStack[before.undoCount];
    EXPECT_EQ(record.move.to, NoSquare);
    EXPECT_EQ(record.captured.piece, Empty);
    EXPECT_EQ(record.fifty, before.fifty);
    EXPECT_EQ(record.hashKey, before.hashKey);
    EXPECT_EQ(record.castling, before.castling);
    EXPECT_EQ(record.epSquare, sq("e3"));
    EXPECT_EQ(record.balance, before.material[Black] - before.material[White]);
    // The board, its map and the material are as they were.
    Position sameBoard = position;
    sameBoard.side = before.side;
    sameBoard.xside = before.xside;
    sameBoard.epSquare = before.epSquare;
    sameBoard.fifty = before.fifty;
    sameBoard.fiftyLimit = before.fiftyLimit;
    sameBoard.hashKey = before.hashKey;
    sameBoard.ply = before.ply;
    sameBoard.undoCount = before.undoCount;
    EXPECT_EQ(positionDifference(before, sameBoard), "");
    EXPECT_TRUE(positionIsConsistent());

    // The key is the key of the same board set up with White to move and no en-passant square.
    const std::uint64_t nullKey = position.hashKey;
    const Position saved = position;
    setPosition("rnbqkb1r/ppp1pppp/5n2/8/3pP3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    EXPECT_EQ(position.hashKey, nullKey);
    position = saved;

    unmakeNullMove();
    EXPECT_EQ(positionDifference(before, position), "");
    EXPECT_EQ(position.epSquare, sq("e3"));
}

TEST_F(UnmakeMoveTest, NullMovesRaiseTheFiftyLimitForTheLineBelowThem) {
    makeNullMove();
    EXPECT_EQ(position.fiftyLimit, 200);
    Move move{};
    ASSERT_TRUE(findMove("e7e5", move));
    ASSERT_TRUE(makeMove(move));
    EXPECT_EQ(position.fiftyLimit, 200);
    makeNullMove();
    EXPECT_EQ(position.fiftyLimit, 300);
    unmakeNullMove();
    EXPECT_EQ(position.fiftyLimit, 200);
    unmakeMove();
    unmakeNullMove();
    EXPECT_EQ(position.fiftyLimit, 100);
    EXPECT_EQ(position.side, White);
    EXPECT_EQ(position.undoCount, 1);
    EXPECT_TRUE(positionIsConsistent());
}

}  // namespace
