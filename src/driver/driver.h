// SPDX-License-Identifier: GPL-3.0-or-later
// driver: start-up and the command line, the command interpreter for the console and the xboard protocol,
// the UCI protocol, the engine's turn, time control and the batch runners: test suite, evaluation suite,
// self-play and the search benchmark.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "board/move.h"
#include "platform/platform.h"
#include "search/search.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int GameOver = 6;  // engineSide after a finished game; never equals a side

// The interpreter's game control and clock settings; times in milliseconds.
struct InterpreterState {
    int engineSide = 2;  // 0 White, 1 Black, 2 none (force), 6 game over
    int ownTime = 30000;
    int oppTime = 0;
    int maxDepth = 60;
    int levelMoves = 0;
    int levelBase = 0;  // minutes, as `level` gave them
    int levelIncrement = 0;
    bool clockMode = false;  // `level` chose a conventional clock: ownTime is the clock, not a move's time
    int movesRemaining = 0;
    bool useBook = true;
    Move currentMove = EmptyMove;
    int numberArg = 0;
    bool xboard = false;  // a GUI announced the xboard protocol: `analyze` runs until `exit`
    bool post = true;     // thinking lines are printed (`post`, the default) or not (`nopost`)
    bool ponder = false;  // `hard`: under xboard the engine thinks on the opponent's time
    Move expectedReply = EmptyMove;  // the reply the engine's last search expects, for pondering
};

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The search benchmark's depth and result.
constexpr int BenchDepth = 6;      // the depth of the signatures in bench/expected_nodes.txt
constexpr int BenchMaxDepth = 60;  // the deepest `vyr bench` takes
struct BenchResult {
    std::uint64_t nodes = 0;
    std::int64_t milliseconds = 0;
};

// -- operations ---------------------------------------------------------------------------------------------

std::span<const char* const> benchFens();  // the benchmark's positions

// The whole program: start-up, command line, interpreter, suite or benchmark. Returns the exit status,
// always 0.
int runEngine(int argc, char** argv);

// Runs until quit, bye or end of input.
void runInterpreter();

// The UCI session until quit or end of input; `identityRequested`: the GUI's "uci" has already been read.
void runUci(bool identityRequested);

// Executes one input line; false when the interpreter must stop.
bool executeLine(InterpreterState& state, const char* line);

// The engine's turn, taken when the side to move is the engine's; true when the interpreter must stop.
// A turn that leaves the engine to move has not moved, and the interpreter reads input instead.
bool engineTurn(InterpreterState& state);

// After a move made at the board under a conventional clock: one half-move less in the control period,
// and a new period when it runs out.
void countHalfMove(InterpreterState& state);

// The time for the engine's next search (time_manager.h): the regular time it is meant to use and the
// overtime it may grant itself once. Charges the engine's clock under a conventional control and writes the
// log line.
TimeBudget allocateTime(InterpreterState& state);
// The clock the interpreter's settings describe, for the engine's next move.
Clock interpreterClock(const InterpreterState& state);

// What the console and xboard searches share beyond the interpreter's state.
struct EngineSettings {
    int threads = 1;      // the selective search's threads (UCI Threads, xboard cores)
    int lines = 1;        // UCI's MultiPV
    bool pollConsole = true;  // a key waiting stops an interpreter's search; benchmarks and tests switch it off
    int sayMode = 0;      // nonzero: the board at every turn, progress lines and statistics while thinking
    bool ownBook = true;  // UCI's OwnBook; the interpreter has its own book/nobook
    int moveOverhead = 10;  // Move Overhead: milliseconds every clock's budget keeps back for the GUI's lag
    bool showWdl = false;   // UCI_ShowWDL: the chances of a win, a draw and a loss beside each UCI score
};
extern EngineSettings engineSettings;

// The request of an interpreter search (engine turn, hint, analyze, self-play) from its settings, with this
// time budget; the console's key poll as its input.
SearchRequest interpreterRequest(const InterpreterState& state, const TimeBudget& budget);
// think, then the statistics (in say mode) and the search's record in the log: every search the driver
// runs goes through here.
SearchResult runSearch(const SearchRequest& request);

// The change of the engine's search scores over its last nine moves; small when the game has settled.
int scoreVolatility(int score);

// -- batch jobs ---------------------------------------------------------------------------------------------

// Searches every position of an EPD suite for `msPerPosition` ms (and at most `depthLimit` like maxDepth),
// sorting the positions into tests/right.epd and tests/wrong.epd, and prints a summary. False when the
// suite cannot be opened. The game position is the suite's last one afterwards.
bool runTestSuite(const std::string& path, int msPerPosition, int depthLimit);

// Writes the static evaluation of every position of tests/NAME.epd, from White's point of view, to
// tests/evals.epd. False when the suite cannot be opened.
bool runEvalSuite(const std::string& name);

// Plays `games` games of the engine against itself from the start position and records them in games.pgn.
void playSelfGames(int ownTime, int maxDepth, int games);

// The search benchmark (`vyr bench` and vyr-bench). prepareBench: tables built, the built-in personality
// (never a file), fixed table sizes, no console poll, no board display. runBenchPositions: the fixed
// positions, each searched from cleared tables to `depth` plies by the search in force, thinking output
// sent nowhere.
void prepareBench();
BenchResult runBenchPositions(int depth);
std::uint64_t nodesPerSecond(const BenchResult& result);
// `vyr bench [depth]`: prepareBench, the default search over the positions, and the one line
// "<nodes> nodes <nodes per second> nps".
void runBench(int depth);
