// Runs the real vyr binary for dialogue tests: a fresh temporary working directory, given arguments,
// given standard input; collects standard output and the exit status.
#pragma once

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

VyrRun runVyr(const std::vector<std::string>& arguments, const std::string& input,
              const std::vector<VyrFile>& files = {}, int timeoutSeconds = 20);

// A piece of input that is sent once this many milliseconds have passed since the start and the pieces
// before it are sent.
struct VyrInputStep {
    int afterMs;
    std::string text;
};
// The same with the input in timed pieces, for what the engine does while it waits; the input ends after
// the last piece.
VyrRun runVyrTimed(const std::vector<std::string>& arguments, const std::vector<VyrInputStep>& steps,
                   const std::vector<VyrFile>& files = {}, int timeoutSeconds = 20);

// Contents of a file the run left in its working directory ("" if absent); `exists` tells which.
std::string readRunFile(const VyrRun& run, const std::string& path, bool* exists = nullptr);
