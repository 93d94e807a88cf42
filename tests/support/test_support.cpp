// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver.h"
#include "eval/personality.h"
#include "hash/hash.h"
#include "search/params.h"
#include "search/search.h"

void startForTests() {
    static bool tablesBuilt = false;
    if (!tablesBuilt) {
        initTables();
        tablesBuilt = true;
    }
    bookInit(1);  // a fixed seed: the book's choices repeat from run to run
    personality = classicPersonality;
    // The unit tests pin the original engine's behaviour; a test of the selective search switches it on.
    useClassicSearch(true);
    engineSettings = {};
    engineSettings.pollConsole = false;  // the test's own standard input must not stop a search
    engineSettings.moveOverhead = 0;     // the clock tests pin the time manager's own arithmetic
    if (tt.mask != 1023) ttResize(1023);
    if (pawnHash.mask != 1023) pawnHashResize(1023);
    setChess960(false);
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

void setPosition(const char* fen) {
    std::string output = captureStdout([&] { ASSERT_TRUE(setupPosition(fen)) << fen; });
    EXPECT_EQ(output, "") << fen;
}

std::string testDataPath(const char* name) {
    std::string path = VYR_TEST_DATA;
    path.append("/").append(name);
    return path;
}

std::string captureStdout(const std::function<void()>& action) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

static bool matchFrom(const char* text, const char* pattern) {
    for (; *pattern != '\0'; ++pattern) {
        if (*pattern == '#') {
            if (*text == '-') ++text;
            if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
            while (std::isdigit(static_cast<unsigned char>(*text))) ++text;
        } else if (*pattern == '~') {
            const char* start = text;
            while (*text != '\0' && *text != ' ' && *text != '\n' && *text != '\r') ++text;
            if (text == start) return false;
            // A word may end anywhere the rest of the pattern can begin: try every end, longest first.
            for (const char* end = text; end > start; --end)
                if (matchFrom(end, pattern + 1)) return true;
            return false;
        } else if (*text++ != *pattern) {
            return false;
        }
    }
    return *text == '\0';
}

bool matchesPattern(const std::string& text, const std::string& pattern) {
    return matchFrom(text.c_str(), pattern.c_str());
}

// One right-aligned number filling a field of `width` characters.
static bool fieldNumber(const std::string& field, long long& value) {
    std::size_t at = field.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    const std::string digits = field.substr(at);
    if (!matchesPattern(digits, "#")) return false;
    value = std::stoll(digits);
    return true;
}

bool parseThinkingLine(const std::string& line, ThinkingLine& parts) {
    // Widths 2, 5, 6 and 9, each field followed by one blank; a number too long for its width fills it and
    // runs on (xboard's mate scores), as printf prints it.
    static constexpr std::size_t widths[] = {2, 5, 6, 9};
    long long values[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = at + widths[i];
        if (line.size() <= end) return false;
        if (line[at] != ' ')
            while (end < line.size() && line[end] != ' ') ++end;
        if (end >= line.size() || line[end] != ' ') return false;
        if (!fieldNumber(line.substr(at, end - at), values[i])) return false;
        at = end + 1;
    }
    parts = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]), values[3],
             line.substr(at)};
    return true;
}
