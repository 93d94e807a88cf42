// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the console and xboard interpreter. The input is what a person or a GUI types: it is cut
// into lines as the console reader cuts them (at most 255 bytes with the line end, longer lines in
// pieces) and run as the interpreter's loop runs them, the engine taking its turn whenever it is to move.
//
// What the harness caps, so that one input takes milliseconds and stays inside the process:
// - searches: after every line the depth limit is lowered to two plies and the time to 50 ms (sd, st, time
//   and level are still read and stored as typed first), and a node limit stops any search that would
//   run long all the same; a missing number of `search` reuses the stored one, which is capped too;
// - skipped lines: perft deeper than 2, search deeper than 2, hash and phash above 64 KB and memory (a large
//   table takes long to clear at every set-up), play, runsuite and evalsuite, which read and write files
//   and run whole games, and the option Log File, which writes one;
// - quit and bye end the input's session as they end the loop; a first line "uci", which hands the program
//   over to the UCI reader on standard input, is left to the uci-position target and reads as unknown here.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "driver/options.h"
#include "fuzz_support.h"
#include "search/search.h"

namespace {

constexpr int MaxDepthCap = 1;  // maxDepth counts from 0: two plies
constexpr int TimeCap = 50;
constexpr int NumberCap = 2;
constexpr int PerftCap = 2;
constexpr int TableCap = 64;
constexpr std::uint64_t SearchNodeCap = 10000;

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The number after a command word as the command reads it; `fallback` when none can be read.
int commandNumber(const char* arguments, int fallback) {
    int number = fallback;
    readNumber(arguments, number);
    return number;
}

// False for a line the harness does not run (see the file comment).
bool allowed(const InterpreterState& state, const char* line) {
    while (isBlank(*line)) ++line;
    const char* end = line;
    while (*end != '\0' && !isBlank(*end)) ++end;
    const std::string word(line, end);
    if (word == "play" || word == "runsuite" || word == "evalsuite") return false;
    if (word == "perft") return commandNumber(end, -1) <= PerftCap;
    if (word == "search") return commandNumber(end, state.numberArg) <= NumberCap;
    if (word == "hash" || word == "phash") return commandNumber(end, 0) <= TableCap;
    if (word == "memory") return commandNumber(end, 0) < 1;
    if (word == "option") {
        const std::string rest(end);
        const OptionRow* row = findOption(rest.substr(0, rest.find('=')));
        return row == nullptr || std::strcmp(row->name, "Log File") != 0;
    }
    return true;
}

void capState(InterpreterState& state) {
    if (state.maxDepth > MaxDepthCap) state.maxDepth = MaxDepthCap;
    if (state.ownTime > TimeCap) state.ownTime = TimeCap;
    if (state.numberArg > NumberCap) state.numberArg = NumberCap;
}

// The console reader's cut: up to 255 bytes, a piece ending after its line end.
std::size_t nextPiece(const std::string& text, std::size_t at, char* line) {
    std::size_t length = 0;
    while (length < 255 && at < text.size()) {
        const char byte = text[at++];
        line[length++] = byte;
        if (byte == '\n') break;
    }
    line[length] = '\0';
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReset();
    searchNodeCap = SearchNodeCap;
    const std::string text(reinterpret_cast<const char*>(data), size);  // NULs and all, as the reader takes them
    InterpreterState state;
    capState(state);

    char line[256];
    std::size_t at = 0;
    for (;;) {
        if (engineSettings.sayMode != 0) displayBoard();
        if (position.side == state.engineSide) {
            // True only when the board refused the search's own move, which must never happen.
            if (engineTurn(state)) {
                std::fprintf(stderr, "the engine could not make its own move\n");
                std::abort();
            }
            checkPosition("the engine's turn");
            if (position.side != state.engineSide) continue;
        }
        if (at >= text.size()) break;
        at = nextPiece(text, at, line);
        if (!allowed(state, line)) continue;
        const bool goOn = executeLine(state, line);
        capState(state);
        checkPosition(line);
        if (!goOn) break;
    }
    return 0;
}
