// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the search tests: a fixture with a clean engine and small tables, moves by coordinates, and
// think run with its thinking output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/board_test_helpers.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/test_support.h"

namespace search_test {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

struct Thought {
    Move move;
    std::string output;
};

// think to a fixed depth (in plies, as `sd` counts) with no time limit and no input, its output captured.
inline Thought thinkToDepth(int depth, const char* expected = nullptr, int threads = 1) {
    Thought result{EmptyMove, ""};
    SearchRequest request;
    request.depth = depth;
    request.expectedMoves = expected;
    request.threads = threads;
    result.output = captureStdout([&] { result.move = think(request).move; });
    return result;
}

// The coordinate text of a move ("a7b8q"), or "none" for no move.
inline std::string coordinates(const Move& move) {
    if (move.to == NoSquare) return "none";
    char text[MoveTextSize];
    coordinateText(move, text);
    return text;
}

// The move of the current root list with these coordinates; EmptyMove when it is not listed.
inline Move listedMove(const char* text) {
    Move move = EmptyMove;
    if (!findMove(text, move)) return EmptyMove;
    return move;
}

inline bool isLegalHere(const Move& move) {
    generateMoves();
    bool listed = false;
    for (int i = listBegin(); i < listEnd(); ++i) listed = listed || sameMove(moveLists.moves[i], move);
    if (!listed || !makeMove(move)) return false;
    unmakeMove();
    return true;
}

}  // namespace search_test
