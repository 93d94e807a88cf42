// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation driver's material rules: material that cannot win, the start position, and the bound below
// mate scores.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

TEST_F(MaterialTest, DeadMaterialAndTheStartPositionEvaluateToZero) {
    for (const char* fen : {
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
             "4k3/8/8/8/8/8/8/4K3 w - -",        // bare kings
             "4k3/8/8/8/8/8/8/2B1K3 b - -",      // a minor piece
             "4k3/8/2n5/8/8/8/8/2B1K3 w - -",    // minor against minor
             "4k3/8/2n5/8/8/8/8/1NB1K3 w - -",   // two minors against one
             "4k3/8/8/8/8/8/8/1NN1K3 w - -",     // two knights
         }) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        EXPECT_EQ(evaluate(), 0);
        EXPECT_EQ(evaluate(), 0);  // and the same again
    }
}

// Nine queens and every other piece against a bare king is a legal position whose material terms reach
// past the mate range; the evaluation must not, or the table would take it for a mate.
TEST_F(MaterialTest, AnOverwhelmingArmyStaysBelowTheMateRange) {
    setPosition("QQQQQQQQ/QNBRKRBN/8/8/8/8/8/7k w - -");
    EXPECT_EQ(evaluate(), EvalLimit);
    setPosition("QQQQQQQQ/QNBRKRBN/8/8/8/8/8/7k b - -");
    EXPECT_EQ(evaluate(), -EvalLimit);
    EXPECT_LT(EvalLimit, MateRange);
}

}  // namespace
