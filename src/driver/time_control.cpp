// driver/time_control: the clock and depth settings of the interpreter and the bookkeeping of the control
// period between moves. Times are milliseconds; scaled values never overflow.
#include <cctype>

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

void countHalfMove(InterpreterState& state) {
    if (state.levelBase == 0) return;  // fixed time per move: nothing to count
    state.movesRemaining -= 1;
    if (state.movesRemaining < 1) state.movesRemaining = 2 * state.levelMoves;
}
