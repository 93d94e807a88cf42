// vyr-tune: fits the evaluation's named weights to game results (see tuner.h).
//
//   vyr-tune --data FILE [--out PREFIX] [--threads N] [--passes N] [--seed S] [--weights NAME,NAME,...]
//
// Prints the data's size, the scale K, and for each pass the training and held-out errors; writes the tuned
// personality to PREFIX.ini (a personality file) and PREFIX.inc (the C++ initializer). All the weights of
// personalityWeights() are tuned unless --weights names some. The same data and seed give the same result.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "tuner.h"

namespace {

struct Options {
    std::string data;
    std::string out = "tuned";
    int threads = 0;
    int passes = 100;
    std::uint64_t seed = 1;
    std::string weights;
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
        else return false;
    }
    return argc % 2 == 1 && !o.data.empty() && o.threads >= 0 && o.threads <= 256 && o.passes >= 0;
}

bool chooseWeights(const std::string& names, std::vector<const PersonalityWeight*>& chosen) {
    for (const PersonalityWeight& weight : personalityWeights()) {
        if (names.empty() || ("," + names + ",").find("," + std::string(weight.name) + ",") != std::string::npos)
            chosen.push_back(&weight);
    }
    return !chosen.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<const PersonalityWeight*> weights;
    if (!parseArguments(argc, argv, o) || !chooseWeights(o.weights, weights)) {
        std::fprintf(stderr, "usage: vyr-tune --data FILE [--out PREFIX] [--threads 1-256] [--passes N] [--seed S] "
                             "[--weights NAME,...]\n");
        return 2;
    }
    const int threads = o.threads > 0 ? o.threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    initTables();
    personality = defaultPersonality;

    std::size_t skipped = 0;
    TuneData data = splitHeldOut(readTuneFile(o.data, skipped), o.seed);
    if (data.training.empty()) {
        std::fprintf(stderr, "vyr-tune: no positions with a result in %s\n", o.data.c_str());
        return 2;
    }
    std::printf("positions: %zu training, %zu held out, %zu lines skipped; %zu weights, %d threads\n",
                data.training.size(), data.heldOut.size(), skipped, weights.size(), threads);
    std::printf("held-out positions whose colour-flipped twin evaluates differently: %zu\n",
                asymmetricPositions(data.heldOut));
    const double k = fitScale(data.training, threads);
    std::printf("K = %.4f\n", k);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    tuneWeights(data, k, weights, threads, o.passes, [&](const TunePass& pass) {
        const auto now = std::chrono::steady_clock::now();
        std::printf("pass %3d  training %.6f  held out %.6f  changed %2d  %.0f s (%.0f s in all)\n", pass.pass,
                    pass.trainingError, pass.heldOutError, pass.changed,
                    std::chrono::duration<double>(now - last).count(), std::chrono::duration<double>(now - start).count());
        std::fflush(stdout);
        last = now;
    });

    {
        std::ofstream ini(o.out + ".ini");
        writePersonality(ini, personality);
        std::ofstream source(o.out + ".inc");
        source << personalitySource(personality, "tunedPersonality");
        if (!ini || !source) {
            std::fprintf(stderr, "vyr-tune: cannot write %s.ini or %s.inc\n", o.out.c_str(), o.out.c_str());
            return 3;
        }
    }
    for (const PersonalityWeight* weight : weights)
        std::printf("%-22s %5d (was %d)\n", weight->name, personality.*(weight->field), defaultPersonality.*(weight->field));
    return 0;
}
