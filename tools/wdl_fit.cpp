// SPDX-License-Identifier: GPL-3.0-or-later
// The win-draw-loss model's fit: the likelihood over cells of equal score and material, maximised by
// Nelder and Mead's simplex search (two or four numbers; no derivatives to get wrong).
#include "wdl_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int StartMaterial = 78;  // both sides' pieces and pawns in the start position, in pawns
constexpr double Tiny = 1e-12;        // the smallest chance a result is given, so that its log stays finite

double sigmoid(double x) { return 1 / (1 + std::exp(-x)); }

using Vector = std::vector<double>;

WdlModel modelOf(const Vector& v, bool withMaterial) {
    return withMaterial ? WdlModel{v[0], v[1], v[2], v[3]} : WdlModel{v[0], 0, v[1], 0};
}

// The cells in a flat list, for the many passes of a fit.
struct Cell {
    double score;
    int material;
    std::array<double, 3> count;  // loss, draw, win
};
std::vector<Cell> cellsOf(const WdlCounts& counts) {
    std::vector<Cell> cells;
    cells.reserve(counts.cells.size());
    for (const auto& [key, n] : counts.cells)
        cells.push_back({static_cast<double>(key.first), key.second, {double(n[0]), double(n[1]), double(n[2])}});
    return cells;
}

// The mean log-likelihood, or minus infinity for a model whose draw chance or scale is not positive on
// the material range.
double meanLogLikelihood(const WdlModel& m, const std::vector<Cell>& cells, std::uint64_t positions) {
    for (double x : {0.0, 1.0}) {
        if (m.b0 + m.b1 * x <= 1 || m.a0 + m.a1 * x <= 0) return -INFINITY;
    }
    double sum = 0;
    for (const Cell& cell : cells) {
        const auto [win, loss] = wdlChances(m, cell.score, cell.material);
        const double chance[3] = {loss, 1 - win - loss, win};
        for (std::size_t r = 0; r < 3; ++r)
            if (cell.count[r] != 0) sum += cell.count[r] * std::log(std::max(chance[r], Tiny));
    }
    return positions == 0 ? 0 : sum / static_cast<double>(positions);
}

// Nelder-Mead on `value` (maximised) from `start`, with first steps of `step` along each axis.
Vector maximise(const std::function<double(const Vector&)>& value, Vector start, const Vector& step) {
    const std::size_t n = start.size();
    std::vector<Vector> points(n + 1, start);
    for (std::size_t i = 0; i < n; ++i) points[i + 1][i] += step[i];
    std::vector<double> values(n + 1);
    for (std::size_t i = 0; i <= n; ++i) values[i] = value(points[i]);
    for (int iteration = 0; iteration < 4000; ++iteration) {
        std::vector<std::size_t> order(n + 1);
        for (std::size_t i = 0; i <= n; ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return values[x] > values[y]; });
        const std::size_t best = order[0];
        const std::size_t worst = order[n];
        if (std::abs(values[best] - values[worst]) < 1e-10 && iteration > 50) break;
        Vector centre(n, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t i = 0; i < n; ++i) centre[i] += points[order[k]][i] / static_cast<double>(n);
        const auto along = [&](double t) {
            Vector p(n);
            for (std::size_t i = 0; i < n; ++i) p[i] = centre[i] + t * (points[worst][i] - centre[i]);
            return p;
        };
        const Vector reflected = along(-1);
        const double reflectedValue = value(reflected);
        if (reflectedValue > values[best]) {
            const Vector expanded = along(-2);
            const double expandedValue = value(expanded);
            const bool expand = expandedValue > reflectedValue;
            points[worst] = expand ? expanded : reflected;
            values[worst] = expand ? expandedValue : reflectedValue;
        } else if (reflectedValue > values[order[n - 1]]) {
            points[worst] = reflected;
            values[worst] = reflectedValue;
        } else {
            const Vector contracted = along(0.5);
            const double contractedValue = value(contracted);
            if (contractedValue > values[worst]) {
                points[worst] = contracted;
                values[worst] = contractedValue;
            } else {
                for (std::size_t k = 1; k <= n; ++k) {  // shrink towards the best
                    for (std::size_t i = 0; i < n; ++i)
                        points[order[k]][i] = points[best][i] + 0.5 * (points[order[k]][i] - points[best][i]);
                    values[order[k]] = value(points[order[k]]);
                }
            }
        }
    }
    const auto best = std::max_element(values.begin(), values.end()) - values.begin();
    return points[static_cast<std::size_t>(best)];
}

}  // namespace

std::pair<double, double> wdlChances(const WdlModel& model, double score, int material) {
    // Promotions can bring more than the start position's material; the model stops at that.
    const double x = std::min(material, StartMaterial) / static_cast<double>(StartMaterial);
    const double a = model.a0 + model.a1 * x;
    const double b = model.b0 + model.b1 * x;
    return {sigmoid((score - a) / b), sigmoid((-score - a) / b)};
}

void WdlCounts::add(int score, int material, int result) {
    cells[{score, material}][static_cast<std::size_t>(result)] += 1;
    positions += 1;
}

WdlFit evaluateWdl(const WdlModel& model, const WdlCounts& counts) {
    double brier = 0;
    for (const auto& [cell, n] : counts.cells) {
        const auto [win, loss] = wdlChances(model, cell.first, cell.second);
        const double chance[3] = {loss, 1 - win - loss, win};
        for (int r = 0; r < 3; ++r) {
            double squares = 0;
            for (int k = 0; k < 3; ++k) squares += (chance[k] - (k == r ? 1 : 0)) * (chance[k] - (k == r ? 1 : 0));
            brier += n[static_cast<std::size_t>(r)] * squares;
        }
    }
    const double positions = counts.positions == 0 ? 1 : static_cast<double>(counts.positions);
    return {meanLogLikelihood(model, cellsOf(counts), counts.positions), brier / positions};
}

WdlModel fitWdl(const WdlCounts& counts, bool withMaterial, WdlModel start) {
    const std::vector<Cell> cells = cellsOf(counts);
    const auto value = [&](const Vector& v) {
        return meanLogLikelihood(modelOf(v, withMaterial), cells, counts.positions);
    };
    Vector v = withMaterial ? Vector{start.a0, start.a1, start.b0, start.b1} : Vector{start.a0, start.b0};
    const Vector step = withMaterial ? Vector{40, 40, 30, 30} : Vector{40, 30};
    // A second start from the first's end: the simplex may have shrunk before it reached the top.
    for (int round = 0; round < 2; ++round) v = maximise(value, v, step);
    return modelOf(v, withMaterial);
}

int placementMaterial(const std::string& placement) {
    int material = 0;
    for (char c : placement) {
        switch (c) {
        case 'P': case 'p': material += 1; break;
        case 'N': case 'n': case 'B': case 'b': material += 3; break;
        case 'R': case 'r': material += 5; break;
        case 'Q': case 'q': material += 9; break;
        default: break;
        }
    }
    return material;
}

bool parseWdlLine(const std::string& line, WdlLine& parsed) {
    const std::size_t first = line.find('|');
    const std::size_t second = first == std::string::npos ? first : line.find('|', first + 1);
    if (second == std::string::npos) return false;
    const std::string fen = line.substr(0, first);
    char* end = nullptr;
    const long score = std::strtol(line.c_str() + first + 1, &end, 10);
    if (end == line.c_str() + first + 1) return false;
    const double result = std::strtod(line.c_str() + second + 1, &end);
    if (end == line.c_str() + second + 1) return false;
    // Six fields: placement, side, castling, en passant, fifty-move count, move number.
    std::size_t blank = fen.find(' ');
    if (blank == std::string::npos) return false;
    const std::string placement = fen.substr(0, blank);
    int fields = 1;
    long moveNumber = 0;
    for (std::size_t at = blank; at != std::string::npos && at + 1 < fen.size(); at = fen.find(' ', at + 1)) {
        if (fen[at + 1] == ' ') continue;
        fields += 1;
        if (fields == 6) moveNumber = std::strtol(fen.c_str() + at + 1, nullptr, 10);
    }
    if (fields < 6) return false;
    parsed.score = static_cast<int>(score);
    parsed.material = placementMaterial(placement);
    parsed.result = result > 0.75 ? 2 : result > 0.25 ? 1 : 0;
    parsed.moveNumber = static_cast<int>(moveNumber);
    return true;
}
