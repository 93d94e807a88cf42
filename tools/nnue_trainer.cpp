// The trainer's work: the split, the start values, the gradient of a batch on several threads, Adam, and
// the loss over a set of positions.
#include "nnue_trainer.h"

#include <algorithm>
#include <barrier>
#include <cmath>
#include <cstdio>
#include <thread>

#include "splitmix.h"

namespace {

constexpr double Beta1 = 0.9;
constexpr double Beta2 = 0.999;
constexpr double Epsilon = 1e-8;
constexpr std::size_t HeldOutRun = 256;  // consecutive records held out together: a few games' worth

double uniform(std::uint64_t& state) { return static_cast<double>(splitMix(state) >> 11) * 0x1.0p-53; }

void shuffleIndices(std::vector<std::uint32_t>& indices, std::uint64_t seed) {
    std::uint64_t state = seed;
    for (std::size_t i = indices.size(); i > 1; --i) std::swap(indices[i - 1], indices[splitMix(state) % i]);
}

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// The target of a position from the side to move's view.
double target(const DataRecord& r, const TrainSettings& s) {
    double result = recordResult(r) / 2.0;
    double score = recordScore(r);
    if (recordBlackToMove(r)) {
        result = 1.0 - result;
        score = -score;
    }
    return s.lambda * result + (1.0 - s.lambda) * sigmoid(score / s.scale);
}

// One thread's scratch: the two accumulators and their gradients.
struct Scratch {
    std::vector<float> acc, grad;
    explicit Scratch(int hidden) : acc(2 * static_cast<std::size_t>(hidden)), grad(2 * static_cast<std::size_t>(hidden)) {}
};

// Adds the gradient of `weight` times this position's squared error to `g`; returns the squared error.
// Only the rows of the position's inputs are touched.
double addGradient(const FloatNet& net, const TrainSettings& s, const DataRecord& r, double weight, Scratch& scratch,
                   float* g) {
    int white[DataMaxPieces];
    int black[DataMaxPieces];
    const int count = featureIndices(r, white, black);
    const bool blackToMove = recordBlackToMove(r);
    const int* us = blackToMove ? black : white;
    const int* them = blackToMove ? white : black;
    const std::size_t h = static_cast<std::size_t>(net.hidden);
    const float* v = net.values.data();
    const float out = floatForward(net, us, them, count, scratch.acc.data());
    const double p = sigmoid(out);
    const double error = p - target(r, s);
    const auto d = static_cast<float>(weight * 2.0 * error * p * (1.0 - p));

    const float* w = v + net.outputWeights();
    float* gw = g + net.outputWeights();
    float* gb = g + net.featureBias();
    const float* acc = scratch.acc.data();
    float* dacc = scratch.grad.data();
    const bool squared = net.activation == Activation::SCReLU;
    for (std::size_t j = 0; j < 2 * h; ++j) {
        const float x = acc[j];
        const bool inside = x > 0.0f && x < 1.0f;
        const float a = std::clamp(x, 0.0f, 1.0f);
        gw[j] += d * (squared ? a * a : a);
        dacc[j] = inside ? d * w[j] * (squared ? 2.0f * x : 1.0f) : 0.0f;
    }
    for (std::size_t j = 0; j < h; ++j) gb[j] += dacc[j] + dacc[h + j];
    for (int k = 0; k < count; ++k) {
        float* rowUs = g + static_cast<std::size_t>(us[k]) * h;
        float* rowThem = g + static_cast<std::size_t>(them[k]) * h;
        for (std::size_t j = 0; j < h; ++j) {
            rowUs[j] += dacc[j];
            rowThem[j] += dacc[h + j];
        }
    }
    g[net.outputBias()] += d;
    return error * error;
}

// Where value i may lie.
float clipOf(const FloatNet& net, const TrainSettings& s, std::size_t i) {
    if (i < net.outputWeights()) return s.featureClip;
    if (i < net.outputBias()) return s.outputClip;
    return static_cast<float>(2147483647.0 / (static_cast<double>(s.qa) * s.qb)) * 0.99f;
}

}  // namespace

TrainData splitTrainData(std::vector<DataRecord> records, std::uint64_t seed) {
    // Whole runs of consecutive records are held out, not single ones: data files keep a game's positions
    // together, and a position whose neighbours of the same game were trained on would flatter the
    // held-out figures, the result's most of all.
    const std::size_t n = records.size();
    const std::size_t run = std::clamp<std::size_t>(n / 100, 1, HeldOutRun);
    std::vector<std::uint32_t> runs((n + run - 1) / run);
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<std::uint32_t>(i);
    shuffleIndices(runs, seed ^ 0x5EED0F4E1D0u);
    std::vector<bool> held(runs.size(), false);
    for (std::size_t i = 0; i < runs.size() / 10; ++i) held[runs[i]] = true;
    TrainData data;
    for (std::size_t i = 0; i < n; ++i) (held[i / run] ? data.heldOut : data.training).push_back(static_cast<std::uint32_t>(i));
    data.records = std::move(records);
    return data;
}

std::uint64_t dataFingerprint(const std::vector<DataRecord>& records) {
    return fnv1a(records.empty() ? nullptr : records[0].bytes.data(), records.size() * DataRecordSize);
}

TrainState startTraining(const TrainSettings& settings, const TrainData& data) {
    TrainState state;
    state.settings = settings;
    state.net = makeFloatNet(settings.hidden, settings.activation);
    FloatNet& net = state.net;
    std::uint64_t random = settings.seed * 0x9E3779B97F4A7C15ull + 1;
    // About 25 inputs are active: rows of this size give accumulators of about 0.3, inside the activation's
    // range; the output starts near 0.
    const double outputRange = 1.0 / std::sqrt(static_cast<double>(settings.hidden));
    for (std::size_t i = 0; i < net.featureBias(); ++i) net.values[i] = static_cast<float>((uniform(random) * 2 - 1) * 0.1);
    for (std::size_t i = net.outputWeights(); i < net.outputBias(); ++i)
        net.values[i] = static_cast<float>((uniform(random) * 2 - 1) * outputRange);
    state.m.assign(net.size(), 0.0f);
    state.v.assign(net.size(), 0.0f);
    state.dataCount = data.records.size();
    state.dataHash = dataFingerprint(data.records);
    return state;
}

double learningRate(const TrainSettings& s, int epoch, std::size_t batch, std::size_t batchesPerEpoch) {
    const double global = static_cast<double>(epoch) * static_cast<double>(batchesPerEpoch) + static_cast<double>(batch);
    double rate = s.lr;
    if (s.schedule == Schedule::Step) {
        rate *= std::pow(s.gamma, epoch / std::max(1, s.stepEvery));
    } else {
        const double total = std::max(1.0, static_cast<double>(s.epochs) * static_cast<double>(batchesPerEpoch) - 1);
        const double progress = std::min(1.0, global / total);
        rate = s.lrEnd + (s.lr - s.lrEnd) * 0.5 * (1 + std::cos(3.14159265358979323846 * progress));
    }
    if (global < s.warmupBatches) rate *= (global + 1) / s.warmupBatches;
    return rate;
}

LossFigures lossFigures(const FloatNet& net, const TrainSettings& settings, const std::vector<DataRecord>& records,
                        const std::vector<std::uint32_t>& indices, int threads) {
    if (indices.empty()) return {};
    std::vector<LossFigures> sums(static_cast<std::size_t>(threads));
    std::vector<float> outputs(indices.size());
    std::vector<float> results(indices.size());
    TrainSettings byScore = settings;
    byScore.lambda = 0;
    TrainSettings byResult = settings;
    byResult.lambda = 1;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            Scratch scratch(net.hidden);
            const std::size_t n = indices.size();
            const std::size_t from = n * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
            const std::size_t to = n * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
            int white[DataMaxPieces];
            int black[DataMaxPieces];
            LossFigures sum;
            for (std::size_t i = from; i < to; ++i) {
                const DataRecord& r = records[indices[i]];
                const int count = featureIndices(r, white, black);
                const bool blackToMove = recordBlackToMove(r);
                outputs[i] = floatForward(net, blackToMove ? black : white, blackToMove ? white : black, count,
                                          scratch.acc.data());
                results[i] = static_cast<float>(target(r, byResult));
                const double p = sigmoid(outputs[i]);
                const double blend = p - target(r, settings);
                const double score = p - target(r, byScore);
                const double result = p - target(r, byResult);
                sum.blend += blend * blend;
                sum.score += score * score;
                sum.result += result * result;
            }
            sums[static_cast<std::size_t>(t)] = sum;
        });
    }
    for (std::thread& thread : pool) thread.join();
    LossFigures total;
    for (const LossFigures& sum : sums) {
        total.blend += sum.blend;
        total.score += sum.score;
        total.result += sum.result;
    }
    const double n = static_cast<double>(indices.size());
    const auto scaledError = [&](double scale) {
        double sum = 0;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const double error = sigmoid(scale * outputs[i]) - results[i];
            sum += error * error;
        }
        return sum / n;
    };
    // Golden-section search: the error is unimodal in the scale for any sensible network.
    constexpr double Golden = 0.6180339887498949;
    double low = 0.05, high = 5.0;
    double a = high - Golden * (high - low), b = low + Golden * (high - low);
    double errorA = scaledError(a), errorB = scaledError(b);
    for (int step = 0; step < 30; ++step) {
        if (errorA < errorB) {
            high = b;
            b = a;
            errorB = errorA;
            a = high - Golden * (high - low);
            errorA = scaledError(a);
        } else {
            low = a;
            a = b;
            errorA = errorB;
            b = low + Golden * (high - low);
            errorB = scaledError(b);
        }
    }
    const double scale = (low + high) / 2;
    return {total.blend / n, total.score / n, total.result / n, scaledError(scale), scale};
}

double meanLoss(const FloatNet& net, const TrainSettings& settings, const std::vector<DataRecord>& records,
                const std::vector<std::uint32_t>& indices, int threads) {
    return lossFigures(net, settings, records, indices, threads).blend;
}

double lossGradient(const FloatNet& net, const TrainSettings& settings, const std::vector<DataRecord>& records,
                    const std::vector<std::uint32_t>& indices, std::vector<float>& gradient) {
    gradient.assign(net.size(), 0.0f);
    Scratch scratch(net.hidden);
    double loss = 0;
    const double weight = 1.0 / static_cast<double>(std::max<std::size_t>(1, indices.size()));
    for (const std::uint32_t i : indices) loss += addGradient(net, settings, records[i], weight, scratch, gradient.data());
    return loss * weight;
}

double trainEpoch(TrainState& state, const TrainData& data, const std::function<void(const EpochProgress&)>& progress) {
    const TrainSettings& s = state.settings;
    FloatNet& net = state.net;
    const int threads = std::max(1, s.threads);
    const std::size_t batch = static_cast<std::size_t>(std::max(1, s.batch));
    std::vector<std::uint32_t> order = data.training;
    shuffleIndices(order, s.seed ^ (static_cast<std::uint64_t>(state.epoch) + 1) * 0xD1B54A32D192ED03ull);
    const std::size_t n = order.size();
    const std::size_t batches = (n + batch - 1) / batch;
    const std::size_t size = net.size();
    std::vector<std::vector<float>> grads(static_cast<std::size_t>(threads), std::vector<float>(size, 0.0f));
    std::vector<double> losses(static_cast<std::size_t>(threads), 0.0);
    std::barrier sync(threads);

    const auto work = [&](int t) {
        Scratch scratch(net.hidden);
        const std::size_t part = static_cast<std::size_t>(t);
        const std::size_t parts = static_cast<std::size_t>(threads);
        float* g = grads[part].data();
        const std::size_t valueFrom = size * part / parts;
        const std::size_t valueTo = size * (part + 1) / parts;
        for (std::size_t b = 0; b < batches; ++b) {
            // 1. This thread's slice of the batch, into its own gradient.
            const std::size_t begin = b * batch;
            const std::size_t count = std::min(batch, n - begin);
            const double weight = 1.0 / static_cast<double>(count);
            for (std::size_t i = begin + count * part / parts; i < begin + count * (part + 1) / parts; ++i)
                losses[part] += addGradient(net, s, data.records[order[i]], weight, scratch, g);
            sync.arrive_and_wait();

            // 2. This thread's slice of the values: the gradients added in thread order (and cleared), Adam, clip.
            const std::uint64_t step = state.step + b + 1;
            const double rate = learningRate(s, state.epoch, b, batches);
            const double correction1 = 1.0 - std::pow(Beta1, static_cast<double>(step));
            const double correction2 = 1.0 - std::pow(Beta2, static_cast<double>(step));
            const auto stepSize = static_cast<float>(rate * std::sqrt(correction2) / correction1);
            const auto epsilon = static_cast<float>(Epsilon * std::sqrt(correction2));
            for (std::size_t i = valueFrom; i < valueTo; ++i) {
                float sum = 0;
                for (std::vector<float>& other : grads) {
                    sum += other[i];
                    other[i] = 0;
                }
                float& m = state.m[i];
                float& v = state.v[i];
                m = static_cast<float>(Beta1) * m + static_cast<float>(1 - Beta1) * sum;
                v = static_cast<float>(Beta2) * v + static_cast<float>(1 - Beta2) * sum * sum;
                const float limit = clipOf(net, s, i);
                net.values[i] = std::clamp(net.values[i] - stepSize * m / (std::sqrt(v) + epsilon), -limit, limit);
            }
            sync.arrive_and_wait();
            if (t == 0 && progress) progress({begin + count, n});
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& thread : pool) thread.join();

    state.step += batches;
    state.epoch += 1;
    double total = 0;
    for (const double loss : losses) total += loss;
    return n > 0 ? total / static_cast<double>(n) : 0;
}

std::string activationName(Activation activation) { return activation == Activation::CReLU ? "crelu" : "screlu"; }

std::string scheduleText(const TrainSettings& s) {
    char text[160];
    if (s.schedule == Schedule::Step)
        std::snprintf(text, sizeof text, "step: lr %g, x%g every %d epochs", s.lr, s.gamma, s.stepEvery);
    else
        std::snprintf(text, sizeof text, "cosine: lr %g to %g", s.lr, s.lrEnd);
    std::string result = text;
    if (s.warmupBatches > 0) result += ", warm-up " + std::to_string(s.warmupBatches) + " batches";
    return result;
}
