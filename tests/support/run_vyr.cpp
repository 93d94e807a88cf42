// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the vyr binary in a fresh temporary directory with a given standard input, collecting its standard
// output; a run that outlives its timeout is killed and reported with exit status -1.
#include "support/run_vyr.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

// The directory of the last run stays for inspection until the next run replaces it or the tests end.
static std::string lastDirectory;

static void removeLastDirectory() {
    if (lastDirectory.empty()) return;
    std::error_code ignored;
    fs::remove_all(lastDirectory, ignored);
    lastDirectory.clear();
}

namespace {
struct RemoveAtExit {
    ~RemoveAtExit() { removeLastDirectory(); }
} removeAtExit;
}  // namespace

static std::string makeRunDirectory() {
    removeLastDirectory();
    std::string pattern = (fs::temp_directory_path() / "vyr-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    lastDirectory = pattern;
    return pattern;
}

static void writeFiles(const std::string& directory, const std::vector<VyrFile>& files) {
    for (const VyrFile& file : files) {
        fs::path path = fs::path(directory) / file.path;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << file.contents;
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
}

// In the child: working directory, pipes on 0 and 1, then the binary. Never returns.
[[noreturn]] static void execVyr(const std::string& directory, const std::vector<std::string>& arguments,
                                 int inputRead, int outputWrite, std::uint64_t addressSpace = 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (addressSpace != 0) {
        const rlimit limit = {addressSpace, addressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    dup2(inputRead, 0);
    dup2(outputWrite, 1);
    close(inputRead);
    close(outputWrite);
    std::vector<char*> argv;
    std::string program = VYR_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), argv.data());
    _exit(127);
}

VyrRun runVyr(const std::vector<std::string>& arguments, const std::string& input,
              const std::vector<VyrFile>& files, int timeoutSeconds, std::uint64_t addressSpace) {
    return runVyrTimed(arguments, {{0, input}}, files, timeoutSeconds, addressSpace);
}

VyrRun runVyrTimed(const std::vector<std::string>& arguments, const std::vector<VyrInputStep>& steps,
                   const std::vector<VyrFile>& files, int timeoutSeconds, std::uint64_t addressSpace) {
    using Clock = std::chrono::steady_clock;
    VyrRun run;
    run.directory = makeRunDirectory();
    writeFiles(run.directory, files);

    // An engine that stops reading early must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) throw std::runtime_error("pipe failed");
    if (pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    const Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        execVyr(run.directory, arguments, toChild[0], fromChild[1], addressSpace);
    }
    close(toChild[0]);
    close(fromChild[1]);
    int inputFd = toChild[1];
    int outputFd = fromChild[0];
    fcntl(inputFd, F_SETFL, O_NONBLOCK);

    const auto sinceStart = [&start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    std::size_t step = 0;      // the piece being sent
    std::size_t written = 0;   // of its bytes
    const auto skipEmpty = [&] {
        while (step < steps.size() && written == steps[step].text.size() && steps[step].text.empty()) ++step;
    };
    skipEmpty();
    if (step == steps.size()) {
        close(inputFd);
        inputFd = -1;
    }
    auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    while (outputFd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // Input is offered only once its piece is due; until then the wait ends when it falls due.
        long long wait = left.count();
        const bool due = inputFd >= 0 && sinceStart() >= steps[step].afterMs;
        if (inputFd >= 0 && !due) wait = std::min<long long>(wait, steps[step].afterMs - sinceStart());
        pollfd fds[2] = {{outputFd, POLLIN, 0}, {inputFd, POLLOUT, 0}};
        int count = poll(fds, due ? 2 : 1, static_cast<int>(std::max<long long>(wait, 0)));
        if (count < 0 && errno != EINTR) break;
        if (count <= 0) continue;
        if (fds[0].revents != 0) {
            char buffer[4096];
            ssize_t got = read(outputFd, buffer, sizeof buffer);
            if (got > 0) {
                for (ssize_t k = 0; k < got; ++k)
                    if (buffer[k] == '\n') run.lineTimes.push_back(sinceStart());
                run.output.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(outputFd);
                outputFd = -1;
            }
        }
        if (due && fds[1].revents != 0) {
            const std::string& text = steps[step].text;
            bool stopped = (fds[1].revents & POLLOUT) == 0;  // the engine closed its input
            if (!stopped) {
                ssize_t sent = write(inputFd, text.data() + written, text.size() - written);
                if (sent > 0) written += static_cast<std::size_t>(sent);
                stopped = sent < 0 && errno != EAGAIN && errno != EINTR;
            }
            if (!stopped && written == text.size()) {
                ++step;
                written = 0;
                skipEmpty();
            }
            if (stopped || step == steps.size()) {
                close(inputFd);  // all given, or nobody reads any more: end of input
                inputFd = -1;
            }
        }
    }
    if (inputFd >= 0) close(inputFd);
    if (outputFd >= 0) close(outputFd);

    int status = 0;
    if (timedOut) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
    }
    // Output closed: the engine is ending. Wait for it, within what is left of the timeout.
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;
        }
        usleep(1000);
    }
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

std::string readRunFile(const VyrRun& run, const std::string& path, bool* exists) {
    std::ifstream in(fs::path(run.directory) / path, std::ios::binary);
    if (exists != nullptr) *exists = in.is_open();
    if (!in.is_open()) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

VyrSession::VyrSession(const std::vector<std::string>& arguments, const std::vector<VyrFile>& files) {
    run_.directory = makeRunDirectory();
    writeFiles(run_.directory, files);
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        execVyr(run_.directory, arguments, toChild[0], fromChild[1]);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

VyrSession::~VyrSession() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void VyrSession::send(const std::string& text) {
    std::size_t written = 0;
    while (input_ >= 0 && written < text.size()) {
        const ssize_t sent = write(input_, text.data() + written, text.size() - written);
        if (sent > 0) written += static_cast<std::size_t>(sent);
        else if (errno != EINTR) break;  // the engine has stopped reading
    }
}

bool VyrSession::readMore(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (output_ < 0 || left.count() <= 0) return false;
    pollfd fds = {output_, POLLIN, 0};
    if (poll(&fds, 1, static_cast<int>(left.count())) <= 0) return true;  // the deadline decides next time
    char buffer[4096];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got > 0) {
        run_.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
        close(output_);
        output_ = -1;
    }
    return true;
}

bool VyrSession::await(const std::string& text, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const std::size_t found = run_.output.find(text, consumed_);
        if (found != std::string::npos) {
            consumed_ = found + text.size();
            return true;
        }
        if (!readMore(deadline)) return false;
    }
}

VyrRun VyrSession::finish(int timeoutSeconds) {
    if (input_ >= 0) close(input_);
    input_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (readMore(deadline)) {
    }
    int status = 0;
    while (pid_ > 0) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (WIFEXITED(status)) run_.exitStatus = WEXITSTATUS(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;  // the destructor kills it
        usleep(1000);
    }
    return run_;
}
