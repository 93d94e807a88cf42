// SPDX-License-Identifier: GPL-3.0-or-later
// The castling field of a FEN in both variants: Chess960's X-FEN and Shredder forms read and written back
// in the form read, the rook each letter names, rights that name no rook refused, standard chess reading
// only its own rights, and the switch between the variants.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

struct RewriteCase {
    const char* in;
    const char* out;
};

class Chess960FenTest : public ::testing::Test {
protected:
    void SetUp() override {
        startForTests();
        setChess960(true);
    }
};

// Written back in the form read: the rooks' files (Shredder), or KQkq with a file for an inner rook (X-FEN).
TEST_F(Chess960FenTest, RightsAreWrittenInTheFormTheyWereRead) {
    const RewriteCase cases[] = {
        {StartFen, StartFen},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -"},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w EAea -", "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -"},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w KQkq -", "rk2r3/8/8/8/8/8/8/RK2R3 w KQkq -"},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w aAeE -", "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -"},
        {"bnr1kqrb/8/8/8/8/8/8/BNR1KQRB b gc -", "bnr1kqrb/8/8/8/8/8/8/BNR1KQRB b gc -"},
        // An inner rook keeps its file in X-FEN; the outer one is K or Q whatever letter named it.
        {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w GQgq -", "1r2k1rr/8/8/8/8/8/8/1R2K1RR w GQgq -"},
        {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w HBq -", "1r2k1rr/8/8/8/8/8/8/1R2K1RR w KQq -"},
        {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w Gg -", "1r2k1rr/8/8/8/8/8/8/1R2K1RR w Gg -"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        setPosition(c.in);
        EXPECT_EQ(currentFen(), c.out);
        EXPECT_TRUE(positionIsConsistent());
        // What was written reads back to the same position.
        const Position read = position;
        setPosition(currentFen().c_str());
        EXPECT_EQ(positionDifference(read, position), "");
        EXPECT_EQ(currentFen(), c.out);
    }
}

TEST_F(Chess960FenTest, KAndQNameTheOutermostRookAndALetterTheRookOnItsFile) {
    struct RookCase {
        const char* fen;
        int colour;
        int wing;
        const char* rook;
    };
    const RookCase cases[] = {
        {"4k3/8/8/8/8/8/8/R2RK1RR w K -", White, 0, "h1"},
        {"4k3/8/8/8/8/8/8/R2RK1RR w G -", White, 0, "g1"},
        {"4k3/8/8/8/8/8/8/R2RK1RR w Q -", White, 1, "a1"},
        {"4k3/8/8/8/8/8/8/R2RK1RR w D -", White, 1, "d1"},
        {"rr1kr3/8/8/8/8/8/8/4K3 w k -", Black, 0, "e8"},
        {"rr1kr3/8/8/8/8/8/8/4K3 w q -", Black, 1, "a8"},
        {"rr1kr3/8/8/8/8/8/8/4K3 w b -", Black, 1, "b8"},
    };
    for (const RookCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        EXPECT_EQ(position.castling, castleRight(c.colour, c.wing));
        const CastleRoute& route = position.castleRoutes[c.colour][c.wing];
        EXPECT_EQ(route.rookFrom, sq(c.rook));
        EXPECT_EQ(route.kingFrom, position.pieceList[c.colour][0]);
    }
}

TEST_F(Chess960FenTest, RightsWithoutTheirRookOrKingAreRefusedAndTheOldPositionKept) {
    const RewriteCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w K -", "castling right K without a white rook on the king's side"},
        {"4k3/8/8/8/8/8/8/R3K3 w K -", "castling right K without a white rook on the king's side"},
        {"r3k3/8/8/8/8/8/8/4K3 w q -", ""},
        {"4k2r/8/8/8/8/8/8/4K3 w q -", "castling right q without a black rook on the queen's side"},
        {"4k3/8/8/8/8/8/8/R3K3 w B -", "castling right B without a white rook on b1"},
        {"4k3/8/8/8/8/8/8/R3K2N w H -", "castling right H without a white rook on h1"},
        {"4k3/8/8/8/8/8/8/R3K2r w H -", "castling right H without a white rook on h1"},
        {"4k3/8/8/8/8/8/8/R3K3 w E -", "castling right E names the white king's own file"},
        {"4k3/8/8/8/8/8/4K3/R6R w H -", "castling right H without the white king on its back rank"},
        {"r6r/4k3/8/8/8/8/8/4K3 w a -", "castling right a without the black king on its back rank"},
        {"4k3/8/8/8/8/8/8/R3K1RR w HG -", "castling right G is a second white right on the king's side"},
        {"4k3/8/8/8/8/8/8/RR2K3 w QB -", "castling right B is a second white right on the queen's side"},
    };
    for (const RewriteCase& c : cases) {
        const char* fen = c.in;
        const char* reason = c.out;  // empty: accepted
        SCOPED_TRACE(fen);
        setPosition("rk2r3/8/8/8/8/8/8/RK2R3 w EAea -");
        const Position before = position;
        bool accepted = false;
        const std::string output = captureStdout([&] { accepted = parseFen(fen); });
        if (*reason == '\0') {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(output, "");
            continue;
        }
        EXPECT_FALSE(accepted);
        EXPECT_EQ(output, std::string("illegal position: ") + reason + "\n");
        EXPECT_EQ(positionDifference(before, position), "");
        EXPECT_EQ(currentFen(), "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -");
    }
}

// Standard chess reads the corner files of the Shredder form as KQkq and drops every other right silently.
TEST_F(Chess960FenTest, StandardChessReadsOnlyCornerRooksWithAnEFileKing) {
    setChess960(false);
    const RewriteCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Hq -", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -"},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w EAea -", "rk2r3/8/8/8/8/8/8/RK2R3 w - -"},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w KQkq -", "rk2r3/8/8/8/8/8/8/RK2R3 w - -"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb -", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w - -"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        setPosition(c.in);
        EXPECT_EQ(currentFen(), c.out);
        EXPECT_TRUE(positionIsConsistent());
    }
}

// Keys know the rights bits alone, so a standard position has the same key in both variants (the book
// depends on the standard keys).
TEST_F(Chess960FenTest, AStandardPositionKeepsItsKey) {
    const char* fens[] = {StartFen, "r3k2r/8/8/8/8/8/8/R3K2R b Kq -", "4k3/8/8/8/8/8/8/4K3 w - -"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setChess960(false);
        setPosition(fen);
        const std::uint64_t standard = position.hashKey;
        setChess960(true);
        setPosition(fen);
        EXPECT_EQ(position.hashKey, standard);
        EXPECT_EQ(currentFen(), fen);
    }
}

TEST_F(Chess960FenTest, SwitchingTheVariantReadsThePositionAgainUnderTheNewRules) {
    // A standard position passes unchanged, either way.
    setChess960(false);
    ASSERT_TRUE(playGameMoves("e2e4 e7e5"));
    const std::string afterMoves = currentFen();
    const std::uint64_t key = position.hashKey;
    setChess960(true);
    EXPECT_TRUE(position.chess960);
    EXPECT_EQ(currentFen(), afterMoves);
    EXPECT_EQ(position.hashKey, key);
    EXPECT_EQ(position.undoCount, 1);  // a fresh history, as after a set-up
    setChess960(true);  // no change, nothing happens
    EXPECT_EQ(currentFen(), afterMoves);

    // Rights standard chess has no room for go.
    setPosition("rk2r3/8/8/8/8/8/8/RK2R3 w EAea -");
    ASSERT_TRUE(playGameMoves("e1e2"));
    setChess960(false);
    EXPECT_FALSE(position.chess960);
    EXPECT_EQ(currentFen(), "rk2r3/8/8/8/8/8/4R3/RK6 b - -");
    EXPECT_EQ(position.hashKey, computeHashKey());
    EXPECT_EQ(position.undoCount, 1);
    EXPECT_TRUE(positionIsConsistent());
}

// K names whichever rook is outermost when the text is read: once another rook stands beyond the castling
// one, X-FEN needs the castling rook's file.
TEST_F(Chess960FenTest, AnXFenRightTurnsIntoAFileWhenARookPassesBeyondItsRook) {
    setPosition("4k3/8/8/8/8/8/7R/4K1R1 w K -");
    ASSERT_TRUE(playGameMoves("h2h1"));
    EXPECT_EQ(currentFen(), "4k3/8/8/8/8/8/8/4K1RR b G -");
    setPosition(currentFen().c_str());
    EXPECT_EQ(position.castleRoutes[White][0].rookFrom, sq("g1"));
}

// A helper thread's copy carries the variant and the routes.
TEST_F(Chess960FenTest, ACopiedPositionCarriesTheVariant) {
    setPosition("rk2r3/8/8/8/8/8/8/RK2R3 w EAea -");
    static PositionCopy copy;
    copyPosition(copy);
    setChess960(false);
    setPosition(StartFen);
    adoptPosition(copy);
    EXPECT_TRUE(position.chess960);
    EXPECT_EQ(currentFen(), "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -");
    EXPECT_EQ(position.castleRoutes[White][0].rookFrom, sq("e1"));
    EXPECT_TRUE(positionIsConsistent());
}

}  // namespace
