// SPDX-License-Identifier: GPL-3.0-or-later
// Move ordering: picking and sorting by score, the history table with its shift and aging, the killers, and
// the `list` command.
#include "search/params.h"
#include "search_test_helpers.h"

namespace {

using namespace search_test;

class OrderingTest : public SearchTest {};

// A list of the current ply with these scores; the squares number the moves.
void layList(std::initializer_list<int> scores) {
    beginMoveList();
    int n = 0;
    for (int score : scores) {
        moveLists.moves[moveLists.end[position.ply]++] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n + 1),
                                                   Quiet, score};
        ++n;
    }
}

std::vector<int> order() {
    std::vector<int> from;
    for (int i = listBegin(); i < listEnd(); ++i) from.push_back(moveLists.moves[i].from);
    return from;
}

TEST_F(OrderingTest, PickingAndSortingKeepTiesInListOrder) {
    layList({5, 9, 1, 9, 7});
    pickNextMove(listBegin());
    EXPECT_EQ(order()[0], 1);  // the first of the two 9s
    pickNextMove(listBegin() + 1);
    EXPECT_EQ(order()[1], 3);

    layList({5, 9, 1, 9, 7, 5});
    sortMoves();
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 0, 5, 2}));

    layList({});
    sortMoves();  // an empty list is fine
    EXPECT_TRUE(order().empty());
}

TEST_F(OrderingTest, HistoryGrowsByTheSquareOfTheWeightAndShiftsWhenLarge) {
    const Move move = {100, 68, PawnDoublePush, 0};
    ordering.history[White][100][68] = 296;
    ordering.historyShift[White] = 1;
    updateHistory(move, 2);  // 300 >> 1 = 150 > 128
    EXPECT_EQ(ordering.history[White][100][68], 300u);
    EXPECT_EQ(ordering.historyShift[White], 2);
    EXPECT_EQ(ordering.historyShift[Black], 0);

    ordering.history[Black][20][52] = 1000;
    ordering.historyShift[Black] = 3;
    ageHistory();
    EXPECT_EQ(ordering.history[Black][20][52], 125u);
    EXPECT_EQ(ordering.history[White][100][68], 75u);
    EXPECT_EQ(ordering.historyShift[White], 0);
    EXPECT_EQ(ordering.historyShift[Black], 0);
}

TEST_F(OrderingTest, KillersKeepTheTwoLatestCutoffMoves) {
    const int ply = position.ply;
    const Move a = {1, 2, Quiet, 0};
    const Move b = {3, 4, Quiet, 0};
    const Move c = {5, 6, Quiet, 0};
    updateHistory(a, 1);
    updateHistory(b, 1);
    EXPECT_TRUE(sameMove(ordering.killer1[ply], b));
    EXPECT_TRUE(sameMove(ordering.killer2[ply], a));
    updateHistory(b, 1);  // already the first killer: nothing moves
    EXPECT_TRUE(sameMove(ordering.killer1[ply], b));
    EXPECT_TRUE(sameMove(ordering.killer2[ply], a));
    updateHistory(c, 1);
    EXPECT_TRUE(sameMove(ordering.killer1[ply], c));
    EXPECT_TRUE(sameMove(ordering.killer2[ply], b));
}

TEST_F(OrderingTest, ListPrintsTheSortedMovesAndOnlyLegalOnesInCheck) {
    EXPECT_EQ(captureStdout([] { listMoves(); }),
              " d4 36\t e4 36\t d3 22\t e3 22\t c4 18\t f4 16\t Nf3 16\t Nc3 16\t c3 11\t b4 8\t g4 8\t a4 6\t"
              " b3 6\t g3 6\t h4 6\t a3 5\t h3 5\t f3 3\t Nh3 -1\t Na3 -1\t\n");

    // Not in check the list stays pseudo-legal: the pinned knight's moves are there.
    setPosition("4r1k1/8/8/8/4N3/8/8/4K3 w - -");
    EXPECT_NE(captureStdout([] { listMoves(); }).find(" Nc5 "), std::string::npos);
    // In check only the legal replies are shown.
    setPosition("4r1k1/8/8/8/8/8/3N4/4K3 w - -");
    const std::string inCheck = captureStdout([] { listMoves(); });
    EXPECT_EQ(inCheck.find(" Nb3 "), std::string::npos);
    EXPECT_NE(inCheck.find(" Ne4 "), std::string::npos);
    EXPECT_NE(inCheck.find(" Kf2 "), std::string::npos);
}

}  // namespace

namespace {

// The selective histories: a quiet cut gains in its own line (the continuation of the move before it) and
// everywhere (butterfly), the quiet moves tried before it lose as much, the counters never leave their
// bound however often a move cuts, and a fresh list of the same node orders the rewarded move first among
// the plain quiet moves.
TEST_F(OrderingTest, SelectiveHistoriesLearnFromCutsWithinTheirBound) {
    useClassicSearch(false);
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMoves("e2e4"));
    searchStack[0].moved = -1;
    searchStack[1].moved = -1;  // the root's move, not from this search
    position.ply = 2;           // as a node one ply below a root whose move was e4
    searchStack[1].moved = pieceTo(White, Pawn, sq("e4"));
    generateMoves();
    const Move cut = listedMove("b8c6");
    const Move tried[] = {listedMove("a7a6"), listedMove("h7h6")};
    const int before = quietHistory(cut);
    rewardQuietMove(cut, 3, tried, 2, 4);
    EXPECT_GT(quietHistory(cut), before);
    EXPECT_LT(quietHistory(tried[0]), 0);
    for (int i = 0; i < 200; ++i) rewardQuietMove(cut, 3, tried, 2, 20);
    EXPECT_LE(quietHistory(cut), 2 * HistoryMax);
    EXPECT_GE(quietHistory(tried[1]), -2 * HistoryMax);
    // Another previous move: the continuation has nothing for it, the butterfly still has.
    searchStack[1].moved = pieceTo(White, Pawn, sq("d4"));
    EXPECT_GT(quietHistory(cut), 0);
    EXPECT_LT(quietHistory(cut), HistoryMax + 1);
    searchStack[1].moved = pieceTo(White, Pawn, sq("e4"));

    ordering.killer1[2] = ordering.killer2[2] = histories.counterMove[Pawn][sq("e4")] = EmptyMove;
    generateMoves();
    rescoreMoves();
    sortMoves();
    int firstQuiet = -1;
    for (int i = listBegin(); i < listEnd() && firstQuiet < 0; ++i)
        if (!isCaptureKind(moveLists.moves[i].kind)) firstQuiet = i;
    ASSERT_GE(firstQuiet, 0);
    EXPECT_TRUE(sameMove(moveLists.moves[firstQuiet], cut)) << coordinates(moveLists.moves[firstQuiet]);
    EXPECT_LT(moveLists.moves[firstQuiet].score, 140);  // still below the killers
    useClassicSearch(true);
}

}  // namespace
