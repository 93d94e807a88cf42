// search: move ordering, perft and (to come) alpha-beta, quiescence and the iterative-deepening driver.
// Owns the search counters and the thinking-output switch.
#pragma once

#include <cstdint>

// -- state owned here ---------------------------------------------------------------------------------------

extern std::uint64_t nodes;
extern int sayMode;  // nonzero: the board at every turn, progress lines and statistics while thinking

// -- operations ---------------------------------------------------------------------------------------------

void clearHistory();  // every history count and both shifts to 0

// Number of legal move sequences of exactly `depth` plies; adds one to `nodes` per leaf.
std::uint64_t perft(int depth);
