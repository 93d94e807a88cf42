// driver/time_control: the clock and depth settings of the interpreter, the time each engine search gets,
// and the bookkeeping of the control period between moves. Times are milliseconds; scaled values never
// overflow.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "board/board.h"

#include "driver/driver_internal.h"

// The part of the clock no search plans to use. A GUI without grace forfeits an engine whose clock runs out
// while its move is on the way, and a busy machine delays that move well beyond the search's own margin; so
// a second stays, or a twentieth of a long clock. Below about 1.3 s that would leave less than a quarter of
// the clock, and a quarter is left to use all the same: a tiny clock still gets a search.
constexpr int ReserveFloor = 1000;
constexpr int ReserveShare = 20;

int clockReserve(int clock) {
    if (clock <= 0) return 0;
    const int quarter = (clock + 3) / 4;  // rounded up: a clock of a few milliseconds keeps one to use
    return std::min(std::max(ReserveFloor, clock / ReserveShare), clock - quarter);
}

// A clock command without a readable number changes nothing.
bool commandSt(InterpreterState& state, const char* arguments) {
    int seconds = 0;
    if (!readNumber(arguments, seconds)) return true;
    state.ownTime = clampedProduct(seconds, 1000);
    state.levelBase = 0;
    state.maxDepth = 60;
    return true;
}

// "level MOVES BASE [INCREMENT]". The base is only ever tested for nonzero, so a base written as
// minutes:seconds counts as one minute when only its seconds are nonzero.
bool commandLevel(InterpreterState& state, const char* arguments) {
    int moves = 0;
    int base = 0;
    if (!readNumber(arguments, moves) || !readNumber(arguments, base)) return true;
    if (*arguments == ':') {
        ++arguments;
        int seconds = 0;
        if (std::isdigit(static_cast<unsigned char>(*arguments)) && readNumber(arguments, seconds) && base == 0 &&
            seconds != 0) {
            base = 1;
        }
    }
    readNumber(arguments, state.levelIncrement);  // stored, never used; a missing one keeps the old
    state.levelMoves = moves;
    state.levelBase = base;
    if (base != 0) state.movesRemaining = 2 * moves;
    state.maxDepth = 60;
    return true;
}

bool commandSd(InterpreterState& state, const char* arguments) {
    int depth = 0;
    if (!readNumber(arguments, depth)) return true;
    state.maxDepth = depth - 1;
    state.ownTime = NumberLimit;  // in effect no time limit
    state.levelBase = 0;
    return true;
}

bool commandTime(InterpreterState& state, const char* arguments) {
    int centiseconds = 0;
    if (!readNumber(arguments, centiseconds)) return true;
    state.ownTime = clampedProduct(centiseconds, 10);
    state.maxDepth = 60;
    return true;
}

bool commandOtim(InterpreterState& state, const char* arguments) {
    int centiseconds = 0;
    if (!readNumber(arguments, centiseconds)) return true;
    state.oppTime = clampedProduct(centiseconds, 10);
    return true;
}

TimeBudget allocateTime(InterpreterState& state) {
    TimeBudget budget = {state.ownTime, 0};
    int maxTime = state.ownTime;
    if (state.levelBase != 0) {
        const int clock = std::max(state.ownTime, 0);  // an overdrawn clock is an empty one
        int t = clock;
        int divisor = 30;
        if (state.levelMoves != 0) {
            divisor = (state.movesRemaining + position.side) / 2;
            // One half-move left with White to move (after undo, or a level sent with Black to move): the
            // share of one move of a fresh period.
            if (divisor < 1) divisor = state.levelMoves;
        } else {
            // Sudden death: the engine takes more when it is ahead on the clock, but never counts on less
            // than a quarter of its own time, however far ahead the opponent is.
            t = static_cast<int>(clock + (std::int64_t{clock} - state.oppTime) / 3);
            if (t < clock / 4) t = clock / 4;
        }
        budget.regTime = t / divisor;
        t -= budget.regTime;
        budget.ovrTime = t / 2;
        maxTime = t;
        // The regular time and the overtime together stay out of the reserve; the last move of a period
        // would otherwise plan with the whole clock.
        const int usable = clock - clockReserve(clock);
        budget.regTime = std::clamp(budget.regTime, std::min(1, usable), usable);
        budget.ovrTime = std::min(budget.ovrTime, usable - budget.regTime);
        state.ownTime -= budget.regTime;  // the clock is charged with this move's share, never grown
    }
    logFile << "max_time = " << maxTime << " reg_time = " << budget.regTime << " ovr_time = " << budget.ovrTime
            << " opponents time = " << state.oppTime << " moves_remaining = " << state.movesRemaining << '\n'
            << std::flush;
    return budget;
}

void countHalfMove(InterpreterState& state) {
    if (state.levelBase == 0) return;  // fixed time per move: nothing to count
    state.movesRemaining -= 1;
    if (state.movesRemaining < 1) state.movesRemaining = 2 * state.levelMoves;
}
