// SPDX-License-Identifier: GPL-3.0-or-later
// driver/time_control: the clocks of both protocols as the time manager reads them: the interpreter's clock
// and depth commands (st, level, sd, time, otim) and UCI's go limits, each turned into one Clock; and the
// bookkeeping of the control period between moves.
// Times are milliseconds; scaled values never overflow. A depth limit and a clock hold together: each
// search stops at whichever comes first.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "board/board.h"

#include "driver/driver_internal.h"

// A clock command without a readable number changes nothing.
bool commandSt(InterpreterState& state, const char* arguments) {
    int seconds = 0;
    if (!readNumber(arguments, seconds)) return true;
    state.ownTime = clampedProduct(seconds, 1000);
    state.clockMode = false;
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
    // Any level is a clock: `time` then says what is left on it. A zero base is no fixed time per move.
    state.clockMode = true;
    state.movesRemaining = 2 * moves;
    state.maxDepth = 60;
    return true;
}

bool commandSd(InterpreterState& state, const char* arguments) {
    int depth = 0;
    if (!readNumber(arguments, depth)) return true;
    state.maxDepth = depth - 1;
    // Without a clock a depth is searched to the end; with one, the clock still holds (xboard sends `sd`
    // before the clocks when its user limits the depth).
    if (!state.clockMode) state.ownTime = NumberLimit;
    return true;
}

bool commandTime(InterpreterState& state, const char* arguments) {
    int centiseconds = 0;
    if (!readNumber(arguments, centiseconds)) return true;
    state.ownTime = clampedProduct(centiseconds, 10);
    return true;
}

bool commandOtim(InterpreterState& state, const char* arguments) {
    int centiseconds = 0;
    if (!readNumber(arguments, centiseconds)) return true;
    state.oppTime = clampedProduct(centiseconds, 10);
    return true;
}

Clock interpreterClock(const InterpreterState& state) {
    Clock clock;
    clock.overhead = engineSettings.moveOverhead;
    if (!state.clockMode) {
        clock.moveTime = state.ownTime;
        return clock;
    }
    clock.own = std::max(state.ownTime, 0);
    clock.opponent = state.oppTime;
    if (state.levelMoves != 0) {
        // One half-move left with White to move (after undo, or a level sent with Black to move): the share
        // of one move of a fresh period.
        clock.movesToGo = (state.movesRemaining + position.side) / 2;
        if (clock.movesToGo < 1) clock.movesToGo = state.levelMoves;
    }
    return clock;
}

TimeBudget allocateTime(InterpreterState& state) {
    const TimeBudget budget = planMove(interpreterClock(state));
    if (state.clockMode) state.ownTime -= budget.regTime;  // the clock is charged with this move's share
    logFile << "max_time = " << budget.planned << " reg_time = " << budget.regTime << " ovr_time = "
            << budget.ovrTime << " opponents time = " << state.oppTime << " moves_remaining = "
            << state.movesRemaining << '\n'
            << std::flush;
    return budget;
}

Clock goClock(const GoLimits& limits, int side) {
    Clock clock;
    clock.overhead = engineSettings.moveOverhead;
    if (limits.moveTime >= 0) {
        clock.moveTime = limits.moveTime;
        return clock;
    }
    const int own = side == White ? limits.wtime : limits.btime;
    if (own < 0) return clock;  // depth, nodes or nothing: no clock
    const int opp = side == White ? limits.btime : limits.wtime;
    clock.own = own;
    clock.opponent = std::max(opp, 0);
    clock.increment = side == White ? limits.winc : limits.binc;
    clock.movesToGo = limits.movesToGo;
    return clock;
}

TimeBudget goTimeBudget(const GoLimits& limits, int side) {
    if (limits.infinite) return {};
    return planMove(goClock(limits, side));
}

void countHalfMove(InterpreterState& state) {
    if (!state.clockMode) return;  // fixed time per move: nothing to count
    state.movesRemaining -= 1;
    if (state.movesRemaining < 1) state.movesRemaining = 2 * state.levelMoves;
}
