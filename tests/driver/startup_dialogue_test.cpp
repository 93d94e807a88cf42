// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up through the real binary: command line, personality files, banner, log file and the end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<VyrFile> files;
    std::string expected;  // the whole output for the input "help\n"
};

// One legal move, so the suite's search ends at once; its first line shows that the suite ran.
const VyrFile suiteFile = {"tests/mysuite.epd", "7k/8/8/8/8/5B2/6PP/r6K w - - bm Bd1; id \"a\";\n"};
const std::string suiteStart = "1 7k/8/8/8/8/5B2/6PP/r6K w - -  Bd1 id \"a\"\n";
// The summary of a suite without positions; 0/0 prints as "nan" or "-nan".
const std::string emptySuite = "nan 2K [1K 1K (50%)] 100%\n";

TEST(StartupDialogue, CommandLineChoosesUsageSuiteOrInterpreter) {
    const std::string help = "help - displays this list\n";
    const StartCase cases[] = {
        {"no such personality file", {"nosuch.ini"}, {smallIni}, usageLine},
        {"number alone", {"30"}, {smallIni}, usageLine},
        {"signed number alone", {" +30"}, {smallIni}, usageLine},
        {"suite file missing", {"mysuite", "30"}, {smallIni}, usageLine},
        {"suite file missing after xboard", {"xboard", "mysuite", "30"}, {smallIni}, usageLine},
        {"suite file elsewhere", {"mysuite", "30"}, {smallIni, {"mysuite.epd", ""}}, usageLine},
        {"missing file before xboard", {"nosuch.ini", "xboard"}, {smallIni}, usageLine},
        // A suite run starts without banner and ends without reading standard input.
        {"suite", {"mysuite", "30"}, {smallIni, suiteFile}, suiteStart},
        {"suite seconds with blanks and sign", {"mysuite", "  +30"}, {smallIni, suiteFile}, suiteStart},
        {"suite overrides xboard", {"xboard", "mysuite", "30"}, {smallIni, suiteFile}, suiteStart},
        {"winboard taken as the suite name", {"winboard", "30"}, {smallIni, {"tests/winboard.epd", ""}}, emptySuite},
        {"personality file and suite", {"person.ini", "mysuite", "30"}, {smallIni, suiteFile, {"person.ini", "6"}},
         badMainMask + suiteStart},
        // Not a positive number: the last argument is a personality file.
        {"zero is no suite", {"0"}, {smallIni, {"0", "1023 1023"}}, banner + help},
        {"console", {}, {smallIni}, banner + help},
        {"xboard", {"xboard"}, {smallIni}, help},
        {"winboard", {"winboard"}, {smallIni}, help},
        {"personality file", {"person.ini"}, {smallIni, {"person.ini", "1023 1023"}}, banner + help},
        {"personality file then xboard", {"person.ini", "xboard"}, {smallIni, {"person.ini", "1023 1023"}}, help},
        // "bench" alone is the benchmark; a personality file of that name is reached by its path.
        {"personality file called bench", {"./bench"}, {smallIni, {"bench", "1023 1023"}}, banner + help},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        VyrRun run = runVyr(c.arguments, "help\n", c.files);
        std::string output = run.output;
        // Only the first help line or the first line of the suite matters here; each has its own tests.
        if (std::size_t at = output.find(help); at != std::string::npos) output.resize(at + help.size());
        else if (at = output.find(suiteStart); at != std::string::npos) output.resize(at + suiteStart.size());
        if (std::size_t at = output.find("-nan "); at != std::string::npos) output.erase(at, 1);
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(run.exitStatus, 0);
    }
}

TEST(StartupDialogue, PersonalityFilesDecideTheTableSizes) {
    struct IniCase {
        const char* name;
        std::vector<VyrFile> files;
        std::vector<std::string> arguments;
        std::string expected;
    };
    const IniCase cases[] = {
        {"no default.ini", {}, {"xboard"}, missingIni},
        {"empty default.ini keeps the built-in masks", {{"default.ini", ""}}, {"xboard"}, ""},
        {"two masks alone", {{"default.ini", "1048575 32767"}}, {"xboard"}, ""},
        {"bad main mask", {{"default.ini", "6 1023"}}, {"xboard"}, badMainMask},
        {"bad pawn mask", {{"default.ini", "1023 100"}}, {"xboard"}, badPawnMask},
        {"both bad", {{"default.ini", "6\n100\n"}}, {"xboard"}, badMainMask + badPawnMask},
        {"negative mask", {{"default.ini", "-2 1023"}}, {"xboard"}, badMainMask},
        {"command line file loaded after default.ini", {smallIni, {"person.ini", "6 100"}}, {"person.ini", "xboard"},
         badMainMask + badPawnMask},
        {"command line file overrides a bad default.ini", {{"default.ini", "6 100"}, {"person.ini", "1023 1023"}},
         {"xboard", "person.ini"}, ""},
        {"missing default.ini and a command line file", {{"person.ini", "1023 1023"}}, {"person.ini"},
         missingIni + banner},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        VyrRun run = runVyr(c.arguments, "", c.files);
        EXPECT_EQ(run.output, c.expected);
        EXPECT_EQ(run.exitStatus, 0);
    }
}

TEST(StartupDialogue, TooLargeMaskFallsBackToTheDefault) {
    VyrRun run = runVyr({"xboard"}, "", {{"default.ini", "4294967295 4294967295"}});
    EXPECT_EQ(run.output,
              "Hash table of 4294967296 entries is too large; using default main hash size.\n"
              "Hash table of 4294967296 entries is too large; using default pawn hash size.\n");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(StartupDialogue, EndOfInputEndsTheSessionLikeQuit) {
    const char* inputs[] = {"", "force\n", "help", "\n\n  \n", "st 5"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        VyrRun run = runVyr({"xboard"}, input, {smallIni}, 20);
        EXPECT_EQ(run.exitStatus, 0);  // -1 would mean killed at the timeout: the loop spun or hung
    }
    // The last line needs no line end.
    EXPECT_EQ(reply("xboard\nprotover 2"), "\n" + xboardFeatures);
}

// The console's log; the protocols' sessions write none unless asked (session_log_dialogue_test).
TEST(StartupDialogue, LogFileIsCreatedAndReplaced) {
    bool exists = false;
    VyrRun run = runVyr({}, "quit\n", {smallIni, {"log.txt", "old contents\n"}});
    EXPECT_EQ(readRunFile(run, "log.txt", &exists), "");
    EXPECT_TRUE(exists);

    run = runVyr({}, "new\nnew\n", {smallIni});
    EXPECT_EQ(readRunFile(run, "log.txt"), "\n**** NEW GAME ****\n\n**** NEW GAME ****\n");

    // Even the usage path replaces the console's log.
    run = runVyr({"30"}, "", {smallIni});
    EXPECT_EQ(run.output, usageLine);
    readRunFile(run, "log.txt", &exists);
    EXPECT_TRUE(exists);
}

// Reads from `fd` until `text` has arrived; false at end of output.
bool awaitOutput(int fd, std::string& output, const std::string& text) {
    char buffer[512];
    while (output.find(text) == std::string::npos) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// GUIs send SIGINT to a waiting engine; it must survive and go on answering.
TEST(StartupDialogue, InterruptDoesNotKillAWaitingEngine) {
    VyrRun setup = runVyr({"xboard"}, "quit\n", {smallIni});  // a working directory with default.ini
    ASSERT_EQ(setup.exitStatus, 0);

    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(setup.directory.c_str()) != 0) _exit(127);
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        signal(SIGINT, SIG_DFL);
        execl(VYR_BINARY, VYR_BINARY, "xboard", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::string output;
    // The answer to xboard comes from the interpreter, which ignores the interrupt from its start.
    ASSERT_EQ(write(toChild[1], "xboard\n", 7), 7);
    ASSERT_TRUE(awaitOutput(fromChild[0], output, "\n"));
    kill(pid, SIGINT);
    const char more[] = "protover 2\nquit\n";
    ASSERT_EQ(write(toChild[1], more, sizeof more - 1), static_cast<ssize_t>(sizeof more - 1));
    close(toChild[1]);
    awaitOutput(fromChild[0], output, "feature done=1\n");
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(output, "\n" + xboardFeatures);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --version: the version and the licence, and nothing else (no log, no personality file read).
TEST(StartupDialogue, VersionNamesTheLicence) {
    const VyrRun run = runVyr({"--version"}, "", {smallIni});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.rfind("VYR " VYR_VERSION "\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("License GPL-3.0-or-later"), std::string::npos) << run.output;
    bool logThere = true;
    readRunFile(run, "log.txt", &logThere);
    EXPECT_FALSE(logThere);
}

}  // namespace
