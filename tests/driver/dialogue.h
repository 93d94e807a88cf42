// SPDX-License-Identifier: GPL-3.0-or-later
// Texts and files shared by the driver's dialogues with the vyr binary.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/run_vyr.h"

inline const std::string banner = "VYR chess engine. Type help for the list of commands.\n";
inline const std::string usageLine = "usage: vyr [winboard/xboard] [person.ini] [testsuite seconds]\n";
inline const std::string missingIni = "couldnt open ini file!";
inline const std::string badMaskLine = "Error in hash table size (must be of the form (2^k)-1) for some k.\n";
inline const std::string badMainMask = badMaskLine + "Using default main hash size.\n";
inline const std::string badPawnMask = badMaskLine + "Using default pawn hash size.\n";

// The answer to protover: the features the engine names, with the classic switch off (the default).
inline const std::string xboardFeatures =
    "feature ping=1\nfeature setboard=1\nfeature myname=\"VYR " VYR_VERSION "\"\nfeature memory=1\nfeature smp=1\n"
    "feature variants=\"normal,fischerandom\"\nfeature option=\"Classic -check 0\"\nfeature option=\"UseNNUE -check 1\"\n"
    "feature option=\"EvalFile -string <default>\"\nfeature option=\"Move Overhead -spin 10 0 5000\"\n"
    "feature option=\"Clear Hash -button\"\nfeature option=\"Log File -string <empty>\"\n"
    "feature option=\"UCI_LimitStrength -check 0\"\nfeature option=\"UCI_Elo -spin 2750 1200 2750\"\nfeature done=1\n";

// The same features with the classic switch on.
inline std::string xboardFeaturesClassic() {
    std::string features = xboardFeatures;
    features.replace(features.find("Classic -check 0"), 16, "Classic -check 1");
    return features;
}

// Small tables keep every run quick; the values after the masks stay built in.
inline const VyrFile smallIni = {"default.ini", "1023 1023\n"};

// The lines of an output, without their line ends.
inline std::vector<std::string> outputLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Whether a line is a thinking line of the console and xboard ("depth score centiseconds nodes pv...") of
// this depth; any depth when `depth` is 0.
inline bool isThinkingLine(const std::string& line, int depth = 0) {
    std::istringstream words(line);
    long long number[4];
    for (long long& n : number)
        if (!(words >> n)) return false;
    std::string move;
    return words >> move && (depth == 0 || number[0] == depth);
}

// What the engine answers in xboard mode (no banner) with the small default.ini; "exit N" is appended
// when it does not end with status 0.
inline std::string reply(const std::string& input) {
    VyrRun run = runVyr({"xboard"}, input, {smallIni});
    if (run.exitStatus != 0) run.output += "exit " + std::to_string(run.exitStatus);
    return run.output;
}
