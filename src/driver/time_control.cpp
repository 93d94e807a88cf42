// driver/time_control: the clock and depth settings of the interpreter, the time each engine search gets,
// and the bookkeeping of the control period between moves. Times are milliseconds; scaled values never
// overflow.
#include <cctype>
#include <cstdint>

#include "board/board.h"

#include "driver/driver_internal.h"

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
        int t = state.ownTime;
        int divisor = 30;
        if (state.levelMoves != 0) {
            divisor = (state.movesRemaining + position.side) / 2;
            // One half-move left with White to move (after undo, or a level sent with Black to move): the
            // share of one move of a fresh period.
            if (divisor < 1) divisor = state.levelMoves;
        } else {
            // Sudden death: the engine takes more when it is ahead on the clock, but never counts on less
            // than a quarter of its own time, however far ahead the opponent is.
            t = static_cast<int>(state.ownTime + (std::int64_t{state.ownTime} - state.oppTime) / 3);
            if (t < state.ownTime / 4) t = state.ownTime / 4;
        }
        budget.regTime = t / divisor;
        t -= budget.regTime;
        state.ownTime -= budget.regTime;  // the clock is charged with this move's share, never grown
        budget.ovrTime = t / 2;
        maxTime = t;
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
