// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the evaluation tests: squares by name, a fixture with the built-in personality, and runs of
// one term family from zeroed sums on top of a full evaluation (which fills the counts and pawn files).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "eval/personality.h"
#include "hash/hash.h"
#include "support/test_support.h"

namespace eval_test {

// "e4" -> its 0x88 index.
inline int sq(const char* name) { return ('8' - name[1]) * 16 + (name[0] - 'a'); }

class EvalTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
    void TearDown() override { personality = classicPersonality; }
};

// The positional sums of both colours.
struct Sums {
    int bonus[2];
    int penalty[2];
    int net(int colour) const { return bonus[colour] - penalty[colour]; }
};

inline Sums currentSums() {
    const EvalScratch& e = evalScratch;
    return {{e.bonus[White], e.bonus[Black]}, {e.penalty[White], e.penalty[Black]}};
}

// The per-pawn terms alone, computed (the pawn hash is emptied first).
inline Sums pawnTerms() {
    EvalScratch& e = evalScratch;
    evaluate();
    for (int i = 0; i < 10; ++i) {
        e.whiteRear[i] = e.blackFront[i] = 0;
        e.whiteFront[i] = e.blackRear[i] = 7;
    }
    for (int c = White; c <= Black; ++c) e.bonus[c] = e.penalty[c] = e.passedFiles[c] = 0;
    pawnHashClear();
    evaluatePawns();
    return currentSums();
}

// The pawn terms with the passed-pawn terms that depend on the other pieces.
inline Sums pawnAndPasserTerms() {
    pawnTerms();
    evaluatePassers();
    return currentSums();
}

// The piece terms alone. The position must have pieces and pawns on both sides, so the evaluation runs
// through to them.
inline Sums pieceTerms() {
    EvalScratch& e = evalScratch;
    evaluate();
    for (int c = White; c <= Black; ++c) {
        e.bonus[c] = e.penalty[c] = 0;
        e.undeveloped[c] = e.kingTropism[c] = e.kingGuard[c] = 0;
        e.threatTop[c] = e.threatSecond[c] = 0;
    }
    evaluatePieces();
    return currentSums();
}

}  // namespace eval_test
