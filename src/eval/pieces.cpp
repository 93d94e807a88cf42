// Piece placement and threats. Until these terms are built they add nothing; the king-attack inputs stay 0.
#include "eval/eval.h"

void evaluatePieces() {
    evalScratch.kingLines[0] = evalScratch.kingLines[1] = 0;
}
