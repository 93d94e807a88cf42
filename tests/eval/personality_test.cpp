// SPDX-License-Identifier: GPL-3.0-or-later
// Reading personality files: which values are taken, which stay, and what is printed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "eval/eval.h"
#include "eval/personality.h"
#include "eval/tuned.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

// A personality whose every value differs from the built-in one, so untouched fields show.
Personality marked() {
    Personality p = classicPersonality;
    p.mainHashMask = 7;
    p.pawnHashMask = 15;
    p.lazyMargin = 111;
    p.deltaMargin = 222;
    p.kingFlightPenalty = 333;
    return p;
}

bool sameValues(const Personality& a, const Personality& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string writeFile(const std::string& contents) {
    char path[] = "/tmp/vyr-personality-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << contents;
    return path;
}

// The 43 values 1..43, as a file would hold them.
std::string countingFile(const char* separator) {
    std::string text;
    for (int i = 1; i <= PersonalityCount; ++i) text += std::to_string(i) + separator;
    return text;
}

struct LoadCase {
    const char* name;
    std::string contents;
    Personality expected;
};

Personality withMasks(Personality p, std::uint32_t main, std::uint32_t pawn) {
    p.mainHashMask = main;
    p.pawnHashMask = pawn;
    return p;
}

Personality firstTen(Personality p) {
    p = withMasks(p, 1, 2);
    std::int32_t* reserved[] = {&p.reserved1, &p.reserved2, &p.reserved3, &p.reserved4,
                                &p.reserved5, &p.reserved6, &p.reserved7, &p.reserved8};
    for (int i = 0; i < 8; ++i) *reserved[i] = i + 3;
    return p;
}

Personality counting() {
    Personality p = firstTen(marked());
    p.lazyMargin = 11;
    p.deltaMargin = 12;
    p.multiThreatWeight = 13;
    p.singleThreatBase = 14;
    p.earlyQueenPenalty = 15;
    p.rookBoxedPenalty = 16;
    p.trappedRookPenalty = 17;
    p.rookSeventhBonus = 18;
    p.rookSupportBonus = 19;
    p.rookOpenFileBonus = 20;
    p.rookHalfOpenFileBonus = 21;
    p.passerRookBonus = 22;
    p.trappedBishopPenalty = 23;
    p.blockedBishopPenalty = 24;
    p.bishopPairBonus = 25;
    p.reserved9 = 26;
    p.reserved10 = 27;
    p.doubledPawnPenalty = 28;
    p.pawnStopPenalty = 29;
    p.unguardedPawnPenalty = 30;
    p.pawnNeighbourPenalty = 31;
    p.undevelopedPenalty = 32;
    p.kingActivityWeight = 33;
    p.shelterPawnLevel = 34;
    p.shelterPawnTwoUp = 35;
    p.shelterPawnThreeUp = 36;
    p.shelterPawnFar = 37;
    p.shelterSideHalfOpen = 38;
    p.shelterSideOpen = 39;
    p.shelterKingFileOpen = 40;
    p.reserved11 = 41;
    p.reserved12 = 42;
    p.kingFlightPenalty = 43;
    return p;
}

TEST(Personality, LoadingTakesValuesUpToTheFirstUnreadableOne) {
    Personality lazyLast = counting();
    lazyLast.kingFlightPenalty = -8;
    const LoadCase cases[] = {
        {"empty file", "", marked()},
        {"blanks only", " \n\t\n", marked()},
        {"the two masks alone", "1048575 32767\n", withMasks(marked(), 1048575, 32767)},
        {"all 43 across lines", countingFile("\n"), counting()},
        {"all 43 with tabs", countingFile("\t"), counting()},
        {"what follows the 43rd is not read", countingFile(" ") + "44 junk", counting()},
        {"a word at the 11th", "1 2 3 4 5 6 7 8 9 10 abc 12 13", firstTen(marked())},
        {"a number out of range at the 11th", "1 2 3 4 5 6 7 8 9 10 3000000000 12", firstTen(marked())},
        {"a mask beyond 32 bits", "4294967296 5", marked()},
        {"a negative 43rd", countingFile(" ").substr(0, countingFile(" ").rfind("43")) + "-8", lazyLast},
        {"a comment stops the reading", "1 2 # masks\n3", withMasks(marked(), 1, 2)},
        {"a decimal point stops after the whole part", "1 2.5 9", withMasks(marked(), 1, 2)},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeFile(c.contents);
        personality = marked();
        std::string output = captureStdout([&] { EXPECT_TRUE(loadPersonality(path.c_str())); });
        EXPECT_EQ(output, "");
        EXPECT_TRUE(sameValues(personality, c.expected));
        // Loading the same file again changes nothing more.
        captureStdout([&] { loadPersonality(path.c_str()); });
        EXPECT_TRUE(sameValues(personality, c.expected));
        std::remove(path.c_str());
    }
    personality = classicPersonality;
}

TEST(Personality, UnopenableFileIsReportedWithoutLineEnd) {
    personality = marked();
    std::string output = captureStdout([] { EXPECT_FALSE(loadPersonality("/nonexistent/default.ini")); });
    EXPECT_EQ(output, "couldnt open ini file!");
    EXPECT_TRUE(sameValues(personality, marked()));
    personality = classicPersonality;
}

// The default.ini shipped beside the program holds exactly the default engine's built-in values.
TEST(Personality, ShippedDefaultIniHoldsTheBuiltInValues) {
    std::string path = testDataPath("../../default.ini");
    personality = marked();
    std::string output = captureStdout([&] { EXPECT_TRUE(loadPersonality(path.c_str())); });
    EXPECT_EQ(output, "");
    EXPECT_TRUE(sameValues(personality, defaultPersonality));
    // And it holds no 44th number that would hide a missing one before it.
    std::ifstream file(path);
    int count = 0;
    for (long long value = 0; file >> value;) ++count;
    EXPECT_EQ(count, PersonalityCount);
    EXPECT_TRUE(file.eof());
    personality = classicPersonality;
}

// Fuzzing found a file of 2147483647s overflowing the pawn-structure sums. Every signed value is held within
// the limit, and the evaluation and a search with the extreme weights stay sound (the sanitizer build
// aborts on any overflow).
TEST(Personality, ExtremeValuesAreLimitedAndEvaluateSoundly) {
    const struct {
        const char* number;
        std::uint32_t mask;
        std::int32_t value;
    } cases[] = {{"2147483647", 2147483647u, PersonalityValueLimit},
                 {"-2147483648", 0u, -PersonalityValueLimit},
                 {"10001", 10001u, PersonalityValueLimit},
                 {"-10000", 0u, -PersonalityValueLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        startForTests();
        std::string contents;
        for (int i = 0; i < PersonalityCount; ++i) contents += std::string(c.number) + " ";
        const std::string path = writeFile(contents);
        loadPersonality(path.c_str());
        std::remove(path.c_str());
        if (c.mask != 0u) {
            EXPECT_EQ(personality.mainHashMask, c.mask);
        }
        EXPECT_EQ(personality.lazyMargin, c.value);
        EXPECT_EQ(personality.kingFlightPenalty, c.value);
        EXPECT_EQ(personality.reserved12, c.value);
        for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                                "2r3k1/1P3ppp/8/8/8/8/5PPP/R5K1 w - -", "6k1/5ppp/8/8/8/8/1QQQQ3/K7 w - -",
                                "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"}) {
            SCOPED_TRACE(fen);
            setPosition(fen);
            const int value = evaluate();
            EXPECT_LE(value, EvalLimit);
            EXPECT_GE(value, -EvalLimit);
            EXPECT_EQ(evaluate(), value);  // the pawn hash gives back what was computed
            captureStdout([] { fixedDepthSearch(2); });
        }
    }
    personality = classicPersonality;
}

}  // namespace
