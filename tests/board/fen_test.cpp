// SPDX-License-Identifier: GPL-3.0-or-later
// FEN in and out: set-up of the whole position from four fields, refusal of text that is no position, and
// the writer that reads back to the same position.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

class FenTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

TEST_F(FenTest, WritingWhatWasReadGivesTheSameText) {
    const char* fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3",
        "4k3/8/8/8/Pp6/8/8/4K3 b - a3",
        "4k3/8/8/6pP/8/8/8/4K3 w - g6",
        "r3k2r/8/8/8/8/8/8/R3K2R w Kq -",
        "r3k2r/8/8/8/8/8/8/R3K2R b Qk -",
        "r3k2r/8/8/8/8/8/8/R3K2R w q -",
        "r3k2r/8/8/8/8/8/8/R3K2R b K -",
        "r3k2r/8/8/8/8/8/8/R3K2R w - -",
        "8/8/8/8/8/8/8/K6k b - -",
        "QQQQQQQ1/8/8/8/8/8/8/K6k b - -",
        "1k6/8/8/8/8/8/8/1K6 w - -",
        "r1b1k1nr/1pp1qppp/p1np4/4p3/2BPP3/2N2N2/PP3PPP/R2QK2R w KQkq -",
        "4k3/8/8/8/8/1NNNNNNN/PPPPPPPP/4K3 w - -",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        EXPECT_EQ(currentFen(), fen);
        EXPECT_EQ(position.hashKey, computeHashKey());
        EXPECT_TRUE(positionIsConsistent());
    }
}

TEST_F(FenTest, ExtraFieldsAndOperationsAreIgnored) {
    setPosition(StartFen);
    const Position canonical = position;
    const std::string texts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 90",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ;D1 20 ;D2 400 ;id \"start e3 b KQ\"",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"a8 Qq\";",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        startForTests();
        ASSERT_TRUE(playGameMoves("g1f3 g8f6"));
        setPosition(text.c_str());
        EXPECT_EQ(positionDifference(canonical, position), "");
    }
}

TEST_F(FenTest, CountersAreNotRead) {
    ASSERT_TRUE(playGameMoves("g1f3 g8f6 f3g1"));
    makeNullMove();
    ASSERT_GT(position.fifty, 0);
    setPosition("8/8/8/8/8/8/8/K6k b - - 12 40");
    EXPECT_EQ(position.fifty, 0);
    EXPECT_EQ(position.fiftyLimit, 100);
    EXPECT_EQ(position.side, Black);
    EXPECT_EQ(position.xside, White);
    EXPECT_EQ(position.ply, 1);
    EXPECT_EQ(position.undoCount, 1);
    EXPECT_EQ(position.castling, 0);
    EXPECT_EQ(position.epSquare, 0);
    EXPECT_EQ(position.pieceList[White][0], sq("a1"));
    EXPECT_EQ(position.pieceList[Black][0], sq("h1"));
    EXPECT_EQ(position.material[White] + position.material[Black], 0);
    EXPECT_EQ(currentFen(), "8/8/8/8/8/8/8/K6k b - -");
}

TEST_F(FenTest, SetUpClearsTheCastlingMarksAndTheHistory) {
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    ASSERT_TRUE(playGameMoves("e1g1 e8c8"));
    ASSERT_EQ(position.castling, 16 | 128);
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(position.castling, 15);
    EXPECT_EQ(position.undoCount, 1);
}

TEST_F(FenTest, StartPositionSlotsMaterialAndWeight) {
    const char* whitePieces[] = {"a1", "b1", "c1", "d1", "f1", "g1", "h1"};
    const char* blackPieces[] = {"a8", "b8", "c8", "d8", "f8", "g8", "h8"};
    for (int file = 0; file < 8; ++file) {
        EXPECT_EQ(position.pieceList[White][1 + file], sq("a2") + file) << "white pawn " << file;
        EXPECT_EQ(position.pieceList[Black][1 + file], sq("a7") + file) << "black pawn " << file;
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(position.pieceList[White][15 - i], sq(whitePieces[i])) << whitePieces[i];
        EXPECT_EQ(position.pieceList[Black][15 - i], sq(blackPieces[i])) << blackPieces[i];
    }
    EXPECT_EQ(position.pieceList[White][0], sq("e1"));
    EXPECT_EQ(position.pieceList[Black][0], sq("e8"));
    EXPECT_EQ(position.board[sq("g1")].slot, 10);
    EXPECT_EQ(position.board[sq("e8")].slot, 0);
    EXPECT_EQ(position.board[sq("e4")].slot, 16);
    for (int colour = White; colour <= Black; ++colour) {
        EXPECT_EQ(position.material[colour], 975 + 2 * 500 + 2 * 325 + 2 * 325 + 8 * 100);
        EXPECT_EQ(position.pieceWeight[colour], 34);
    }
    EXPECT_EQ(position.castling, 15);
    EXPECT_EQ(position.epSquare, 0);
    EXPECT_EQ(position.side, White);
}

TEST_F(FenTest, SlotsFollowTheOrderOfTheText) {
    setPosition("4k3/8/8/8/8/1NNNNNNN/PPPPPPPP/4K3 w - -");
    for (int file = 0; file < 8; ++file) EXPECT_EQ(position.pieceList[White][1 + file], sq("a2") + file);
    for (int file = 1; file < 8; ++file) EXPECT_EQ(position.pieceList[White][16 - file], sq("a3") + file);
    EXPECT_EQ(position.material[White], 8 * 100 + 7 * 325);
    EXPECT_EQ(position.pieceWeight[White], 21);
    for (int slot = 1; slot < 16; ++slot) EXPECT_EQ(position.pieceList[Black][slot], NoSquare) << slot;
}

struct RefusedCase {
    std::string fen;
    const char* reason;
};

TEST_F(FenTest, TextThatIsNoPositionIsRefusedAndTheOldPositionKept) {
    std::string farOff = "4k3/8/8/8/8/8/8/4K3";
    for (int i = 0; i < 40; ++i) farOff += "/8";
    farOff += "/N w - -";
    const RefusedCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3Q w - -", "more squares than the board holds"},
        {"4k3/8/8/8/8/8/8/4K3/q w - -", "more squares than the board holds"},
        {farOff, "more squares than the board holds"},
        {"4k3/8/8/8/8/8/8/P3K3 w - -", "a pawn on the first or last rank"},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
        {"p3k3/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K2p b - -", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/8 w - -", "no white king"},
        {"8/8/8/8/8/8/8/4K3 w - -", "no black king"},
        {"8/8/8/8/8/8/8/8 w - -", "no white king"},
        {"", "no white king"},
        {"4k3/8/8/8/8/8/8/K3K3 w - -", "more than one white king"},
        {"k3k3/8/8/8/8/8/8/4K3 w - -", "more than one black king"},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", "more than 8 white pawns"},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "more than 8 black pawns"},
        {"4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3 w - -", "more than 16 white pieces"},
        {"4k3/pppppppp/nnnnnnnn/8/8/8/8/4K3 b - -", "more than 16 black pieces"},
        {"qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 b - -", "more than 16 black pieces"},
        {"4k3/8/8/8/8/8/8/r3K3 b - -", "the side not to move is in check"},
        {"4k3/3P4/8/8/8/8/8/4K3 w - -", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/4K3 b - -", nullptr},  // control: accepted
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.fen);
        startForTests();
        ASSERT_TRUE(playGameMoves("e2e4 e7e5 g1f3"));
        const Position before = position;
        const std::string fenBefore = currentFen();
        const int listStart = listBegin();
        const int listStop = listEnd();
        bool accepted = true;
        const std::string output = captureStdout([&] { accepted = parseFen(c.fen.c_str()); });
        if (c.reason == nullptr) {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(output, "");
            continue;
        }
        EXPECT_FALSE(accepted);
        EXPECT_EQ(output, std::string("illegal position: ") + c.reason + "\n");
        EXPECT_EQ(currentFen(), fenBefore);
        EXPECT_EQ(position.hashKey, before.hashKey);
        EXPECT_EQ(positionDifference(before, position), "");
        // The game goes on: its move list is still there and a move can be played.
        EXPECT_EQ(listBegin(), listStart);
        EXPECT_EQ(listEnd(), listStop);
        EXPECT_TRUE(playGameMove("b8c6"));
    }
}

TEST_F(FenTest, LimitsThemselvesAreAccepted) {
    const char* fens[] = {
        "4k3/8/8/8/8/1NNNNNNN/PPPPPPPP/4K3 w - -",       // eight pawns and fifteen pieces besides the king
        "rnbqkbnr/pppppppp/8/8/8/8/8/4K3 b kq -",
        "4k3/8/8/8/8/8/8/r3K3 w - -",                    // the side to move may stand in check
        "QQQQKQQQ/8/8/8/8/8/8/4k3 w - -",
        "4k3/8/8/8/8/8/8/QQQQKQQQ w - -",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        bool accepted = false;
        EXPECT_EQ(captureStdout([&] { accepted = parseFen(fen); }), "");
        EXPECT_TRUE(accepted);
        EXPECT_EQ(currentFen(), fen);
    }
}

struct RewriteCase {
    const char* in;
    const char* out;
};

TEST_F(FenTest, CastlingRightsWithoutTheirKingOrRookAreDropped) {
    const RewriteCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
        {"r3k3/8/8/8/8/8/8/R3K2R w KQkq -", "r3k3/8/8/8/8/8/8/R3K2R w KQq -"},
        {"4k2r/8/8/8/8/8/8/R3K3 w KQkq -", "4k2r/8/8/8/8/8/8/R3K3 w Qk -"},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", "r3k2r/8/8/8/8/8/8/R4K1R w kq -"},
        {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq -", "r2k3r/8/8/8/8/8/8/R3K2R w KQ -"},
        {"r3k2n/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2n/8/8/8/8/8/8/R3K2R w KQq -"},
        {"RN2k2r/8/8/8/8/8/8/rn2K2R w KQkq -", "RN2k2r/8/8/8/8/8/8/rn2K2R w Kk -"},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KxQ -", "r3k2r/8/8/8/8/8/8/R3K2R w KQ -"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        setPosition(c.in);
        EXPECT_EQ(currentFen(), c.out);
        EXPECT_EQ(position.hashKey, computeHashKey());
    }
}

TEST_F(FenTest, EnPassantSquareNeedsThePawnThatJustJumpedOverIt) {
    const RewriteCase cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - d6", "4k3/8/8/3p4/8/8/8/4K3 w - d6"},  // nobody to take it: kept
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3"},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", "4k3/8/8/3pP3/8/8/8/4K3 b - -"},    // rank 6 with Black to move
        {"4k3/8/8/8/3Pp3/8/8/4K3 w - d3", "4k3/8/8/8/3Pp3/8/8/4K3 w - -"},    // rank 3 with White to move
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", "4k3/8/3n4/3pP3/8/8/8/4K3 w - -"},  // square occupied
        {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6", "4k3/3n4/8/3pP3/8/8/8/4K3 w - -"},  // square beyond occupied
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6", "4k3/8/8/4P3/8/8/8/4K3 w - -"},        // no pawn in front
        {"4k3/8/8/3PP3/8/8/8/4K3 w - d6", "4k3/8/8/3PP3/8/8/8/4K3 w - -"},      // own pawn in front
        {"4k3/8/8/3nP3/8/8/8/4K3 w - d6", "4k3/8/8/3nP3/8/8/8/4K3 w - -"},      // a knight in front
        {"4k3/8/8/8/3P4/8/8/4K3 b - d4", "4k3/8/8/8/3P4/8/8/4K3 b - -"},        // not a jumped square
        {"4k3/8/8/3pP3/8/8/8/4K3 w - e6", "4k3/8/8/3pP3/8/8/8/4K3 w - -"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d", "4k3/8/8/3pP3/8/8/8/4K3 w - -"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        setPosition(c.in);
        EXPECT_EQ(currentFen(), c.out);
        EXPECT_EQ(position.hashKey, computeHashKey());
    }
}

TEST_F(FenTest, EnPassantSquareOfAMadeMoveIsWrittenAndReadBack) {
    setPosition("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(playGameMove("e2e4"));
    const std::string fen = currentFen();
    EXPECT_EQ(fen, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    const std::uint64_t key = position.hashKey;
    setPosition(fen.c_str());
    EXPECT_EQ(position.epSquare, sq("e3"));
    EXPECT_EQ(position.hashKey, key);
}

TEST_F(FenTest, MissingFieldsKeepTheSideAndGiveNoRightsNorSquare) {
    setPosition("4k3/8/8/3pP3/8/8/8/4K3 b - -");
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(position.side, Black);
    EXPECT_EQ(position.xside, White);
    EXPECT_EQ(position.castling, 0);
    EXPECT_EQ(position.epSquare, 0);
    EXPECT_EQ(position.hashKey, computeHashKey());
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w");
    EXPECT_EQ(currentFen(), "r3k2r/8/8/8/8/8/8/R3K2R w - -");
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(position.side, White);
}

// Past the h-file the cursor moves on by eight, to the a-file of the next rank plus whatever ran over.
TEST_F(FenTest, AnOverfullRankRunsOnIntoTheNextOne) {
    const RewriteCase cases[] = {
        {"4k3p/8/8/8/8/8/8/4K3 w - -", "4k3/p7/8/8/8/8/8/5K2 w - -"},
        {"3k5/8/8/8/8/8/8/4K3 w - -", "3k4/8/8/8/8/8/8/5K2 w - -"},
        {"4k3/8/8/8/8/8/8/4K3/8/8/8 w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"4k3/8/8/8/8/8/8/K7/8/8/8/8/8/8/8 w - -", "4k3/8/8/8/8/8/8/K7 w - -"},
        {"4k32/8/8/8/8/8/7K/8 w - -", "4k3/8/8/8/8/8/8/1K6 w - -"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        setPosition(c.in);
        EXPECT_EQ(currentFen(), c.out);
        EXPECT_TRUE(positionIsConsistent());
    }
}

TEST_F(FenTest, OverlongTextIsReadSafely) {
    std::string longBoard = "4k3/8/8/8/8/8/8/4K3";
    for (int i = 0; i < 3000; ++i) longBoard += "/8";
    longBoard += " b KQkq -";
    setPosition(longBoard.c_str());
    EXPECT_EQ(currentFen(), "4k3/8/8/8/8/8/8/4K3 b - -");

    std::string longTail = std::string(StartFen) + " ";
    for (int i = 0; i < 5000; ++i) longTail += "Qk e3 b -;";
    setPosition(longTail.c_str());
    EXPECT_EQ(currentFen(), StartFen);

    std::string longRights = "r3k2r/8/8/8/8/8/8/R3K2R w ";
    for (int i = 0; i < 5000; ++i) longRights += "KQkq";
    longRights += " -";
    setPosition(longRights.c_str());
    EXPECT_EQ(currentFen(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");

    std::string longSquare = "4k3/8/8/8/3Pp3/8/8/4K3 b - ";
    for (int i = 0; i < 5000; ++i) longSquare += "d3";
    setPosition(longSquare.c_str());
    EXPECT_EQ(currentFen(), "4k3/8/8/8/3Pp3/8/8/4K3 b - d3");

    std::string digits = "4k3/8/8/8/3Pp3/8/8/4K3 b - d";
    for (int i = 0; i < 5000; ++i) digits += "7";
    setPosition(digits.c_str());
    EXPECT_EQ(position.epSquare, 0);
    // Enough digits to overflow an int sum (a suite file's lines have no length limit).
    digits = "4k3/8/8/8/3Pp3/8/8/4K3 b - d" + std::string(20000000, '1');
    setPosition(digits.c_str());
    EXPECT_EQ(currentFen(), "4k3/8/8/8/3Pp3/8/8/4K3 b - -");

    std::string manyPieces = "4k3/8/8/8/8/8/8/4K3";
    for (int i = 0; i < 2000; ++i) manyPieces += "/8Q";
    manyPieces += " w - -";
    const Position before = position;
    bool accepted = true;
    EXPECT_EQ(captureStdout([&] { accepted = parseFen(manyPieces.c_str()); }),
              "illegal position: more squares than the board holds\n");
    EXPECT_FALSE(accepted);
    EXPECT_EQ(positionDifference(before, position), "");
}

}  // namespace
