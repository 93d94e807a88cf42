// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures: the engine's globals reset to a known state, never touching default.ini.
#pragma once

#include <functional>
#include <string>

// Tables built, book read with a fixed seed, built-in personality, the classic search, small hash tables,
// no move overhead, standard chess, start position set up.
void startForTests();

// Sets up a position and fails the calling test if the text is refused.
void setPosition(const char* fen);

// Path of a file of the project's reference data (tests/data).
std::string testDataPath(const char* name);

// What the engine writes to standard output while `action` runs.
std::string captureStdout(const std::function<void()>& action);

// Whether `text` has the shape of `pattern`: '#' in the pattern stands for an integer (an optional minus
// sign and one or more digits), '~' for a word (one or more characters other than blanks and line ends),
// every other character for itself. (The standard regex library trips g++ 12's warnings under -Werror.)
bool matchesPattern(const std::string& text, const std::string& pattern);

// The parts of a thinking line "%2d %5d %6d %9ld " followed by `rest` (a number longer than its width
// widens its field, as printf's does); false when the line has another shape.
struct ThinkingLine {
    int depth;
    int score;
    int centiseconds;
    long long nodes;
    std::string rest;
};
bool parseThinkingLine(const std::string& line, ThinkingLine& parts);
