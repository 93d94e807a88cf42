// SPDX-License-Identifier: GPL-3.0-or-later
// The book lookup: direct and colour-reversed hits, what the key holds and ignores, the piece-count limit,
// the search over the table, the move text, the weighted choice, and the book in the engine's turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

struct BookMove {
    std::string text;
    int weight;
    bool operator==(const BookMove&) const = default;
};

void PrintTo(const BookMove& m, std::ostream* out) { *out << m.text << "/" << m.weight; }

std::string moveText(int code) {
    char text[8];
    bookMoveText(code, text);
    return text;
}

// The moves of the record bookFind loaded last.
std::vector<BookMove> loadedMoves() {
    std::vector<BookMove> moves;
    for (int i = 0; i < book.moveCount; ++i) moves.push_back({moveText(book.moveCode[i]), book.weight[i]});
    return moves;
}

std::uint64_t keyOf(int index) { return bookRecordKey(bookRecord(index)); }

int pieceCount(const BookBoard& board) {
    int count = 0;
    for (int i = 0; i < 64; ++i) count += board[i] != 0;
    return count;
}

// The move of `text` is in the current list and the board accepts it.
bool isLegal(const std::string& text) {
    Move move = EmptyMove;
    if (!textToMove(text.c_str(), move) || !makeMove(move)) return false;
    unmakeMove();
    return true;
}

TEST(Book, HeaderCountsAreLoaded) {
    startForTests();
    EXPECT_EQ(book.recordCount, 923);
    EXPECT_EQ(book.minPieces, 25);
}

TEST(Book, RecordsAreSortedUniqueAndWellFormed) {
    startForTests();
    int withoutMoves = 0;
    for (int index = 1; index <= book.recordCount; ++index) {
        SCOPED_TRACE(index);
        if (index > 1) {
            EXPECT_LT(keyOf(index - 1), keyOf(index));
        }
        const BookRecord& record = bookRecord(index);
        for (std::uint8_t reserved : record.reserved) EXPECT_EQ(reserved, 0);
        int moves = 0;
        while (moves < BookMoveSlots && record.moveCode[moves] != 0) ++moves;
        withoutMoves += moves == 0;
        for (int i = 0; i < BookMoveSlots; ++i) {
            if (i < moves) {
                EXPECT_GE(record.weight[i], 0);
                EXPECT_LE(record.weight[i], 4);
                EXPECT_EQ(record.moveCode[i] & 0x8000, 0);
            } else {  // nothing after the end of the list
                EXPECT_EQ(record.moveCode[i], 0);
                EXPECT_EQ(record.weight[i], 0);
            }
        }
    }
    EXPECT_EQ(withoutMoves, 3);
}

TEST(Book, StartPositionAndTheReplyToE4AreFoundDirectly) {
    const struct {
        const char* fen;
        std::vector<BookMove> moves;
    } cases[] = {
        {StartPosition,
         {{"e2e4", 3}, {"d2d4", 3}, {"g1f3", 2}, {"c2c4", 2}, {"b2b4", 1}, {"f2f4", 1}}},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
         {{"e7e5", 3}, {"c7c5", 3}, {"e7e6", 2}, {"c7c6", 2}, {"g8f6", 2}, {"d7d6", 2}}},
    };
    startForTests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        ASSERT_TRUE(bookFind(bookBoardOfPosition()));
        EXPECT_FALSE(book.bookFlipped);
        EXPECT_EQ(loadedMoves(), c.moves);
    }
}

TEST(Book, ColourReversedHitMirrorsTheMoves) {
    startForTests();
    // After 1.e3 e5 2.e4 Black is to move in the position of 1.e4 e5 with colours exchanged, which the
    // book holds only with White to move.
    setPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    const BookBoard board = bookBoardOfPosition();
    EXPECT_EQ(bookSearch(bookKey(board)), 0);
    ASSERT_TRUE(bookFind(board));
    EXPECT_TRUE(book.bookFlipped);
    // 2.Nf3, 2.Nc3, 2.f4 and 2.Bc4, played by Black.
    const std::vector<BookMove> expected = {{"g8f6", 3}, {"b8c6", 2}, {"f7f5", 1}, {"f8c5", 1}};
    EXPECT_EQ(loadedMoves(), expected);
    for (const BookMove& m : expected) EXPECT_TRUE(isLegal(m.text)) << m.text;

    std::set<std::string> probed;
    for (int i = 0; i < 50; ++i) {
        char text[16];
        bookProbe(text);
        probed.insert(text);
    }
    for (const std::string& text : probed) {
        EXPECT_TRUE(text.empty() || text == "g8f6" || text == "b8c6" || text == "f7f5" || text == "f8c5") << text;
    }
    EXPECT_TRUE(probed.count("g8f6"));

    // A direct hit after a reversed one is not reported as reversed.
    setPosition(StartPosition);
    ASSERT_TRUE(bookFind(bookBoardOfPosition()));
    EXPECT_FALSE(book.bookFlipped);
}

TEST(Book, CastlingRightsArePartOfTheKey) {
    startForTests();
    std::set<std::uint64_t> keys;
    for (int rights = 0; rights < 16; ++rights) {
        char castling[5] = {};
        int n = 0;
        for (int bit = 0; bit < 4; ++bit) {
            if (rights & 1 << bit) castling[n++] = "KQkq"[bit];
        }
        if (n == 0) castling[0] = '-';
        const std::string fen = std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ") + castling + " -";
        SCOPED_TRACE(fen);
        setPosition(fen.c_str());
        const BookBoard board = bookBoardOfPosition();
        keys.insert(bookKey(board));
        EXPECT_EQ(bookFind(board), rights == 15);
    }
    EXPECT_EQ(keys.size(), 16u);
}

// Chess960 never asks the book, not even from the standard start (one of its 960 positions).
TEST(Book, Chess960HasNoBookMoves) {
    startForTests();
    setChess960(true);
    setPosition(StartPosition);
    for (int i = 0; i < 20; ++i) {
        char text[16] = "x";
        bookProbe(text);
        EXPECT_STREQ(text, "");
    }
    setChess960(false);
    setPosition(StartPosition);
    std::set<std::string> probed;
    for (int i = 0; i < 20; ++i) {
        char text[16];
        bookProbe(text);
        probed.insert(text);
    }
    EXPECT_GT(probed.size(), 1u);
}

TEST(Book, EnPassantSquareIsIgnored) {
    const struct {
        const char* withSquare;
        const char* without;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        // 1.e4 c5 2.c3 d5
        {"rnbqkbnr/pp2pppp/8/2pp4/4P3/2P5/PP1P1PPP/RNBQKBNR w KQkq d6",
         "rnbqkbnr/pp2pppp/8/2pp4/4P3/2P5/PP1P1PPP/RNBQKBNR w KQkq -"},
    };
    startForTests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withSquare);
        setPosition(c.withSquare);
        ASSERT_NE(position.epSquare, 0);
        const std::uint64_t key = bookKey(bookBoardOfPosition());
        ASSERT_TRUE(bookFind(bookBoardOfPosition()));
        const std::vector<BookMove> moves = loadedMoves();
        setPosition(c.without);
        EXPECT_EQ(bookKey(bookBoardOfPosition()), key);
        ASSERT_TRUE(bookFind(bookBoardOfPosition()));
        EXPECT_EQ(loadedMoves(), moves);
    }
}

TEST(Book, BoardsWithTooFewPiecesOrBadCodesAreNeverLookedUp) {
    // A position the book holds, tried against limits around its piece count: below the limit the book
    // must answer nothing, however often it is asked.
    const struct {
        const char* fen;
        int minPieces;
        bool answers;
    } cases[] = {
        {StartPosition, 25, true},
        {StartPosition, 32, true},
        {StartPosition, 33, false},
        // The Berlin ending after 8.Qxd8+, 27 pieces
        {"r1bQkb1r/ppp2ppp/2p5/4Pn2/8/5N2/PPP2PPP/RNB2RK1 b kq -", 25, true},
        {"r1bQkb1r/ppp2ppp/2p5/4Pn2/8/5N2/PPP2PPP/RNB2RK1 b kq -", 27, true},
        {"r1bQkb1r/ppp2ppp/2p5/4Pn2/8/5N2/PPP2PPP/RNB2RK1 b kq -", 28, false},
    };
    startForTests();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " limit " << c.minPieces);
        setPosition(c.fen);
        const BookBoard board = bookBoardOfPosition();
        book.minPieces = c.minPieces;
        bool answered = false;
        for (int i = 0; i < 40; ++i) answered = answered || bookPick(board) != 0;
        EXPECT_EQ(answered, c.answers);
        EXPECT_EQ(pieceCount(board) >= c.minPieces, c.answers);
    }
    startForTests();

    // A code above 15 is no piece: no move, and no read beyond the key material.
    for (int i : {0, 63}) {
        BookBoard board = bookBoardOfPosition();
        board[i] = 16;
        for (int k = 0; k < 40; ++k) EXPECT_EQ(bookPick(board), 0);
        board[i] = 255;
        EXPECT_EQ(bookPick(board), 0);
        bookKey(board);
    }
}

TEST(Book, SearchFindsEveryKeyAndNothingElse) {
    startForTests();
    const int n = book.recordCount;
    ASSERT_EQ(n, 923);
    std::set<std::uint64_t> stored;
    for (int index = 1; index <= n; ++index) {
        EXPECT_EQ(bookSearch(keyOf(index)), index);
        stored.insert(keyOf(index));
    }
    // Neighbours of every key, and the ends of the range, where the gallop runs into the table's ends.
    std::vector<std::uint64_t> absent = {0, 1, std::numeric_limits<std::uint64_t>::max()};
    for (int index = 1; index <= n; ++index) {
        absent.push_back(keyOf(index) - 1);
        absent.push_back(keyOf(index) + 1);
    }
    for (std::uint64_t key : absent) {
        if (stored.count(key) == 0) {
            EXPECT_EQ(bookSearch(key), 0) << key;
        }
    }
}

TEST(Book, MoveText) {
    const auto code = [](int fromFile, int fromRank, int toFile, int toRank, int promotion) {
        return fromFile | fromRank << 3 | toFile << 6 | toRank << 9 | promotion << 12;
    };
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, ""},
        {1804, "e2e4"},
        {code(6, 7, 5, 5, 0), "g8f6"},
        {code(0, 0, 7, 7, 0), "a1h8"},
        {code(4, 6, 4, 7, 5), "e7e8Q"},
        {code(1, 6, 0, 7, 4), "b7a8R"},
        {code(7, 1, 7, 0, 3), "h2h1B"},
        {code(2, 1, 3, 0, 2), "c2d1N"},
        // Other promotion values name no piece.
        {code(4, 6, 4, 7, 1), "e7e8"},
        {code(4, 6, 4, 7, 6), "e7e8"},
        {code(4, 6, 4, 7, 7), "e7e8"},
    };
    for (const auto& c : cases) EXPECT_EQ(moveText(c.code), c.text) << c.code;
}

// The chance that a record's move i is picked, from the rules of the choice: in each pass move i is taken
// with w[i]/4 once the moves before it were passed over; after a pass without a pick the next pass starts
// with 3/4, 2/4, 1/4, then never.
std::vector<double> pickChances(const std::vector<int>& weights) {
    double miss = 1;
    std::vector<double> inPass;
    for (int w : weights) {
        inPass.push_back(miss * w / 4.0);
        miss *= 1 - w / 4.0;
    }
    const double passes = 1 + miss * 3 / 4 * (1 + miss * 2 / 4 * (1 + miss * 1 / 4));
    std::vector<double> chances;
    for (double p : inPass) chances.push_back(p * passes);
    return chances;
}

TEST(Book, WeightedChoiceFollowsTheWeights) {
    const char* fens[] = {
        StartPosition,
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -",
        // Ruy Lopez after 6.Re1: one move, weight 3
        "r1bqk2r/1pppbppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQR1K1 b kq -",
    };
    constexpr int Draws = 100000;
    startForTests();
    bookInit(20240607);
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        const BookBoard board = bookBoardOfPosition();
        ASSERT_TRUE(bookFind(board));
        const std::vector<BookMove> moves = loadedMoves();
        std::vector<int> weights;
        for (const BookMove& m : moves) weights.push_back(m.weight);
        std::vector<double> chances = pickChances(weights);
        double none = 1;
        for (double p : chances) none -= p;
        chances.push_back(none);

        std::vector<int> counts(moves.size() + 1, 0);
        for (int i = 0; i < Draws; ++i) {
            const std::string text = moveText(bookPick(board));
            std::size_t slot = 0;
            while (slot < moves.size() && moves[slot].text != text) ++slot;
            ASSERT_TRUE(slot < moves.size() || text.empty()) << text;
            ++counts[slot];
        }
        for (std::size_t slot = 0; slot < counts.size(); ++slot) {
            const double expected = Draws * chances[slot];
            const double spread = std::sqrt(Draws * chances[slot] * (1 - chances[slot]));
            EXPECT_NEAR(counts[slot], expected, 5 * spread + 1)
                << (slot < moves.size() ? moves[slot].text : "no move");
        }
    }
}

// The first half-moves of a game with the engine on both sides; `sequence` collects the move texts.
std::string playOpening(InterpreterState& state, int halfMoves) {
    setPosition(StartPosition);
    std::string sequence;
    for (int i = 0; i < halfMoves; ++i) {
        state.engineSide = position.side;
        const std::string output = captureStdout([&] { engineTurn(state); });
        const std::size_t at = output.rfind("move ");
        if (at == std::string::npos) break;
        sequence += output.substr(at + 5, output.find('\n', at) - at - 5) + " ";
    }
    return sequence;
}

TEST(BookPlay, FirstMovesComeFromTheBookAndDifferBetweenGames) {
    startForTests();
    InterpreterState state;
    state.maxDepth = 2;
    const std::set<std::string> bookFirstMoves = {"e2e4", "d2d4", "g1f3", "c2c4", "b2b4", "f2f4"};
    std::set<std::string> openings;
    for (int game = 0; game < 12; ++game) {
        const std::string opening = playOpening(state, 4);
        SCOPED_TRACE(opening);
        EXPECT_TRUE(bookFirstMoves.count(opening.substr(0, 4)));
        openings.insert(opening);
    }
    EXPECT_GE(openings.size(), 4u);

    // Without the book the engine searches, and the same position gives the same game every time.
    state.useBook = false;
    openings.clear();
    for (int game = 0; game < 3; ++game) openings.insert(playOpening(state, 2));
    EXPECT_EQ(openings.size(), 1u);
}

}  // namespace
