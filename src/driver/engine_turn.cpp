// driver/engine_turn: the engine's move when the side to move is its colour.
#include "driver/driver.h"

// The engine has no search to move with: its turn passes without a move, which leaves the interpreter
// reading input instead of handing the turn back at once.
bool engineTurn(InterpreterState&) { return false; }
