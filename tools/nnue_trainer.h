// The network trainer: the float network fitted by Adam over mini-batches to
//   lambda * result + (1 - lambda) * sigmoid(score / SCALE)   (both from the side to move's view)
// through sigmoid(output), by mean squared error. Each batch is split among the threads in fixed slices,
// each thread sums its gradient alone, and the sums are added in thread order, so a run depends on the
// data, the settings and the thread count only. A tenth of the data, chosen by the seed, is held out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data_record.h"
#include "nnue_net.h"

enum class Schedule { Step, Cosine };

struct TrainSettings {
    int hidden = 256;
    Activation activation = Activation::CReLU;
    double lambda = 0.3;
    double lr = 0.001;
    Schedule schedule = Schedule::Cosine;
    double lrEnd = 0.00001;  // cosine: the rate at the last batch
    int stepEvery = 4;      // step: epochs between drops ...
    double gamma = 0.3;     // ... and the factor of each drop
    int warmupBatches = 0;  // the rate rises linearly over these first batches
    int epochs = 10;
    int batch = 16384;
    int threads = 1;
    std::uint64_t seed = 1;  // the weights' start and the held-out tenth
    std::uint32_t qa = 255, qb = 64, scale = 400;
    // Every update clips the values so that the quantized network fits its integers: feature weights and
    // biases times QA in int16 with room for an accumulator of 32 inputs, output weights times QB.
    float featureClip = 1.98f;
    float outputClip = 1.98f;
};

struct TrainData {
    std::vector<DataRecord> records;
    std::vector<std::uint32_t> training;  // indices into records
    std::vector<std::uint32_t> heldOut;
};

// The records split: a tenth of them held out, chosen by the seed in runs of consecutive records (up to 256),
// so that positions of one game fall mostly on one side.
TrainData splitTrainData(std::vector<DataRecord> records, std::uint64_t seed);
// Count and FNV-1a of every record, so a checkpoint is resumed on the data it was made with.
std::uint64_t dataFingerprint(const std::vector<DataRecord>& records);

struct TrainState {
    TrainSettings settings;
    FloatNet net;
    std::vector<float> m, v;  // Adam's moments, one per value of the network
    std::uint64_t step = 0;   // updates made
    int epoch = 0;            // epochs done
    std::uint64_t dataCount = 0, dataHash = 0;
};

// A network with its start values drawn from the seed, and zero moments.
TrainState startTraining(const TrainSettings& settings, const TrainData& data);

// The learning rate of batch `batch` (from 0) of epoch `epoch` (from 0).
double learningRate(const TrainSettings& settings, int epoch, std::size_t batch, std::size_t batchesPerEpoch);

// Mean squared errors over the positions `indices` of `records`: against the training target, and against
// its two ends (the score alone, lambda 0; the result alone, lambda 1), which compare runs of any lambda.
// `scaledResult` is the error against the result of sigmoid(scale * output) at the best scale: how well
// the output orders positions by their outcome, whatever its scale.
struct LossFigures {
    double blend = 0, score = 0, result = 0;
    double scaledResult = 0, scale = 1;
};
LossFigures lossFigures(const FloatNet& net, const TrainSettings& settings, const std::vector<DataRecord>& records,
                        const std::vector<std::uint32_t>& indices, int threads);
double meanLoss(const FloatNet& net, const TrainSettings& settings, const std::vector<DataRecord>& records,
                const std::vector<std::uint32_t>& indices, int threads);

// The mean loss over the positions `indices` and its gradient with respect to every value of the network,
// on one thread (the gradient of the batches trainEpoch takes).
double lossGradient(const FloatNet& net, const TrainSettings& settings, const std::vector<DataRecord>& records,
                    const std::vector<std::uint32_t>& indices, std::vector<float>& gradient);

struct EpochProgress {
    std::size_t done, total;  // positions of this epoch
};

// One more epoch over the training positions, in an order drawn from the seed and the epoch's number.
// Returns the mean training loss over the epoch; `progress` (if set) hears from one thread now and then.
double trainEpoch(TrainState& state, const TrainData& data, const std::function<void(const EpochProgress&)>& progress);

// The whole state, bit for bit, so a resumed run goes on as if it had never stopped.
bool saveCheckpoint(const std::string& path, const TrainState& state, std::string& error);
bool loadCheckpoint(const std::string& path, TrainState& state, std::string& error);

std::string activationName(Activation activation);
std::string scheduleText(const TrainSettings& settings);
