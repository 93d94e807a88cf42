// SPDX-License-Identifier: GPL-3.0-or-later
// driver/test_suite: the test-suite runner. Every position of an EPD file is searched under a fixed time and
// depth, the engine's move compared with the best moves the line gives, and the position written to
// tests/right.epd or tests/wrong.epd; a summary of depth, nodes and move ordering ends the run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return false;
    splitLines(std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}, lines);
    return true;
}

void splitLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        if (stop > begin && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(begin, stop - begin));
        begin = end + 1;
    }
}

// Where the operation with this opcode ("bm ", "id ") begins: at the start of a word outside quoted text,
// so a comment that says "avoid this" or "bm was Nf3" is no operation. npos when there is none.
static std::size_t findOperation(const std::string& line, const char* opcode) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t' && line[i - 1] != ';') continue;
        if (line.compare(i, 3, opcode) == 0) return i;
    }
    return std::string::npos;
}

// The closing ';' of the operation that begins at `from`, outside quoted text; the line's end without one.
static std::size_t operationEnd(const std::string& line, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ';' && !quoted) return i;
    }
    return line.size();
}

bool parseSuiteLine(const std::string& line, SuiteLine& parsed) {
    if (!line.empty() && line[0] == '#') return false;
    const std::size_t bm = findOperation(line, "bm ");
    if (bm == std::string::npos) return false;
    const std::size_t bmEnd = operationEnd(line, bm);
    parsed.expected = line.substr(bm + 3, bmEnd - bm - 3);

    const std::size_t id = findOperation(line, "id ");
    const std::size_t idEnd = id == std::string::npos ? id : operationEnd(line, id);
    parsed.name = id == std::string::npos ? "i dunno" : line.substr(id, idEnd - id);

    // Operations come in any order. An id before the best moves is taken out of the position text, which is
    // written back before "bm ... ; id ...;".
    if (id < bm && idEnd < bm) {
        std::size_t rest = idEnd + 1;
        while (rest < bm && (line[rest] == ' ' || line[rest] == '\t')) ++rest;
        parsed.position = line.substr(0, id) + line.substr(rest, bm - rest);
    } else {
        parsed.position = line.substr(0, id < bm ? id : bm);
    }
    return true;
}

namespace {

// Sums over the run. The four counts start at 1, so an empty run divides by nothing smaller.
struct SuiteTotals {
    int positions = 0;
    std::uint64_t nodesK = 1;
    std::uint64_t qnodesK = 1;
    std::uint64_t failHighs = 1;
    std::uint64_t firstMoveFailHighs = 1;
    float depthSum = 0;
    float branchFactorSum = 0;
};

}  // namespace

// "couldnt open file!", "/a/a/a", the bell and the summary are read by people and scripts as they stand.
bool runTestSuite(const std::string& path, int msPerPosition, int depthLimit) {
    // 1. The whole suite is read first, so a run of tests/wrong.epd can rewrite the file it came from.
    std::vector<std::string> lines;
    if (!readTextLines(path, lines)) {
        std::fputs("couldnt open file!", stdout);
        return false;
    }

    // 2. Both result files start empty.
    std::FILE* wrong = std::fopen("tests/wrong.epd", "w");
    if (wrong == nullptr) std::fputs("/a/a/a", stdout);
    std::FILE* right = std::fopen("tests/right.epd", "w");
    const std::int64_t start = nowMs();

    // 3. The positions.
    SuiteTotals totals;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        SuiteLine line;
        if (!parseSuiteLine(lines[index], line)) continue;
        // A refused position would leave the previous one to be searched in its place. Setting it up also
        // clears the history, the transposition table and the pawn hash.
        if (!setupPosition(line.position.c_str())) {
            std::printf("line %d skipped: not a position\n", static_cast<int>(index + 1));
            std::fflush(stdout);
            continue;
        }
        totals.positions += 1;
        std::printf("%d %s %s %s\n", totals.positions, line.position.c_str(), line.expected.c_str(),
                    line.name.c_str());
        std::fflush(stdout);

        InterpreterState settings;
        settings.maxDepth = depthLimit;
        SearchRequest request = interpreterRequest(settings, {msPerPosition, 0, msPerPosition});
        request.expectedMoves = line.expected.c_str();
        const SearchResult result = runSearch(request);
        const Move move = result.move;
        totals.nodesK += stats.nodes / 1000;
        totals.qnodesK += stats.qnodes / 1000;
        totals.failHighs += stats.failHighs;
        totals.firstMoveFailHighs += stats.firstMoveFailHighs;
        totals.depthSum += static_cast<float>(rootState.iteration);
        totals.branchFactorSum += result.branchFactor;

        char text[MoveTextSize];
        moveToText(move, text);
        std::printf("%s\n", text);
        std::fflush(stdout);

        // Solved only by one of the best moves as a whole move: "e4" is not "Qe4", and no move is no solution.
        const bool solved = isExpectedMove(move, line.expected.c_str());
        if (!solved) std::fputc('\a', stdout);
        if (std::FILE* file = solved ? right : wrong) {
            std::fprintf(file, "%sbm %s; %s;\n", line.position.c_str(), line.expected.c_str(), line.name.c_str());
            std::fflush(file);
        }
    }

    // 4. The summary; floats in the stream's default format.
    const std::uint64_t total = totals.nodesK + totals.qnodesK;
    const std::uint64_t qShare = totals.qnodesK * 100 / total;
    const std::uint64_t firstMoveRate = totals.firstMoveFailHighs * 100 / totals.failHighs;
    const float averageDepth = totals.depthSum / static_cast<float>(totals.positions);
    const float averageBranching = totals.branchFactorSum / static_cast<float>(totals.positions);
    const float elapsed = static_cast<float>(nowMs() - start);
    std::ostringstream nodeCounts;
    nodeCounts << total << "K [" << totals.nodesK << "K " << totals.qnodesK << "K (" << qShare << "%)] "
               << firstMoveRate << '%';
    std::ostringstream console;
    console << averageDepth << ' ' << nodeCounts.str() << '\n';
    std::fputs(console.str().c_str(), stdout);
    std::fflush(stdout);
    if (wrong != nullptr) {
        std::ostringstream summary;
        summary << '#' << averageDepth << ' ' << elapsed << ' ' << nodeCounts.str() << "  " << averageBranching;
        std::fputs(summary.str().c_str(), wrong);
    }

    // 5.
    if (wrong != nullptr) std::fclose(wrong);
    if (right != nullptr) std::fclose(right);
    return true;
}
