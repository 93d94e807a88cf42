// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the EPD line reader of the test suite and the evaluation suite, given the text of a suite
// file. Each line is cut as the suite runner cuts it; a position it accepts is searched for one ply under
// the line's best-move field and every legal move is compared with that field, as the runner does; the
// evaluation suite's reading of the whole line as a position is run too. No file is read or written.
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "eval/eval.h"
#include "fuzz_support.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

constexpr std::uint64_t SuiteNodeCap = 500;

// The runner's work on one line, without its files and with the shortest search.
void runSuiteLine(const std::string& suiteLine) {
    SuiteLine line;
    if (!parseSuiteLine(suiteLine, line)) return;
    if (!setupPosition(line.position.c_str())) {
        checkPosition("a refused suite position");
        return;
    }
    checkPosition("a suite position");
    // One ply and a few hundred nodes: the search is the interpreter target's; here it only has to read the
    // best-move field as the runner's search does.
    SearchRequest request;
    request.time.regTime = 10;
    request.depth = 1;
    request.nodes = SuiteNodeCap;
    request.expectedMoves = line.expected.c_str();
    const Move move = think(request).move;
    checkPosition("the suite's search");
    char text[MoveTextSize];
    moveToText(move, text);
    isExpectedMove(move, line.expected.c_str());
    // The comparison, for every move of the list: legal or not, the field decides without harm.
    generateMoves();
    for (int i = listBegin(); i < listEnd(); ++i) isExpectedMove(moveLists.moves[i], line.expected.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReset();
    std::vector<std::string> lines;
    splitLines(std::string(reinterpret_cast<const char*>(data), size), lines);
    for (const std::string& line : lines) {
        runSuiteLine(line);
        // The evaluation suite hands the whole line, comments and blank lines aside, to the FEN reader.
        if ((line.empty() || line[0] != '#') && setupPosition(line.c_str())) evaluate();
        checkPosition("an evaluation-suite line");
    }
    return 0;
}
