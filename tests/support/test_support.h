// Test fixtures: the engine's globals reset to a known state, never touching default.ini.
#pragma once

#include <functional>
#include <string>

// Tables built, book read with a fixed seed, built-in personality, small hash tables, start position set up.
void startForTests();

// Sets up a position and fails the calling test if the text is refused.
void setPosition(const char* fen);

// Path of a file of the project's reference data (tests/data).
std::string testDataPath(const char* name);

// What the engine writes to standard output while `action` runs.
std::string captureStdout(const std::function<void()>& action);
