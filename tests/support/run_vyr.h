// Runs the real vyr binary for dialogue tests: a fresh temporary working directory, given arguments,
// given standard input; collects standard output and the exit status.
#pragma once

#include <string>
#include <vector>

struct VyrRun {
    std::string output;      // everything written to standard output
    int exitStatus = -1;     // -1 if it did not exit normally (signal, timeout)
    std::string directory;   // the working directory it ran in, kept for inspection until the next run
};

// Files to create in the working directory before the run: relative path and contents.
struct VyrFile {
    std::string path;
    std::string contents;
};

VyrRun runVyr(const std::vector<std::string>& arguments, const std::string& input,
              const std::vector<VyrFile>& files = {}, int timeoutSeconds = 20);

// Contents of a file the run left in its working directory ("" if absent); `exists` tells which.
std::string readRunFile(const VyrRun& run, const std::string& path, bool* exists = nullptr);
