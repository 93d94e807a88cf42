// driver: what the interpreter's files share: the command table and the reading of command arguments.
#pragma once

#include <cstddef>

#include "driver/driver.h"

// Largest number a command takes: the engine's times and counts are ints, and scaled or doubled values of
// this size still fit one.
constexpr int NumberLimit = 1073741823;

// A command's action gets the text after its word; false when the interpreter must stop.
using CommandAction = bool (*)(InterpreterState& state, const char* arguments);

// A null action marks a name whose command the engine does not have yet; it reads as an unknown word.
struct Command {
    const char* name;
    CommandAction action;
};

// The command whose name is exactly the `length` bytes at `word`; nullptr when none is available.
const Command* findCommand(const char* word, std::size_t length);

// A "%d"-style number at `text` (white space, one sign, digits), saturated at +-NumberLimit. On success
// `text` moves past it; false when no digit follows, `text` and `number` unchanged.
bool readNumber(const char*& text, int& number);

// 64-bit product clamped to +-NumberLimit: clock figures never overflow.
int clampedProduct(int number, int factor);

// The clock and depth commands: st, level, sd, time, otim.
bool commandSt(InterpreterState& state, const char* arguments);
bool commandLevel(InterpreterState& state, const char* arguments);
bool commandSd(InterpreterState& state, const char* arguments);
bool commandTime(InterpreterState& state, const char* arguments);
bool commandOtim(InterpreterState& state, const char* arguments);

// Position set at the board: ply 1 and the root list generated again, as typed moves are looked up there.
void regenerateRootList();
