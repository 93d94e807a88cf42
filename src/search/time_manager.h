// SPDX-License-Identifier: GPL-3.0-or-later
// search: the time manager, the one home of the clock's rules. Before a search it turns the clock as a
// protocol knows it into a budget (a fixed time, a share of the control period or of sudden death, the
// increment, the reserve no search plans to use); during the search it keeps the deadline, grants the
// overtime once, tells whether another iteration may start or an easy move may end the search, and takes a
// ponder hit. Owns `searchClock`, read and written on the engine's thread only.
#pragma once

#include <cstdint>

// -- codes and records --------------------------------------------------------------------------------------

// Milliseconds no clock reaches: a search without a time limit. Halving or adding it never overflows.
constexpr int NoTimeLimit = 1073741823;

// The clock as the protocol knows it before the engine's move; times in milliseconds.
struct Clock {
    int own = -1;        // left on the engine's clock; below 0: no clock (fixed time, or no limit)
    int opponent = 0;    // left on the opponent's (0 when unknown)
    int increment = 0;   // added to the engine's clock after its move
    int movesToGo = 0;   // the engine's moves to the next control, this one included; 0: sudden death
    int moveTime = -1;   // a fixed time for this move instead of a clock; below 0: none
    int overhead = 0;    // kept back from every budget taken from a clock: lag between engine and GUI
};

// The time one search gets: the regular time it plans to use, and overtime it may grant itself once (when
// its move changes or fails low at the end of the regular time). `planned` is what the period's share
// left of the clock, for the log.
struct TimeBudget {
    int regTime = NoTimeLimit;
    int ovrTime = 0;
    int planned = 0;
    bool fromClock = false;  // a share of a clock (not a fixed time per move): the time may adapt to the search
};

// How settled the search looks after an iteration, for the adaptive time rules.
struct SearchProgress {
    int stableIterations;  // completed iterations in a row with the same best move
    int bestMoveShare;     // per mille of the iteration's nodes spent on its best move
    int scoreDrop;         // centipawns the score fell since the previous iteration (0 when it rose)
};

// The search's clock while it runs.
struct SearchClock {
    std::int64_t start = 0;     // milliseconds (nowMs) when the search began, or its ponder hit came
    std::int64_t deadline = 0;  // the search stops at this reading
    int regTime = NoTimeLimit;
    int ovrTime = 0;
    int restarts = 0;  // ponder hits so far: a search that kept its own elapsed time takes it again
    // Adaptive: the regular time is a soft limit that the search's progress scales, checked after each
    // iteration; the deadline is the hard limit (regular time plus overtime, at most five regular times), and
    // no overtime is granted.
    bool adaptive = false;
};

// -- state owned here ---------------------------------------------------------------------------------------

extern SearchClock searchClock;

// -- operations ---------------------------------------------------------------------------------------------

// The milliseconds of a clock that no search plans to use: a second, or a twentieth of a long clock; three
// quarters of a clock under a second; 0 for an empty clock.
int clockReserve(int clock);

// The budget of the engine's next search.
TimeBudget planMove(const Clock& clock);

// The search's clock: started by think with its budget; a ponder hit restarts it, from the moment it
// comes, with the budget the hit brings.
// `adaptive`: the search's own choice (a search parameter) to use the adaptive rules when the budget came
// from a clock.
void startClock(const TimeBudget& budget, bool adaptive = false);
void ponderHit(const TimeBudget& budget);
// The adaptive rules after a completed iteration: true when the soft limit, scaled by how settled the
// search is, has passed. Unsettled (the best move just changed, its subtree a small share of the nodes, the
// score falling) the search takes up to about twice its regular time; settled, down to a third of it.
bool softLimitReached(std::int64_t elapsed, const SearchProgress& progress);
std::int64_t clockElapsed();  // milliseconds since the start (or the ponder hit)
bool clockExpired();           // the deadline has passed
// `elapsed`: the search's milliseconds as it last took them (after a root move or an iteration).
bool regularTimeUsed(std::int64_t elapsed);  // no further iteration starts
// An easy move (one clearly better root move, its score holding up) may end the search after a fifth of
// the regular time.
bool easyMoveTimeReached(std::int64_t elapsed);
// Once per search: the deadline moves on by the overtime. False when there is none (left).
bool grantOvertime();
