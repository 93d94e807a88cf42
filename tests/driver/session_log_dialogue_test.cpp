// SPDX-License-Identifier: GPL-3.0-or-later
// Where the session's log goes, through the real binary: the console writes log.txt, a protocol's session
// writes nothing unless the command line (--log FILE) or the option Log File asks for a file, and a plain
// start whose first line is the protocol's leaves no file behind and spoils none that was there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

const std::string newGame = "\n**** NEW GAME ****\n";
const std::string oldLog = "old contents\n";

// A file the run must leave: its path, and a text its contents must hold ("" for any).
struct LogFile {
    std::string path;
    std::string holds;
};

struct LogCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::vector<LogFile> written;  // besides these, log.txt must hold only what it held before
    std::string output;            // the start of the output, when it matters
};

TEST(SessionLogDialogue, OnlyTheConsoleOrAChoiceWritesALog) {
    const std::string search = "setoption name OwnBook value false\nposition startpos\ngo depth 2\n";
    const LogCase cases[] = {
        {"console", {}, "new\n", {{"log.txt", newGame}}, banner},
        {"console with a personality file", {"person.ini"}, "new\n", {{"log.txt", newGame}}, banner},
        {"plain start, xboard first", {}, "xboard\nprotover 2\nnew\n", {}, banner + "\n"},
        {"plain start, protover first", {}, "protover 2\nnew\n", {}, banner},
        {"plain start, uci first", {}, "uci\n" + search, {}, banner},
        {"xboard on the command line", {"xboard"}, "new\nsd 1\ngo\n", {}, ""},
        {"winboard on the command line", {"winboard"}, "new\n", {}, ""},
        {"uci on the command line", {"uci"}, search, {}, ""},
        {"--log under xboard", {"--log", "my.log", "xboard"}, "xboard\nprotover 2\nnew\n", {{"my.log", newGame}}, ""},
        {"--log under uci", {"uci", "--log", "u.log"}, search, {{"u.log", "Knps: "}}, ""},
        {"--log at the console", {"--log", "my.log"}, "new\n", {{"my.log", newGame}}, banner},
        {"--log without a file", {"xboard", "--log"}, "new\n", {}, usageLine},
        {"--log that cannot be written", {"--log", "no/such/folder/x.log", "xboard"}, "new\nping 1\n", {},
         "cannot open log file 'no/such/folder/x.log'; the log is unchanged\npong 1\n"},
        {"option under uci", {"uci"}, "setoption name Log File value opt.log\n" + search, {{"opt.log", "Knps: "}}, ""},
        {"option under xboard", {"xboard"}, "xboard\nprotover 2\noption Log File=x.log\nnew\n", {{"x.log", newGame}},
         ""},
        // The console began (its log.txt replaced), then the log moved.
        {"option at the console", {}, "option Log File=c.log\nnew\n", {{"c.log", newGame}, {"log.txt", ""}}, banner},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VyrRun run =
            runVyr(c.arguments, c.input, {smallIni, {"person.ini", "1023 1023\n"}, {"log.txt", oldLog}});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output.rfind(c.output, 0), 0u) << run.output;
        bool consoleLog = false;
        for (const LogFile& file : c.written) {
            bool exists = false;
            const std::string text = readRunFile(run, file.path, &exists);
            EXPECT_TRUE(exists) << file.path;
            EXPECT_NE(text.find(file.holds), std::string::npos) << file.path << ": " << text;
            consoleLog = consoleLog || file.path == "log.txt";
        }
        if (!consoleLog) { EXPECT_EQ(readRunFile(run, "log.txt"), oldLog); }
    }
}

// Without an old log.txt, a protocol's session leaves the directory as it found it.
TEST(SessionLogDialogue, NothingIsLeftBehind) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"xboard"}, {"uci"}}) {
        const std::string input = arguments.empty() ? "uci\nquit\n" : "xboard\nprotover 2\nnew\nquit\n";
        const VyrRun run = runVyr(arguments, input, {smallIni});
        bool exists = true;
        readRunFile(run, "log.txt", &exists);
        EXPECT_FALSE(exists) << (arguments.empty() ? "plain" : arguments[0]);
    }
}

// The option changes the log at once; a file that cannot be opened is reported and the log stays as it was;
// an empty value ends the log. Its value is announced where it is offered.
TEST(SessionLogDialogue, TheOptionMovesAndEndsTheLog) {
    const std::string go = "position startpos\ngo depth 2\n";
    VyrRun run = runVyr({"uci"},
                        "setoption name OwnBook value false\nsetoption name Log File value a.log\n" + go +
                            "setoption name Log File value no/such/folder/b.log\n" + go +
                            "setoption name Log File value <empty>\n" + go + "uci\n",
                        {smallIni});
    const std::string log = readRunFile(run, "a.log");
    EXPECT_NE(log.find("Knps: "), log.rfind("Knps: ")) << log;  // two searches, not three
    EXPECT_EQ(log.find("Knps: ", log.find("Knps: ", log.find("Knps: ") + 1) + 1), std::string::npos) << log;
    EXPECT_NE(run.output.find("info string cannot open log file 'no/such/folder/b.log'; the log is unchanged\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("option name Log File type string default <empty>\n"), std::string::npos);

    run = runVyr({"--log", "my.log", "uci"}, "uci\n", {smallIni});
    EXPECT_NE(run.output.find("option name Log File type string default my.log\n"), std::string::npos) << run.output;
    run = runVyr({"xboard"}, "protover 2\noption Log File=no/such/folder/b.log\n", {smallIni});
    EXPECT_NE(run.output.find("feature option=\"Log File -string <empty>\"\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nError (cannot open log file 'no/such/folder/b.log'; the log is unchanged): option Log "
                              "File=no/such/folder/b.log\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
