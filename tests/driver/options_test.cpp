// SPDX-License-Identifier: GPL-3.0-or-later
// The option table: every protocol reads the same rows. A row listed for a protocol is announced there
// with the value in force; a value set through one protocol reads back through the other; a value that is
// not one of the option's leaves it as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/driver_internal.h"
#include "driver/options.h"
#include "hash/hash.h"
#include "support/test_support.h"

namespace {

std::string uciAnswer(const std::string& line) {
    return captureStdout([&] { executeUciLine(line); });
}

std::string xboardAnswer(const std::string& line) {
    InterpreterState state;
    return captureStdout([&] { executeLine(state, line.c_str()); });
}

// Values an option of each type must refuse.
std::vector<std::string> badValues(const OptionRow& row) {
    switch (row.type) {
    case OptionType::Spin:
        return {std::to_string(row.min - 1), std::to_string(row.max + 1), "x", "", "3x"};
    case OptionType::Check: return {"maybe", "", "2"};
    default: return {};
    }
}

TEST(Options, EveryRowIsAnnouncedWhereListedAndRefusesWhatIsNoValue) {
    startForTests();
    const std::string uci = uciAnswer("uci");
    const std::string xboard = xboardAnswer("protover 2\n");
    for (const char* name : {"Hash", "Threads", "Ponder", "MultiPV", "OwnBook", "PersonalityFile", "Classic",
                             "Move Overhead", "Clear Hash", "Log File", "UCI_ShowWDL", "UCI_LimitStrength", "UCI_Elo"}) {
        SCOPED_TRACE(name);
        const OptionRow* row = findOption(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(findOption(std::string(" ") + name + "\t"), row);  // blanks around a name are no part of it
        const bool inUci = uci.find(std::string("option name ") + name + " type ") != std::string::npos;
        const bool inXboard = xboard.find(std::string("feature option=\"") + name + " -") != std::string::npos;
        EXPECT_EQ(inUci, (row->listing & ListedUci) != 0);
        EXPECT_EQ(inXboard, (row->listing & ListedXboard) != 0);
        const std::string before = row->value();
        for (const std::string& bad : badValues(*row)) {
            SCOPED_TRACE(bad);
            const std::string said = uciAnswer("setoption name " + std::string(name) + " value " + bad);
            EXPECT_EQ(said.rfind("info string " + std::string(name) + " takes ", 0), 0u) << said;
            EXPECT_EQ(row->value(), before);
        }
    }
    EXPECT_EQ(uciAnswer("setoption name NoSuchOption value 1"), "info string unknown option 'NoSuchOption'\n");
    startForTests();
}

// Classic is offered to both protocols: each one's way of setting it reads back in the other's announcement.
TEST(Options, ARowSetThroughOneProtocolReadsBackThroughTheOther) {
    startForTests();
    EXPECT_EQ(xboardAnswer("option Classic=0\n"), "");
    EXPECT_NE(uciAnswer("uci").find("option name Classic type check default false\n"), std::string::npos);
    EXPECT_EQ(uciAnswer("setoption name Classic value true"), "");
    EXPECT_NE(xboardAnswer("protover 2\n").find("feature option=\"Classic -check 1\"\n"), std::string::npos);
    // Options not offered to xboard are not taken there, nor are the search's hidden parameters.
    EXPECT_EQ(xboardAnswer("option Threads=2\n"), "unkown command\n");
    EXPECT_EQ(xboardAnswer("option LmrBase=90\n"), "unkown command\n");
    EXPECT_EQ(uciAnswer("setoption name Threads value 2"), "");
    EXPECT_EQ(findOption("threads")->value(), "2");
    startForTests();
}

// A network file that is no network is refused with the reason, and the network in force stays; the
// compiled-in one comes back with <default>.
TEST(Options, EvalFileRefusesABadFileAndKeepsTheNetwork) {
    startForTests();
    const std::string path = testing::TempDir() + "vyr-bad-network.nnue";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("VYRNNUE", file);
    std::fclose(file);
    const std::string said = uciAnswer("setoption name EvalFile value " + path);
    EXPECT_EQ(said.rfind("info string EvalFile '" + path + "': ", 0), 0u) << said;
    EXPECT_NE(said.find("; the network in force stays\n"), std::string::npos) << said;
    EXPECT_EQ(findOption("EvalFile")->value(), "<default>");
    EXPECT_EQ(uciAnswer("setoption name EvalFile value <default>"), "");
    EXPECT_EQ(uciAnswer("setoption name UseNNUE value true"), "");
    EXPECT_EQ(findOption("UseNNUE")->value(), "true");
    EXPECT_EQ(uciAnswer("setoption name UseNNUE value false"), "");
    startForTests();
}

// xboard's memory and UCI's Hash size the same table, in megabytes lowered to a power of two entries.
TEST(Options, MemoryAndHashSizeTheSameTable) {
    startForTests();
    EXPECT_EQ(xboardAnswer("memory 3\n"), "");
    EXPECT_EQ(tt.mask, (1u << 17) - 1);
    EXPECT_EQ(findOption("Hash")->value(), "2");
    EXPECT_EQ(uciAnswer("setoption name Hash value 1"), "");
    EXPECT_EQ(tt.mask, (1u << 16) - 1);
    startForTests();
}

}  // namespace
