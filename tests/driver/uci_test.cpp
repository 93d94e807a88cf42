// SPDX-License-Identifier: GPL-3.0-or-later
// UCI commands executed line by line on the engine's state: the positions a GUI sends (the expected FENs
// come from another chess library), the options, go's limits and their time, and the score notation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "eval/personality.h"
#include "hash/hash.h"
#include "search/params.h"
#include "search/search.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

std::string currentFen() {
    char fen[FenBufferSize];
    writeFen(fen);
    return fen;
}

// The output of one UCI line, which must not end the session.
std::string execute(const std::string& line) {
    return captureStdout([&] { EXPECT_TRUE(executeUciLine(line)); });
}

struct PositionCase {
    const char* line;
    const char* fen;  // placement, side, castling, en passant
};

TEST(Uci, PositionsWithMoves) {
    startForTests();
    const PositionCase cases[] = {
        {"position startpos\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {"position startpos moves\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        // Castling on both wings: king and rook both move, and every right of the side goes.
        {"position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 g1f3 c8g4 f1e2 b8c6 e1g1 e8c8\n",
         "2kr1bnr/ppp1pppp/2n5/q7/6b1/2N2N2/PPPPBPPP/R1BQ1RK1 w - -"},
        // En passant by either side takes the pawn that passed.
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\n",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        {"position startpos moves a2a3 e7e5 a3a4 e5e4 d2d4 e4d3\n",
         "rnbqkbnr/pppp1ppp/8/8/P7/3p4/1PP1PPPP/RNBQKBNR w KQkq -"},
        // A capturing underpromotion on a rook's square, which also takes that castling right.
        {"position fen r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1 moves b7a8n\n", "N3k3/8/8/8/8/8/8/4K3 b - -"},
        {"position fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1 moves a2a1r e1d2 a1a8\n", "r3k3/8/8/8/8/8/3K4/8 w - -"},
        // Rooks that went away and came back have lost their rights.
        {"position startpos moves g1f3 g8f6 h1g1 h8g8 g1h1 g8h8\n",
         "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w Qq -"},
        {"position startpos moves e2e4 e7e6 e4e5 d7d5\n", "rnbqkbnr/ppp2ppp/4p3/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6"},
        // A FEN of four fields, and blanks of any kind between words.
        {"position fen 8/8/8/8/8/8/8/K6k b - -\n", "8/8/8/8/8/8/8/K6k b - -"},
        {"position \t fen 8/8/8/8/8/8/8/K6k w - - 3 40   moves  a1b1 \r\n", "8/8/8/8/8/8/8/1K5k b - -"},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(execute(c.line), "");
        EXPECT_EQ(currentFen(), c.fen);
    }
}

TEST(Uci, LongGamesAreFollowedToTheirLastMove) {
    startForTests();
    // 400 knight moves: far more records than the undo stack holds, so the oldest are dropped on the way.
    std::string line = "position startpos moves";
    for (int i = 0; i < 100; ++i) line += " g1f3 g8f6 f3g1 f6g8";
    line += " e2e4\n";
    EXPECT_EQ(execute(line), "");
    EXPECT_EQ(currentFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
}

struct BadPositionCase {
    const char* line;
    const char* message;
    const char* fen;  // the position afterwards
};

TEST(Uci, BadPositionsAreIgnoredWithAReason) {
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
    const BadPositionCase cases[] = {
        {"position\n", "info string position needs startpos or fen; ignored\n", afterE4},
        {"position moves e2e4\n", "info string position needs startpos or fen; ignored\n", afterE4},
        {"position startpos e7e5\n", "info string unexpected 'e7e5' in position; ignored\n", afterE4},
        {"position fen\n", "info string a FEN needs at least its placement and side to move; position ignored\n",
         afterE4},
        {"position fen 8/8/8/8/8/8/8/K6k moves a1b1\n",
         "info string a FEN needs at least its placement and side to move; position ignored\n", afterE4},
        {"position fen 8/8/8/8/8/8/8/K6k w - - 0 1 e2e4\n",
         "info string a FEN has at most six fields; position ignored\n", afterE4},
        {"position fen 8/8/8/8/8/8/8/K7 w - - 0 1\n", "info string illegal position: no black king; ignored\n",
         afterE4},
        {"position fen 4k3/4R3/8/8/8/8/8/4K3 w - -\n",
         "info string illegal position: the side not to move is in check; ignored\n", afterE4},
        // The moves are played up to the first that is not a legal move in coordinates.
        {"position startpos moves e2e4 e7e5 e1g1 g1f3\n",
         "info string illegal move e1g1; the moves from it on are ignored\n",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
        {"position startpos moves e2e5\n", "info string illegal move e2e5; the moves from it on are ignored\n", start},
        {"position startpos moves E2E4\n", "info string illegal move E2E4; the moves from it on are ignored\n", start},
        {"position startpos moves e2e4q\n", "info string illegal move e2e4q; the moves from it on are ignored\n",
         start},
        {"position startpos moves e2-e4\n", "info string illegal move e2-e4; the moves from it on are ignored\n",
         start},
        {"position startpos moves e2\n", "info string illegal move e2; the moves from it on are ignored\n", start},
        {"position fen 8/P7/8/8/8/8/8/K6k w - - moves a7a8\n",
         "info string illegal move a7a8; the moves from it on are ignored\n", "8/P7/8/8/8/8/8/K6k w - -"},
        {"position fen 8/P7/8/8/8/8/8/K6k w - - moves a7a8k\n",
         "info string illegal move a7a8k; the moves from it on are ignored\n", "8/P7/8/8/8/8/8/K6k w - -"},
        // After a castling the rook is no longer in its corner; after en passant the pawn is gone.
        {"position startpos moves g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 e1g1 e8g8 h1f1\n",
         "info string illegal move h1f1; the moves from it on are ignored\n",
         "rnbq1rk1/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 w - -"},
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 d5d4\n",
         "info string illegal move d5d4; the moves from it on are ignored\n",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -"},
    };
    for (const BadPositionCase& c : cases) {
        SCOPED_TRACE(c.line);
        startForTests();
        execute("position startpos moves e2e4\n");
        EXPECT_EQ(execute(c.line), c.message);
        EXPECT_EQ(currentFen(), c.fen);
    }
}

TEST(Uci, UnknownCommandsAreNamed) {
    startForTests();
    EXPECT_EQ(execute("xboard\n"), "info string unknown command 'xboard'\n");
    EXPECT_EQ(execute("  Go\n"), "info string unknown command 'Go'\n");
    EXPECT_EQ(execute("\n"), "");
    EXPECT_EQ(execute("stop\n"), "");  // nothing to stop
    EXPECT_EQ(execute("isready\n"), "readyok\n");
    EXPECT_FALSE(executeUciLine("quit\n"));
}

TEST(Uci, HashOptionSizesTheMainTableInMegabytes) {
    startForTests();
    const struct {
        const char* line;
        std::uint32_t mask;
    } sizes[] = {
        {"setoption name Hash value 1\n", (1u << 16) - 1},
        {"setoption name hash value 3\n", (1u << 17) - 1},  // lowered to a power of two entries
        {"setoption name HASH value 2\n", (1u << 17) - 1},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(execute(c.line), "");
        EXPECT_EQ(tt.mask, c.mask);
    }
    for (const char* value : {"0", "32769", "-1", "x", "", "2x", "99999999999"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(execute(std::string("setoption name Hash value ") + value + "\n"),
                  std::string("info string Hash takes a size from 1 to 32768 MB, not '") + value + "'\n");
        EXPECT_EQ(tt.mask, (1u << 17) - 1);
    }
    startForTests();
}

// UCI's Threads and xboard's cores set the search's threads; a bad value changes nothing, a count beyond
// the most is taken as the most under xboard (which sends no option range) and refused under UCI.
TEST(Uci, ThreadsAndCoresSetTheSearchThreads) {
    startForTests();
    EXPECT_EQ(execute("setoption name Threads value 3\n"), "");
    EXPECT_EQ(engineSettings.threads, 3);
    for (const char* value : {"0", "65", "x", ""}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(execute(std::string("setoption name Threads value ") + value + "\n"),
                  std::string("info string Threads takes a number from 1 to 64, not '") + value + "'\n");
        EXPECT_EQ(engineSettings.threads, 3);
    }
    InterpreterState state;
    const struct {
        const char* line;
        int threads;
    } cores[] = {{"cores 2", 2}, {"cores abc", 2}, {"cores 500", MaxSearchThreads}, {"cores 0", 1}};
    for (const auto& c : cores) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(captureStdout([&] { EXPECT_TRUE(executeLine(state, c.line)); }), "");
        EXPECT_EQ(engineSettings.threads, c.threads);
    }
    engineSettings.threads = 1;
    startForTests();
}

TEST(Uci, OwnBookAndUnknownOptions) {
    startForTests();
    const std::string bookOn = "option name OwnBook type check default true\n";
    const std::string bookOff = "option name OwnBook type check default false\n";
    EXPECT_NE(execute("uci\n").find(bookOn), std::string::npos);
    EXPECT_EQ(execute("setoption name OwnBook value false\n"), "");
    EXPECT_NE(execute("uci\n").find(bookOff), std::string::npos);
    EXPECT_EQ(execute("setoption name OwnBook value maybe\n"),
              "info string OwnBook takes true or false, not 'maybe'\n");
    EXPECT_EQ(execute("setoption name ownbook value TRUE\n"), "");
    EXPECT_NE(execute("uci\n").find(bookOn), std::string::npos);

    EXPECT_EQ(execute("setoption name Ponder value true\n"), "");  // the GUI decides when to ponder
    EXPECT_EQ(execute("setoption name Pondering value true\n"), "info string unknown option 'Pondering'\n");
    EXPECT_EQ(execute("setoption name Clear  Hash\n"), "info string unknown option 'Clear  Hash'\n");
    EXPECT_EQ(execute("setoption Hash value 1\n"), "info string setoption needs 'name'\n");
}

// The unit tests run in the classic search, so the option starts on here; a GUI reads the state in force.
TEST(Uci, ClassicOptionSwitchesTheSearch) {
    startForTests();
    const std::string classicOn = "option name Classic type check default true\n";
    const std::string classicOff = "option name Classic type check default false\n";
    EXPECT_NE(execute("uci\n").find(classicOn), std::string::npos);
    EXPECT_EQ(execute("setoption name Classic value false\n"), "");
    EXPECT_FALSE(classicSearchInForce());
    const std::string identity = execute("uci\n");
    EXPECT_NE(identity.find(classicOff), std::string::npos);
    // Announced once, before uciok.
    EXPECT_EQ(identity.find(classicOff), identity.rfind(classicOff));
    EXPECT_LT(identity.find(classicOff), identity.find("uciok\n"));
    EXPECT_EQ(execute("setoption name classic value TRUE\n"), "");
    EXPECT_TRUE(classicSearchInForce());
    EXPECT_EQ(execute("setoption name Classic value maybe\n"),
              "info string Classic takes true or false, not 'maybe'\n");
    EXPECT_EQ(execute("setoption name Classic\n"), "info string Classic takes true or false, not ''\n");
    EXPECT_TRUE(classicSearchInForce());
}

TEST(Uci, SearchParametersAreSetByNameButNotListed) {
    startForTests();
    useClassicSearch(false);
    EXPECT_EQ(execute("uci\n").find("LmrBase"), std::string::npos);
    EXPECT_EQ(execute("setoption name lmrbase value 120\n"), "");
    EXPECT_EQ(searchParams.lmrBase, 120);
    EXPECT_EQ(execute("setoption name RfpMargin value 99999\n"), "");
    EXPECT_EQ(searchParams.rfpMargin, 1000);  // clamped to its range
    EXPECT_EQ(execute("setoption name LmrBase value 1x\n"), "info string LmrBase takes a whole number, not '1x'\n");
    EXPECT_EQ(execute("setoption name LmrBase\n"), "info string LmrBase takes a whole number, not ''\n");
    EXPECT_EQ(searchParams.lmrBase, 120);
    EXPECT_EQ(execute("setoption name LmrBasis value 1\n"), "info string unknown option 'LmrBasis'\n");
    useClassicSearch(true);
}

TEST(Uci, PersonalityFileIsLaidOverTheStartingPersonality) {
    startForTests();
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("vyr-uci-personality-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::string first = (directory / "first file.ini").string();  // a path with a blank
    const std::string second = (directory / "second.ini").string();
    // Masks, eight reserved values, then the lazy and delta margins.
    std::ofstream(first) << "6 100 0 0 0 0 0 0 0 0 123 77\n";
    std::ofstream(second) << "1023 1023 0 0 0 0 0 0 0 0 321\n";

    EXPECT_EQ(execute("setoption name PersonalityFile value " + first + "  \n"), "");
    EXPECT_EQ(personality.lazyMargin, 123);
    EXPECT_EQ(personality.deltaMargin, 77);
    EXPECT_EQ(personality.mainHashMask, classicPersonality.mainHashMask);  // Hash sizes the table instead
    // The second file does not set the delta margin: it is the starting one again, not the first file's.
    EXPECT_EQ(execute("setoption name PersonalityFile value " + second + "\n"), "");
    EXPECT_EQ(personality.lazyMargin, 321);
    EXPECT_EQ(personality.deltaMargin, classicPersonality.deltaMargin);
    const std::string missing = (directory / "missing.ini").string();
    EXPECT_EQ(execute("setoption name PersonalityFile value " + missing + "\n"),
              "info string cannot open personality file '" + missing + "'; personality unchanged\n");
    EXPECT_EQ(personality.lazyMargin, 321);
    EXPECT_EQ(execute("setoption name PersonalityFile value <empty>\n"), "");
    EXPECT_EQ(personality.lazyMargin, classicPersonality.lazyMargin);

    std::filesystem::remove_all(directory);
    startForTests();
}

TEST(Uci, ScoresInCentipawnsOrMovesToMate) {
    // A side mated at ply p scores p - 10001; the root is ply 1, so 9999 is a mate with the engine's move.
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {0, "cp 0"},          {-35, "cp -35"},       {9700, "cp 9700"},     {-9700, "cp -9700"},
        {9999, "mate 1"},     {9997, "mate 2"},      {9995, "mate 3"},      {-9998, "mate -1"},
        {-9996, "mate -2"},   {9998, "mate 1"},      {9701, "mate 150"},    {-9701, "mate -150"},
    };
    for (const auto& c : cases) {
        char text[24];
        uciScoreText(c.score, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.score;
    }
}

struct BudgetCase {
    const char* arguments;
    int side;
    int regTime;
    int ovrTime;
};

constexpr int Unlimited = 1073741823;

TEST(Uci, GoTimeFollowsTheEnginesAllocation) {
    startForTests();
    const BudgetCase cases[] = {
        // A period of movestogo own moves: the clock's share of one move, half the rest as overtime, all of it
        // outside the clock's reserve (three quarters of a clock this small).
        {"wtime 800 btime 900 movestogo 40", 0, 20, 180},
        {"wtime 900 btime 800 movestogo 40", 1, 20, 180},
        // The last move of the period keeps a second, or a twentieth of a long clock.
        {"wtime 5000 btime 1 movestogo 1", 0, 4000, 0},
        {"wtime 60000 btime 60000 movestogo 1", 0, 57000, 0},
        // Sudden death: a thirtieth of the clock, more when ahead of the opponent, at least a quarter.
        {"wtime 600 btime 0", 0, 26, 124},
        {"wtime 3000 btime 6000", 0, 66, 967},
        {"wtime 1000 btime 2000", 0, 0, 0},  // a second left is all reserve
        {"btime 60000 wtime 250000", 1, 500, 7250},
        // Three quarters of the increment on top, up to half the clock and never into the reserve, which the
        // overtime respects too: the increment arrives only after the move.
        {"wtime 30000 btime 30000 winc 1000 binc 1000", 0, 1750, 14500},
        {"wtime 30000 btime 30000 winc 1000", 1, 1000, 14500},
        {"wtime 3000 btime 3000 winc 2000 binc 2000", 0, 1500, 500},
        {"wtime 1200 btime 1000 winc 5000 binc 5000", 0, 200, 0},
        {"wtime 1000 btime 1000 winc 5000 binc 5000", 0, 0, 0},
        // A clock below zero is an empty one.
        {"wtime -50 btime 100", 0, 0, 0},
        // Fixed time, and no time limit at all.
        {"movetime 1500 wtime 100 btime 100", 0, 1500, 0},
        {"infinite wtime 100 btime 100", 0, Unlimited, 0},
        {"depth 5", 0, Unlimited, 0},
        {"nodes 5000", 1, Unlimited, 0},
        {"btime 5000", 0, Unlimited, 0},
        {"", 0, Unlimited, 0},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string output = captureStdout([&] {
            const TimeBudget budget = goTimeBudget(readGoLimits(c.arguments), c.side);
            EXPECT_EQ(budget.regTime, c.regTime);
            EXPECT_EQ(budget.ovrTime, c.ovrTime);
        });
        EXPECT_EQ(output, "");
    }
}

TEST(Uci, GoLimitsAndWhatIsNotUnderstood) {
    startForTests();
    startRootList();  // searchmoves are looked up in the start position's list
    GoLimits limits = readGoLimits(" depth 7 nodes 123456789012 infinite movestogo 99999 \r\n");
    EXPECT_EQ(limits.depth, 7);
    EXPECT_EQ(limits.nodes, 123456789012u);
    EXPECT_TRUE(limits.infinite);
    EXPECT_EQ(limits.movesToGo, 10000);
    EXPECT_EQ(limits.wtime, -1);
    EXPECT_EQ(limits.moveTime, -1);

    const std::string output =
        captureStdout([&] { limits = readGoLimits("ponder wtime x depth 3 nodes mate 2 searchmoves e2e4 e2e4 x"); });
    EXPECT_EQ(output,
              "info string go wtime needs a number\n"
              "info string go x is not supported; ignored\n"
              "info string go nodes needs a number\n"
              "info string go x is not supported; ignored\n");
    EXPECT_EQ(limits.depth, 3);
    EXPECT_EQ(limits.wtime, -1);
    EXPECT_EQ(limits.nodes, 0u);
    EXPECT_TRUE(limits.ponder);
    EXPECT_EQ(limits.mate, 2);
    EXPECT_EQ(limits.searchMoveCount, 1);  // named twice, searched once
}

}  // namespace
