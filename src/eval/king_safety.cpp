// King safety. Until these terms are built they add nothing.
#include "eval/eval.h"

void evaluateKingSafety() {}
