// SPDX-License-Identifier: GPL-3.0-or-later
// The classic switch in-process: the words each protocol uses for on and off, and the tables a switch
// clears, so that the classic search after a selective one is the same as a fresh one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "driver/driver_internal.h"
#include "board/board.h"
#include "eval/params.h"
#include "eval/tuned.h"
#include "search/params.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

TEST(ClassicSwitch, WordsForOnAndOff) {
    const struct {
        const char* word;
        bool readable;
        bool on;
    } cases[] = {
        {"on", true, true},       {"ON", true, true},     {"1", true, true},      {"true", true, true},
        {"True", true, true},     {" on\r\n", true, true}, {"off", true, false},   {"Off", true, false},
        {"0", true, false},       {"false", true, false}, {"FALSE", true, false}, {"\toff ", true, false},
        {"", false, false},       {"2", false, false},    {"yes", false, false},  {"onn", false, false},
        {"on off", false, false}, {"-1", false, false},   {"o", false, false},    {"01", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        for (const bool before : {false, true}) {
            bool on = before;
            EXPECT_EQ(readSwitch(c.word, on), c.readable);
            EXPECT_EQ(on, c.readable ? c.on : before);  // a word that is no switch changes nothing
        }
    }
}

// The nodes of a search of `depth` plies from the current position, its output left out.
std::uint64_t searchNodes(int depth) {
    SearchRequest request;
    request.depth = depth;
    captureStdout([&] { think(request); });
    return stats.nodes + stats.qnodes;
}

TEST(ClassicSwitch, TheClassicSearchAfterASelectiveOneStartsAfresh) {
    startForTests();
    const char* middleGame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -";
    setPosition(middleGame);
    ASSERT_TRUE(classicSearchInForce());
    const std::uint64_t fresh = searchNodes(5);

    setPosition(middleGame);
    setClassicSearch(false);
    EXPECT_FALSE(classicSearchInForce());
    searchNodes(5);  // fills the table and the history with the selective search's findings
    setClassicSearch(true);
    EXPECT_TRUE(classicSearchInForce());
    EXPECT_EQ(searchNodes(5), fresh);
}

// A value tuned in the classic engine leaves it the classic engine: switching off works, and the empty
// personality file brings back the classic engine's own evaluation, not the default's.
TEST(ClassicSwitch, TuningTheClassicEngineKeepsItClassic) {
    startForTests();
    setClassicSearch(true);
    ASSERT_TRUE(setSearchParam("NullReduction", 2));
    EXPECT_TRUE(classicSearchInForce());
    EXPECT_EQ(captureStdout([] { executeUciLine("setoption name PersonalityFile value <empty>"); }), "");
    const auto inForce = [](const EvalParams& set) { return std::memcmp(&evalParams, &set, sizeof set) == 0; };
    EXPECT_TRUE(inForce(classicEvalParams));
    setClassicSearch(false);
    EXPECT_FALSE(classicSearchInForce());
    EXPECT_EQ(searchParams.selective, 1);
    EXPECT_TRUE(inForce(defaultEvalParams));
    setClassicSearch(true);
}

}  // namespace
