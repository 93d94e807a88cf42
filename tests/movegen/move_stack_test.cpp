// SPDX-License-Identifier: GPL-3.0-or-later
// The move stack and addMove: one list per ply laid end to end, and the ordering score every move gets on
// its way in (hash move, killers, history and the piece-square gain).
#include <gtest/gtest.h>

#include <vector>

#include "move_list_helpers.h"

namespace {

using namespace movegen_test;

using MoveStackTest = MovegenTest;

static int scoreOf(const Move& wanted) {
    const std::vector<Move> list = currentList();
    const Move* found = findMove(list, wanted);
    EXPECT_NE(found, nullptr) << describe(wanted);
    return found ? found->score : 0;
}

// Every test restores the slots it fills, so this holds in a fresh process and after any other test.
TEST(MoveStackSlots, HashAndKillerSlotsHoldTheEmptyMove) {
    for (int ply = 0; ply < MaxListPly; ++ply) {
        SCOPED_TRACE(ply);
        for (const Move* slot : {&ordering.hashMove[ply], &ordering.killer1[ply], &ordering.killer2[ply]}) {
            EXPECT_EQ(slot->from, NoSquare);
            EXPECT_EQ(slot->to, NoSquare);
            EXPECT_EQ(slot->kind, NoMoveKind);
        }
    }
}

TEST_F(MoveStackTest, HashMoveMatchesOnlyItsExactKind) {
    setPosition("7k/3P4/8/8/8/8/8/K7 w - -");
    const int gain = squareGain(sq("d7"), sq("d8"));
    ordering.hashMove[1] = moveOf("d7", "d8", PromoteKnight);
    ordering.hashMove[2] = moveOf("d7", "d8", PromoteQueen);  // another ply's slot is not read
    generateMoves();
    EXPECT_EQ(scoreOf(moveOf("d7", "d8", PromoteKnight)), 1000000);
    EXPECT_EQ(scoreOf(moveOf("d7", "d8", PromoteQueen)), 875 + gain);
    EXPECT_EQ(scoreOf(moveOf("d7", "d8", PromoteRook)), -20 + gain);
    EXPECT_EQ(scoreOf(moveOf("d7", "d8", PromoteBishop)), -20 + gain);

    // A capture as hash move: the million replaces its capture score.
    setPosition("4k3/8/8/8/8/2r5/8/1N2K3 w - -");
    ordering.hashMove[1] = moveOf("b1", "c3", Capture);
    generateMoves();
    EXPECT_EQ(scoreOf(moveOf("b1", "c3", Capture)), 1000000);
}

TEST_F(MoveStackTest, KillersScore145And140AfterTheHashMove) {
    const Move f3 = moveOf("g1", "f3", Quiet);
    const Move c3 = moveOf("b1", "c3", Quiet);
    const Move e4 = moveOf("e2", "e4", PawnDoublePush);
    struct Case {
        Move hash, first, second;
        int f3Score, c3Score;  // 0: the plain score, knight's 2 and the piece-square gain
    };
    const Case cases[] = {
        {EmptyMove, f3, c3, 145, 140},
        {EmptyMove, c3, f3, 140, 145},
        {f3, f3, c3, 1000000, 140},
        {EmptyMove, f3, f3, 145, 0},
        {c3, EmptyMove, c3, 0, 1000000},
        // Same squares, another kind: no match.
        {moveOf("g1", "f3", Capture), moveOf("g1", "f3", PawnPush), moveOf("b1", "c3", Capture), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.hash) + " " + describe(c.first) + " " + describe(c.second));
        setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        ordering.hashMove[1] = c.hash;
        ordering.killer1[1] = c.first;
        ordering.killer2[1] = c.second;
        generateMoves();
        EXPECT_EQ(scoreOf(f3), c.f3Score ? c.f3Score : 2 + squareGain(f3.from, f3.to));
        EXPECT_EQ(scoreOf(c3), c.c3Score ? c.c3Score : 2 + squareGain(c3.from, c3.to));
        EXPECT_EQ(scoreOf(e4), 4 + squareGain(e4.from, e4.to));
    }
    // A capture that is a killer scores as a killer.
    setPosition("4k3/8/8/8/8/2r5/8/1N2K3 w - -");
    ordering.killer1[1] = moveOf("b1", "c3", Capture);
    generateMoves();
    EXPECT_EQ(scoreOf(moveOf("b1", "c3", Capture)), 145);
}

TEST_F(MoveStackTest, KillersOfTheCurrentPlyOnly) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(makeMove(moveOf("e2", "e4", PawnDoublePush)));
    const Move f6 = moveOf("g8", "f6", Quiet);
    ordering.killer1[1] = f6;
    generateMoves();
    EXPECT_EQ(scoreOf(f6), 2 + squareGain(f6.from, f6.to));
    ordering.killer1[2] = f6;
    generateMoves();
    EXPECT_EQ(scoreOf(f6), 145);
}

TEST_F(MoveStackTest, HistoryFromTheMoversHalfShiftedAsUnsigned) {
    struct Case {
        const char* fen;
        Move move;
        int base;
        std::uint32_t own;    // history of the side to move
        std::uint32_t other;  // the other side's entry for the same squares: never read
        int shift;
        int term;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", moveOf("g1", "f3", Quiet), 2, 1000, 7777, 2, 250},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", moveOf("g1", "f3", Quiet), 2, 1000, 7777, 0,
         1000},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", moveOf("g8", "f6", Quiet), 2, 1000, 7777, 3, 125},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", moveOf("g8", "f6", Quiet), 2, 0, 7777, 0, 0},
        // The top bit set: an unsigned shift keeps the value positive.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", moveOf("e2", "e4", PawnDoublePush), 4,
         0x80000000u, 0, 24, 128},
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R b KQkq -", moveOf("e8", "c8", CastleQueenSide), 13, 640, 0, 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SCOPED_TRACE(describe(c.move));
        setPosition(c.fen);
        const int side = position.side;
        ordering.history[side][c.move.from][c.move.to] = c.own;
        ordering.history[side ^ 1][c.move.from][c.move.to] = c.other;
        ordering.historyShift[side] = c.shift;
        ordering.historyShift[side ^ 1] = 1;
        generateMoves();
        EXPECT_EQ(scoreOf(c.move), c.base + c.term + squareGain(c.move.from, c.move.to));
    }
}

TEST_F(MoveStackTest, CapturingKindsGetNeitherHistoryNorSquareGain) {
    setPosition("r3k3/1P6/2n5/3Pp3/8/8/8/4K3 w - e6");
    for (auto& fromRow : ordering.history[White])
        for (std::uint32_t& entry : fromRow) entry = 1000;
    generateMoves();
    struct Case {
        Move move;
        int base;
        bool terms;  // kinds above CapturePromoteQueen get history and the piece-square gain
    };
    const Case cases[] = {
        {moveOf("b7", "a8", CapturePromoteQueen), 500 + 14 + 150 + 875, false},
        {moveOf("b7", "a8", CapturePromoteRook), -20, true},
        {moveOf("b7", "a8", CapturePromoteKnight), -20, true},
        {moveOf("b7", "b8", PromoteQueen), 875, true},
        {moveOf("d5", "c6", Capture), 325 + 3 + 150, false},
        {moveOf("d5", "e6", EnPassant), 250, false},
        {moveOf("d5", "d6", PawnPush), 3, true},
        {moveOf("e1", "d2", Quiet), -4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.move));
        const int terms = c.terms ? 1000 + squareGain(c.move.from, c.move.to) : 0;
        EXPECT_EQ(scoreOf(c.move), c.base + terms);
    }
}

TEST_F(MoveStackTest, AddMoveAppendsToTheCurrentPly) {
    beginMoveList();
    EXPECT_EQ(listEnd(), listBegin());
    addMove(sq("g1"), sq("f3"), Quiet, 2);
    addMove(sq("b1"), sq("c3"), Capture, 77);
    ASSERT_EQ(listEnd(), listBegin() + 2);
    const Move first = moveLists.moves[listBegin()];
    const Move second = moveLists.moves[listBegin() + 1];
    EXPECT_TRUE(sameMove(first, moveOf("g1", "f3", Quiet)));
    EXPECT_EQ(first.score, 2 + squareGain(sq("g1"), sq("f3")));
    EXPECT_TRUE(sameMove(second, moveOf("b1", "c3", Capture)));
    EXPECT_EQ(second.score, 77);
}

TEST_F(MoveStackTest, AListIsEmptyWhenItsEndsMeet) {
    // Stalemate: the king's every square is covered, so nothing is generated at all.
    setPosition("K7/8/1q6/8/8/8/8/7k w - -");
    generateMoves();
    EXPECT_EQ(listBegin(), 0);
    EXPECT_EQ(moveLists.end[1], moveLists.end[0]);
    EXPECT_TRUE(currentList().empty());

    // Beginning a list again empties a full one.
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_EQ(listEnd() - listBegin(), 20);
    beginMoveList();
    EXPECT_EQ(moveLists.end[1], moveLists.end[0]);
    gencap();
    EXPECT_EQ(moveLists.end[1], moveLists.end[0]);
}

TEST_F(MoveStackTest, DeeperPliesListAfterTheirParents) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const std::vector<Move> root = currentList();
    ASSERT_EQ(listBegin(), 0);
    ASSERT_EQ(root.size(), 20u);
    ASSERT_TRUE(makeMove(moveOf("e2", "e4", PawnDoublePush)));
    generateMoves();
    EXPECT_EQ(listBegin(), 20);
    EXPECT_EQ(listEnd(), 40);
    EXPECT_EQ(moveLists.moves[20].from, sq("a7"));
    ASSERT_TRUE(makeMove(moveOf("e7", "e5", PawnDoublePush)));
    generateMoves();
    EXPECT_EQ(listBegin(), 40);
    unmakeMove();
    unmakeMove();
    ASSERT_EQ(position.ply, 1);
    const std::vector<Move> after = currentList();
    ASSERT_EQ(after.size(), root.size());
    for (std::size_t i = 0; i < root.size(); ++i) {
        EXPECT_TRUE(sameMove(after[i], root[i]));
        EXPECT_EQ(after[i].score, root[i].score);
    }
}

TEST_F(MoveStackTest, SetUpStartsTheRootListAtTheBottom) {
    moveLists.end[0] = 123;
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(moveLists.end[0], 0);
    EXPECT_EQ(listBegin(), 0);
    EXPECT_EQ(listEnd(), 20);
    moveLists.end[0] = 55;
    resetMoveStack();
    EXPECT_EQ(moveLists.end[0], 0);
}

// The richest known position, its list stacked at every ply the slots serve, stays inside the stack.
TEST_F(MoveStackTest, EveryPlyHoldsTheRichestList) {
    EXPECT_EQ(moveLists.moves.size(), static_cast<std::size_t>(MaxListPly) * MaxPlyMoves);
    setPosition("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
    const int count = listEnd() - listBegin();
    EXPECT_GE(count, 218);
    EXPECT_LE(count, MaxPlyMoves);
    for (int ply = 2; ply < MaxListPly; ++ply) {
        position.ply = ply;
        generateMoves();
        ASSERT_EQ(listBegin(), moveLists.end[ply - 1]);
        ASSERT_EQ(listEnd() - listBegin(), count);
        ASSERT_LE(listEnd(), static_cast<int>(moveLists.moves.size()));
    }
    position.ply = 1;
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
