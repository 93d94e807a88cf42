// SPDX-License-Identifier: GPL-3.0-or-later
// What the driver prints and logs after every search: the console's statistics in say mode, and the
// search's record in the log.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "driver/driver.h"
#include "hash/hash.h"
#include "platform/platform.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

// A search of `depth` plies as the console runs one, its output captured.
std::string consoleSearch(int depth, SearchResult& result) {
    InterpreterState state;
    state.maxDepth = depth - 1;
    return captureStdout([&] { result = runSearch(interpreterRequest(state, {NoTimeLimit, 0, NoTimeLimit})); });
}

TEST(SearchRecord, StatisticsWhenSayIsOn) {
    startForTests();
    engineSettings.sayMode = 2;
    captureStdout([] { ttResize(0); });  // one entry: the usage figure must not divide by the mask
    SearchResult result;
    const std::string output = consoleSearch(3, result);
    const std::size_t at = output.rfind("Knps: ");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_TRUE(matchesPattern(output.substr(at),
                               "Knps: #[r=# q=#(#%)]\nfh=#% bf=#.#\next: ck=# p7=# mt=# 1r=# re=# delay=0 good=# \n"
                               "red: nm=# fc=# lp=# lz=# zg=0 \nht=0%\n"))
        << output;
    // Each root move shows its progress on a line of its own, ended by a carriage return.
    EXPECT_NE(output.find(" 1[ 0]        0   1/ 20  d4  \r"), std::string::npos) << output;
    startForTests();
}

TEST(SearchRecord, EverySearchIsRecordedInTheLog) {
    startForTests();
    const std::string path = testing::TempDir() + "vyr-search-log.txt";
    logFile.open(path, std::ios::out | std::ios::trunc);
    SearchResult result;
    consoleSearch(3, result);
    logFile.close();
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string record =
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"
        "~ #\n"
        "Knps: # nodes: # qnodes: #(#%)\n"
        "depth: 2(#)\n"
        "fail-high 1: # branch factor: ~\n"
        "extensions: check: # p7: # mate: # 1reply: # recap: # delay: 0(#)\n"
        "reductions: null: # futile: # late: # lazy: #\n"
        "hash usage: #%\n\n";
    EXPECT_TRUE(matchesPattern(text, record)) << text;
    std::string scoreLine = " ";  // built in steps: g++ 12 warns wrongly about one concatenation
    scoreLine += std::to_string(result.move.score);
    scoreLine += '\n';
    EXPECT_NE(text.find(scoreLine), std::string::npos);
}

}  // namespace
