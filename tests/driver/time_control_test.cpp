// SPDX-License-Identifier: GPL-3.0-or-later
// The clock and depth settings of the interpreter, executed line by line on an InterpreterState, and the
// count of half-moves left in a control period.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "driver/driver_internal.h"
#include "support/test_support.h"

namespace {

struct Settings {
    int ownTime;
    int oppTime;
    int maxDepth;
    int levelMoves;
    int levelBase;
    int levelIncrement;
    int movesRemaining;
    bool clockMode;
    bool operator==(const Settings&) const = default;
};

void PrintTo(const Settings& c, std::ostream* out) {
    *out << "{own " << c.ownTime << ", opp " << c.oppTime << ", depth " << c.maxDepth << ", level " << c.levelMoves
         << " " << c.levelBase << " " << c.levelIncrement << ", remaining " << c.movesRemaining
         << (c.clockMode ? ", clock" : ", fixed time") << "}";
}

// Distinct values everywhere, so a field that a command must leave alone shows when it changes: under a
// conventional clock, and with a fixed time per move.
constexpr Settings before = {7000, 6000, 9, 30, 2, 3, 11, true};
constexpr Settings fixedBefore = {7000, 6000, 9, 30, 2, 3, 11, false};

InterpreterState stateWith(const Settings& c) {
    InterpreterState state;
    state.ownTime = c.ownTime;
    state.oppTime = c.oppTime;
    state.maxDepth = c.maxDepth;
    state.levelMoves = c.levelMoves;
    state.levelBase = c.levelBase;
    state.levelIncrement = c.levelIncrement;
    state.movesRemaining = c.movesRemaining;
    state.clockMode = c.clockMode;
    return state;
}

Settings settingsOf(const InterpreterState& s) {
    return {s.ownTime,        s.oppTime,        s.maxDepth,      s.levelMoves,
            s.levelBase,      s.levelIncrement, s.movesRemaining, s.clockMode};
}

struct SettingsCase {
    const char* line;
    Settings start;
    Settings after;
};

constexpr int Limit = 1073741823;

const SettingsCase settingsCases[] = {
    // st: a fixed time per move, the depth free again.
    {"st 5\n", before, {5000, 6000, 60, 30, 2, 3, 11, false}},
    {"st +5\n", before, {5000, 6000, 60, 30, 2, 3, 11, false}},
    {"st 5abc\n", before, {5000, 6000, 60, 30, 2, 3, 11, false}},
    {"st\t5\n", before, {5000, 6000, 60, 30, 2, 3, 11, false}},
    {"  st 5\n", before, {5000, 6000, 60, 30, 2, 3, 11, false}},
    {"st 5", before, {5000, 6000, 60, 30, 2, 3, 11, false}},
    {"st 3000000\n", before, {Limit, 6000, 60, 30, 2, 3, 11, false}},
    {"st -3000000\n", before, {-Limit, 6000, 60, 30, 2, 3, 11, false}},
    {"st 99999999999999999999999\n", before, {Limit, 6000, 60, 30, 2, 3, 11, false}},
    // sd limits the depth; under a clock the clock still holds, without one the depth is searched out.
    {"sd 4\n", before, {7000, 6000, 3, 30, 2, 3, 11, true}},
    {"sd 4\n", fixedBefore, {Limit, 6000, 3, 30, 2, 3, 11, false}},
    {"sd -99999999999999\n", before, {7000, 6000, -Limit - 1, 30, 2, 3, 11, true}},
    // time and otim set the clocks and nothing else.
    {"time 80\n", before, {800, 6000, 9, 30, 2, 3, 11, true}},
    {"time 2000000000\n", before, {Limit, 6000, 9, 30, 2, 3, 11, true}},
    {"otim 80\n", before, {7000, 800, 9, 30, 2, 3, 11, true}},
    {"otim -2000000000\n", before, {7000, -Limit, 9, 30, 2, 3, 11, true}},
    // Without a readable number nothing changes.
    {"st\n", before, before},
    {"st x\n", before, before},
    {"st -\n", before, before},
    {"sd\n", before, before},
    {"time\n", before, before},
    {"otim\n", before, before},
    {"otim many\n", before, before},
    {"level\n", before, before},
    {"level 40\n", before, before},
    {"level 40 x 0\n", before, before},
    // level MOVES BASE INCREMENT: a conventional clock, whatever the base, and a control period of
    // 2 x MOVES half-moves.
    {"level 40 5 0\n", fixedBefore, {7000, 6000, 60, 40, 5, 0, 80, true}},
    {"level 0 5 0\n", fixedBefore, {7000, 6000, 60, 0, 5, 0, 0, true}},
    {"level 40 0 0\n", fixedBefore, {7000, 6000, 60, 40, 0, 0, 80, true}},
    {"level 0 0 0\n", fixedBefore, {7000, 6000, 60, 0, 0, 0, 0, true}},
    {"level 40 5\n", fixedBefore, {7000, 6000, 60, 40, 5, 3, 80, true}},
    {"level 40 5 x\n", fixedBefore, {7000, 6000, 60, 40, 5, 3, 80, true}},
    // A base of minutes:seconds counts as nonzero when either part is.
    {"level 40 0:30 0\n", fixedBefore, {7000, 6000, 60, 40, 1, 0, 80, true}},
    {"level 40 0:30 12\n", fixedBefore, {7000, 6000, 60, 40, 1, 12, 80, true}},
    {"level 40 5:30 2\n", fixedBefore, {7000, 6000, 60, 40, 5, 2, 80, true}},
    {"level 40 0:00 4\n", fixedBefore, {7000, 6000, 60, 40, 0, 4, 80, true}},
    {"level 40 0:\n", fixedBefore, {7000, 6000, 60, 40, 0, 3, 80, true}},
    {"level 2147483647 1 0\n", fixedBefore, {7000, 6000, 60, Limit, 1, 0, 2 * Limit, true}},
};

TEST(TimeControl, SettingsFromOneLine) {
    for (const SettingsCase& c : settingsCases) {
        SCOPED_TRACE(c.line);
        InterpreterState state = stateWith(c.start);
        std::string output = captureStdout([&] { EXPECT_TRUE(executeLine(state, c.line)); });
        EXPECT_EQ(output, "");
        EXPECT_EQ(settingsOf(state), c.after);
    }
}

TEST(TimeControl, LaterCommandsBuildOnEarlierOnes) {
    InterpreterState state;
    for (const char* line : {"level 40 5 0\n", "time 80\n", "otim 70\n", "st 10\n"}) executeLine(state, line);
    EXPECT_EQ(settingsOf(state), (Settings{10000, 700, 60, 40, 5, 0, 80, false}));
    executeLine(state, "sd 4\n");
    EXPECT_EQ(settingsOf(state), (Settings{Limit, 700, 3, 40, 5, 0, 80, false}));
}

// A depth limit with a clock obeys both: xboard sends `sd` before the clocks, and once the clock became
// one move's budget (60 s of a 60 s clock, a forfeit). A level with no base and no increment is a clock
// too, not the default 30 s per move.
TEST(TimeControl, ADepthLimitKeepsTheClock) {
    startForTests();
    InterpreterState state;
    for (const char* line : {"level 40 1 0\n", "sd 3\n", "time 6000\n", "otim 6000\n"}) executeLine(state, line);
    EXPECT_EQ(state.maxDepth, 2);
    TimeBudget budget = allocateTime(state);
    EXPECT_EQ(budget.regTime, 60000 / 40);
    EXPECT_LT(budget.regTime + budget.ovrTime, 60000 - 1000);

    InterpreterState zero;
    executeLine(zero, "level 0 0 0\n");
    budget = allocateTime(zero);
    EXPECT_GT(budget.regTime, 0);
    EXPECT_LE(budget.regTime, 2000);
}

TEST(TimeControl, HalfMovesCountDownThroughTheControlPeriod) {
    InterpreterState state;
    executeLine(state, "level 40 5 0\n");
    ASSERT_EQ(state.movesRemaining, 80);
    for (int halfMove = 1; halfMove < 80; ++halfMove) countHalfMove(state);
    EXPECT_EQ(state.movesRemaining, 1);
    countHalfMove(state);  // the 80th half-move starts a new period
    EXPECT_EQ(state.movesRemaining, 80);

    executeLine(state, "st 5\n");  // fixed time per move: nothing is counted
    countHalfMove(state);
    EXPECT_EQ(state.movesRemaining, 80);
}

// The budget of one engine search, and the log line it writes.
struct BudgetCase {
    const char* name;
    const char* fen;
    Settings clock;
    int regTime;
    int ovrTime;
    int ownTimeAfter;
    const char* logLine;
};

const BudgetCase budgetCases[] = {
    // Fixed time per move at start-up: the whole clock, no overtime, nothing charged.
    {"start-up", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {30000, 0, 60, 0, 0, 0, 0, false}, 30000, 0,
     30000, "max_time = 30000 reg_time = 30000 ovr_time = 0 opponents time = 0 moves_remaining = 0\n"},
    // level 40 5 0 with 0.8 s left: White's first move shares the clock among its 40 moves. Of so small a
    // clock three quarters are kept in reserve, which holds the overtime back.
    {"white, 40 moves", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {800, 0, 60, 40, 5, 0, 80, true}, 20,
     180, 780, "max_time = 780 reg_time = 20 ovr_time = 180 opponents time = 0 moves_remaining = 80\n"},
    {"black, 40 moves", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", {800, 0, 60, 40, 5, 0, 79, true},
     20, 180, 780, "max_time = 780 reg_time = 20 ovr_time = 180 opponents time = 0 moves_remaining = 79\n"},
    // Sudden death: a third of the lead is added; the clock is charged with the move's share only.
    {"sudden death", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {600, 0, 60, 0, 5, 0, 0, true}, 26, 124,
     574, "max_time = 774 reg_time = 26 ovr_time = 124 opponents time = 0 moves_remaining = 0\n"},
    {"sudden death, behind", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {3000, 6000, 60, 0, 5, 0, 0, true}, 66, 967, 2934,
     "max_time = 1934 reg_time = 66 ovr_time = 967 opponents time = 6000 moves_remaining = 0\n"},
    // A second on the clock is all reserve: the search gets its one iteration and the clock keeps the second.
    {"sudden death, a second left", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {1000, 2000, 60, 0, 5, 0, 0, true}, 0, 0, 1000,
     "max_time = 645 reg_time = 0 ovr_time = 0 opponents time = 2000 moves_remaining = 0\n"},
    // Far behind on the clock the formula would go negative: a quarter of the own clock is the floor.
    {"sudden death, far behind", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {60000, 250000, 60, 0, 5, 0, 0, true}, 500, 7250, 59500,
     "max_time = 14500 reg_time = 500 ovr_time = 7250 opponents time = 250000 moves_remaining = 0\n"},
    // One half-move left with White to move: the share of one move of a fresh period, never a division by 0.
    {"last half-move, white", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {8000, 0, 60, 40, 5, 0, 1, true}, 200, 3900, 7800,
     "max_time = 7800 reg_time = 200 ovr_time = 3900 opponents time = 0 moves_remaining = 1\n"},
    // The last move of a period would plan with the whole clock: a second stays in reserve, or a twentieth of
    // a long clock, so a GUI without grace never sees the clock run out while the move is on its way.
    {"last move of the period", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {8000, 0, 60, 40, 5, 0, 2, true}, 7000, 0, 1000,
     "max_time = 0 reg_time = 7000 ovr_time = 0 opponents time = 0 moves_remaining = 2\n"},
    {"last move of the period, black", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -",
     {8000, 0, 60, 40, 5, 0, 1, true}, 7000, 0, 1000,
     "max_time = 0 reg_time = 7000 ovr_time = 0 opponents time = 0 moves_remaining = 1\n"},
    {"last move of the period, long clock", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {300000, 0, 60, 40, 5, 0, 2, true}, 285000, 0, 15000,
     "max_time = 0 reg_time = 285000 ovr_time = 0 opponents time = 0 moves_remaining = 2\n"},
    // Just above a second the second stays whole (a quarter spent there would wear the period's last moves
    // below it); a clock under a second keeps three quarters, and a quarter is used.
    {"last move of the period, tiny clock", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {1200, 0, 60, 40, 5, 0, 2, true}, 200, 0, 1000,
     "max_time = 0 reg_time = 200 ovr_time = 0 opponents time = 0 moves_remaining = 2\n"},
    {"last move of the period, under a second", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {900, 0, 60, 40, 5, 0, 2, true}, 225, 0, 675,
     "max_time = 0 reg_time = 225 ovr_time = 0 opponents time = 0 moves_remaining = 2\n"},
    // Two moves left: the share of one stands, the overtime is cut to what the reserve leaves.
    {"two moves left", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {3000, 0, 60, 40, 5, 0, 4, true}, 1500,
     500, 1500, "max_time = 1500 reg_time = 1500 ovr_time = 500 opponents time = 0 moves_remaining = 4\n"},
    // A few milliseconds still give a search of one; an empty or overdrawn clock gives none and is not grown.
    {"a few milliseconds", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 0, 60, 40, 5, 0, 80, true}, 1, 4,
     19, "max_time = 20 reg_time = 1 ovr_time = 4 opponents time = 0 moves_remaining = 80\n"},
    {"empty clock", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {0, 0, 60, 40, 5, 0, 2, true}, 0, 0, 0,
     "max_time = 0 reg_time = 0 ovr_time = 0 opponents time = 0 moves_remaining = 2\n"},
    {"overdrawn clock", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {-500, 0, 60, 0, 5, 0, 0, true}, 0, 0,
     -500, "max_time = 0 reg_time = 0 ovr_time = 0 opponents time = 0 moves_remaining = 0\n"},
};

TEST(TimeControl, BudgetOfOneSearch) {
    startForTests();
    const std::string logPath = testing::TempDir() + "vyr-time-log.txt";
    for (const BudgetCase& c : budgetCases) {
        SCOPED_TRACE(c.name);
        setPosition(c.fen);
        InterpreterState state = stateWith(c.clock);
        logFile.open(logPath, std::ios::out | std::ios::trunc);
        const TimeBudget budget = allocateTime(state);
        logFile.close();
        EXPECT_EQ(budget.regTime, c.regTime);
        EXPECT_EQ(budget.ovrTime, c.ovrTime);
        EXPECT_EQ(state.ownTime, c.ownTimeAfter);
        std::ifstream log(logPath);
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.logLine);
    }
}

TEST(TimeControl, SwitchesAndTheEndOfTheSession) {
    startForTests();
    InterpreterState state;
    const struct {
        const char* line;
        bool goOn;
    } cases[] = {{"quit\n", false}, {"bye\n", false}, {"  quit\n", false}, {"quit now\n", false},
                 {"quitter\n", true}, {"nobook\n", true}, {"force\n", true}, {"\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        captureStdout([&] { EXPECT_EQ(executeLine(state, c.line), c.goOn); });
    }
    executeLine(state, "nobook\n");
    EXPECT_FALSE(state.useBook);
    executeLine(state, "book\n");
    EXPECT_TRUE(state.useBook);
    executeLine(state, "go\n");
    EXPECT_EQ(state.engineSide, 0);  // White is to move in the start position
    executeLine(state, "force\n");
    EXPECT_EQ(state.engineSide, 2);
}

}  // namespace

namespace {

// Move Overhead reaches the clock of both protocols, fixed times and clocks alike; planMove takes it off.
TEST(TimeControl, MoveOverheadReachesEveryClock) {
    startForTests();
    engineSettings.moveOverhead = 250;
    InterpreterState fixed;
    executeLine(fixed, "st 2\n");
    EXPECT_EQ(interpreterClock(fixed).overhead, 250);
    EXPECT_EQ(planMove(interpreterClock(fixed)).regTime, 2000 - 250);
    InterpreterState level;
    executeLine(level, "level 40 5 0\n");
    EXPECT_EQ(interpreterClock(level).overhead, 250);
    for (const char* go : {"movetime 2000", "wtime 60000 btime 60000", "depth 5"}) {
        SCOPED_TRACE(go);
        EXPECT_EQ(goClock(readGoLimits(go), 0).overhead, 250);
    }
    EXPECT_EQ(goTimeBudget(readGoLimits("movetime 2000"), 0).regTime, 2000 - 250);
    startForTests();
}

}  // namespace
