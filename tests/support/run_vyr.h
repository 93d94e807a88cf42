// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real vyr binary for dialogue tests: a fresh temporary working directory, given arguments,
// given standard input; collects standard output and the exit status.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct VyrRun {
    std::string output;      // everything written to standard output
    int exitStatus = -1;     // -1 if it did not exit normally (signal, timeout)
    std::string directory;   // the working directory it ran in, kept for inspection until the next run
    std::vector<std::int64_t> lineTimes;  // per complete output line: milliseconds from the start
};

// Files to create in the working directory before the run: relative path and contents.
struct VyrFile {
    std::string path;
    std::string contents;
};

// `addressSpace`: when not 0, the bytes of address space the program may hold (RLIMIT_AS), so that a
// large table cannot be had.
VyrRun runVyr(const std::vector<std::string>& arguments, const std::string& input,
              const std::vector<VyrFile>& files = {}, int timeoutSeconds = 20, std::uint64_t addressSpace = 0);

// A limit on the address space leaves no room for AddressSanitizer's shadow memory: tests that set one skip
// in such a build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizerBuild = true;
#else
constexpr bool addressSanitizerBuild = false;
#endif
#else
constexpr bool addressSanitizerBuild = false;
#endif

// A piece of input that is sent once this many milliseconds have passed since the start and the pieces
// before it are sent.
struct VyrInputStep {
    int afterMs;
    std::string text;
};
// The same with the input in timed pieces, for what the engine does while it waits; the input ends after
// the last piece.
VyrRun runVyrTimed(const std::vector<std::string>& arguments, const std::vector<VyrInputStep>& steps,
                   const std::vector<VyrFile>& files = {}, int timeoutSeconds = 20,
                   std::uint64_t addressSpace = 0);

// Contents of a file the run left in its working directory ("" if absent); `exists` tells which.
std::string readRunFile(const VyrRun& run, const std::string& path, bool* exists = nullptr);

// The engine in a conversation: text sent a piece at a time, each answer awaited before the next, for
// dialogues whose meaning depends on when a line arrives (during a search, a ponder search, an analysis).
class VyrSession {
public:
    explicit VyrSession(const std::vector<std::string>& arguments, const std::vector<VyrFile>& files = {});
    ~VyrSession();  // a program still running is killed
    VyrSession(const VyrSession&) = delete;
    VyrSession& operator=(const VyrSession&) = delete;

    void send(const std::string& text);
    // Reads until `text` has arrived after what earlier awaits consumed; false at the end of the output or
    // after `timeoutSeconds`. What came up to the end of `text` is consumed.
    bool await(const std::string& text, int timeoutSeconds = 20);
    // Ends the input, reads the output to its end and waits for the exit.
    VyrRun finish(int timeoutSeconds = 20);

    const std::string& output() const { return run_.output; }

private:
    // One read of the output, waiting at most until `deadline`; false once the output has ended or the
    // deadline has passed.
    bool readMore(std::chrono::steady_clock::time_point deadline);

    VyrRun run_;
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::size_t consumed_ = 0;
};
