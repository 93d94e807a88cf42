// The tuner's work: reading the data, the error over it on many threads, the scale fit and the local search.
#include "tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "eval/eval.h"
#include "hash/hash.h"

namespace {

constexpr int Chunks = 256;  // the error's partial sums, added in this fixed order

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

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
            if (readFen(samples[i].fen.c_str()) != nullptr) continue;  // checked when read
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
    return readFen(sample.fen.c_str()) == nullptr;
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

TunePass tuneWeights(const TuneData& data, double k, const std::vector<const PersonalityWeight*>& weights,
                     int threads, int maxPasses, const std::function<void(const TunePass&)>& report) {
    TunePass pass{0, meanSquaredError(data.training, k, threads), meanSquaredError(data.heldOut, k, threads), 0};
    report(pass);
    while (pass.pass < maxPasses) {
        pass.pass += 1;
        pass.changed = 0;
        for (const PersonalityWeight* weight : weights) {
            std::int32_t& value = personality.*(weight->field);
            const std::int32_t start = value;
            for (const int step : {1, -1}) {
                if (std::abs(start + step) > PersonalityValueLimit) continue;
                value = start + step;
                const double error = meanSquaredError(data.training, k, threads);
                if (error < pass.trainingError) {
                    pass.trainingError = error;
                    break;
                }
                value = start;
            }
            if (value != start) pass.changed += 1;
        }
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

std::string personalitySource(const Personality& values, const char* name) {
    std::ostringstream text;
    writePersonality(text, values);
    std::string numbers = text.str();
    std::string source = std::string("constexpr Personality ") + name + " = {\n";
    std::istringstream lines(numbers);
    for (std::string line; std::getline(lines, line);) {
        std::replace(line.begin(), line.end(), ' ', ',');
        for (std::size_t at = line.find(','); at != std::string::npos; at = line.find(',', at + 2)) line.insert(at + 1, " ");
        source += "    " + line + ",\n";
    }
    return source + "};\n";
}
