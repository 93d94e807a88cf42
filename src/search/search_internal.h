// search: helpers shared by the files of this folder only.
#pragma once

#include "board/move.h"

// Reads the clock and the node limit (and, when asked and not switched off, the input): true, with stopSearch
// set, when the search must end now.
bool pollStop(bool withConsole);

// Row `ply` of the variation table takes `move` and the continuation found one ply deeper.
void updatePv(const Move& move);
