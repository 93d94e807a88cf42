// SPDX-License-Identifier: GPL-3.0-or-later
// Pawn structure and passed pawns, worked out by hand from the pawn tables, and the pawn hash: the same
// values whether a structure is found or computed, whatever the table's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval_test_helpers.h"
#include "movegen/movegen.h"

namespace {

using namespace eval_test;

using PawnsTest = EvalTest;

struct PawnCase {
    const char* fen;
    int penaltyWhite, penaltyBlack;  // the colour's pawn debits plus the enemy pawns' piece-square values
    int bonusWhite, bonusBlack;
    int passedWhite, passedBlack;
};

TEST_F(PawnsTest, StructureTerms) {
    const PawnCase cases[] = {
        // a2 with b2 beside it: one missing neighbour (the edge) 4, unguarded 4; b2 the same; both passed 8.
        // Black's debit is the two piece-square values 2 + 3.
        {"4k3/8/8/8/8/8/PP6/4K3 w - -", 16, 5, 16, 0, 0xC0, 0},
        // Lone a2 and h7: isolated 8 each (no weakness terms), passed 8 each, piece-square 2 each.
        {"4k3/7p/8/8/8/8/P7/4K3 w - -", 10, 10, 8, 8, 0x80, 0x01},
        // Doubled isolated c-pawns: c3 isolated 16; c2 doubled 10 + two missing neighbours 8 + unguarded 4.
        // Both passed: c3 16, the rear c2 half of 8. Piece-square 12 + 4.
        {"4k3/8/8/8/8/2P5/2P5/4K3 w - -", 38, 16, 20, 0, 0x20, 0},
        // d4 and e4 against e5: d4 neighbour 4 + unguarded 4 (d5 is covered by e4, so no stop debit); e4
        // neighbour 4 + unguarded 4 + blocked 4; e5 isolated 24. Nothing passed; d4's candidate value is 0
        // at this advancement. Piece-square 25 + 25 against 25.
        {"4k3/8/8/4p3/3PP3/8/8/4K3 w - -", 45, 74, 0, 0, 0, 0},
        // d6 against e7: d6 isolated 32 and half-free with one free neighbour file (16); e7 isolated 8.
        // Piece-square 32 for d6, -7 for e7.
        {"4k3/4p3/3P4/8/8/8/8/4K3 w - -", 25, 40, 16, 0, 0, 0},
    };
    for (const PawnCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const Sums sums = pawnTerms();
        EXPECT_EQ(sums.penalty[White], c.penaltyWhite);
        EXPECT_EQ(sums.penalty[Black], c.penaltyBlack);
        EXPECT_EQ(sums.bonus[White], c.bonusWhite);
        EXPECT_EQ(sums.bonus[Black], c.bonusBlack);
        EXPECT_EQ(evalScratch.passedFiles[White], c.passedWhite);
        EXPECT_EQ(evalScratch.passedFiles[Black], c.passedBlack);
    }
}

TEST_F(PawnsTest, PassedPawnsWithKingsRooksAndTempo) {
    struct PasserCase {
        const char* fen;
        int bonusWhite, bonusBlack;
    };
    const PasserCase cases[] = {
        // b7: 160 and 30 for outrunning the king on e6 (three squares from b8, White to move); h5: 32.
        {"8/1P6/4k3/7p/8/8/8/4K3 w - -", 190, 32},
        // With Black to move the king catches the pawn.
        {"8/1P6/4k3/7p/8/8/8/4K3 b - -", 160, 32},
        // d6 120, both kings touch it (60 - 60), the Black king on d7 blocks it: -30. a7 8.
        {"8/p2k4/3P4/2K5/8/8/8/8 w - -", 90, 8},
        // d5 60 + 30 for the own rook behind it. a3 120, + 30 outrunning the king on g1, - 15 for the enemy
        // rook behind it, then less 135 * 10 / 136 = 9 while White keeps two rooks.
        {"R7/7k/8/3P4/8/p7/8/3R2K1 w - -", 90, 126},
    };
    for (const PasserCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const Sums sums = pawnAndPasserTerms();
        EXPECT_EQ(sums.bonus[White], c.bonusWhite);
        EXPECT_EQ(sums.bonus[Black], c.bonusBlack);
    }
}

// The occupied slots of the pawn hash.
std::vector<PawnHashEntry> storedEntries() {
    std::vector<PawnHashEntry> entries;
    for (std::uint32_t i = 0; i <= pawnHash.mask; ++i)
        if (pawnHash.entries[i].key != 0) entries.push_back(pawnHash.entries[i]);
    return entries;
}

bool sameValues(const PawnHashEntry& a, const PawnHashEntry& b) {
    return a.penaltyWhite == b.penaltyWhite && a.penaltyBlack == b.penaltyBlack && a.passedWhite == b.passedWhite &&
           a.passedBlack == b.passedBlack && a.passedFilesWhite == b.passedFilesWhite &&
           a.passedFilesBlack == b.passedFilesBlack;
}

TEST_F(PawnsTest, HashKeyFollowsThePawnsAndTheSideToMove) {
    setPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    evaluate();
    const std::vector<PawnHashEntry> white = storedEntries();
    ASSERT_EQ(white.size(), 1u);

    // The same pawns with Black to move: the complemented key, the same values.
    setPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
    evaluate();
    setSideToMove(White);
    evaluate();
    const std::vector<PawnHashEntry> both = storedEntries();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].key, ~both[1].key);
    EXPECT_TRUE(sameValues(both[0], both[1]));
    EXPECT_TRUE(white[0].key == both[0].key || white[0].key == both[1].key);

    // A knight move keeps the key (nothing new is stored); a pawn move makes a new one.
    pawnHashClear();
    generateMoves();
    Move move;
    ASSERT_TRUE(textToMove("f3g5", move) && makeMove(move));
    evaluate();
    ASSERT_EQ(storedEntries().size(), 1u);
    const std::uint32_t afterKnight = storedEntries()[0].key;
    unmakeMove();
    setSideToMove(Black);
    generateMoves();
    ASSERT_TRUE(textToMove("d7d6", move) && makeMove(move));
    evaluate();
    ASSERT_EQ(storedEntries().size(), 2u);
    const std::vector<PawnHashEntry> afterPawn = storedEntries();
    EXPECT_TRUE(afterPawn[0].key == afterKnight || afterPawn[1].key == afterKnight);
}

// Positions of every kind of pawn structure, evaluated with nothing cached.
std::vector<std::string> hashPositions() {
    return {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3qbrk/6p1/2b2pPp/p3pP1Q/PpPpP2P/3P1B2/2PB3K/R5R1 w - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "8/8/1P6/5pr1/8/4R3/7k/2K5 w - -",
        "3r2k1/p4ppp/1p6/2pP4/2P5/1P3RP1/P4P1P/6K1 w - -",
        "4k3/8/8/4p3/3PP3/8/8/4K3 b - -",
        "8/P7/8/8/8/8/k6p/7K w - -",
        "R7/7k/8/3P4/8/p7/8/3R2K1 w - -",
    };
}

TEST_F(PawnsTest, HashedAndComputedStructuresEvaluateAlike) {
    const std::vector<std::string> fens = hashPositions();
    std::vector<int> computed;
    for (const std::string& fen : fens) {
        setPosition(fen.c_str());
        pawnHashClear();
        const int value = evaluate();
        computed.push_back(value);
        EXPECT_EQ(evaluate(), value) << fen << ": found in the table";
    }
    // Twice through every position, the table resized between positions (one slot upward), so entries are
    // found, overwritten by other structures, and lost.
    const std::uint32_t masks[] = {0, 1, 3, 15, 1023, 65535};
    int round = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < fens.size(); ++i) {
            ASSERT_TRUE(parseFen(fens[i].c_str()));
            pawnHashResize(masks[round++ % 6]);
            EXPECT_EQ(evaluate(), computed[i]) << fens[i] << " after a resize";
            EXPECT_EQ(evaluate(), computed[i]) << fens[i] << " found again";
            ASSERT_TRUE(parseFen(fens[(i + 1) % fens.size()].c_str()));
            evaluate();  // another structure in the same small table
        }
    }
    pawnHashResize(1023);
}

TEST_F(PawnsTest, CachedValuesNeverWrapAround) {
    // Weights so large that a pawn debit leaves the 16-bit range of the table: the value found equals the
    // value computed, both held at the edge of the range.
    personality.doubledPawnPenalty = 40000;
    setPosition("4k3/8/8/8/8/2P5/2P5/4K3 w - -");
    pawnTerms();
    EXPECT_EQ(evalScratch.penalty[White], 32767);
    const int computed = evaluate();
    EXPECT_EQ(evaluate(), computed);
}

}  // namespace
