// SPDX-License-Identifier: GPL-3.0-or-later
// driver/ponder: thinking on the opponent's time under xboard (`hard`). After its move the engine plays the
// reply its variation expects and searches the position after it with no time limit. The opponent's move
// decides: the expected one turns that search into the engine's own, on the clock from that moment; any
// other line stops it, the expected reply is taken back and the interpreter carries the line out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

struct Ponder {
    InterpreterState* state = nullptr;
    char expectedText[MoveTextSize] = "";  // the expected reply as the GUI sends it
    bool hit = false;                      // the opponent played it
    bool stopped = false;                  // another line came: the search must end
    bool inputEnded = false;
    std::vector<std::string> pings;        // read after the hit: answered once the move is out
};
Ponder ponder;

// The line's first word, and whether it is the expected reply (plain, or after "usermove").
bool isExpectedReply(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    if (std::strncmp(line, "usermove ", 9) == 0) line += 9;
    const std::size_t length = std::strlen(ponder.expectedText);
    if (std::strncmp(line, ponder.expectedText, length) != 0) return false;
    const char after = line[length];
    return after == '\0' || after == '\n' || after == '\r' || after == ' ' || after == '\t';
}

// Whether the line's first word is `word`.
bool startsWithWord(const char* line, const char* word) {
    while (*line == ' ' || *line == '\t') ++line;
    const std::size_t length = std::strlen(word);
    return std::strncmp(line, word, length) == 0 && (line[length] == '\0' || std::strchr(" \t\r\n", line[length]));
}

bool isClockLine(const char* line) { return startsWithWord(line, "time") || startsWithWord(line, "otim"); }

// One line read while pondering: the clocks are set at once, the expected reply is a hit, anything else
// stops the search and waits for the interpreter. A ping is answered at once while the engine ponders
// (the protocol's rule) and after the move once the hit has made the search the engine's own.
void takePonderLine(const char* line) {
    InterpreterState& state = *ponder.state;
    if (isClockLine(line)) {
        executeLine(state, line);
    } else if (startsWithWord(line, "ping")) {
        if (ponder.hit) ponder.pings.emplace_back(line);
        else executeLine(state, line);
    } else if (!ponder.hit && isExpectedReply(line)) {
        ponder.hit = true;
        countHalfMove(state);  // the reply counts as the typed move it is
        ponderHit(allocateTime(state));
    } else {
        deferLine(line);
        ponder.stopped = true;
    }
}

bool pollPonderInput() {
    char line[256];
    while (!ponder.stopped) {
        const WaitingInput got = readWaitingLine(line, sizeof line);
        if (got == WaitingInput::None) return false;
        if (got == WaitingInput::Ended) {
            ponder.inputEnded = ponder.stopped = true;
        } else {
            takePonderLine(line);
        }
    }
    return true;
}

// Plays the expected reply on the board; false when it is not a legal move here.
bool playExpectedReply(const Move& reply) {
    for (int i = listBegin(); i < listEnd(); ++i) {
        if (!sameMove(moveLists.moves[i], reply)) continue;
        if (!makeMove(moveLists.moves[i])) return false;
        startRootList();
        return true;
    }
    return false;
}

}  // namespace

bool ponderOnOpponentTime(InterpreterState& state) {
    while (state.engineSide == White || state.engineSide == Black) {
        const Move expected = state.expectedReply;
        if (expected.to == NoSquare || position.side == state.engineSide || !playExpectedReply(expected)) {
            return true;
        }
        ponder = {};
        ponder.state = &state;
        coordinateText(expected, ponder.expectedText);

        // 1. Search until the opponent's line decides (or the search ends by itself: then wait for it).
        SearchRequest request = interpreterRequest(state, {});
        request.hooks.inputPoll = pollPonderInput;
        request.hooks.silentWhenStopped = true;
        const Move move = runGameSearch(request).move;
        char line[256];
        while (!ponder.hit && !ponder.stopped) {
            if (!readLine(line, sizeof line)) ponder.inputEnded = ponder.stopped = true;
            else takePonderLine(line);
        }

        // 2. A miss: the board goes back to the position after the engine's move.
        if (!ponder.hit) {
            unmakeMove();
            startRootList();
            return !ponder.inputEnded;
        }

        // 3. A hit: the reply is the game's move and the search's move is the engine's answer.
        trimGameHistory();
        startRootList();
        state.expectedReply = expectedReplyTo(move);
        waitAfterPonderHit(pollPonderInput);
        if (playSearchedMove(state, move)) return false;
        for (const std::string& ping : ponder.pings) executeLine(state, ping.c_str());
        // A line that stopped the search after the hit goes to the interpreter before anything else.
        if (ponder.stopped) return !ponder.inputEnded;
    }
    return true;
}
