// SPDX-License-Identifier: GPL-3.0-or-later
// The test-suite runner's reading of EPD lines, and the soundness of the project's tactical suite.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

struct LineCase {
    const char* name;
    const char* line;
    bool read;
    const char* position;
    const char* expected;
    const char* id;
};

TEST(TestSuiteLines, OperationsAreFoundInAnyOrderOutsideQuotedText) {
    const char* fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
    const LineCase cases[] = {
        {"usual order", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"a.1\";", true, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - ",
         "Rd8#", "id \"a.1\""},
        {"two best moves", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8# Rd7; id \"a.2\";", true,
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - ", "Rd8# Rd7", "id \"a.2\""},
        {"no id", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#;", true, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - ", "Rd8#",
         "i dunno"},
        {"no closing semicolons", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#", true,
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - ", "Rd8#", "i dunno"},
        {"id first", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - id \"a.3\"; bm Rd8#;", true,
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - ", "Rd8#", "id \"a.3\""},
        {"other operations kept in place", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - acd 12; bm Rd8#; id \"a.4\"; c0 \"x\";",
         true, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - acd 12; ", "Rd8#", "id \"a.4\""},
        {"move counters", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1 bm Rd8#;", true,
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1 ", "Rd8#", "i dunno"},
        // Quoted text is no operation: "avoid " holds "id ", and a comment may name a move.
        {"quoted words", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - c0 \"avoid bm Rd7; here\"; bm Rd8#; id \"a;5\";", true,
         "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - c0 \"avoid bm Rd7; here\"; ", "Rd8#", "id \"a;5\""},
        {"avoid move only", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd7; id \"a.6\";", false, "", "", ""},
        {"comment", "# 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#;", false, "", "", ""},
        {"empty line", "", false, "", "", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        SuiteLine parsed;
        ASSERT_EQ(parseSuiteLine(c.line, parsed), c.read);
        if (!c.read) continue;
        EXPECT_EQ(parsed.position, c.position);
        EXPECT_EQ(parsed.expected, c.expected);
        EXPECT_EQ(parsed.name, c.id);
        EXPECT_EQ(parsed.position.rfind(fen, 0), 0u);
    }
}

TEST(TestSuiteLines, FilesAreReadWholeWithEitherLineEnd) {
    const std::string path = testing::TempDir() + "vyr_lines.epd";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string longLine(1000, 'x');
    std::fputs(("one\r\n\n" + longLine + "\nlast").c_str(), file);
    std::fclose(file);
    std::vector<std::string> lines;
    ASSERT_TRUE(readTextLines(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", longLine, "last"}));
    std::remove(path.c_str());
    EXPECT_FALSE(readTextLines(path, lines));
}

// Every position of the tactical suite sets up, and each of its best moves is a legal move of the position
// as standard notation writes it; a file cut short or a typing slip cannot pass.
TEST(TestSuiteLines, TacticalSuiteHoldsLegalPositionsAndMoves) {
    startForTests();
    std::vector<std::string> lines;
    ASSERT_TRUE(readTextLines(testDataPath("../tactics.epd"), lines));
    std::set<std::string> ids;
    int positions = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        SuiteLine parsed;
        ASSERT_TRUE(parseSuiteLine(line, parsed));
        ASSERT_TRUE(setupPosition(parsed.position.c_str()));
        EXPECT_TRUE(ids.insert(parsed.name).second) << "id twice";
        positions += 1;
        std::size_t begin = 0;
        while (begin < parsed.expected.size()) {
            std::size_t end = parsed.expected.find(' ', begin);
            if (end == std::string::npos) end = parsed.expected.size();
            const std::string bm = parsed.expected.substr(begin, end - begin);
            begin = end + 1;
            int matches = 0;
            for (int i = listBegin(); i < listEnd(); ++i) {
                if (!isExpectedMove(moveLists.moves[i], bm.c_str())) continue;
                matches += 1;
                char text[MoveTextSize];
                ASSERT_TRUE(standardMoveText(moveLists.moves[i], text, true));
                EXPECT_EQ(bm, text) << "the check mark as standard notation writes it";
            }
            EXPECT_EQ(matches, 1) << bm;
        }
    }
    EXPECT_EQ(positions, 28);
}

}  // namespace
