// SPDX-License-Identifier: GPL-3.0-or-later
// platform: the few operating-system services the engine needs, each behind one function, so the rest of
// the code never touches terminals, signals or clocks directly; and the log stream every subsystem writes.
// Owns `logFile` and the input buffer. Below every other folder: it includes none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// "log.txt" in the working directory: opened by start-up, written by the driver and the search, never
// read. While it is not open every write to it is silently lost.
extern std::ofstream logFile;

// Ctrl-C is ignored from the interpreter's start: GUIs send SIGINT to a waiting engine.
void ignoreInterrupt();

// A key (a byte of input) is waiting and has not been read; end of input is not a key.
bool keyWaiting();

// One line of standard input, at most size - 1 bytes with its line end; a longer line comes in pieces.
// False at end of input.
bool readLine(char* buffer, int size);

// What a look at the input without waiting found.
enum class WaitingInput { None, Line, Ended };
// Like readLine, but only when a whole line (or a piece of size - 1 bytes, or the last line before the end
// of input) can be had without waiting; a partial line stays buffered. Ended: no more input will come.
WaitingInput readWaitingLine(char* buffer, int size);
// Returns as soon as standard input has bytes that had not reached the engine at the call, or after
// `milliseconds`; once the input has ended it just lets the time pass. Reads nothing.
void waitForInput(int milliseconds);

// Reads one byte of input when standard input is a terminal; never blocks a GUI on a pipe.
void waitForKeyOnTerminal();

// The directory holding the running program, without a trailing slash; empty when it cannot be found.
std::string executableDirectory();

std::int64_t nowMs();       // monotonic milliseconds
std::int64_t nowSeconds();  // wall-clock seconds, for seeding the book's random choice

void clearScreen();  // ANSI escape on a terminal, nothing otherwise

// Standard output goes nowhere from silenceOutput until restoreOutput is given what it returned: for
// searches whose thinking output nobody reads. What stdio held before is written first.
int silenceOutput();
void restoreOutput(int saved);

// Memory for a large table, aligned for huge pages and advised to use them where the system offers them,
// which spares the table's random reads most address-translation misses. Null when none is to be had.
// Freed only by releaseLargeTable.
void* allocateLargeTable(std::size_t bytes);
void releaseLargeTable(void* memory);
// Bytes of memory the system can give a new allocation without swapping (free and reclaimable); 0 when
// it does not tell.
std::uint64_t availableMemory();

// The name of this machine, for the record of a game; "?" when the system does not tell.
std::string hostName();

// Writes bytes of the board display: code-page-437 shading bytes go out as they are to a pipe or file and
// as their Unicode glyphs to a UTF-8 terminal.
void writeConsoleBytes(const char* bytes, std::size_t count);
