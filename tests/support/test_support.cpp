#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "eval/personality.h"
#include "hash/hash.h"
#include "search/search.h"

void startForTests() {
    static bool tablesBuilt = false;
    if (!tablesBuilt) {
        initTables();
        tablesBuilt = true;
    }
    bookInit(1);  // a fixed seed: the book's choices repeat from run to run
    personality = defaultPersonality;
    if (tt.mask != 1023) ttResize(1023);
    if (pawnHash.mask != 1023) pawnHashResize(1023);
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
