// SPDX-License-Identifier: GPL-3.0-or-later
// vyr-tune: fits the evaluation's named weights to game results (see tuner.h).
//
//   vyr-tune --data FILE [--out PREFIX] [--threads N] [--passes N] [--seed S] [--start default|classic]
//            [--weights NAME,NAME,...]
//
// Prints the data's size, the scale K, and for each pass the training and held-out errors, with progress
// on stderr within a pass; writes the tuned personality to PREFIX.ini (a personality file) and the whole
// set to PREFIX.h, the engine's eval/tuned.h. Every personality weight and every value of the evaluation's
// parameter table is tuned unless --weights names some (a table's name takes all its values). It starts
// from the default engine's numbers, or the classic engine's. The same data and seed give the same result.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "eval/tuned.h"
#include "tuner.h"

namespace {

struct Options {
    std::string data;
    std::string out = "tuned";
    int threads = 0;
    int passes = 100;
    std::uint64_t seed = 1;
    std::string weights;
    std::string start = "default";
};

bool parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--data") o.data = value;
        else if (name == "--out") o.out = value;
        else if (name == "--threads") o.threads = std::atoi(value);
        else if (name == "--passes") o.passes = std::atoi(value);
        else if (name == "--seed") o.seed = std::strtoull(value, nullptr, 10);
        else if (name == "--weights") o.weights = value;
        else if (name == "--start") o.start = value;
        else return false;
    }
    return argc % 2 == 1 && !o.data.empty() && o.threads >= 0 && o.threads <= 256 && o.passes >= 0 &&
           (o.start == "default" || o.start == "classic");
}

// A name chooses the parameter of that name, or every value of a table: "passedValue" takes passedValue[0..7].
bool chooseParams(const std::string& names, std::vector<TuneParam>& chosen) {
    for (const TuneParam& param : tunableParams()) {
        const std::string table = param.name.substr(0, param.name.find('['));
        const std::string list = "," + names + ",";
        if (names.empty() || list.find("," + param.name + ",") != std::string::npos ||
            list.find("," + table + ",") != std::string::npos)
            chosen.push_back(param);
    }
    return !chosen.empty();
}

// PREFIX.ini and PREFIX.h with the values in force.
bool writeResults(const std::string& prefix) {
    std::ofstream ini(prefix + ".ini");
    writePersonality(ini, personality);
    std::ofstream source(prefix + ".h");
    source << tunedHeaderSource(personality, evalParams);
    if (ini && source) return true;
    std::fprintf(stderr, "vyr-tune: cannot write %s.ini or %s.h\n", prefix.c_str(), prefix.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<TuneParam> params;
    if (!parseArguments(argc, argv, o) || !chooseParams(o.weights, params)) {
        std::fprintf(stderr, "usage: vyr-tune --data FILE [--out PREFIX] [--threads 1-256] [--passes N] [--seed S] "
                             "[--start default|classic] [--weights NAME,...]\n");
        return 2;
    }
    const int threads = o.threads > 0 ? o.threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    initTables();
    const bool classic = o.start == "classic";
    personality = classic ? classicPersonality : defaultPersonality;
    useEvalParams(classic ? classicEvalParams : defaultEvalParams);
    std::vector<std::int32_t> startValues;
    for (const TuneParam& param : params) startValues.push_back(*param.value);

    std::size_t skipped = 0;
    TuneData data = splitHeldOut(readTuneFile(o.data, skipped), o.seed);
    if (data.training.empty()) {
        std::fprintf(stderr, "vyr-tune: no positions with a result in %s\n", o.data.c_str());
        return 2;
    }
    std::printf("positions: %zu training, %zu held out, %zu lines skipped; %zu parameters, %d threads\n",
                data.training.size(), data.heldOut.size(), skipped, params.size(), threads);
    std::printf("held-out positions whose colour-flipped twin evaluates differently: %zu\n",
                asymmetricPositions(data.heldOut));
    const double k = fitScale(data.training, threads);
    std::printf("K = %.4f\n", k);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    auto lastProgress = start;
    const auto progress = [&](int pass, std::size_t done, std::size_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (done != total && now - lastProgress < std::chrono::seconds(10)) return;
        lastProgress = now;
        const double seconds = std::chrono::duration<double>(now - last).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        std::fprintf(stderr, "\rpass %d: %zu/%zu parameters  %.2f/s  %.0f s left in the pass   ", pass, done, total,
                     rate, rate > 0 ? static_cast<double>(total - done) / rate : 0.0);
        if (done == total) std::fputc('\n', stderr);
    };
    tuneWeights(data, k, params, threads, o.passes, [&](const TunePass& pass) {
        const auto now = std::chrono::steady_clock::now();
        std::printf("pass %3d  training %.6f  held out %.6f  changed %2d  %.0f s (%.0f s in all)\n", pass.pass,
                    pass.trainingError, pass.heldOutError, pass.changed,
                    std::chrono::duration<double>(now - last).count(), std::chrono::duration<double>(now - start).count());
        std::fflush(stdout);
        last = now;
        // Each pass's values are kept, so a run stopped early leaves the last pass's.
        if (pass.pass > 0) writeResults(o.out);
    }, progress);

    if (!writeResults(o.out)) return 3;
    int changed = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (*params[i].value == startValues[i]) continue;
        std::printf("%-22s %5d (was %d)\n", params[i].name.c_str(), *params[i].value, startValues[i]);
        changed += 1;
    }
    std::printf("%d of %zu parameters changed\n", changed, params.size());
    return 0;
}
