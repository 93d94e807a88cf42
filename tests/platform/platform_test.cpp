// SPDX-License-Identifier: GPL-3.0-or-later
// The input readers and the key test on a pipe standing in for standard input; output sent nowhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// One test, because the end of input stays the end for the rest of the process.
TEST(Platform, LinesInPiecesAndAKeyTestThatSeesTheReadersBuffer) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int savedInput = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);

    EXPECT_FALSE(keyWaiting());

    // The reader for a running search takes only what needs no waiting: whole lines and whole pieces.
    char waiting[256];
    EXPECT_EQ(readWaitingLine(waiting, sizeof waiting), WaitingInput::None);
    ASSERT_EQ(write(fds[1], "is", 2), 2);
    EXPECT_EQ(readWaitingLine(waiting, sizeof waiting), WaitingInput::None);  // half a line stays buffered
    EXPECT_TRUE(keyWaiting());
    ASSERT_EQ(write(fds[1], "ready\nstop\n0123456789", 21), 21);
    const char* waitingLines[] = {"isready\n", "stop\n"};
    for (const char* expected : waitingLines) {
        ASSERT_EQ(readWaitingLine(waiting, sizeof waiting), WaitingInput::Line);
        EXPECT_STREQ(waiting, expected);
    }
    const char* waitingPieces[] = {"01234", "56789"};
    for (const char* expected : waitingPieces) {
        ASSERT_EQ(readWaitingLine(waiting, 6), WaitingInput::Line);
        EXPECT_STREQ(waiting, expected);
    }
    EXPECT_EQ(readWaitingLine(waiting, 6), WaitingInput::None);
    ASSERT_EQ(write(fds[1], "\n", 1), 1);
    ASSERT_EQ(readWaitingLine(waiting, 6), WaitingInput::Line);
    EXPECT_STREQ(waiting, "\n");
    EXPECT_FALSE(keyWaiting());

    const char text[] = "ab\nlonger line\ncd";
    ASSERT_EQ(write(fds[1], text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    EXPECT_TRUE(keyWaiting());

    char line[256];
    ASSERT_TRUE(readLine(line, sizeof line));
    EXPECT_STREQ(line, "ab\n");
    // The rest has left the pipe for the reader's buffer, and still counts as a key.
    EXPECT_TRUE(keyWaiting());

    // At most size - 1 bytes, the line end included; the rest comes as the next pieces.
    const char* pieces[] = {"longe", "r lin", "e\n"};
    for (const char* piece : pieces) {
        ASSERT_TRUE(readLine(line, 6));
        EXPECT_STREQ(line, piece);
    }

    close(fds[1]);
    ASSERT_TRUE(readLine(line, sizeof line));
    EXPECT_STREQ(line, "cd");  // the last line needs no line end
    EXPECT_FALSE(keyWaiting());  // the end of input is not a key
    EXPECT_FALSE(readLine(line, sizeof line));
    EXPECT_FALSE(readLine(line, sizeof line));
    EXPECT_EQ(readWaitingLine(line, sizeof line), WaitingInput::Ended);

    dup2(savedInput, 0);
    close(savedInput);
}

// What stdio holds when the output is silenced still comes out; what is written while silenced never does.
TEST(Platform, SilencedOutputIsLostAndWhatCameBeforeIsKept) {
    const std::string output = captureStdout([] {
        std::printf("before ");
        const int saved = silenceOutput();
        std::printf("lost ");
        std::fputs("lost too\n", stdout);
        restoreOutput(saved);
        std::printf("after\n");
    });
    EXPECT_EQ(output, "before after\n");
}

}  // namespace
