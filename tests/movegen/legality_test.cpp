// SPDX-License-Identifier: GPL-3.0-or-later
// Legality beyond makeMove: the in-check filter, its cheap pre-test, and the check that a move from the
// transposition table belongs to the position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "move_list_helpers.h"

namespace {

using namespace movegen_test;

using LegalityTest = MovegenTest;

// The moves of the current list that makeMove accepts, found without the filter.
static std::vector<Move> acceptedByMakeMove() {
    std::vector<Move> accepted;
    for (const Move& m : currentList()) {
        if (!makeMove(m)) continue;
        unmakeMove();
        accepted.push_back(m);
    }
    return accepted;
}

static bool sameMoveSets(std::vector<Move> a, std::vector<Move> b) {
    const auto order = [](const Move& x, const Move& y) {
        return std::tie(x.from, x.to, x.kind) < std::tie(y.from, y.to, y.kind);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Move& x, const Move& y) { return sameMove(x, y); });
}

// Positions with the side to move in check; legal-move counts from an independent move generator.
struct CheckCase {
    const char* fen;
    int legal;
};
const CheckCase checkCases[] = {
    {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", 0},  // checkmate
    {"k3r3/8/8/8/7R/3n4/8/1B2K3 w - -", 3},                             // double check
    {"4k3/8/8/3Pp3/5K2/8/8/8 w - e6", 9},                               // en passant takes the checker
    {"8/8/8/5k2/3pP3/8/8/4K3 b - e3", 9},
    {"2r5/3P4/2K5/8/8/8/8/7k w - -", 9},
    {"4n3/2KP4/8/8/8/8/8/7k w - -", 10},
    {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", 4},
    {"rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq -", 6},
    {"7k/8/5b2/8/3K4/8/8/8 w - -", 6},
    {"8/8/8/8/8/2k5/8/Q6K b - -", 6},
};

TEST_F(LegalityTest, FilterKeepsExactlyTheLegalMoves) {
    for (const CheckCase& c : checkCases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        ASSERT_TRUE(inCheck());
        generateMoves();
        const std::vector<Move> legal = acceptedByMakeMove();
        const std::string fen = currentFen();
        const std::uint64_t key = position.hashKey;
        const int begin = listBegin();

        EXPECT_EQ(filterLegal(), c.legal);
        EXPECT_EQ(listBegin(), begin);
        EXPECT_EQ(listEnd() - listBegin(), c.legal);
        EXPECT_TRUE(sameMoveSets(currentList(), legal));
        EXPECT_EQ(currentFen(), fen);
        EXPECT_EQ(position.hashKey, key);
        EXPECT_EQ(position.undoCount, 1);
        EXPECT_EQ(position.ply, 1);
        EXPECT_EQ(perft(1), static_cast<std::uint64_t>(c.legal));
    }
}

TEST_F(LegalityTest, CheckmateLeavesAnEmptyList) {
    setPosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -");
    generateMoves();
    ASSERT_GT(listEnd(), listBegin());
    EXPECT_EQ(filterLegal(), 0);
    EXPECT_EQ(listEnd(), listBegin());
}

TEST_F(LegalityTest, DoubleCheckLeavesOnlyKingMoves) {
    setPosition("k3r3/8/8/8/7R/3n4/8/1B2K3 w - -");
    generateMoves();
    // Blocking the rook and taking the knight pass the pre-test; makeMove refuses them.
    const std::vector<Move> before = currentList();
    for (const Move& m : {moveOf("h4", "e4", Quiet), moveOf("b1", "d3", Capture)}) {
        const Move* found = findMove(before, m);
        ASSERT_NE(found, nullptr) << describe(m);
        EXPECT_TRUE(mayResolveCheck(*found)) << describe(m);
    }
    EXPECT_EQ(filterLegal(), 3);
    EXPECT_TRUE(sameMoveSets(currentList(), {moveOf("e1", "d1", Quiet), moveOf("e1", "d2", Quiet),
                                             moveOf("e1", "f1", Quiet)}));
}

TEST_F(LegalityTest, EnPassantTakingTheCheckerSurvives) {
    const char* const fens[] = {"4k3/8/8/3Pp3/5K2/8/8/8 w - e6", "8/8/8/5k2/3pP3/8/8/4K3 b - e3"};
    const Move captures[] = {moveOf("d5", "e6", EnPassant), moveOf("d4", "e3", EnPassant)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(fens[i]);
        setPosition(fens[i]);
        generateMoves();
        EXPECT_TRUE(mayResolveCheck(captures[i]));
        filterLegal();
        const std::vector<Move> legal = currentList();
        EXPECT_NE(findMove(legal, captures[i]), nullptr);
    }
}

TEST_F(LegalityTest, PreTestByRelationOfTheDestinationToTheKing) {
    struct Case {
        const char* fen;
        Move move;
        bool mayResolve;
    };
    // c6 king checked along the c-file by the c8 rook; d8 is a knight's jump from c6.
    const char* const fileCheck = "2r5/3P4/N1K5/8/8/4p3/6N1/7k w - -";
    // c7 king checked by the e8 knight.
    const char* const knightCheck = "4n3/2KP4/8/8/8/8/8/7k w - -";
    const Case cases[] = {
        // King moves: always true, even straight along the checking file.
        {fileCheck, moveOf("c6", "c5", Quiet), true},
        {fileCheck, moveOf("c6", "b7", Quiet), true},
        // A non-capture onto a knight's-jump square cannot block, whatever it promotes to.
        {fileCheck, moveOf("d7", "d8", PromoteQueen), false},
        {fileCheck, moveOf("d7", "d8", PromoteRook), false},
        {fileCheck, moveOf("d7", "d8", PromoteBishop), false},
        {fileCheck, moveOf("d7", "d8", PromoteKnight), false},
        // Captures on a line with the king: true.
        {fileCheck, moveOf("d7", "c8", CapturePromoteQueen), true},
        {fileCheck, moveOf("d7", "c8", CapturePromoteKnight), true},
        // Squares off every line through the king: false, capture or not.
        {fileCheck, moveOf("g2", "e1", Quiet), false},
        {fileCheck, moveOf("g2", "f4", Quiet), false},
        {fileCheck, moveOf("g2", "e3", Capture), false},
        // A quiet move onto a line with the king may block: true.
        {fileCheck, moveOf("a6", "c7", Quiet), true},
        // Capturing the knight a knight's jump away: true whatever the promotion piece.
        {knightCheck, moveOf("d7", "e8", CapturePromoteQueen), true},
        {knightCheck, moveOf("d7", "e8", CapturePromoteRook), true},
        {knightCheck, moveOf("d7", "e8", CapturePromoteBishop), true},
        {knightCheck, moveOf("d7", "e8", CapturePromoteKnight), true},
        {knightCheck, moveOf("d7", "d8", PromoteQueen), true},  // d8 is on a diagonal with c7
        // En passant lands a knight's jump from the king; it is a capture.
        {"4k3/8/8/3Pp3/5K2/8/8/8 w - e6", moveOf("d5", "e6", EnPassant), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(mayResolveCheck(c.move), c.mayResolve) << describe(c.move);
    }
}

TEST_F(LegalityTest, PseudoLegalAcceptsEveryGeneratedMove) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "4k3/8/8/3Pp3/5K2/8/8/8 w - e6",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        generateMoves();
        const std::vector<Move> all = currentList();
        for (const Move& m : all) EXPECT_TRUE(isPseudoLegal(m)) << describe(m);
    }
}

TEST_F(LegalityTest, PseudoLegalRejectsMovesThePieceCannotMake) {
    struct Case {
        const char* fen;
        Move move;
        bool pseudoLegal;
    };
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    // d7 can only take on e8: d8 is blocked.
    const char* const blocked = "3nr3/3P4/8/8/8/8/8/K6k w - -";
    const Case cases[] = {
        {start, moveOf("g1", "f3", Quiet), true},
        {start, moveOf("e2", "e4", PawnDoublePush), true},
        {start, moveOf("e2", "e4", PawnPush), false},   // wrong kind
        {start, moveOf("g8", "f6", Quiet), false},      // the enemy's piece
        {start, moveOf("e4", "e5", PawnPush), false},   // empty origin
        {start, moveOf(8, 24, Quiet), false},           // off the board
        {start, moveOf(NoSquare, NoSquare, NoMoveKind), false},
        {start, moveOf("g1", "g3", Quiet), false},      // not a knight's move
        {start, moveOf("e1", "g1", CastleKingSide), false},
        {blocked, moveOf("d7", "e8", CapturePromoteQueen), true},
        {blocked, moveOf("d7", "e8", CapturePromoteKnight), true},
        {blocked, moveOf("d7", "e8", PromoteQueen), false},  // a push kind recorded for the capture
        {blocked, moveOf("d7", "d8", PromoteQueen), false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", moveOf("e1", "g1", CastleKingSide), true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", moveOf("e8", "c8", CastleQueenSide), true},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", moveOf("d5", "e6", EnPassant), true},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - -", moveOf("d5", "e6", EnPassant), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(isPseudoLegal(c.move), c.pseudoLegal) << describe(c.move);
    }
}

TEST_F(LegalityTest, PseudoLegalLeavesThePiecesMovesAsTheList) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_FALSE(isPseudoLegal(moveOf("g1", "e2", Quiet)));
    std::vector<Move> list = currentList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(sameMove(list[0], moveOf("g1", "f3", Quiet)));
    EXPECT_TRUE(sameMove(list[1], moveOf("g1", "h3", Quiet)));
    EXPECT_EQ(list[0].score, 2 + squareGain(sq("g1"), sq("f3")));

    EXPECT_TRUE(isPseudoLegal(moveOf("e2", "e3", PawnPush)));
    list = currentList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(sameMove(list[0], moveOf("e2", "e4", PawnDoublePush)));
    EXPECT_TRUE(sameMove(list[1], moveOf("e2", "e3", PawnPush)));

    // Refused before generating: an origin that holds no piece of the side to move leaves the list alone.
    EXPECT_FALSE(isPseudoLegal(moveOf("e7", "e5", PawnDoublePush)));
    EXPECT_FALSE(isPseudoLegal(moveOf("e4", "e5", PawnPush)));
    list = currentList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(sameMove(list[0], moveOf("e2", "e4", PawnDoublePush)));
}

}  // namespace
