// SPDX-License-Identifier: GPL-3.0-or-later
// The committed table against the opening lines it is generated from: the same bytes, and every stored
// move a legal move of the record's position.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "movegen/movegen.h"
#include "book_compiler.h"
#include "support/test_support.h"

namespace {

std::string readSourceFile(const char* relativePath) {
    std::ifstream in(std::string(VYR_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    EXPECT_TRUE(in) << relativePath;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<CompiledPosition> compiledLines() {
    startForTests();
    std::vector<CompiledPosition> positions;
    std::string error;
    EXPECT_TRUE(compileBookLines(readSourceFile("tools/book_lines.txt"), positions, error)) << error;
    EXPECT_TRUE(checkBookShape(positions, error)) << error;
    return positions;
}

TEST(BookData, IsWhatTheLinesGive) {
    const std::vector<CompiledPosition> positions = compiledLines();
    // Byte for byte: run tools/make_book after editing the lines.
    EXPECT_TRUE(bookDataSource(positions) == readSourceFile("src/book/book_data.cpp"));
}

TEST(BookData, EveryRecordHoldsLegalMovesOfItsPosition) {
    const std::vector<CompiledPosition> positions = compiledLines();
    ASSERT_EQ(positions.size(), 923u);
    std::vector<bool> seen(924, false);
    for (const CompiledPosition& compiled : positions) {
        SCOPED_TRACE(compiled.fen);
        setPosition(compiled.fen.c_str());
        const BookBoard board = bookBoardOfPosition();
        int pieces = 0;
        for (int i = 0; i < 64; ++i) pieces += board[i] != 0;
        EXPECT_GE(pieces, 25);

        // The table's own record for this position, found directly.
        const int index = bookSearch(bookKey(board));
        ASSERT_NE(index, 0);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        ASSERT_TRUE(bookFind(board));
        EXPECT_FALSE(book.bookFlipped);
        for (int i = 0; i < book.moveCount; ++i) {
            char text[8];
            bookMoveText(book.moveCode[i], text);
            Move move = EmptyMove;
            ASSERT_TRUE(textToMove(text, move)) << text;
            ASSERT_TRUE(makeMove(move)) << text;
            unmakeMove();
        }
    }
}

}  // namespace
