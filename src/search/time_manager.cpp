// SPDX-License-Identifier: GPL-3.0-or-later
// The time manager: the budget of a move from the clock, and the search's deadline, overtime and early end.
#include "search/time_manager.h"

#include <algorithm>

#include "platform/platform.h"

SearchClock searchClock;

namespace {

// The search stops this long before its regular time runs out: the last iteration's move still has to be
// chosen and sent.
constexpr int DeadlineMargin = 250;

// The part of the clock no search plans to use. A GUI without grace forfeits an engine whose clock runs out
// while its move is on the way, and a busy machine delays that move well beyond the search's own margin; so
// a second stays, or a twentieth of a long clock. Only a clock already under that second uses a quarter of
// itself: a tiny clock still gets a search. (A clock just above the second is kept whole; spending a
// quarter there would let the last moves of a period wear the clock below it.)
constexpr int ReserveFloor = 1000;
constexpr int ReserveShare = 20;

// The adaptive hard limit is at most this many regular times: the overtime alone may be half the clock at
// a period's start, and one long iteration would spend it on a single move.
constexpr int HardLimitFactor = 5;

// Sudden death is planned as this many moves to go.
constexpr int SuddenDeathMoves = 30;

}  // namespace

int clockReserve(int clock) {
    if (clock <= 0) return 0;
    if (clock < ReserveFloor) return clock - (clock + 3) / 4;  // rounded up: a few milliseconds keep one to use
    return std::max(ReserveFloor, clock / ReserveShare);
}

TimeBudget planMove(const Clock& clock) {
    // A move time without end (xboard's depth alone) stays without end: no overhead comes off it.
    if (clock.moveTime >= NoTimeLimit) return {NoTimeLimit, 0, NoTimeLimit};
    if (clock.moveTime >= 0) {
        const int time = std::max(clock.moveTime - clock.overhead, 0);
        return {time, 0, time, false};
    }
    if (clock.own < 0) return {NoTimeLimit, 0, NoTimeLimit, false};

    const int own = std::max(clock.own - clock.overhead, 0);  // an overdrawn clock is an empty one
    int t = own;
    int divisor = clock.movesToGo;
    if (divisor <= 0) {
        // Sudden death: the engine takes more when it is ahead on the clock, but never counts on less than
        // a quarter of its own time, however far ahead the opponent is.
        divisor = SuddenDeathMoves;
        t = static_cast<int>(own + (std::int64_t{own} - std::max(clock.opponent, 0)) / 3);
        if (t < own / 4) t = own / 4;
    }
    TimeBudget budget;
    budget.fromClock = true;
    budget.regTime = t / divisor;
    t -= budget.regTime;
    budget.ovrTime = t / 2;
    budget.planned = t;
    // The regular time and the overtime together stay out of the reserve; the last move of a period would
    // otherwise plan with the whole clock.
    const int usable = own - clockReserve(own);
    budget.regTime = std::clamp(budget.regTime, std::min(1, usable), usable);
    budget.ovrTime = std::min(budget.ovrTime, usable - budget.regTime);
    // Increments: a move's own share grows by three quarters of the increment (the rest keeps the clock
    // from draining when moves take longer than planned), but never beyond half the clock itself nor into
    // its reserve, since the increment only arrives after the move.
    const int room = std::min(own / 2, usable) - budget.regTime;
    if (clock.increment > 0 && room > 0) budget.regTime += std::min(clock.increment / 4 * 3, room);
    budget.ovrTime = std::min(budget.ovrTime, std::max(usable - budget.regTime, 0));
    return budget;
}

void startClock(const TimeBudget& budget, bool adaptive) {
    searchClock.start = nowMs();
    searchClock.regTime = budget.regTime;
    searchClock.ovrTime = budget.ovrTime;
    searchClock.adaptive = adaptive && budget.fromClock;
    if (searchClock.adaptive) {
        // The hard limit: what the regular time and the overtime together may take, never the reserve, and
        // no more than a few regular times.
        const std::int64_t hard = std::min(std::int64_t{budget.regTime} + budget.ovrTime,
                                           std::int64_t{budget.regTime} * HardLimitFactor);
        searchClock.deadline = searchClock.start + hard - DeadlineMargin;
        searchClock.ovrTime = 0;
    } else {
        searchClock.deadline = searchClock.start + budget.regTime - DeadlineMargin;
    }
}

void ponderHit(const TimeBudget& budget) {
    startClock(budget, searchClock.adaptive);
    searchClock.restarts += 1;
}

bool softLimitReached(std::int64_t elapsed, const SearchProgress& progress) {
    // Per mille factors: stability from 1.4 (the move just changed) down to 0.6; the best move's share of the
    // nodes from 1.5 - share; a falling score adds up to half as much again.
    const int stability = std::max(600, 1400 - 100 * progress.stableIterations);
    const int share = 1500 - std::clamp(progress.bestMoveShare, 0, 1000);
    const int drop = 1000 + std::clamp(progress.scoreDrop * 10, 0, 500);
    const std::int64_t scale = std::clamp<std::int64_t>(std::int64_t{stability} * share / 1000 * drop / 1000, 330, 2200);
    return elapsed * 1000 > searchClock.regTime * scale;
}

std::int64_t clockElapsed() { return nowMs() - searchClock.start; }

bool clockExpired() { return nowMs() >= searchClock.deadline; }

bool regularTimeUsed(std::int64_t elapsed) { return elapsed > searchClock.regTime; }

bool easyMoveTimeReached(std::int64_t elapsed) { return elapsed > searchClock.regTime / 5; }

bool grantOvertime() {
    if (searchClock.ovrTime <= 0) return false;
    searchClock.deadline += searchClock.ovrTime;
    searchClock.ovrTime = 0;
    return true;
}
