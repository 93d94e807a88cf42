// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation tuner (Texel's method): the evaluation, through a logistic curve, should predict the result
// of the game each quiet position came from. It fits the curve's scale K first, then the named weights by a
// local search over the mean squared error, on many threads, with a tenth of the positions held out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eval/params.h"
#include "eval/personality.h"

// What the evaluation reads of a position, kept so the error is summed without reading FEN again.
struct EvalSnapshot;

struct TuneSample {
    std::string fen;
    double result;  // White's score: 1, 0.5, 0, or any value between for data made another way
    std::shared_ptr<const EvalSnapshot> snapshot = nullptr;  // set by parseTuneLine; else the FEN is read
};

// A number the tuner may move: a personality weight by its name, or a value of the evaluation's
// parameter table as name[index].
struct TuneParam {
    std::string name;
    std::int32_t* value;
};
// The personality's weights, then every value of the evaluation's parameter table.
std::vector<TuneParam> tunableParams();

struct TuneData {
    std::vector<TuneSample> training;
    std::vector<TuneSample> heldOut;
};

// `<fen> c9 "1-0";` (also "0-1", "1/2-1/2", or a number from 0 to 1). False for a line without a result.
bool parseTuneLine(const std::string& line, TuneSample& sample);
// Every line of the file that parses; the number of lines that did not goes to `skipped`.
std::vector<TuneSample> readTuneFile(const std::string& path, std::size_t& skipped);
// A tenth of the samples, chosen by the seed, held out; the same seed gives the same split.
TuneData splitHeldOut(std::vector<TuneSample> samples, std::uint64_t seed);

// 1 / (1 + 10^(-k * score / 400)): the expected result for a score in centipawns.
double expectedResult(double k, int whiteScore);
// The mean squared error of the current personality over the samples. The sum is taken in fixed chunks,
// so the figure does not depend on the number of threads.
double meanSquaredError(const std::vector<TuneSample>& samples, double k, int threads);
// The k that minimises the error of the current personality.
double fitScale(const std::vector<TuneSample>& samples, int threads);

struct TunePass {
    int pass;
    double trainingError;
    double heldOutError;
    int changed;  // weights moved in this pass
};

// Moves each parameter a step up or down, and on while each step lowers the training error, pass after pass,
// until a pass changes nothing or `maxPasses` have run. A parameter no position reads (the error stays the
// same both ways) is left out of later passes. `report` hears each pass (pass 0 is the start); `progress`,
// if set, hears how many parameters of the pass are done.
TunePass tuneWeights(const TuneData& data, double k, const std::vector<TuneParam>& params, int threads,
                     int maxPasses, const std::function<void(const TunePass&)>& report,
                     const std::function<void(int pass, std::size_t done, std::size_t total)>& progress = nullptr);

// The samples whose colour-flipped twin (mirrorPosition) the evaluation values differently: none, for a
// sound evaluation.
std::size_t asymmetricPositions(const std::vector<TuneSample>& samples);

// The whole header of the default engine's numbers (eval/tuned.h): the personality and the parameter set.
std::string tunedHeaderSource(const Personality& values, const EvalParams& params);
