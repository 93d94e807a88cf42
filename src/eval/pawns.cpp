// Pawn structure, passed pawns and king and pawn against king. Until these terms are built the pawn
// structure adds nothing and king and pawn against king reads as a draw.
#include "eval/eval.h"

void evaluatePawns() {}

void evaluatePassers() {}

int kpkProbe() { return 0; }

int evaluateKpk(int) { return 0; }
