// driver: what the interpreter's files share: the command table and the reading of command arguments; and
// the pieces of the batch jobs that their tests reach.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// Every line of a text file, line ends (LF or CR LF) taken off; a last line needs no line end. Lines of any
// length. False when the file cannot be opened.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// One line of a test suite, cut into what the runner uses. `position` runs up to the best-move operation and
// keeps its trailing blank; `expected` holds the best moves as written; `name` is the id operation with its
// opcode and quotes, or "i dunno".
struct SuiteLine {
    std::string position;
    std::string expected;
    std::string name;
};

// False for a comment, or a line without a best-move operation; the line end is not part of `line`.
bool parseSuiteLine(const std::string& line, SuiteLine& parsed);

// One self-play game on from the current position: its move text (numbered from White's first move) and
// its result, or "*" when the game was broken off and the whole series must stop.
struct SelfPlayGame {
    std::string moves;
    std::string result;
    bool stopped = false;
};
// `number` of `games` is shown with the board.
SelfPlayGame playSelfGame(int ownTime, int maxDepth, int number, int games);
