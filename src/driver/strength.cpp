// SPDX-License-Identifier: GPL-3.0-or-later
// driver/strength: the strength limit (UCI_LimitStrength, UCI_Elo). A limited engine thinks about each move of
// the game as a weaker player would: a node budget that grows with the Elo keeps it from seeing deep, it weighs
// several lines and picks one at random, the better ones more often (the lower the Elo, the more evenly), never
// one that gives away more than its level allows; then it waits, reading its input, until a natural share of
// its regular time has passed, so that its clock runs as a person's would. Owns the limit's settings and the
// lines of the search in progress.
#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <random>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "search/search.h"

namespace {

// -- the levels -----------------------------------------------------------------------------------------------

// The table the limit interpolates in: the node budget geometrically, the rest linearly. Its rows come from
// games against engines of published rating (README, "Playing a weaker engine").
struct LevelRow {
    int elo;
    StrengthLevel level;
};
// Elo, {nodes, lines, temperature, largest loss, book plies}. Each row is a level as it was played in
// 40 games or more at 40 moves in a minute, its Elo within 150 of what those games measured, in order.
constexpr LevelRow levelRows[] = {
    {1200, {800, 4, 90, 350, 2}},
    {1450, {5999, 4, 53, 211, 5}},
    {1850, {40000, 4, 18, 80, 8}},
    {2000, {250000, 3, 8, 30, 16}},
    {2750, {2000000, 2, 3, 10, 40}},
};
static_assert(levelRows[0].elo == StrengthMinElo && std::end(levelRows)[-1].elo == StrengthMaxElo);

// The wait: a share of the regular time drawn between these percents, and this percent of that share when the
// choice was obvious (one line within reach, or one legal move), as a person answers a forced recapture at once.
constexpr int WaitShareLow = 40;
constexpr int WaitShareHigh = 75;
constexpr int ObviousWaitShare = 35;
// The longest sleep between two looks at the input; input that arrives wakes the wait at once all the same.
constexpr int WaitStep = 100;

struct StrengthSettings {
    bool limit = false;
    int elo = StrengthMaxElo;
};
StrengthSettings settings;

// -- the lines of the search in progress --------------------------------------------------------------------

struct Candidate {
    Move move;
    int score;
};
struct LineSet {
    std::array<Candidate, MaxLines> lines;
    int count = 0;
};

// What the limited search reported. `sets[latest]` fills during an iteration; the other keeps the last
// iteration that gave every line it looked for.
struct LineCollector {
    const SearchRequest* request = nullptr;  // the caller's: its hooks and the lines it asked for
    int wanted = 0;                          // the lines the limited search looks for, at most the legal moves
    std::array<LineSet, 2> sets;
    int latest = 0;
    bool obvious = false;  // the last choice had a single line within reach
    bool waited = false;   // this move's wait has been taken
};
LineCollector collector;

std::mt19937_64& randomSource() {
    static std::mt19937_64 source(static_cast<std::uint64_t>(nowMs()) ^ static_cast<std::uint64_t>(nowSeconds()));
    return source;
}


void collectLine(int line, int score, std::int64_t elapsed, const Move* pv, int length) {
    if (line == 1) {
        // A new iteration: the one before it stays if it gave every line.
        if (collector.sets[collector.latest].count == collector.wanted) collector.latest ^= 1;
        collector.sets[collector.latest].count = 0;
    }
    LineSet& set = collector.sets[collector.latest];
    if (set.count < MaxLines) set.lines[static_cast<std::size_t>(set.count++)] = {pv[0], score};

    const SearchRequest& request = *collector.request;
    if (line > request.lines) return;  // looked at, not asked for
    if (request.hooks.lineReport != nullptr) {
        request.hooks.lineReport(line, score, elapsed, pv, length);
    } else if (line == 1 && !(rootState.stop && request.hooks.silentWhenStopped)) {
        printLineAsThinking(request.hooks.iterationReport, score, elapsed, pv, length);
    }
}

// The lines to choose from: the last iteration's when it gave every line; else its lines, and after them the
// moves of the iteration before that it did not reach. A line of a later iteration is the best of the moves
// not yet lines, so those moves score at most as its last line did.
LineSet candidateLines() {
    const LineSet& latest = collector.sets[collector.latest];
    const LineSet& before = collector.sets[collector.latest ^ 1];
    LineSet merged = latest;
    if (latest.count == collector.wanted || before.count != collector.wanted) return merged;
    const int ceiling = latest.count > 0 ? latest.lines[static_cast<std::size_t>(latest.count - 1)].score : Infinity;
    for (int i = 0; i < before.count; ++i) {
        const Candidate& old = before.lines[static_cast<std::size_t>(i)];
        bool seen = false;
        for (int k = 0; k < latest.count && !seen; ++k) seen = sameMove(latest.lines[static_cast<std::size_t>(k)].move, old.move);
        if (!seen && merged.count < MaxLines) merged.lines[static_cast<std::size_t>(merged.count++)] = {old.move, std::min(old.score, ceiling)};
    }
    return merged;
}

// What a line is worth to the choice: its score in centipawns, or for a mate a value far beyond any of them
// that loses MatePlyCost with each ply the mate takes, so that a longer mate is a loss a weak level may
// accept and a strong one does not, while a mate seen is never given away.
constexpr int MateValue = 1000000;
constexpr int MatePlyCost = 100;
int choiceValue(int score) {
    const int plies = matePlies(score);
    if (plies < 0) return score;
    return score > 0 ? MateValue - plies * MatePlyCost : -MateValue + plies * MatePlyCost;
}

// A line drawn with weight e^(-loss / temperature) among those that lose at most maxLoss against the best.
bool chooseLine(const StrengthLevel& level, Candidate& chosen) {
    const LineSet lines = candidateLines();
    if (lines.count == 0) return false;
    int best = -MateValue;
    for (int i = 0; i < lines.count; ++i)
        best = std::max(best, choiceValue(lines.lines[static_cast<std::size_t>(i)].score));
    std::array<double, MaxLines> weights{};
    double total = 0;
    int within = 0;
    const double temperature = std::max(level.temperature, 1);
    for (int i = 0; i < lines.count; ++i) {
        const int loss = best - choiceValue(lines.lines[static_cast<std::size_t>(i)].score);
        if (loss > level.maxLoss) continue;
        weights[static_cast<std::size_t>(i)] = std::exp(-loss / temperature);
        total += weights[static_cast<std::size_t>(i)];
        within += 1;
    }
    collector.obvious = within == 1;
    double draw = std::uniform_real_distribution<double>(0, total)(randomSource());
    for (int i = 0; i < lines.count; ++i) {
        const double weight = weights[static_cast<std::size_t>(i)];
        if (weight == 0) continue;
        chosen = lines.lines[static_cast<std::size_t>(i)];
        if (draw < weight) break;
        draw -= weight;
    }
    return true;
}

int legalRootMoves() {
    int legal = 0;
    for (int i = listBegin(); i < listEnd(); ++i) {
        if (!makeMove(moveLists.moves[i])) continue;
        unmakeMove();
        legal += 1;
    }
    return legal;
}

// Until the drawn share of the regular time has passed since the search's clock started (or its ponder hit
// came), or the poll says input has come. No clock, no wait: fixed depths and nodes, analysis, a ponder search
// still waiting for its hit.
void waitNaturalShare(InputPoll poll) {
    if (searchClock.regTime >= NoTimeLimit) return;
    collector.waited = true;
    int share = std::uniform_int_distribution<int>(WaitShareLow, WaitShareHigh)(randomSource());
    if (collector.obvious) share = share * ObviousWaitShare / 100;
    const std::int64_t target = std::int64_t{searchClock.regTime} * share / 100;
    for (std::int64_t elapsed = clockElapsed(); elapsed < target; elapsed = clockElapsed()) {
        if (poll != nullptr && poll()) return;
        waitForInput(static_cast<int>(std::min<std::int64_t>(WaitStep, target - elapsed)));
    }
}

}  // namespace

StrengthLevel strengthLevel(int elo) {
    elo = std::clamp(elo, StrengthMinElo, StrengthMaxElo);
    const LevelRow* upper = std::begin(levelRows) + 1;
    while (upper->elo < elo) ++upper;
    const LevelRow& lower = upper[-1];
    const double t = static_cast<double>(elo - lower.elo) / (upper->elo - lower.elo);
    const auto between = [t](int a, int b) { return static_cast<int>(std::lround(a + t * (b - a))); };
    StrengthLevel level;
    level.nodes = static_cast<std::uint64_t>(std::llround(static_cast<double>(lower.level.nodes) *
                                                          std::pow(static_cast<double>(upper->level.nodes) /
                                                                       static_cast<double>(lower.level.nodes), t)));
    level.lines = between(lower.level.lines, upper->level.lines);
    level.temperature = between(lower.level.temperature, upper->level.temperature);
    level.maxLoss = between(lower.level.maxLoss, upper->level.maxLoss);
    level.bookPlies = between(lower.level.bookPlies, upper->level.bookPlies);
    return level;
}

std::string limitStrengthValue() { return settings.limit ? "true" : "false"; }

bool setLimitStrength(std::string_view text, std::string& error) {
    if (readSwitch(text, settings.limit)) return true;
    error = "UCI_LimitStrength takes true or false, not '" + std::string(trimmed(text)) + "'";
    return false;
}

std::string strengthEloValue() { return std::to_string(settings.elo); }

bool setStrengthElo(std::string_view text, std::string& error) {
    const std::string_view digits = trimmed(text);
    int elo = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), elo);
    if (fault != std::errc() || end != digits.data() + digits.size() || elo < StrengthMinElo || elo > StrengthMaxElo) {
        error = "UCI_Elo takes a number from " + std::to_string(StrengthMinElo) + " to " +
                std::to_string(StrengthMaxElo) + ", not '" + std::string(digits) + "'";
        return false;
    }
    settings.elo = elo;
    return true;
}

bool strengthAllowsBook(int plies) { return !settings.limit || plies < strengthLevel(settings.elo).bookPlies; }

SearchResult runGameSearch(const SearchRequest& request) {
    if (!settings.limit) return runSearch(request);
    const StrengthLevel level = strengthLevel(settings.elo);
    SearchRequest limited = request;
    limited.threads = 1;  // helpers would search beyond the budget, and unevenly
    limited.nodes = request.nodes != 0 ? std::min(request.nodes, level.nodes) : level.nodes;
    limited.lines = std::max(request.lines, level.lines);
    limited.hooks.lineReport = collectLine;
    collector.request = &request;
    collector.wanted = std::min(limited.lines, legalRootMoves());
    collector.sets[0].count = collector.sets[1].count = 0;
    collector.obvious = collector.wanted <= 1;
    collector.waited = false;

    SearchResult result = runSearch(limited);
    if (result.move.to == NoSquare) return result;  // the game is over: nothing to think about
    Candidate chosen{};
    if (chooseLine(level, chosen)) {
        result.move = chosen.move;
        result.move.score = chosen.score;
    }
    waitNaturalShare(request.hooks.inputPoll);
    return result;
}

void waitAfterPonderHit(InputPoll poll) {
    if (settings.limit && !collector.waited) waitNaturalShare(poll);
}
