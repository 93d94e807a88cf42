// The search's counters and switches, shared by the search, perft and the driver.
#include "search/search.h"

std::uint64_t nodes = 0;
int sayMode = 0;
