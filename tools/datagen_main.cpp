// vyr-datagen: scored positions from self-play, for training the evaluation (see datagen.h and README).
//
//   vyr-datagen --out FILE [--games N] [--seed S] [--workers W] [--openings FILE] [--format bin|text|epd]
//               [--nodes N] [--hard-nodes N] [--random-plies A[-B]] [--skip-plies N] [--win-score S]
//               [--win-plies N] [--draw-score S] [--draw-plies N] [--draw-after PLY] [--max-plies N]
//               [--score-bound S] [--qsearch-filter on|off]
//
// Game g starts from opening gameSeed(S, g) % openings and plays its random plies from the same seed, so a
// game depends on the arguments alone. Worker w (a process: the engine's state is global) plays games
// F + w, F + w + W, ... from the first game F still to play; this process writes each whole game in game order and flushes, so FILE is the same on one
// worker or many. FILE.games holds the settings and a line per game written; when FILE exists the program
// goes on from the game after the last one written (FILE is cut back to that game's end if a stop left
// part of one), up to --games in all, so a stopped run resumes and a finished one grows by raising --games.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "data_record.h"
#include "eval/eval.h"
#include "datagen.h"

namespace {

struct Options {
    std::string out;
    std::string openings = VYR_OPENINGS_FILE;
    std::string format = "bin";
    std::uint64_t games = 1000;
    std::uint64_t seed = 1;
    int workers = 0;
    std::string network;  // a network file the engine evaluates with; empty: the default evaluation
    DatagenSettings settings;
    bool hardNodesGiven = false;
};

bool parseArguments(int argc, char** argv, Options& o) {
    DatagenSettings& s = o.settings;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        char* end = nullptr;
        const unsigned long long number = std::strtoull(value, &end, 10);
        const bool numeric = *value >= '0' && *value <= '9' && *end == '\0';
        const int small = numeric && number <= 100000 ? static_cast<int>(number) : -1;
        if (name == "--out") o.out = value;
        else if (name == "--openings") o.openings = value;
        else if (name == "--format" && (std::strcmp(value, "bin") == 0 || std::strcmp(value, "text") == 0 ||
                                         std::strcmp(value, "epd") == 0))
            o.format = value;
        else if (name == "--games" && numeric && number > 0) o.games = number;
        else if (name == "--seed" && numeric) o.seed = number;
        else if (name == "--workers" && numeric && number >= 1 && number <= 256) o.workers = static_cast<int>(number);
        else if (name == "--network") o.network = value;
        else if (name == "--nodes" && numeric && number >= 100) s.nodes = number;
        else if (name == "--hard-nodes" && numeric && number >= 100) {
            s.hardNodes = number;
            o.hardNodesGiven = true;
        } else if (name == "--random-plies") {
            int low = -1, high = -1;
            char extra = 0;
            const int read = std::sscanf(value, "%d-%d%c", &low, &high, &extra);
            if (read == 1) high = low;
            if ((read != 1 && read != 2) || low < 0 || high < low || high > 1000) return false;
            s.randomMin = low;
            s.randomMax = high;
        } else if (name == "--skip-plies" && small >= 0) s.skipPlies = small;
        else if (name == "--win-score" && small > 0) s.winScore = small;
        else if (name == "--win-plies" && small >= 0) s.winPlies = small;
        else if (name == "--draw-score" && small >= 0) s.drawScore = small;
        else if (name == "--draw-plies" && small >= 0) s.drawPlies = small;
        else if (name == "--draw-after" && small >= 0) s.drawAfter = small;
        else if (name == "--max-plies" && small > 0) s.maxPlies = small;
        else if (name == "--score-bound" && small > 0) s.scoreBound = small;
        else if (name == "--qsearch-filter" && (std::strcmp(value, "on") == 0 || std::strcmp(value, "off") == 0))
            s.quiescenceFilter = std::strcmp(value, "on") == 0;
        else return false;
    }
    if (!o.hardNodesGiven) s.hardNodes = 4 * s.nodes;
    return !o.out.empty() && s.hardNodes >= s.nodes;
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

// Everything a game's bytes depend on; a file is only continued under the same line.
std::string settingsLine(const Options& o, const std::vector<std::string>& openings) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string& line : openings)
        for (const char c : line + "\n") hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const DatagenSettings& s = o.settings;
    char text[512];
    std::snprintf(text, sizeof text,
                  "vyr-datagen 1 format=%s seed=%" PRIu64 " nodes=%" PRIu64 " hard-nodes=%" PRIu64
                  " random-plies=%d-%d skip-plies=%d win=%d/%d draw=%d/%d/%d max-plies=%d score-bound=%d"
                  " qsearch-filter=%s openings=%zu:%016" PRIx64,
                  o.format.c_str(), o.seed, s.nodes, s.hardNodes, s.randomMin, s.randomMax, s.skipPlies, s.winScore,
                  s.winPlies, s.drawScore, s.drawPlies, s.drawAfter, s.maxPlies, s.scoreBound,
                  s.quiescenceFilter ? "on" : "off", openings.size(), hash);
    // The network is part of what the games depend on: its description holds its checksum.
    return o.network.empty() ? std::string(text) : std::string(text) + " " + networkDescription();
}

// A game in the output's form.
std::string gameBytes(const DataGame& game, const std::string& format) {
    std::string bytes;
    const int result = std::strcmp(game.result, "1-0") == 0 ? 2 : std::strcmp(game.result, "0-1") == 0 ? 0 : 1;
    for (const KeptPosition& kept : game.positions) {
        if (format == "epd") {
            bytes += dataLine(kept.fen, game.result) + "\n";
            continue;
        }
        DataSample sample;
        std::string error;
        if (!parseDataFen(kept.fen, sample.position, error)) {
            std::fprintf(stderr, "vyr-datagen: position skipped (%s): %s\n", error.c_str(), kept.fen.c_str());
            continue;
        }
        sample.score = kept.score;
        sample.result = result;
        if (format == "text") {
            bytes += sampleLine(sample) + "\n";
        } else {
            const DataRecord record = packSample(sample);
            bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
        }
    }
    return bytes;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The engine evaluates with the network when one is named; false, with a message, for a file it refuses.
bool useNetwork(const Options& o) {
    if (o.network.empty()) return true;
    std::string why;
    if (!loadNetworkFile(o.network.c_str(), why)) {
        std::fprintf(stderr, "vyr-datagen: %s\n", why.c_str());
        return false;
    }
    setNetworkEnabled(true);
    return true;
}

// A worker's message per game: game index (8 bytes), positions (4), byte count (4), the bytes.
constexpr std::size_t MessageHead = 16;

[[noreturn]] void runWorker(const Options& o, const std::vector<std::string>& openings, std::uint64_t first,
                            int worker, int workers, int fd) {
    std::FILE* discard = std::freopen("/dev/null", "w", stdout);  // the searches' thinking lines
    (void)discard;
    prepareDatagen();
    useNetwork(o);
    std::uint64_t g = first + static_cast<std::uint64_t>(worker);
    for (; g < o.games; g += static_cast<std::uint64_t>(workers)) {
        const std::uint64_t seed = gameSeed(o.seed, g);
        const DataGame game = playDataGame(openings[seed % openings.size()], seed, o.settings);
        const std::string bytes = gameBytes(game, o.format);
        char head[MessageHead];
        const auto positions = static_cast<std::uint32_t>(game.positions.size());
        const auto size = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(head, &g, 8);
        std::memcpy(head + 8, &positions, 4);
        std::memcpy(head + 12, &size, 4);
        if (!writeAll(fd, head, MessageHead) || !writeAll(fd, bytes.data(), bytes.size())) std::_Exit(3);
    }
    std::_Exit(close(fd) == 0 ? 0 : 3);
}

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

// What FILE.games says of FILE: the games written and the bytes they fill.
struct Written {
    std::uint64_t games = 0, positions = 0, bytes = 0;
};

// Checks FILE against FILE.games and cuts off what a stop left of an unfinished game. False, with the
// message printed, when the two do not belong together.
bool continueFile(const Options& o, const std::string& settings, Written& done) {
    const std::string sidecar = o.out + ".games";
    const bool haveOut = std::filesystem::exists(o.out);
    if (!std::filesystem::exists(sidecar)) {
        if (!haveOut) return true;
        std::fprintf(stderr, "vyr-datagen: %s exists but %s does not: it is no file of this program to go on with; "
                             "choose another name\n", o.out.c_str(), sidecar.c_str());
        return false;
    }
    std::ifstream in(sidecar, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string::npos || text.substr(0, firstEnd) != settings) {
        std::fprintf(stderr, "vyr-datagen: %s was made with other settings:\n  %s\nthis run's:\n  %s\n", o.out.c_str(),
                     text.substr(0, std::min(firstEnd, text.size())).c_str(), settings.c_str());
        return false;
    }
    std::size_t at = firstEnd + 1;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        unsigned long long positions = 0, bytes = 0;
        if (std::sscanf(text.c_str() + at, "%llu %llu", &positions, &bytes) != 2) {
            std::fprintf(stderr, "vyr-datagen: %s: damaged line after game %" PRIu64 "\n", sidecar.c_str(), done.games);
            return false;
        }
        done.games += 1;
        done.positions += positions;
        done.bytes += bytes;
    }
    // A line cut short by a stop: its game is played again.
    if (at < text.size()) std::filesystem::resize_file(sidecar, at);
    const std::uint64_t size = haveOut ? std::filesystem::file_size(o.out) : 0;
    if (size < done.bytes) {
        std::fprintf(stderr, "vyr-datagen: %s holds %" PRIu64 " bytes, fewer than the %" PRIu64 " of its %" PRIu64
                             " games\n", o.out.c_str(), size, done.bytes, done.games);
        return false;
    }
    if (size > done.bytes) {
        std::fprintf(stderr, "vyr-datagen: %s: %" PRIu64 " bytes of an unfinished game cut off\n", o.out.c_str(),
                     size - done.bytes);
        std::filesystem::resize_file(o.out, done.bytes);
    }
    return true;
}

struct Pending {
    std::uint32_t positions;
    std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArguments(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: vyr-datagen --out FILE [--games N] [--seed S] [--workers 1-256] [--openings FILE] [--network FILE]\n"
                     "                   [--format bin|text|epd] [--nodes N>=100] [--hard-nodes N>=nodes]\n"
                     "                   [--random-plies A[-B]] [--skip-plies N] [--win-score S] [--win-plies N]\n"
                     "                   [--draw-score S] [--draw-plies N] [--draw-after PLY] [--max-plies N]\n"
                     "                   [--score-bound S] [--qsearch-filter on|off]\n");
        return 2;
    }
    const std::vector<std::string> openings = readOpenings(o.openings);
    if (openings.empty()) {
        std::fprintf(stderr, "vyr-datagen: no openings in %s\n", o.openings.c_str());
        return 2;
    }
    if (!useNetwork(o)) return 2;
    const std::string settings = settingsLine(o, openings);
    Written done;
    if (!continueFile(o, settings, done)) return 2;
    const Written before = done;
    if (done.games >= o.games) {
        std::fprintf(stderr, "%s already holds %" PRIu64 " games (%" PRIu64 " positions)\n", o.out.c_str(), done.games,
                     done.positions);
        return 0;
    }
    std::FILE* out = std::fopen(o.out.c_str(), "ab");
    const bool newSidecar = !std::filesystem::exists(o.out + ".games");
    std::FILE* sidecar = std::fopen((o.out + ".games").c_str(), "ab");
    if (out == nullptr || sidecar == nullptr) {
        std::fprintf(stderr, "vyr-datagen: cannot write %s or %s.games\n", o.out.c_str(), o.out.c_str());
        return 3;
    }
    if (newSidecar) std::fprintf(sidecar, "%s\n", settings.c_str());
    std::fflush(sidecar);

    const std::uint64_t left = o.games - done.games;
    int workers = o.workers > 0 ? o.workers : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    workers = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(workers), left));
    std::vector<pid_t> children;
    std::vector<int> fds;
    for (int w = 0; w < workers; ++w) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            std::perror("vyr-datagen: pipe");
            return 3;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("vyr-datagen: fork");
            return 3;
        }
        if (pid == 0) {
            close(pipeEnds[0]);
            for (const int fd : fds) close(fd);
            runWorker(o, openings, done.games, w, workers, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        children.push_back(pid);
        fds.push_back(pipeEnds[0]);
    }
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Games arrive in any order; each is written once all before it are.
    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start - std::chrono::seconds(10);
    std::map<std::uint64_t, Pending> waiting;
    std::vector<std::string> buffers(static_cast<std::size_t>(workers));
    std::vector<pollfd> polls;
    for (const int fd : fds) polls.push_back({fd, POLLIN, 0});
    bool ioFailed = false;
    for (std::size_t open = fds.size(); open > 0 && !stopRequested && !ioFailed;) {
        if (poll(polls.data(), polls.size(), 500) < 0 && errno != EINTR) break;
        for (std::size_t w = 0; w < polls.size(); ++w) {
            if (polls[w].fd < 0 || (polls[w].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char chunk[65536];
            const ssize_t got = read(polls[w].fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(polls[w].fd);
                polls[w].fd = -1;
                --open;
                continue;
            }
            std::string& buffer = buffers[w];
            buffer.append(chunk, static_cast<std::size_t>(got));
            while (buffer.size() >= MessageHead) {
                std::uint64_t game = 0;
                std::uint32_t positions = 0, size = 0;
                std::memcpy(&game, buffer.data(), 8);
                std::memcpy(&positions, buffer.data() + 8, 4);
                std::memcpy(&size, buffer.data() + 12, 4);
                if (buffer.size() < MessageHead + size) break;
                waiting[game] = {positions, buffer.substr(MessageHead, size)};
                buffer.erase(0, MessageHead + size);
            }
        }
        for (auto next = waiting.find(done.games); next != waiting.end(); next = waiting.find(done.games)) {
            const Pending& game = next->second;
            ioFailed = std::fwrite(game.bytes.data(), 1, game.bytes.size(), out) != game.bytes.size() ||
                       std::fflush(out) != 0;
            if (ioFailed) break;
            std::fprintf(sidecar, "%" PRIu32 " %zu\n", game.positions, game.bytes.size());
            ioFailed = std::fflush(sidecar) != 0;
            done.games += 1;
            done.positions += game.positions;
            done.bytes += game.bytes.size();
            waiting.erase(next);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport >= std::chrono::seconds(1) || open == 0) {
            lastReport = now;
            const double seconds = std::chrono::duration<double>(now - start).count();
            const double played = static_cast<double>(done.games - before.games);
            const double rate = seconds > 0 ? played / seconds : 0;
            std::fprintf(stderr, "\rgames %" PRIu64 "/%" PRIu64 "  positions %" PRIu64 "  %.1f games/s  %.0f positions/s"
                                 "  %.0f s left   ",
                         done.games, o.games, done.positions, rate,
                         seconds > 0 ? static_cast<double>(done.positions - before.positions) / seconds : 0.0,
                         rate > 0 ? static_cast<double>(o.games - done.games) / rate : 0.0);
        }
    }
    std::fputc('\n', stderr);
    bool failed = ioFailed;
    for (std::size_t w = 0; w < children.size(); ++w) {
        if (stopRequested || ioFailed) kill(children[w], SIGTERM);
        int status = 0;
        waitpid(children[w], &status, 0);
        failed = failed || (!stopRequested && (!WIFEXITED(status) || WEXITSTATUS(status) != 0));
    }
    for (const pollfd& p : polls)
        if (p.fd >= 0) close(p.fd);
    failed = std::fclose(out) != 0 || failed;
    failed = std::fclose(sidecar) != 0 || failed;
    std::fprintf(stderr, "%s: %" PRIu64 " games, %" PRIu64 " positions (this run: %" PRIu64 " games)\n", o.out.c_str(),
                 done.games, done.positions, done.games - before.games);
    if (stopRequested || failed || done.games < o.games) {
        std::fprintf(stderr, "vyr-datagen: %s; %s holds every game up to %" PRIu64 "; the same command goes on from there\n",
                     stopRequested ? "stopped" : "a worker or a write failed", o.out.c_str(), done.games);
        return stopRequested ? 130 : 3;
    }
    return 0;
}
