// SPDX-License-Identifier: GPL-3.0-or-later
// The board display, the log's short move text, coordinate text for GUIs and the history listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board_test_helpers.h"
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
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "O-O-O"},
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

// In Chess960 a GUI reads castling as the king taking its own rook. The engine writes its move after making
// it, so the text must not depend on the rights the move has just spent.
TEST_F(NotationTest, Chess960CastlingIsTheKingTakingItsOwnRook) {
    setChess960(true);
    struct Case {
        const char* fen;
        const char* move;  // the generated move: king's origin and destination
        const char* text;
    };
    const Case cases[] = {
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea -", "b1g1", "b1e1"},
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea -", "b1c1", "b1a1"},
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 b EAea -", "b8g8", "b8e8"},
        {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 b EAea -", "b8c8", "b8a8"},
        {"4k3/8/8/8/8/8/8/6KR w H -", "g1g1", "g1h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1h1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setPosition(c.fen);
        generateMoves();
        Move castling = EmptyMove;
        for (int i = listBegin(); i < listEnd(); ++i) {
            const Move& m = moveLists.moves[i];
            if (m.from == sq(c.move) && m.to == sq(c.move + 2) && (m.kind == CastleKingSide || m.kind == CastleQueenSide))
                castling = m;
        }
        ASSERT_NE(castling.kind, NoMoveKind);
        char text[MoveTextSize];
        coordinateText(castling, text);
        EXPECT_STREQ(text, c.text);
        ASSERT_TRUE(makeMove(castling));
        coordinateText(castling, text);
        EXPECT_STREQ(text, c.text);
        unmakeMove();
    }
    setChess960(false);
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    char text[MoveTextSize];
    coordinateText(Move{static_cast<std::uint8_t>(sq("e1")), static_cast<std::uint8_t>(sq("g1")), CastleKingSide, 0}, text);
    EXPECT_STREQ(text, "e1g1");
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

}  // namespace
