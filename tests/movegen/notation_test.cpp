// SPDX-License-Identifier: GPL-3.0-or-later
// Move text looked up in the move list: algebraic text, standard notation for game records, and typed
// coordinate moves.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

class MoveTextTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

struct TextCase {
    const char* fen;
    const char* move;  // coordinate text of a generated move
    const char* text;
};

TEST_F(MoveTextTest, MoveToTextWritesAlgebraicText) {
    const TextCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e3", "e3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "Nf3"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", "g8f6", "Nf6"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", "e7e5", "e5"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", "Nfd2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1c3", "Nc3"},
        {"4k3/8/8/8/3N4/8/3N4/4K3 w - -", "d2f3", "N2f3"},
        {"4k3/8/8/8/3N4/8/3N4/4K3 w - -", "d4f3", "N4f3"},
        {"4k3/8/8/8/3N4/8/3N4/4K3 w - -", "d4b3", "N4b3"},
        {"4k3/8/8/8/3N4/8/3N4/4K3 w - -", "d2b1", "Nb1"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a5a3", "R5a3"},
        {"4k3/8/8/8/8/8/R6R/4K3 w - -", "a2d2", "Rad2"},
        {"4k3/8/8/8/8/8/R6R/4K3 w - -", "h2d2", "Rhd2"},
        {"4k3/8/8/8/8/8/R6R/4K3 w - -", "h2h5", "Rh5"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", "exd5"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4e5", "e5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4d3", "exd3"},
        {"4k3/8/8/3q4/8/8/8/3RK3 w - -", "d1d5", "Rxd5"},
        {"4k3/8/8/3q4/8/8/8/3RK3 b - -", "d5d1", "Qxd1"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", "exd8=Q"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8r", "exd8=R"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8b", "exd8=B"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", "exd8=N"},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q"},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", "e8=N"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - -", "b2a1r", "bxa1=R"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", "Kf1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h8", "Rxh8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "O-O-O"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        char text[MoveTextSize];
        EXPECT_TRUE(moveToText(move, text));
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(MoveTextTest, MoveToTextNamesTheOriginOnceForEveryOtherPieceThatCouldGoThere) {
    // Knights on b1, b3 and f3 all reach d2: one character for the b3 knight (same file: the rank) and
    // one for the f3 knight (the file).
    setPosition("4k3/8/8/8/8/1N3N2/8/1N2K3 w - -");
    Move move{};
    ASSERT_TRUE(findMove("b1d2", move));
    char text[MoveTextSize];
    ASSERT_TRUE(moveToText(move, text));
    EXPECT_TRUE(std::string(text) == "Nb1d2" || std::string(text) == "N1bd2") << text;
}

TEST_F(MoveTextTest, MoveToTextFailsForMovesOutsideTheList) {
    const auto move = [](const char* from, const char* to, int kind) {
        return Move{static_cast<std::uint8_t>(sq(from)), static_cast<std::uint8_t>(sq(to)),
                    static_cast<std::uint8_t>(kind), 0};
    };
    const Move moves[] = {
        move("e2", "e5", PawnPush),
        move("e2", "e4", PawnPush),   // right squares, wrong kind
        move("e7", "e5", PawnDoublePush),
        move("g1", "e2", Quiet),
        {static_cast<std::uint8_t>(sq("e2") + 8), static_cast<std::uint8_t>(sq("e4")), PawnDoublePush, 0},
        {static_cast<std::uint8_t>(sq("e2")), NoSquare, PawnDoublePush, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(describeMove(m));
        char text[MoveTextSize] = "garbage";
        EXPECT_FALSE(moveToText(m, text));
        EXPECT_STREQ(text, "");
    }
}

TEST_F(MoveTextTest, PrintMoveWritesABlankAndTheText) {
    Move move{};
    ASSERT_TRUE(findMove("g1f3", move));
    EXPECT_EQ(captureStdout([&] { printMove(move); }), " Nf3");
}

struct TypedCase {
    const char* fen;
    const char* text;
    bool found;
    int kind;
};

TEST_F(MoveTextTest, TextToMoveFindsTypedMovesInTheList) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* promotion = "k7/4P3/8/8/8/8/8/4K3 w - -";
    const char* capture = "3rk3/4P3/8/8/8/8/8/4K3 w - -";
    const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const TypedCase cases[] = {
        {start, "e2e4", true, PawnDoublePush},
        {start, "e2e3", true, PawnPush},
        {start, "g1f3", true, Quiet},
        {start, "e2e4\n", true, PawnDoublePush},
        {start, "e2e4 and more", true, PawnDoublePush},
        {start, "e2e5", false, 0},
        {start, "e7e5", false, 0},
        {start, "e2e", false, 0},
        {start, "e2", false, 0},
        {start, "", false, 0},
        {start, "i2i4", false, 0},
        {promotion, "e7e8", false, 0},
        {promotion, "e7e8x", false, 0},
        {promotion, "e7e8q", true, PromoteQueen},
        {promotion, "e7e8Q", true, PromoteQueen},
        {promotion, "e7e8r", true, PromoteRook},
        {promotion, "e7e8R", true, PromoteRook},
        {promotion, "e7e8b", true, PromoteBishop},
        {promotion, "e7e8B", true, PromoteBishop},
        {promotion, "e7e8n", true, PromoteKnight},
        {promotion, "e7e8N", true, PromoteKnight},
        {capture, "e7d8", false, 0},
        {capture, "e7d8q", true, CapturePromoteQueen},
        {capture, "e7d8N", true, CapturePromoteKnight},
        {capture, "e7d8r", true, CapturePromoteRook},
        {capture, "e7d8b", true, CapturePromoteBishop},
        {castles, "e1g1", true, CastleKingSide},
        {castles, "e1c1", true, CastleQueenSide},
        {castles, "h1h8", true, Capture},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " \"" + c.text + "\"");
        setPosition(c.fen);
        Move move = EmptyMove;
        bool found = false;
        EXPECT_EQ(captureStdout([&] { found = textToMove(c.text, move); }), "");
        ASSERT_EQ(found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(move.from, sq(c.text));
        EXPECT_EQ(move.to, sq(c.text + 2));
        EXPECT_EQ(move.kind, c.kind);
        EXPECT_EQ(move.score, 0);
    }
}

// Castling typed or read in both variants: the king's move in standard chess, the king taking its own rook in
// Chess960, and O-O / O-O-O (also with zeros) in both. The move found is the generated one.
TEST_F(MoveTextTest, CastlingTextInBothVariants) {
    struct CastlingCase {
        bool chess960;
        const char* fen;
        const char* text;
        const char* move;  // from and to of the move found, "" when none
        int kind;
    };
    const char* standard = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const char* inner = "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea -";  // king b1, rooks a1, e1
    const char* still = "4k3/8/8/8/8/8/8/6KR w H -";         // the king castles without moving
    const CastlingCase cases[] = {
        {false, standard, "e1g1", "e1g1", CastleKingSide},
        {false, standard, "O-O", "e1g1", CastleKingSide},
        {false, standard, "O-O-O", "e1c1", CastleQueenSide},
        {false, standard, "0-0-0\n", "e1c1", CastleQueenSide},
        {false, standard, "O-O+", "e1g1", CastleKingSide},
        {false, standard, "e1h1", "", 0},
        {false, standard, "O-O-", "", 0},
        {false, standard, "O-Ox", "", 0},
        {false, standard, "O-0", "", 0},
        {true, standard, "e1h1", "e1g1", CastleKingSide},
        {true, standard, "e1a1", "e1c1", CastleQueenSide},
        {true, standard, "e1g1", "", 0},
        {true, standard, "O-O", "e1g1", CastleKingSide},
        {true, inner, "b1e1", "b1g1", CastleKingSide},
        {true, inner, "b1a1", "b1c1", CastleQueenSide},
        {true, inner, "b1c1", "b1c1", Quiet},  // the king's step shares the destination with castling long
        {true, inner, "O-O-O", "b1c1", CastleQueenSide},
        {true, inner, "b1g1", "", 0},
        {true, still, "g1h1", "g1g1", CastleKingSide},
        {true, still, "O-O", "g1g1", CastleKingSide},
        {true, still, "O-O-O", "", 0},
    };
    for (const CastlingCase& c : cases) {
        SCOPED_TRACE(std::string(c.chess960 ? "960 " : "") + c.fen + " \"" + c.text + "\"");
        setChess960(c.chess960);
        setPosition(c.fen);
        Move move = EmptyMove;
        const bool found = textToMove(c.text, move);
        ASSERT_EQ(found, *c.move != '\0');
        if (!found) continue;
        EXPECT_EQ(move.from, sq(c.move));
        EXPECT_EQ(move.to, sq(c.move + 2));
        EXPECT_EQ(move.kind, c.kind);
        // What is read is what the engine writes.
        char text[MoveTextSize];
        coordinateText(move, text);
        if (c.text[0] != 'O' && c.text[0] != '0') {
            EXPECT_EQ(std::string(text), std::string(c.text, 4));
        }
        ASSERT_TRUE(moveToText(move, text));
        const char* name = c.kind == CastleKingSide ? "O-O" : c.kind == CastleQueenSide ? "O-O-O" : "Kc1";
        EXPECT_STREQ(text, name);
        ASSERT_TRUE(standardMoveText(move, text, true));
        EXPECT_STREQ(text, name);
    }
}

// Standard notation for PGN and EPD, each case with and without check marks.
TEST_F(MoveTextTest, StandardMoveTextForGameRecords) {
    struct StandardCase {
        const char* fen;
        const char* move;
        const char* plain;
        const char* marked;
    };
    const StandardCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "O-O", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "O-O-O", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "O-O", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "O-O-O", "O-O-O"},
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O", "O-O+"},  // the rook on f1 gives check
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - -", "b1d2", "Nd2", "Nd2"},  // the other knight is pinned
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2", "Nbd2"},
        {"4k3/8/8/8/3N4/8/3N4/4K3 w - -", "d2f3", "N2f3", "N2f3"},
        {"4k3/8/8/8/8/Q7/8/Q1Q4K w - -", "a1b2", "Qa1b2", "Qa1b2"},  // file and rank both shared
        {"4k3/8/8/8/8/Q7/8/Q1Q4K w - -", "a3b2", "Q3b2", "Q3b2"},
        {"4k3/8/8/8/8/Q7/8/Q1Q4K w - -", "c1b2", "Qcb2", "Qcb2"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6", "exd6"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", "exd8=Q", "exd8=Q+"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", "exd8=N", "exd8=N"},
        {"r1bqkbnr/pppp1ppp/8/4p3/2BnP3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -", "f3f7", "Qxf7", "Qxf7#"},
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - -", "d8d1", "Rd1", "Rd1#"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "f1b5", "Bb5", "Bb5+"},
    };
    for (const StandardCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        const std::string before = currentFen();
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        char text[MoveTextSize];
        EXPECT_TRUE(standardMoveText(move, text, false));
        EXPECT_STREQ(text, c.plain);
        EXPECT_TRUE(standardMoveText(move, text, true));
        EXPECT_STREQ(text, c.marked);
        EXPECT_EQ(currentFen(), before);
    }
    // A pseudo-legal move that leaves the king attacked has no text.
    setPosition("4k3/8/8/7b/8/5N2/8/1N1K4 w - -");
    Move pinned{};
    ASSERT_TRUE(findMove("f3d2", pinned));
    char text[MoveTextSize] = "garbage";
    EXPECT_FALSE(standardMoveText(pinned, text, true));
    EXPECT_STREQ(text, "");
}

}  // namespace
