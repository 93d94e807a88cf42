// Move ordering state kept between searches: the history table's clearing. Picking, sorting and the
// updates on cutoffs come with the search.
#include <cstring>

#include "movegen/movegen.h"
#include "search/search.h"

void clearHistory() {
    std::memset(history, 0, sizeof history);
    historyShift[0] = historyShift[1] = 0;
}
