// SPDX-License-Identifier: GPL-3.0-or-later
// driver/search_record: the driver's side of every search: the request an interpreter search makes from
// its settings, and what is printed (the console's statistics) and logged after the search.
#include <cinttypes>
#include <cstdio>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

EngineSettings engineSettings;

namespace {

std::uint64_t allNodes() { return stats.nodes + stats.qnodes; }

// Nodes per millisecond of the search; the lowest bit set so a search under a millisecond divides by 1.
std::uint64_t knps(const SearchResult& result) {
    return allNodes() / static_cast<std::uint64_t>(result.elapsed | 1);
}

// The table's use by this search in percent; a one-entry table (mask 0) shows 0.
unsigned hashUsage() { return tt.mask == 0 ? 0 : static_cast<unsigned>(std::uint64_t{tt.used} * 100 / tt.mask); }

std::uint64_t percentOf(std::uint64_t part, std::uint64_t whole) { return whole == 0 ? 0 : part * 100 / whole; }

// The extensions of the original statistics that this search does not have are printed as 0.
void printStatistics(const SearchResult& result) {
    std::printf("Knps: %" PRIu64 "[r=%" PRIu64 " q=%" PRIu64 "(%" PRIu64 "%%)]\nfh=%" PRIu64 "%% bf=%.2f\n"
                "ext: ck=%d p7=%d mt=%d 1r=%d re=%d delay=%d good=%d \nred: nm=%d fc=%d lp=%d lz=%d zg=%d \nht=%u%%\n",
                knps(result), stats.nodes, stats.qnodes, percentOf(stats.qnodes, allNodes()),
                percentOf(stats.firstMoveFailHighs, stats.failHighs), static_cast<double>(result.branchFactor),
                stats.checkExtensions, stats.pawn7Extensions, stats.mateThreatExtensions, stats.oneReplyExtensions,
                stats.recaptureExtensions, 0, stats.endingCaptureExtensions, stats.nullCutoffs, stats.futilityPrunes,
                stats.lateMovePrunes, stats.lazyCuts, 0, hashUsage());
}

void writeLogRecord(const SearchResult& result) {
    char fen[FenBufferSize];
    writeFen(fen);
    char move[MoveTextSize];
    shortMoveText(result.move, move);
    logFile << fen << '\n'
            << move << ' ' << result.move.score << '\n'
            << "Knps: " << knps(result) << " nodes: " << stats.nodes << " qnodes: " << stats.qnodes << '('
            << percentOf(stats.qnodes, allNodes()) << "%)" << "\ndepth: " << result.completedDepth << '('
            << stats.selDepth << ')' << "\nfail-high 1: " << percentOf(stats.firstMoveFailHighs, stats.failHighs)
            << " branch factor: " << result.branchFactor << "\nextensions: check: " << stats.checkExtensions
            << " p7: " << stats.pawn7Extensions << " mate: " << stats.mateThreatExtensions
            << " 1reply: " << stats.oneReplyExtensions << " recap: " << stats.recaptureExtensions
            << " delay: 0(" << stats.endingCaptureExtensions << ')' << "\nreductions: null: " << stats.nullCutoffs
            << " futile: " << stats.futilityPrunes << " late: " << stats.lateMovePrunes
            << " lazy: " << stats.lazyCuts << "\nhash usage: " << hashUsage() << "%\n\n"
            << std::flush;
}

}  // namespace

SearchRequest interpreterRequest(const InterpreterState& state, const TimeBudget& budget) {
    SearchRequest request;
    request.time = budget;
    // maxDepth counts from 0 as `sd` leaves it; a depth below one still searches the first iteration.
    request.depth = state.maxDepth < 1 ? 1 : state.maxDepth + 1;
    request.threads = engineSettings.threads;
    request.hooks.inputPoll = engineSettings.pollConsole ? keyWaiting : nullptr;
    request.hooks.progress = engineSettings.sayMode != 0;
    request.hooks.iterationReport = interpreterThinking(state);
    return request;
}

SearchResult runSearch(const SearchRequest& request) {
    const SearchResult result = think(request);
    if (request.hooks.progress) printStatistics(result);
    writeLogRecord(result);
    return result;
}
