// vyr-datagen: labelled positions for tuning the evaluation, from self-play at a fixed node count.
//
//   vyr-datagen --out FILE [--games N] [--nodes N] [--seed S] [--workers W] [--openings FILE]
//
// Game g starts from opening gameSeed(S, g) % openings and plays its random plies from the same seed, so the
// file depends on the arguments alone, not on the number of workers (one process per core by default). Each
// line is `<fen> c9 "<result>";`. Progress (games, positions, rate, time left) goes to standard error.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "datagen.h"

namespace {

struct Progress {
    std::atomic<std::uint64_t> games;
    std::atomic<std::uint64_t> positions;
};

struct Options {
    std::string out;
    std::string openings = VYR_OPENINGS_FILE;
    std::uint64_t games = 1000;
    std::uint64_t seed = 1;
    int workers = 0;
    DatagenSettings settings;
};

bool parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        char* end = nullptr;
        const unsigned long long number = std::strtoull(value, &end, 10);
        const bool numeric = *value != '\0' && *end == '\0';
        if (name == "--out") o.out = value;
        else if (name == "--openings") o.openings = value;
        else if (name == "--games" && numeric && number > 0) o.games = number;
        else if (name == "--nodes" && numeric && number >= 100) o.settings.nodes = number;
        else if (name == "--seed" && numeric) o.seed = number;
        else if (name == "--workers" && numeric && number >= 1 && number <= 256) o.workers = static_cast<int>(number);
        else return false;
    }
    return !o.out.empty();
}

std::vector<std::string> readOpenings(const std::string& path) {
    std::vector<std::string> openings;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') openings.push_back(line);
    }
    return openings;
}

// A worker plays games worker, worker + W, ... and writes `game<TAB>line` to its part file.
void runWorker(const Options& o, const std::vector<std::string>& openings, int worker, int workers,
               Progress& progress) {
    std::FILE* discard = std::freopen("/dev/null", "w", stdout);  // the searches' thinking lines
    (void)discard;
    prepareDatagen();
    std::FILE* part = std::fopen((o.out + ".part" + std::to_string(worker)).c_str(), "w");
    if (part == nullptr) std::_Exit(3);
    for (std::uint64_t g = static_cast<std::uint64_t>(worker); g < o.games; g += static_cast<std::uint64_t>(workers)) {
        const std::uint64_t seed = gameSeed(o.seed, g);
        const DataGame game = playDataGame(openings[seed % openings.size()], seed, o.settings);
        for (const std::string& fen : game.fens)
            std::fprintf(part, "%llu\t%s\n", static_cast<unsigned long long>(g), dataLine(fen, game.result).c_str());
        progress.positions += game.fens.size();
        progress.games += 1;
    }
    std::_Exit(std::fclose(part) == 0 ? 0 : 3);
}

// The parts in game order (a game's positions keep their order), then the parts removed.
bool mergeParts(const Options& o, int workers) {
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    for (int w = 0; w < workers; ++w) {
        const std::string name = o.out + ".part" + std::to_string(w);
        std::ifstream in(name);
        for (std::string line; std::getline(in, line);) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) return false;
            lines.emplace_back(std::strtoull(line.c_str(), nullptr, 10), line.substr(tab + 1));
        }
        std::remove(name.c_str());
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ofstream out(o.out);
    for (const auto& entry : lines) out << entry.second << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArguments(argc, argv, o)) {
        std::fprintf(stderr, "usage: vyr-datagen --out FILE [--games N] [--nodes N>=100] [--seed S] "
                             "[--workers 1-256] [--openings FILE]\n");
        return 2;
    }
    const std::vector<std::string> openings = readOpenings(o.openings);
    if (openings.empty()) {
        std::fprintf(stderr, "vyr-datagen: no openings in %s\n", o.openings.c_str());
        return 2;
    }
    const int workers = o.workers > 0 ? o.workers : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    void* shared = mmap(nullptr, sizeof(Progress) * static_cast<std::size_t>(workers), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("vyr-datagen: mmap");
        return 3;
    }
    auto* progress = new (shared) Progress[static_cast<std::size_t>(workers)]{};
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("vyr-datagen: fork");
            return 3;
        }
        if (pid == 0) runWorker(o, openings, w, workers, progress[w]);
        children.push_back(pid);
    }

    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    for (std::size_t running = children.size(); running > 0;) {
        for (pid_t& pid : children) {
            int status = 0;
            if (pid <= 0 || waitpid(pid, &status, WNOHANG) == 0) continue;
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            pid = -1;
            --running;
        }
        std::uint64_t games = 0;
        std::uint64_t positions = 0;
        for (int w = 0; w < workers; ++w) {
            games += progress[w].games.load();
            positions += progress[w].positions.load();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? static_cast<double>(games) / seconds : 0;
        const double left = rate > 0 ? static_cast<double>(o.games - games) / rate : 0;
        std::fprintf(stderr, "\rgames %llu/%llu  positions %llu  %.1f games/s  %.0f positions/s  %.0f s left   ",
                     static_cast<unsigned long long>(games), static_cast<unsigned long long>(o.games),
                     static_cast<unsigned long long>(positions), rate, seconds > 0 ? static_cast<double>(positions) / seconds : 0,
                     left);
        if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::fprintf(stderr, "\n");
    if (failed || !mergeParts(o, workers)) {
        std::fprintf(stderr, "vyr-datagen: a worker failed; %s is not complete\n", o.out.c_str());
        return 3;
    }
    return 0;
}
