// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange evaluation: positions whose exchange on one square was worked out by hand, the threshold
// test against the full value, and the attack map read after a move whose update is still pending.
#include <gtest/gtest.h>

#include <string>

#include "move_list_helpers.h"

namespace {

using namespace movegen_test;

using SeeTest = MovegenTest;

struct ExchangeCase {
    const char* fen;
    const char* move;  // coordinate text, found in the generated list
    int value;
    const char* why;
};

// Q 975, R 500, B 325, N 325, P 100. The kings stand out of reach unless the case is about them.
const ExchangeCase exchangeCases[] = {
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 325, "pawn takes an undefended knight"},
    {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - -", "e3d5", 100 - 325, "knight takes a pawn the c6 pawn defends"},
    {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - -", "e3d5", 0, "knight for knight"},
    {"4k3/8/8/3n4/8/8/3Q4/4K3 w - -", "d2d5", 325, "queen takes an undefended knight"},
    {"4k3/8/2p5/3n4/8/8/3Q4/4K3 w - -", "d2d5", 325 - 975, "queen takes a defended knight"},
    // Nxd5 exd5 (the pawn goes first, not the queen) Rxd5 Qxd5: white stops after exd5.
    {"3qk3/8/4p3/3p4/8/2N5/8/3RK3 w - -", "c3d5", 100 - 325, "least valuable recapturer first"},
    // Rxd5 Nxd5 Bxd5 Qxd5: the knight before the queen, so white loses the exchange.
    {"3qk3/8/5n2/3p4/8/5B2/8/3R3K w - -", "d1d5", 100 - 500, "knight recaptures before the queen"},
    // Rxd5 Rxd5 Rxd5: the d1 rook joins once d2 has left.
    {"3r2k1/8/8/3r4/8/8/3R4/3R2K1 w - -", "d2d5", 500, "rook battery against one defender"},
    // Rxd5 Rxd5 Rxd5 Rxd5: both files are batteries.
    {"3r2k1/3r4/8/3r4/8/8/3R4/3R2K1 w - -", "d2d5", 0, "rook batteries on both sides"},
    {"3r2k1/3r4/8/3R4/8/8/8/3R2K1 b - -", "d7d5", 500, "black's rook battery"},
    {"4k3/8/8/3p4/8/7K/3R4/3r4 w - -", "d2d5", 100 - 500, "an enemy rook behind the capturing rook"},
    // Bxd4 exd4 Qxd4: the queen behind the bishop.
    {"6k1/8/8/4p3/3n4/2B5/1Q6/6K1 w - -", "c3d4", 325 - 325 + 100, "bishop-queen battery"},
    // cxd4 exd4 Bxd4: the bishop behind the pawn.
    {"6k1/8/8/4p3/3n4/2P5/1B6/6K1 w - -", "c3d4", 325, "bishop behind a pawn"},
    {"8/8/4k3/3p4/8/8/8/3RK3 w - -", "d1d5", 100 - 500, "the king recaptures a lone attacker"},
    {"8/8/4k3/3p4/8/5B2/8/3RK3 w - -", "d1d5", 100, "the king may not recapture: the bishop covers d5"},
    {"8/8/4k3/3p4/8/8/3R4/3RK3 w - -", "d2d5", 100, "the king may not recapture: the second rook sees d5"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 100, "en passant, nothing recaptures"},
    // exd6 Nxd6 Rxd6: the rook sees d6 through the square the victim left.
    {"4k3/1n6/8/3pP3/8/8/8/3RK3 w - d6", "e5d6", 100, "en passant opens the file behind the victim"},
    {"4k3/1n6/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, "en passant, the knight recaptures"},
    {"4k2r/6P1/8/8/8/8/8/4K3 w - -", "g7h8q", 500 + 875, "capture-promotion, undefended"},
    {"4k2r/5nP1/8/8/8/8/8/4K3 w - -", "g7h8q", 500 + 875 - 975, "capture-promotion, the knight takes the queen"},
    // Rxb1 axb1=Q: the recapturing pawn promotes.
    {"4k3/8/8/8/8/8/p7/1n1R2K1 w - -", "d1b1", 325 - 500 - 875, "a recapture that promotes"},
    {"4k3/8/8/3p4/8/2N5/8/4K3 w - -", "c3e4", -325, "quiet knight move to a square a pawn attacks"},
    {"4k3/8/8/3p4/8/2N2P2/8/4K3 w - -", "c3e4", -325 + 100, "quiet knight move, defended by a pawn"},
    {"4k3/8/8/8/8/2N5/8/4K3 w - -", "c3e4", 0, "quiet knight move to a safe square"},
    // e4 Nxe4 Rxe4: the rook behind the pushed pawn guards e4.
    {"4k3/8/5n2/8/8/8/4P3/4R1K1 w - -", "e2e4", 0, "pawn push backed by a rook"},
    {"4k3/8/5n2/8/8/8/4P3/6K1 w - -", "e2e4", -100, "pawn push a knight takes"},
};

// The move of the generated list, so each case's move is one the search can meet.
static bool findListedMove(const char* text, Move& move) {
    generateMoves();
    const bool found = textToMove(text, move);
    EXPECT_TRUE(found) << text << " is not in the list of " << currentFen();
    return found;
}

TEST_F(SeeTest, ExchangeValuesWorkedOutByHand) {
    for (const ExchangeCase& c : exchangeCases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.fen + " " + c.move);
        setPosition(c.fen);
        Move move;
        if (!findListedMove(c.move, move)) continue;
        const std::string before = currentFen();
        EXPECT_EQ(staticExchange(move), c.value);
        EXPECT_EQ(currentFen(), before);
        EXPECT_TRUE(positionIsConsistent());
    }
}

TEST_F(SeeTest, ThresholdTestAgreesWithTheValue) {
    const int thresholds[] = {-500, -1, 0, 1, 100, 500};
    for (const ExchangeCase& c : exchangeCases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.fen + " " + c.move);
        setPosition(c.fen);
        Move move;
        if (!findListedMove(c.move, move)) continue;
        const int value = staticExchange(move);
        for (int t : thresholds) EXPECT_EQ(exchangeAtLeast(move, t), value >= t) << "threshold " << t;
        // Either side of the exact value, where an early stop is easiest to get wrong.
        EXPECT_TRUE(exchangeAtLeast(move, value));
        EXPECT_FALSE(exchangeAtLeast(move, value + 1));
    }
}

TEST_F(SeeTest, KingNeverEntersAnAttackedSquare) {
    // The generators leave such moves out; a move from elsewhere (the hash table) may still be one.
    struct KingCase {
        const char* fen;
        Move move;
    };
    const KingCase cases[] = {
        {"4k3/8/8/8/2p5/3p4/3K4/8 w - -", moveOf("d2", "d3", Capture)},  // the c4 pawn covers d3
        {"4k3/8/8/8/8/3r4/8/3K4 w - -", moveOf("d1", "d2", Quiet)},      // a step along the rook's file
        {"4k3/8/8/8/8/3p4/3K4/3r4 w - -", moveOf("d2", "d3", Capture)},  // the rook behind the king sees d3
    };
    for (const KingCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        // Worse than losing every other piece of the board.
        EXPECT_LT(staticExchange(c.move), -4000);
        EXPECT_FALSE(exchangeAtLeast(c.move, -4000));
    }
    // The same king capture with the cover gone is plain profit.
    setPosition("4k3/8/8/8/8/3p4/3K4/8 w - -");
    Move move;
    ASSERT_TRUE(findListedMove("d2d3", move));
    EXPECT_EQ(staticExchange(move), 100);
}

TEST_F(SeeTest, ReadsTheAttackMapOfTheMoveJustMade) {
    // Rh4 defends e4 only after the move; make leaves that update to the first reader.
    const Move capture = moveOf("d5", "e4", Capture);
    for (const bool threshold : {false, true}) {
        SCOPED_TRACE(threshold ? "exchangeAtLeast" : "staticExchange");
        setPosition("4k3/8/8/3p4/4P3/8/8/4K2R w - -");
        ASSERT_TRUE(makeMove(moveOf("h1", "h4", Quiet)));
        ASSERT_TRUE(position.attacksPending);
        if (threshold) EXPECT_FALSE(exchangeAtLeast(capture, 1));
        else EXPECT_EQ(staticExchange(capture), 0);
    }
}

}  // namespace
