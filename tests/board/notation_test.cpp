// The board display, algebraic move text, coordinate text for GUIs, typed moves and the history listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

class NotationTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

constexpr char Light = static_cast<char>(0xB1);
constexpr char Dark = static_cast<char>(0xB2);
constexpr char BlackMark = static_cast<char>(0xDB);
constexpr char WhiteMark = static_cast<char>(0xFF);

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    lines.push_back(text.substr(at));  // after the last line end
    return lines;
}

std::string cell(char shade, char middle) { return {shade, shade, middle, shade, shade}; }

TEST_F(NotationTest, DisplayOfTheStartPosition) {
    const std::string text = captureStdout([] { displayBoard(); });
    const std::vector<std::string> lines = splitLines(text);
    ASSERT_EQ(lines.size(), 20u);  // empty line, header, 16 board lines, footer, nothing after the last end
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "    a    b    c    d    e    f    g    h               WHITE\tBLACK");
    EXPECT_EQ(lines[18], "    a    b    c    d    e    f    g    h ");
    EXPECT_EQ(lines[19], "");

    // Rank 8: a8 light, b8 dark, Black marks.
    EXPECT_EQ(lines[2].substr(0, 12), "8 " + cell(Light, 'R') + cell(Dark, 'N'));
    EXPECT_EQ(lines[3].substr(0, 12), "  " + cell(Light, BlackMark) + cell(Dark, BlackMark));
    EXPECT_EQ(lines[2].size(), 2u + 40u + 3u);
    EXPECT_EQ(lines[2].substr(42), " 8 ");
    EXPECT_EQ(lines[3].size(), 2u + 40u);
    // Rank 4 is empty: shades only, starting light on a4.
    std::string rank4 = "4 ";
    std::string rank4Marks = "  ";
    for (int file = 0; file < 8; ++file) {
        const char shade = file % 2 == 0 ? Light : Dark;
        rank4 += cell(shade, shade);
        rank4Marks += cell(shade, shade);
    }
    EXPECT_EQ(lines[10], rank4 + " 4 ");
    EXPECT_EQ(lines[11], rank4Marks);
    // Rank 1: a1 dark with a White rook; e1 dark with the king.
    EXPECT_EQ(lines[16].substr(0, 7), "1 " + cell(Dark, 'R'));
    EXPECT_EQ(lines[17].substr(0, 7), "  " + cell(Dark, WhiteMark));
    EXPECT_EQ(lines[16].substr(2 + 4 * 5, 5), cell(Dark, 'K'));
    EXPECT_EQ(lines[17].substr(2 + 4 * 5, 5), cell(Dark, WhiteMark));
    EXPECT_EQ(lines[16].substr(42), " 1 ");
}

TEST_F(NotationTest, DisplayShowsPieceLettersInUpperCaseForBothColours) {
    setPosition("4k3/8/8/3qQ3/8/8/8/4K3 b - -");
    const std::vector<std::string> lines = splitLines(captureStdout([] { displayBoard(); }));
    ASSERT_EQ(lines.size(), 20u);
    // d5 (row 3, file 3) is light, e5 dark.
    EXPECT_EQ(lines[8].substr(2 + 3 * 5, 10), cell(Light, 'Q') + cell(Dark, 'Q'));
    EXPECT_EQ(lines[9].substr(2 + 3 * 5, 10), cell(Light, BlackMark) + cell(Dark, WhiteMark));
    EXPECT_EQ(lines[2].substr(2 + 4 * 5, 5), cell(Light, 'K'));
    EXPECT_EQ(lines[3].substr(2 + 4 * 5, 5), cell(Light, BlackMark));
}

struct TextCase {
    const char* fen;
    const char* move;  // coordinate text of a generated move
    const char* text;
};

TEST_F(NotationTest, MoveToTextWritesAlgebraicText) {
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
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "Kg1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "Kc1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", "Kf1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h8", "Rxh8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "Kg8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "Kc8"},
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

TEST_F(NotationTest, MoveToTextNamesTheOriginOnceForEveryOtherPieceThatCouldGoThere) {
    // Knights on b1, b3 and f3 all reach d2: one character for the b3 knight (same file: the rank) and
    // one for the f3 knight (the file).
    setPosition("4k3/8/8/8/8/1N3N2/8/1N2K3 w - -");
    Move move{};
    ASSERT_TRUE(findMove("b1d2", move));
    char text[MoveTextSize];
    ASSERT_TRUE(moveToText(move, text));
    EXPECT_TRUE(std::string(text) == "Nb1d2" || std::string(text) == "N1bd2") << text;
}

TEST_F(NotationTest, MoveToTextFailsForMovesOutsideTheList) {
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

TEST_F(NotationTest, PrintMoveWritesABlankAndTheText) {
    Move move{};
    ASSERT_TRUE(findMove("g1f3", move));
    EXPECT_EQ(captureStdout([&] { printMove(move); }), " Nf3");
}

TEST_F(NotationTest, ShortMoveTextLeavesOutDisambiguationAndTheEqualsSign) {
    const TextCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "Nf3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e4"},
        {"4k3/8/8/8/8/5p2/8/4K1N1 w - -", "g1f3", "Nxf3"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", "exd5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8Q"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", "exd8N"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", "exd8Q"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "Kg1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "Kc8"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nd2"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - -", "b2a1r", "bxa1R"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        Move move{};
        ASSERT_TRUE(findMove(c.move, move));
        char text[MoveTextSize];
        shortMoveText(move, text);
        EXPECT_STREQ(text, c.text);
    }
}

struct TypedCase {
    const char* fen;
    const char* text;
    bool found;
    int kind;
};

TEST_F(NotationTest, TextToMoveFindsTypedMovesInTheList) {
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

TEST_F(NotationTest, CoordinateTextForGuis) {
    const auto move = [](const char* from, const char* to, int kind) {
        return Move{static_cast<std::uint8_t>(sq(from)), static_cast<std::uint8_t>(sq(to)),
                    static_cast<std::uint8_t>(kind), 0};
    };
    const std::pair<Move, const char*> cases[] = {
        {move("e2", "e4", PawnDoublePush), "e2e4"},
        {move("g1", "f3", Quiet), "g1f3"},
        {move("e1", "g1", CastleKingSide), "e1g1"},
        {move("e8", "c8", CastleQueenSide), "e8c8"},
        {move("e5", "d6", EnPassant), "e5d6"},
        {move("a7", "a8", PromoteQueen), "a7a8q"},
        {move("a7", "a8", PromoteRook), "a7a8r"},
        {move("a7", "a8", PromoteBishop), "a7a8b"},
        {move("a7", "a8", PromoteKnight), "a7a8n"},
        {move("a7", "b8", CapturePromoteQueen), "a7b8q"},
        {move("a7", "b8", CapturePromoteKnight), "a7b8n"},
        {move("b2", "a1", CapturePromoteRook), "b2a1r"},
        {move("h2", "g1", CapturePromoteBishop), "h2g1b"},
        {move("a8", "h1", Capture), "a8h1"},
    };
    for (const auto& [m, expected] : cases) {
        SCOPED_TRACE(expected);
        char text[MoveTextSize];
        coordinateText(m, text);
        EXPECT_STREQ(text, expected);
    }
}

TEST_F(NotationTest, HistoryListsTheStateBeforeEveryMove) {
    setPosition("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -");
    std::string expected;
    const char* moves[] = {"g1f3", "g8f6", "e2e4", "d4e3", "f1c4", "h8g8", "e1g1"};
    int number = 1;
    for (const char* move : moves) {
        expected += std::to_string(number++) + "\t" + std::to_string(position.hashKey) + "\t" +
                    std::to_string(position.fifty) + "\t" + std::to_string(position.castling) + "\t" +
                    std::to_string(position.epSquare) + "\n";
        ASSERT_TRUE(playGameMove(move)) << move;
    }
    EXPECT_NE(expected.find("\t0\t15\t84\n5\t"), std::string::npos);  // before the capture on e3
    EXPECT_NE(expected.find("\t2\t11\t0\n"), std::string::npos);       // before castling
    EXPECT_EQ(captureStdout([] { printHistory(); }), expected);

    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(captureStdout([] { printHistory(); }), "");
}

// Standard notation for PGN and EPD, each case with and without check marks.
TEST_F(NotationTest, StandardMoveTextForGameRecords) {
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
