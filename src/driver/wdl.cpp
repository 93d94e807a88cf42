// SPDX-License-Identifier: GPL-3.0-or-later
// driver/wdl: the chances of a win, a draw and a loss that UCI_ShowWDL adds to each score: a model of the
// engine's own games (README, "The WDL model"), fitted by tools/vyr-fit-wdl. A score s wins with chance
// 1 / (1 + e^((a - s) / b)) and loses with the same for -s; the draw takes the rest. The margin a and the
// scale b run linearly in the material on the board, from a bare board to the start position's.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "driver/driver_internal.h"

// Fitted to 6.1 million positions of 86,000 self-play games (the other tenth held out).
constexpr WdlParams wdlParams = {288.0, -229.7, 150.2, 62.8};

namespace {

constexpr int StartMaterial = 78;  // both sides' pieces and pawns in the start position, in pawns
constexpr std::array<int, 7> pawnUnits = {0, 9, 5, 3, 3, 1, 0};  // by piece code: king, queen, ..., pawn

}  // namespace

int boardMaterial() {
    int material = 0;
    for (int colour = 0; colour < 2; ++colour)
        for (int square : position.pieceList[colour])
            if (square != NoSquare) material += pawnUnits[static_cast<std::size_t>(position.board[square].piece)];
    return material;
}

WdlPermill wdlPermill(int score, int material) {
    if (score > MateRange) return {1000, 0, 0};
    if (score < -MateRange) return {0, 0, 1000};
    const double x = std::min(material, StartMaterial) / static_cast<double>(StartMaterial);
    const double margin = wdlParams.drawMargin + wdlParams.drawMarginPerMaterial * x;
    const double scale = wdlParams.scale + wdlParams.scalePerMaterial * x;
    const auto chance = [&](double s) { return 1 / (1 + std::exp((margin - s) / scale)); };
    const int win = static_cast<int>(std::lround(1000 * chance(score)));
    const int loss = static_cast<int>(std::lround(1000 * chance(-score)));
    return {win, 1000 - win - loss, loss};
}
