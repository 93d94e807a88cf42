// SPDX-License-Identifier: GPL-3.0-or-later
// driver/interpreter: the main loop for the console and the xboard protocol: one line at a time, a command
// of the table or a move typed in coordinate notation; a first command "uci" hands over to UCI.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "search/search.h"

// A search stops at the first line that is not its own business, so a few lines at most wait here.
static std::deque<std::string> deferredLines;

void deferLine(const char* line) { deferredLines.emplace_back(line); }

bool hasDeferredLine() { return !deferredLines.empty(); }

bool takeDeferredLine(char* buffer, int size) {
    if (deferredLines.empty()) return false;
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", deferredLines.front().c_str());
    deferredLines.pop_front();
    return true;
}

bool readNumber(const char*& text, int& number) {
    const char* cursor = text;
    while (isBlank(*cursor)) ++cursor;
    bool negative = *cursor == '-';
    if (*cursor == '-' || *cursor == '+') ++cursor;
    if (!std::isdigit(static_cast<unsigned char>(*cursor))) return false;
    std::int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*cursor)); ++cursor) {
        if (value <= NumberLimit) value = value * 10 + (*cursor - '0');
    }
    if (value > NumberLimit) value = NumberLimit;
    number = static_cast<int>(negative ? -value : value);
    text = cursor;
    return true;
}

int clampedProduct(int number, int factor) {
    std::int64_t product = static_cast<std::int64_t>(number) * factor;
    if (product > NumberLimit) return NumberLimit;
    if (product < -NumberLimit) return -NumberLimit;
    return static_cast<int>(product);
}

// A move must start at the line's first character: file, rank, file, rank; or castling, O-O or 0-0 and on.
static bool looksLikeMove(const char* line) {
    auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
    auto isRank = [](char c) { return c >= '1' && c <= '8'; };
    if (std::strncmp(line, "O-O", 3) == 0 || std::strncmp(line, "0-0", 3) == 0) return true;
    return isFile(line[0]) && isRank(line[1]) && isFile(line[2]) && isRank(line[3]);
}

static void playTypedMove(InterpreterState& state, const char* line) {
    Move move = EmptyMove;
    if (textToMove(line, move)) {
        move.score = 0;
        state.currentMove = move;
        if (makeMove(move)) {
            startRootList();
            countHalfMove(state);
            trimGameHistory();  // a long game must not run the undo stack off its end
            return;
        }
    }
    state.engineSide = NoColour;
    // The line still carries its own line end; GUIs read this text as it is.
    std::fputs("illegal move: ", stdout);
    std::fputs(line, stdout);
}

// Whether the line's first word is `word`.
static bool startsWithWord(const char* line, const char* word) {
    while (isBlank(*line)) ++line;
    const std::size_t length = std::strlen(word);
    return std::strncmp(line, word, length) == 0 && (line[length] == '\0' || isBlank(line[length]));
}

bool executeLine(InterpreterState& state, const char* line) {
    const char* word = line;
    while (isBlank(*word)) ++word;
    if (*word == '\0') return true;  // an empty line or one of blanks only
    std::size_t length = 0;
    while (word[length] != '\0' && !isBlank(word[length])) ++length;

    if (const Command* command = findCommand(word, length)) return command->action(state, word + length);
    if (looksLikeMove(line)) {
        playTypedMove(state, line);
        return true;
    }
    std::fputs(UnknownCommandText, stdout);
    return true;
}

void runInterpreter() {
    InterpreterState state;
    ignoreInterrupt();
    setupPosition(StartFen);

    char line[256];
    bool firstCommand = true;
    for (;;) {
        std::fflush(stdout);
        if (engineSettings.sayMode != 0) displayBoard();
        if (position.side == state.engineSide) {
            if (engineTurn(state)) return;
            // A turn that moved, or ended the game, goes round again; one that could not move reads input.
            if (position.side != state.engineSide) {
                if (state.xboard && state.ponder && !ponderOnOpponentTime(state)) return;
                continue;
            }
        }
        // A line a search stopped for comes first; the end of input ends the session like quit.
        if (!takeDeferredLine(line, sizeof line) && !readLine(line, sizeof line)) return;
        // A UCI GUI starts with "uci"; from then on the engine speaks its protocol. An xboard GUI starts
        // with "xboard" (or at least "protover"), whose commands leave no log; any other first command is a
        // person's at the console, which writes log.txt.
        if (firstCommand && startsWithWord(line, "uci")) {
            runUci(true);
            return;
        }
        if (firstCommand && !isBlankText(line) && !startsWithWord(line, "xboard") && !startsWithWord(line, "protover"))
            startConsoleLog();
        firstCommand = firstCommand && isBlankText(line);
        if (!executeLine(state, line)) return;
    }
}
