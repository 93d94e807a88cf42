// SPDX-License-Identifier: GPL-3.0-or-later
// The win-draw-loss model behind UCI_ShowWDL, fitted to the engine's own games: the chance of a win is
// 1 / (1 + e^((a - s) / b)) for a score s, that of a loss the same for -s, the draw takes the rest. a and b
// are constants, or grow linearly with the material on the board (a = a0 + a1 * m / 78, b likewise, m in
// pawns: 1, 3, 3, 5, 9, kings none; 78 is the start position's, and more counts as 78). The fit maximises the likelihood of the
// results; positions are counted in cells of equal score and material, so a pass costs the cells, not the
// millions of positions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct WdlModel {
    double a0 = 0;
    double a1 = 0;  // 0 in the score-only model
    double b0 = 1;
    double b1 = 0;
};

// Chances of a win and a loss for the side whose score it is; the draw is 1 minus both.
std::pair<double, double> wdlChances(const WdlModel& model, double score, int material);

// Positions of one score and material, by result: loss, draw, win (White's view, as the score).
struct WdlCounts {
    std::map<std::pair<int, int>, std::array<std::uint32_t, 3>> cells;
    std::uint64_t positions = 0;
    void add(int score, int material, int result);  // result 0 loss, 1 draw, 2 win
};

struct WdlFit {
    double logLikelihood;  // mean per position, natural log
    double brier;          // mean squared error of the three chances against the result, summed over them
};
WdlFit evaluateWdl(const WdlModel& model, const WdlCounts& counts);

// Maximum likelihood from `start`; `withMaterial` frees a1 and b1, else they stay 0.
WdlModel fitWdl(const WdlCounts& counts, bool withMaterial, WdlModel start = {150, 0, 100, 0});

// One data line, "<fen> | <score> | <result>" (result 1.0, 0.5 or 0.0, White's view): the score, the
// material of the FEN's placement, the result as 0, 1, 2, and the FEN's move number. False for a line of
// another shape.
struct WdlLine {
    int score;
    int material;
    int result;
    int moveNumber;
};
bool parseWdlLine(const std::string& line, WdlLine& parsed);

// The material of a FEN placement in pawns, kings not counted.
int placementMaterial(const std::string& placement);
