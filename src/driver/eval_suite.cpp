// SPDX-License-Identifier: GPL-3.0-or-later
// driver/eval_suite: the static evaluation of every position of a file, written from White's point of view
// to tests/evals.epd, one line per position, for comparing evaluations across versions. No search runs.
#include <cstdio>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "eval/eval.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "search/search.h"

bool runEvalSuite(const std::string& name) {
    // 1. The whole file is read first, so that no output file can cut short the input.
    std::vector<std::string> lines;
    if (!readTextLines("tests/" + name + ".epd", lines)) {
        std::fputs("couldnt open file!", stdout);  // scripts match this text; keep the spelling
        return false;
    }
    // 2-3. A file that cannot be created loses its lines; the log keeps the column header of the run.
    std::FILE* evals = std::fopen("tests/evals.epd", "w");
    logFile << "locate\tshield\tadjust\tprox\tlats\tpawns\ts\ttotal\n" << std::flush;

    // 4. Every position; comments and blank lines are no positions.
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        if ((!line.empty() && line[0] == '#') || isBlankText(line)) continue;
        // A refused text would leave the previous position to be evaluated in its place.
        if (!setupPosition(line.c_str())) {
            std::printf("line %d skipped: not a position\n", static_cast<int>(index + 1));
            std::fflush(stdout);
            continue;
        }
        displayBoard();
        clearHistory();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        const int score = evaluate();
        if (evals != nullptr) {
            std::fprintf(evals, "%d\n", position.side == Black ? -score : score);
            std::fflush(evals);
        }
    }

    // 5.
    if (evals != nullptr) std::fclose(evals);
    return true;
}
