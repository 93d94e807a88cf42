// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the move-generator tests: squares by name, the current ply's list as a vector, moves by squares
// and kind, and ordering slots put back to their empty state so no test sees another's killers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/test_support.h"

namespace movegen_test {

// "e4" -> its 0x88 index.
inline int sq(const char* name) { return ('8' - name[1]) * 16 + (name[0] - 'a'); }

inline Move moveOf(int from, int to, int kind) {
    return {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(kind), 0};
}

inline Move moveOf(const char* from, const char* to, int kind) { return moveOf(sq(from), sq(to), kind); }

inline std::vector<Move> currentList() {
    return std::vector<Move>(moveLists.moves.begin() + listBegin(), moveLists.moves.begin() + listEnd());
}

// Null when the list does not hold the move (squares and kind).
inline const Move* findMove(const std::vector<Move>& list, const Move& wanted) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const Move& m) { return sameMove(m, wanted); });
    return found == list.end() ? nullptr : &*found;
}

// The pointer would dangle.
const Move* findMove(std::vector<Move>&& list, const Move& wanted) = delete;

inline std::vector<Move> movesFrom(const std::vector<Move>& list, int from) {
    std::vector<Move> moves;
    for (const Move& m : list)
        if (m.from == from) moves.push_back(m);
    return moves;
}

inline std::string squareName(int square) {
    if (!onBoard(square)) return std::to_string(square);
    return {fileLetter(square), rankDigit(square)};
}

inline std::string describe(const Move& m) {
    return squareName(m.from) + squareName(m.to) + "/" + std::to_string(m.kind) + " score " +
           std::to_string(m.score);
}

inline std::string currentFen() {
    char text[FenBufferSize];
    writeFen(text);
    return text;
}

// Positional term addMove adds to a non-capture of the piece now standing on `from`.
inline int squareGain(int from, int to) {
    const int piece = position.board[from].piece;
    const int side = position.side;
    return pieceSquare[piece][side][to] - pieceSquare[piece][side][from];
}

// Hash-move and killer slots empty, history cleared: addMove then scores by the generators' values alone.
inline void clearOrderingSlots() {
    ordering.hashMove.fill(EmptyMove);
    ordering.killer1.fill(EmptyMove);
    ordering.killer2.fill(EmptyMove);
    clearHistory();
}

class MovegenTest : public ::testing::Test {
protected:
    void SetUp() override {
        startForTests();
        clearOrderingSlots();
    }
    void TearDown() override { clearOrderingSlots(); }
};

}  // namespace movegen_test

inline void PrintTo(const Move& m, std::ostream* out) { *out << movegen_test::describe(m); }
