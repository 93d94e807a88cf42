// driver/startup: the program's life from personality files and command line to the interpreter, the test
// suite or the benchmark, and its end.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver_internal.h"
#include "eval/eval.h"
#include "eval/personality.h"
#include "hash/hash.h"

namespace {

constexpr int SuiteDepthLimit = 60;  // a suite from the command line is limited by time alone

enum class StartMode { Console, Winboard, Xboard, Uci, Suite };

struct CommandLine {
    StartMode mode = StartMode::Console;
    bool valid = true;  // false: print the usage line and stop
    std::string suitePath;
    int suiteSeconds = 0;
};

}  // namespace

// Like atoi: leading white space, one sign, digits up to the first non-digit; no digits read as 0.
// Saturates instead of overflowing.
static int leadingNumber(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        if (value <= INT_MAX) value = value * 10 + (*text - '0');
        ++text;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

static bool canOpen(const std::string& path) {
    std::ifstream file(path);
    return file.is_open();
}

// The arguments are consumed from the front, except that a positive last argument takes the one before it
// as a suite name; a personality file named here is loaded at once, after default.ini.
static CommandLine readCommandLine(int argc, char** argv) {
    CommandLine result;
    int i = 1;
    int n = argc;
    while (i < n) {
        if (std::strcmp(argv[i], "winboard") == 0) {
            result.mode = StartMode::Winboard;
            ++i;
        } else if (std::strcmp(argv[i], "xboard") == 0) {
            result.mode = StartMode::Xboard;
            ++i;
        } else if (std::strcmp(argv[i], "uci") == 0) {
            result.mode = StartMode::Uci;
            ++i;
        } else if (int seconds = leadingNumber(argv[n - 1]); seconds > 0) {
            if (n - 1 <= 1) return {StartMode::Console, false, {}, 0};
            std::string path = std::string("tests/") + argv[n - 2] + ".epd";
            if (!canOpen(path)) return {StartMode::Console, false, {}, 0};
            result.suitePath = path;
            result.suiteSeconds = seconds;
            result.mode = StartMode::Suite;
            n -= 2;
        } else {
            if (!canOpen(argv[i])) return {StartMode::Console, false, {}, 0};
            loadPersonality(argv[i]);
            ++i;
        }
    }
    return result;
}

bool startupLineOpen = false;

// The working directory's default.ini wins. Without one, an installed engine takes the copy installed with
// it, found from its own directory (VYR_DATA_FROM_BIN is the install's path from bin to the data, so a
// build-tree binary finds none). The name the loader reports when neither opens is the usual one.
static std::string defaultPersonalityPath() {
    const std::string local = "default.ini";
    if (canOpen(local)) return local;
#ifdef VYR_DATA_FROM_BIN
    if (const std::string directory = executableDirectory(); !directory.empty()) {
        const std::string installed = directory + "/" + VYR_DATA_FROM_BIN + "/default.ini";
        if (canOpen(installed)) return installed;
    }
#endif
    return local;
}

// Scripts match the usage line byte for byte, so it stays as it is, though it names neither uci nor bench.
static void printUsage() {
    std::fputs("usage: vyr [winboard/xboard] [person.ini] [testsuite seconds]\n", stdout);
    std::fflush(stdout);
}

// The depth of `vyr bench DEPTH`: digits alone, 1 to BenchMaxDepth; 0 for anything else.
static int benchDepth(const char* text) {
    int depth = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return 0;
        depth = depth * 10 + (*c - '0');
        if (depth > BenchMaxDepth) return 0;
    }
    return depth;
}

int runEngine(int argc, char** argv) {
    // "bench" as the first argument is always the benchmark, even where a file of that name exists (a
    // personality file called so is named ./bench). It comes before everything else: it reads no
    // personality file and writes no log, so its count is the same in every directory and several runs
    // can share one.
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
        const int depth = argc == 2 ? BenchDepth : argc == 3 ? benchDepth(argv[2]) : 0;
        if (depth == 0) printUsage();
        else runBench(depth);
        return 0;
    }

    bookInit(static_cast<std::uint64_t>(nowSeconds()));
    setNetworkEnabled(true);  // the default engine evaluates with its compiled-in network (UseNNUE)
    startupLineOpen = !loadPersonality(defaultPersonalityPath().c_str());
    logFile.open("log.txt", std::ios::out | std::ios::trunc);

    CommandLine commandLine = readCommandLine(argc, argv);
    if (!commandLine.valid) {
        printUsage();
        logFile.close();
        return 0;
    }

    initTables();
    ttResize(personality.mainHashMask);
    pawnHashResize(personality.pawnHashMask);

    if (commandLine.mode == StartMode::Suite) {
        runTestSuite(commandLine.suitePath, clampedProduct(commandLine.suiteSeconds, 1000), SuiteDepthLimit);
    } else if (commandLine.mode == StartMode::Uci) {
        runUci(false);
    } else {
        if (commandLine.mode == StartMode::Console) {
            std::fputs("VYR chess engine. Type help for the list of commands.\n", stdout);
            startupLineOpen = false;
        }
        runInterpreter();
    }

    std::fflush(stdout);
    logFile.close();
    return 0;
}
