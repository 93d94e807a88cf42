// vyr-train: fits the evaluation network to scored positions (see nnue_trainer.h), and evaluates FENs with a
// network file by the format's integer formula.
//
//   vyr-train --data FILE[,FILE...] --out PREFIX [--hidden H] [--activation crelu|screlu] [--lambda L]
//             [--lr R] [--schedule cosine|step] [--lr-end R] [--step-every N] [--gamma G] [--warmup BATCHES]
//             [--epochs N] [--batch N] [--threads N] [--seed S]
//   vyr-train --data FILE[,FILE...] --out PREFIX --resume PREFIX.ckpt [--epochs N] [--threads N]
//   vyr-train eval NET [FEN...]          (FENs from standard input when none are given)
//
// After every epoch it writes PREFIX-epochN.nnue and PREFIX.nnue (the network file), PREFIX.ckpt (the whole
// state, for --resume) and a line of PREFIX.txt (the run's note); each epoch's figures go to standard
// output, progress within an epoch to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "data_record.h"
#include "nnue_net.h"
#include "nnue_trainer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: vyr-train --data FILE[,FILE...] --out PREFIX [--hidden 32-2048] [--activation crelu|screlu]\n"
                 "                 [--lambda 0-1] [--lr R] [--schedule cosine|step] [--lr-end R] [--step-every N]\n"
                 "                 [--gamma G] [--warmup BATCHES] [--epochs N] [--batch N] [--threads N] [--seed S]\n"
                 "                 [--resume CHECKPOINT]\n"
                 "       vyr-train eval NET [FEN...]\n");
    return 2;
}

struct Options {
    std::vector<std::string> data;
    std::string out;
    std::string resume;
    TrainSettings settings;
    bool epochsGiven = false, threadsGiven = false, otherGiven = false;
};

bool parseNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

bool parseArguments(int argc, char** argv, Options& o) {
    TrainSettings& s = o.settings;
    s.threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[i + 1];
        double x = 0;
        bool ok = true;
        if (name == "--data") {
            std::string list = value;
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start) o.data.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (name == "--out") o.out = value;
        else if (name == "--resume") o.resume = value;
        else if (name == "--epochs") {
            ok = parseNumber(value, 1, 100000, x);
            s.epochs = static_cast<int>(x);
            o.epochsGiven = true;
        } else if (name == "--threads") {
            ok = parseNumber(value, 1, 256, x);
            s.threads = static_cast<int>(x);
            o.threadsGiven = true;
        } else {
            o.otherGiven = true;
            if (name == "--hidden") {
                ok = parseNumber(value, NetMinHidden, NetMaxHidden, x) && static_cast<int>(x) % 32 == 0 && x == static_cast<int>(x);
                s.hidden = static_cast<int>(x);
            } else if (name == "--activation") {
                ok = std::string(value) == "crelu" || std::string(value) == "screlu";
                s.activation = std::string(value) == "screlu" ? Activation::SCReLU : Activation::CReLU;
            } else if (name == "--schedule") {
                ok = std::string(value) == "cosine" || std::string(value) == "step";
                s.schedule = std::string(value) == "step" ? Schedule::Step : Schedule::Cosine;
            } else if (name == "--lambda") ok = parseNumber(value, 0, 1, s.lambda);
            else if (name == "--lr") ok = parseNumber(value, 1e-9, 10, s.lr);
            else if (name == "--lr-end") ok = parseNumber(value, 0, 10, s.lrEnd);
            else if (name == "--gamma") ok = parseNumber(value, 1e-6, 1, s.gamma);
            else if (name == "--step-every") {
                ok = parseNumber(value, 1, 100000, x);
                s.stepEvery = static_cast<int>(x);
            } else if (name == "--warmup") {
                ok = parseNumber(value, 0, 1e9, x);
                s.warmupBatches = static_cast<int>(x);
            } else if (name == "--batch") {
                ok = parseNumber(value, 1, 1 << 24, x);
                s.batch = static_cast<int>(x);
            } else if (name == "--seed") {
                char* end = nullptr;
                s.seed = std::strtoull(value, &end, 10);
                ok = *value >= '0' && *value <= '9' && *end == '\0';
            } else return false;
        }
        if (!ok) {
            std::fprintf(stderr, "vyr-train: bad value for %s: %s\n", name.c_str(), value);
            return false;
        }
    }
    return !o.data.empty() && !o.out.empty();
}

std::string settingsText(const TrainSettings& s) {
    char text[400];
    std::snprintf(text, sizeof text, "768->%dx2->1 %s, lambda %g, %s, batch %d, seed %llu, %d threads", s.hidden,
                  activationName(s.activation).c_str(), s.lambda, scheduleText(s).c_str(), s.batch,
                  static_cast<unsigned long long>(s.seed), s.threads);
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The network file of the current values, with a word when an int32 output sum could overflow.
bool writeNetwork(const TrainState& state, const std::string& path) {
    const TrainSettings& s = state.settings;
    int saturated = 0;
    const QuantNet quant = quantize(state.net, s.qa, s.qb, s.scale, &saturated);
    std::string error;
    if (!writeNetFile(path, quant, error)) {
        std::fprintf(stderr, "vyr-train: %s\n", error.c_str());
        return false;
    }
    if (saturated > 0) std::printf("  %s: %d values saturated in quantization\n", path.c_str(), saturated);
    return true;
}

int train(Options& o) {
    std::vector<DataRecord> records;
    for (const std::string& path : o.data) {
        std::string error;
        if (!readRecordFile(path, records, error)) {
            std::fprintf(stderr, "vyr-train: %s\n", error.c_str());
            return 3;
        }
    }
    if (records.size() < 10) {
        std::fprintf(stderr, "vyr-train: %zu positions are too few\n", records.size());
        return 2;
    }
    TrainState state;
    if (!o.resume.empty()) {
        std::string error;
        if (o.otherGiven) {
            std::fprintf(stderr, "vyr-train: with --resume the settings come from the checkpoint; only --epochs "
                                 "and --threads may be given\n");
            return 2;
        }
        if (!loadCheckpoint(o.resume, state, error)) {
            std::fprintf(stderr, "vyr-train: %s\n", error.c_str());
            return 3;
        }
        if (state.dataCount != records.size() || state.dataHash != dataFingerprint(records)) {
            std::fprintf(stderr, "vyr-train: the checkpoint was made on other data (%llu positions)\n",
                         static_cast<unsigned long long>(state.dataCount));
            return 2;
        }
        if (o.epochsGiven) state.settings.epochs = o.settings.epochs;
        if (o.threadsGiven && o.settings.threads != state.settings.threads) {
            std::printf("note: %d threads instead of the checkpoint's %d: the sums are rounded otherwise, so the "
                        "values drift from an unbroken run's\n", o.settings.threads, state.settings.threads);
            state.settings.threads = o.settings.threads;
        }
    }
    const TrainData data = splitTrainData(std::move(records), o.resume.empty() ? o.settings.seed : state.settings.seed);
    if (o.resume.empty()) state = startTraining(o.settings, data);
    const TrainSettings& s = state.settings;

    std::string files;
    for (const std::string& path : o.data) files += (files.empty() ? "" : ",") + path;
    std::printf("data: %zu positions (%zu training, %zu held out) from %s\n", data.records.size(), data.training.size(),
                data.heldOut.size(), files.c_str());
    std::printf("net: %s\n", settingsText(s).c_str());
    const LossFigures startLoss = lossFigures(state.net, s, data.records, data.heldOut, s.threads);
    std::printf("epoch %d: held-out %.6f (score %.6f, result %.6f, scaled %.6f at %.3f)\n", state.epoch,
                startLoss.blend, startLoss.score, startLoss.result, startLoss.scaledResult, startLoss.scale);
    std::fflush(stdout);
    std::ofstream note(o.out + ".txt", o.resume.empty() ? std::ios::trunc : std::ios::app);
    if (o.resume.empty()) note << "data: " << files << " (" << data.records.size() << " positions, " << data.heldOut.size()
                               << " held out by seed " << s.seed << ")\nnet: " << settingsText(s) << "\n";
    else note << "resumed from " << o.resume << " at epoch " << state.epoch << "\n";

    const auto start = std::chrono::steady_clock::now();
    const int firstEpoch = state.epoch;
    while (state.epoch < s.epochs) {
        const auto epochStart = std::chrono::steady_clock::now();
        auto lastReport = epochStart;
        const int epoch = state.epoch + 1;
        const auto progress = [&](const EpochProgress& p) {
            const auto now = std::chrono::steady_clock::now();
            if (p.done != p.total && now - lastReport < std::chrono::seconds(2)) return;
            lastReport = now;
            const double seconds = secondsSince(epochStart);
            const double rate = seconds > 0 ? static_cast<double>(p.done) / seconds : 0;
            std::fprintf(stderr, "\repoch %d: %zu/%zu positions  %.0f positions/s  %.0f s left in the epoch   ", epoch,
                         p.done, p.total, rate, rate > 0 ? static_cast<double>(p.total - p.done) / rate : 0.0);
            if (p.done == p.total) std::fputc('\n', stderr);
        };
        const std::size_t batches = (data.training.size() + static_cast<std::size_t>(s.batch) - 1) / static_cast<std::size_t>(s.batch);
        const double rate = learningRate(s, state.epoch, 0, batches);
        const double trainingLoss = trainEpoch(state, data, progress);
        const double seconds = secondsSince(epochStart);
        const LossFigures heldOut = lossFigures(state.net, s, data.records, data.heldOut, s.threads);
        const double all = secondsSince(start);
        const double left = all / (state.epoch - firstEpoch) * (s.epochs - state.epoch);
        char line[400];
        std::snprintf(line, sizeof line,
                      "epoch %d/%d  lr %.6f  training %.6f  held-out %.6f (score %.6f, result %.6f, scaled %.6f at "
                      "%.3f)  %.0f positions/s  %.1f s (%.0f s in all, %.0f s left)",
                      state.epoch, s.epochs, rate, trainingLoss, heldOut.blend, heldOut.score, heldOut.result,
                      heldOut.scaledResult, heldOut.scale,
                      static_cast<double>(data.training.size()) / seconds, seconds, all, left);
        std::printf("%s\n", line);
        std::fflush(stdout);
        note << line << "\n";
        note.flush();

        std::string error;
        if (!writeNetwork(state, o.out + "-epoch" + std::to_string(state.epoch) + ".nnue") ||
            !writeNetwork(state, o.out + ".nnue"))
            return 3;
        if (!saveCheckpoint(o.out + ".ckpt", state, error)) {
            std::fprintf(stderr, "vyr-train: %s\n", error.c_str());
            return 3;
        }
    }
    const QuantNet quant = quantize(state.net, s.qa, s.qb, s.scale);
    const std::int64_t worst = worstOutputSum(quant);
    std::printf("wrote %s.nnue; the largest output sum any position could give is %lld (%s 32 bits)\n", o.out.c_str(),
                static_cast<long long>(worst), worst <= 2147483647 ? "within" : "beyond");
    return 0;
}

int evaluate(int argc, char** argv) {
    if (argc < 3) return usage();
    QuantNet net;
    std::string error;
    if (!readNetFile(argv[2], net, error)) {
        std::fprintf(stderr, "vyr-train: %s\n", error.c_str());
        return 3;
    }
    std::vector<std::string> fens(argv + 3, argv + argc);
    if (fens.empty())
        for (std::string line; std::getline(std::cin, line);)
            if (line.find_first_not_of(" \t\r") != std::string::npos) fens.push_back(line);
    int status = 0;
    for (const std::string& fen : fens) {
        DataPosition position;
        if (!parseDataFen(fen, position, error)) {
            std::fprintf(stderr, "vyr-train: %s: %s\n", fen.c_str(), error.c_str());
            status = 1;
            continue;
        }
        std::int64_t sum = 0;
        const int eval = quantEval(net, position, &sum);
        std::printf("%d %s%s\n", eval, fen.c_str(),
                    sum > 2147483647 || sum < -2147483647 ? "  (output sum beyond 32 bits)" : "");
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "eval") return evaluate(argc, argv);
    Options o;
    if (!parseArguments(argc, argv, o)) return usage();
    return train(o);
}
