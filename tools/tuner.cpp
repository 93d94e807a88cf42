// SPDX-License-Identifier: GPL-3.0-or-later
// The tuner's work: reading the data, the error over it on many threads, the scale fit and the local search.
#include "tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "splitmix.h"

struct EvalSnapshot {
    BoardSquare board[128];
    std::int32_t pieceList[2][16];
    std::uint32_t attacks[128];
    std::int32_t side, xside, castling, epSquare, fifty, fiftyLimit;
    std::uint64_t hashKey;
    std::int32_t material[2];
    std::int32_t pieceWeight[2];
    std::uint64_t occupied;
    std::uint32_t sliders;
    std::uint32_t pieceSets[7];
};

namespace {

std::shared_ptr<const EvalSnapshot> takeSnapshot() {
    const Position& p = position;
    auto snapshot = std::make_shared<EvalSnapshot>();
    std::memcpy(snapshot->board, p.board, sizeof p.board);
    std::memcpy(snapshot->pieceList, p.pieceList, sizeof p.pieceList);
    std::memcpy(snapshot->attacks, attackMap(), sizeof p.attacks);
    snapshot->side = p.side;
    snapshot->xside = p.xside;
    snapshot->castling = p.castling;
    snapshot->epSquare = p.epSquare;
    snapshot->fifty = p.fifty;
    snapshot->fiftyLimit = p.fiftyLimit;
    snapshot->hashKey = p.hashKey;
    std::memcpy(snapshot->material, p.material, sizeof p.material);
    std::memcpy(snapshot->pieceWeight, p.pieceWeight, sizeof p.pieceWeight);
    snapshot->occupied = p.occupied;
    snapshot->sliders = p.sliders;
    std::memcpy(snapshot->pieceSets, p.pieceSets, sizeof p.pieceSets);
    return snapshot;
}

// This thread's position becomes the sample's, as far as the evaluation reads it.
bool restoreSample(const TuneSample& sample) {
    if (sample.snapshot == nullptr) return readFen(sample.fen.c_str()) == nullptr;
    const EvalSnapshot& s = *sample.snapshot;
    Position& p = position;
    std::memcpy(p.board, s.board, sizeof p.board);
    std::memcpy(p.pieceList, s.pieceList, sizeof p.pieceList);
    std::memcpy(p.attacks, s.attacks, sizeof p.attacks);
    p.attacksPending = false;
    p.side = s.side;
    p.xside = s.xside;
    p.castling = s.castling;
    p.epSquare = s.epSquare;
    p.fifty = s.fifty;
    p.fiftyLimit = s.fiftyLimit;
    p.hashKey = s.hashKey;
    std::memcpy(p.material, s.material, sizeof p.material);
    std::memcpy(p.pieceWeight, s.pieceWeight, sizeof p.pieceWeight);
    p.occupied = s.occupied;
    p.sliders = s.sliders;
    std::memcpy(p.pieceSets, s.pieceSets, sizeof p.pieceSets);
    return true;
}

constexpr int Chunks = 256;  // the error's partial sums, added in this fixed order

std::uint64_t mix(std::uint64_t x) { return splitMix(x); }

// The squared errors of chunks t, t + threads, ... of the samples, on this thread's own position and pawn
// hash (the weights in force may have changed what the pawn hash holds, so it starts empty).
void chunkErrors(const std::vector<TuneSample>& samples, double k, int first, int step, std::vector<double>& sums) {
    const PawnHashTable own = pawnHash;
    std::vector<PawnHashEntry> pawnTable(1u << 12);
    pawnHashUse(pawnTable.data(), static_cast<std::uint32_t>(pawnTable.size() - 1));
    const std::size_t n = samples.size();
    for (int chunk = first; chunk < Chunks; chunk += step) {
        const std::size_t begin = n * static_cast<std::size_t>(chunk) / Chunks;
        const std::size_t end = n * static_cast<std::size_t>(chunk + 1) / Chunks;
        double sum = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (!restoreSample(samples[i])) continue;  // checked when read
            const int score = evaluate();
            const double error = samples[i].result - expectedResult(k, position.side == White ? score : -score);
            sum += error * error;
        }
        sums[static_cast<std::size_t>(chunk)] = sum;
    }
    pawnHash = own;
}

}  // namespace

bool parseTuneLine(const std::string& line, TuneSample& sample) {
    const std::size_t mark = line.find(" c9 \"");
    if (mark == std::string::npos) return false;
    const std::size_t close = line.find('"', mark + 5);
    if (close == std::string::npos) return false;
    const std::string result = line.substr(mark + 5, close - mark - 5);
    if (result == "1-0") sample.result = 1;
    else if (result == "0-1") sample.result = 0;
    else if (result == "1/2-1/2") sample.result = 0.5;
    else {
        char* end = nullptr;
        sample.result = std::strtod(result.c_str(), &end);
        if (result.empty() || *end != '\0' || !(sample.result >= 0 && sample.result <= 1)) return false;
    }
    sample.fen = line.substr(0, mark);
    if (readFen(sample.fen.c_str()) != nullptr) return false;
    sample.snapshot = takeSnapshot();
    return true;
}

std::vector<TuneSample> readTuneFile(const std::string& path, std::size_t& skipped) {
    std::vector<TuneSample> samples;
    skipped = 0;
    std::ifstream in(path);
    TuneSample sample;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (parseTuneLine(line, sample)) samples.push_back(sample);
        else skipped += 1;
    }
    return samples;
}

TuneData splitHeldOut(std::vector<TuneSample> samples, std::uint64_t seed) {
    TuneData data;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto& side = mix(seed ^ mix(i)) % 10 == 0 ? data.heldOut : data.training;
        side.push_back(std::move(samples[i]));
    }
    return data;
}

double expectedResult(double k, int whiteScore) { return 1.0 / (1.0 + std::pow(10.0, -k * whiteScore / 400.0)); }

double meanSquaredError(const std::vector<TuneSample>& samples, double k, int threads) {
    if (samples.empty()) return 0;
    threads = std::clamp(threads, 1, Chunks);
    std::vector<double> sums(Chunks, 0.0);
    std::vector<std::thread> crew;
    for (int t = 1; t < threads; ++t) crew.emplace_back(chunkErrors, std::cref(samples), k, t, threads, std::ref(sums));
    chunkErrors(samples, k, 0, threads, sums);
    for (std::thread& thread : crew) thread.join();
    double total = 0;
    for (double sum : sums) total += sum;
    return total / static_cast<double>(samples.size());
}

double fitScale(const std::vector<TuneSample>& samples, int threads) {
    // The error is smooth and has one minimum in k: golden-section search on a wide bracket.
    double low = 0.05;
    double high = 4.0;
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = high - ratio * (high - low);
    double b = low + ratio * (high - low);
    double errorA = meanSquaredError(samples, a, threads);
    double errorB = meanSquaredError(samples, b, threads);
    while (high - low > 1e-4) {
        if (errorA < errorB) {
            high = b;
            b = a;
            errorB = errorA;
            a = high - ratio * (high - low);
            errorA = meanSquaredError(samples, a, threads);
        } else {
            low = a;
            a = b;
            errorA = errorB;
            b = low + ratio * (high - low);
            errorB = meanSquaredError(samples, b, threads);
        }
    }
    return (low + high) / 2;
}

std::vector<TuneParam> tunableParams() {
    std::vector<TuneParam> params;
    for (const PersonalityWeight& weight : personalityWeights()) params.push_back({weight.name, &(personality.*weight.field)});
    for (const EvalParamRow& row : evalParamTable()) {
        int* values = evalParamValues(evalParams, row);
        for (int i = 0; i < row.count; ++i) {
            const std::string name = row.count == 1 ? row.name : std::string(row.name) + "[" + std::to_string(i) + "]";
            params.push_back({name, values + i});
        }
    }
    return params;
}

TunePass tuneWeights(const TuneData& data, double k, const std::vector<TuneParam>& params, int threads,
                     int maxPasses, const std::function<void(const TunePass&)>& report,
                     const std::function<void(int, std::size_t, std::size_t)>& progress) {
    TunePass pass{0, meanSquaredError(data.training, k, threads), meanSquaredError(data.heldOut, k, threads), 0};
    report(pass);
    std::vector<bool> inert(params.size(), false);
    // A step that lowers the error is followed by more the same way, up to this many in one visit.
    constexpr int MaxSteps = 24;
    const auto set = [](std::int32_t& value, std::int32_t to) {
        value = to;
        rebuildEvalTables();
    };
    while (pass.pass < maxPasses) {
        pass.pass += 1;
        pass.changed = 0;
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (progress) progress(pass.pass, i, params.size());
            if (inert[i]) continue;
            std::int32_t& value = *params[i].value;
            const std::int32_t start = value;
            bool unchanged = true;
            for (const int step : {1, -1}) {
                int taken = 0;
                while (taken < MaxSteps && std::abs(value + step) <= PersonalityValueLimit) {
                    const std::int32_t before = value;
                    set(value, before + step);
                    const double error = meanSquaredError(data.training, k, threads);
                    if (error != pass.trainingError) unchanged = false;
                    if (error >= pass.trainingError) {
                        set(value, before);
                        break;
                    }
                    pass.trainingError = error;
                    taken += 1;
                }
                if (taken > 0) break;
            }
            if (value != start) pass.changed += 1;
            if (unchanged && pass.pass == 1) inert[i] = true;
        }
        if (progress) progress(pass.pass, params.size(), params.size());
        pass.heldOutError = meanSquaredError(data.heldOut, k, threads);
        report(pass);
        if (pass.changed == 0) break;
    }
    return pass;
}

std::size_t asymmetricPositions(const std::vector<TuneSample>& samples) {
    std::size_t count = 0;
    for (const TuneSample& sample : samples) {
        if (readFen(sample.fen.c_str()) != nullptr) continue;
        const int value = evaluate();
        mirrorPosition();
        if (evaluate() != value) count += 1;
    }
    return count;
}

std::string tunedHeaderSource(const Personality& values, const EvalParams& params) {
    return "// SPDX-License-Identifier: GPL-3.0-or-later\n"
           "// eval: the default engine's evaluation numbers, fitted to game results by vyr-tune (tools/). Written by\n"
           "// the tuner: to change them, tune again and replace this file with its PREFIX.h (README: \"Tuning\").\n"
           "#pragma once\n\n#include \"eval/params.h\"\n#include \"eval/personality.h\"\n\n" +
           personalitySource(values, "defaultPersonality") + "\n" + evalParamsSource(params, "defaultEvalParams");
}
