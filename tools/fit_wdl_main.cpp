// SPDX-License-Identifier: GPL-3.0-or-later
// vyr-fit-wdl: fits the win-draw-loss model of UCI_ShowWDL to self-play positions read from standard input
// ("<fen> | <score> | <result>" lines, White's view), with every tenth game held out, and prints both
// models (score alone; score and material), their fit on the training and held-out games, and the
// constants in the form src/driver/wdl.cpp keeps them.
//   xz -dc /path/to/selfplay-*.txt.xz | vyr-fit-wdl
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "wdl_fit.h"

namespace {

void printFit(const char* name, const WdlModel& model, const WdlCounts& training, const WdlCounts& heldOut) {
    const WdlFit train = evaluateWdl(model, training);
    const WdlFit held = evaluateWdl(model, heldOut);
    std::printf("%-20s a = %8.3f + %8.3f * m/78   b = %8.3f + %8.3f * m/78\n", name, model.a0, model.a1, model.b0,
                model.b1);
    std::printf("%-20s log-likelihood %.5f (held out %.5f)   Brier %.5f (held out %.5f)\n", "", train.logLikelihood,
                held.logLikelihood, train.brier, held.brier);
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: xz -dc FILE... | vyr-fit-wdl\n");
        return 2;
    }
    WdlCounts training;
    WdlCounts heldOut;
    std::uint64_t lines = 0;
    std::uint64_t skipped = 0;
    std::uint64_t games = 0;
    int lastMove = 1 << 30;
    int lastResult = -1;
    const auto start = std::chrono::steady_clock::now();
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) {
        lines += 1;
        WdlLine parsed{};
        if (!parseWdlLine(line, parsed)) {
            skipped += 1;
            continue;
        }
        // The positions of a game come in order: a new game starts where the move number falls back or
        // the result changes. Whole games are held out, as a game's positions are far from independent.
        if (parsed.moveNumber < lastMove || parsed.result != lastResult) games += 1;
        lastMove = parsed.moveNumber;
        lastResult = parsed.result;
        (games % 10 == 0 ? heldOut : training).add(parsed.score, parsed.material, parsed.result);
        if (lines % 1000000 == 0) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "\r%llu lines, %llu games, %.0f lines/s", static_cast<unsigned long long>(lines),
                         static_cast<unsigned long long>(games), static_cast<double>(lines) / seconds);
        }
    }
    std::fprintf(stderr, "\n");
    std::printf("%llu positions (%llu lines skipped) in %llu games; training %llu, held out %llu\n",
                static_cast<unsigned long long>(training.positions + heldOut.positions),
                static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(games),
                static_cast<unsigned long long>(training.positions), static_cast<unsigned long long>(heldOut.positions));
    std::fprintf(stderr, "fitting the score-only model...\n");
    const WdlModel plain = fitWdl(training, false);
    printFit("score only", plain, training, heldOut);
    std::fprintf(stderr, "fitting the model with material...\n");
    const WdlModel material = fitWdl(training, true, plain);
    printFit("score and material", material, training, heldOut);
    std::printf("constexpr WdlParams wdlParams = {%.1f, %.1f, %.1f, %.1f};  // a0, a1, b0, b1\n", material.a0,
                material.a1, material.b0, material.b1);
    return 0;
}
