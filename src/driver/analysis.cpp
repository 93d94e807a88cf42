// SPDX-License-Identifier: GPL-3.0-or-later
// driver/analysis: xboard's analysis mode. After `analyze` the engine searches the position without a time
// limit (a depth set by `sd` still holds) and prints its thinking until `exit`. Moves, `undo`, `new`,
// `setboard` and the other commands that arrive meanwhile stop the search, are carried out, and the
// analysis goes on from the position they leave; `.` asks for a status line and leaves the search running.
#include <cstdio>
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

bool inputEnded = false;
bool analysisStopped = false;
InterpreterState* analysisState = nullptr;
std::int64_t analysisStart = 0;

std::string_view firstWordOf(const std::string& line) {
    std::size_t begin = 0;
    while (begin < line.size() && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
    std::size_t end = begin;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\n' && line[end] != '\r') {
        ++end;
    }
    return std::string_view(line).substr(begin, end - begin);
}

// "stat01: time nodes ply mvleft mvtot mvname": centiseconds and nodes of this search, its depth, the root
// moves still to search of the list's total, and the one being searched.
void printStatus() {
    const std::int64_t centiseconds = (nowMs() - analysisStart) / 10;
    std::printf("stat01: %lld %llu %d %d %d %s\n", static_cast<long long>(centiseconds),
                static_cast<unsigned long long>(stats.nodes + stats.qnodes + helperNodeCount()),
                rootState.iteration + 1, rootState.moveCount - rootState.moveNumber, rootState.moveCount,
                rootState.moveText);
    std::fflush(stdout);
}

// The search's input poll while analysing: whole lines only. A status request is answered at once; any
// other line stops the search and waits for the analysis loop.
bool pollAnalysisInput() {
    if (analysisStopped) return true;
    char line[256];
    for (;;) {
        const WaitingInput got = readWaitingLine(line, sizeof line);
        if (got == WaitingInput::None) return false;
        if (got == WaitingInput::Ended) {
            inputEnded = analysisStopped = true;
            return true;
        }
        std::string text(line);
        if (firstWordOf(text) == ".") {
            printStatus();
            continue;
        }
        // Every line before it has been carried out (one that stops the search ends this poll), so a ping
        // is answered at once and the analysis goes on.
        if (firstWordOf(text) == "ping") {
            executeLine(*analysisState, line);
            continue;
        }
        deferLine(line);  // carried out after the search, in order
        analysisStopped = true;
        return true;
    }
}

// The next line for the analysis loop: one read during the search, or one waited for.
bool nextAnalysisLine(std::string& line) {
    char buffer[256];
    if (takeDeferredLine(buffer, sizeof buffer)) {
        line = buffer;
        return true;
    }
    if (inputEnded || !readLine(buffer, sizeof buffer)) return false;
    line = buffer;
    return true;
}

}  // namespace

bool runAnalysis(InterpreterState& state) {
    state.engineSide = NoColour;  // the analysis never plays a move
    inputEnded = false;
    analysisState = &state;
    for (;;) {
        // 1. Search until a line arrives (or the search ends by itself: a forced mate, the depth of sd).
        analysisStopped = false;
        rootState.moveNumber = rootState.moveCount = 0;
        rootState.moveText[0] = '\0';
        SearchRequest request = interpreterRequest(state, {});
        request.hooks.inputPoll = pollAnalysisInput;
        request.hooks.silentWhenStopped = true;
        request.hooks.rootMoveText = true;
        analysisStart = nowMs();
        runSearch(request);
        startRootList();

        // 2. Carry out what came; the analysis starts again once no line is left waiting.
        for (bool again = false; !again;) {
            std::string line;
            if (!nextAnalysisLine(line)) return false;  // end of input ends the session like quit
            const std::string_view word = firstWordOf(line);
            if (word == "exit") return true;
            if (word == ".") {
                printStatus();
                continue;
            }
            if (word == "ping") {  // changes nothing: no new search for it
                executeLine(state, line.c_str());
                continue;
            }
            if (word != "analyze" && !executeLine(state, line.c_str())) return false;  // quit
            state.engineSide = NoColour;
            again = !hasDeferredLine();
        }
    }
}
