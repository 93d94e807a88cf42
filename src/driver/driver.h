// driver: start-up and the command line, the command interpreter for the console and the xboard protocol,
// and (to come) the engine's turn, time control and the batch runners. Owns `logFile`.
#pragma once

#include <fstream>

#include "movegen/move.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int GameOver = 6;  // engineSide after a finished game; never equals a side

// The interpreter's game control and clock settings; times in milliseconds.
struct InterpreterState {
    int engineSide = 2;  // 0 White, 1 Black, 2 none (force), 6 game over
    int ownTime = 30000;
    int oppTime = 0;
    int maxDepth = 60;
    int levelMoves = 0;
    int levelBase = 0;  // minutes; only tested for nonzero, which selects the conventional clock
    int levelIncrement = 0;
    int movesRemaining = 0;
    bool useBook = true;
    Move currentMove = EmptyMove;
    int numberArg = 0;
};

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// -- state owned here ---------------------------------------------------------------------------------------

extern std::ofstream logFile;

// -- operations ---------------------------------------------------------------------------------------------

// The whole program: start-up, command line, interpreter or suite. Returns the exit status, always 0.
int runEngine(int argc, char** argv);

// Runs until quit, bye or end of input.
void runInterpreter();

// Executes one input line; false when the interpreter must stop.
bool executeLine(InterpreterState& state, const char* line);

// The engine's turn, taken when the side to move is the engine's; true when the interpreter must stop.
// A turn that leaves the engine to move has not moved, and the interpreter reads input instead.
bool engineTurn(InterpreterState& state);

// After a move made at the board under a conventional clock: one half-move less in the control period,
// and a new period when it runs out.
void countHalfMove(InterpreterState& state);
