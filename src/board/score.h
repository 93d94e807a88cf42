// SPDX-License-Identifier: GPL-3.0-or-later
// board: the scale of scores, shared by the evaluation, the transposition table and the search.
#pragma once

constexpr int Infinity = 10000;
constexpr int MateRange = 9700;  // scores beyond +-MateRange are mate scores
constexpr int MateScore = 10001; // a side mated at ply p scores p - MateScore
