// SPDX-License-Identifier: GPL-3.0-or-later
// Every sequence of commands leaves a true, consistent position: the side changes of `white` and `black`
// followed by take-backs, and a long seeded random walk through the interpreter's own command handling,
// the engine's turns included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_test_helpers.h"
#include "driver/driver.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

struct StepResult {
    int engineMoves;    // moves the engine made after the command
    int undoCount;      // right after the command, before the engine's turns
};

// Runs the line as the interpreter's loop does: the command, then the engine's turns while it is to move.
StepResult step(InterpreterState& state, const std::string& line) {
    executeLine(state, line.c_str());
    const int undoCount = position.undoCount;
    int engineMoves = 0;
    while (position.side == state.engineSide) {
        const int before = position.undoCount;
        if (engineTurn(state)) {
            ADD_FAILURE() << "the engine could not make its own move after: " << line;
            break;
        }
        if (position.undoCount == before) break;  // the game ended, or no move
        ++engineMoves;
    }
    return {engineMoves, undoCount};
}

struct Snapshot {
    std::string fen;
    std::uint64_t key;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() { return {currentFen(), position.hashKey}; }

void PrintTo(const Snapshot& s, std::ostream* out) { *out << s.fen << " key " << s.key; }

void expectSound(const std::string& what) {
    ASSERT_TRUE(positionIsConsistent(true)) << what;
    ASSERT_EQ(position.hashKey, computeHashKey()) << what;
}

// A side change after moves, then take-backs: the position stays the one on the board, key included.
TEST(CommandWalk, TakeBacksAfterASideChangeGiveTruePositions) {
    const struct {
        std::vector<std::string> lines;
        const char* fen;
    } cases[] = {
        {{"e2e4\n", "white\n", "undo\n"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
        {{"e2e4\n", "white\n", "remove\n"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
        {{"e2e4\n", "e7e5\n", "black\n", "undo\n"}, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        {{"e2e4\n", "e7e5\n", "black\n", "remove\n"},
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        // Without a real change the history stays: the take-back works as usual.
        {{"e2e4\n", "black\n", "force\n", "undo\n"}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        startForTests();
        InterpreterState state;
        captureStdout([&] {
            step(state, "force\n");
            for (const std::string& line : c.lines) step(state, line);
        });
        expectSound(c.fen);
        EXPECT_EQ(currentFen(), c.fen);
        // And the position plays on: a legal move and its take-back.
        generateMoves();
        bool moved = false;
        for (int i = listBegin(); i < listEnd() && !moved; ++i) moved = makeMove(moveLists.moves[i]);
        ASSERT_TRUE(moved);
        unmakeMove();
        expectSound("after a move and its take-back");
        EXPECT_EQ(currentFen(), c.fen);
    }
}

constexpr const char* walkPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "rnbqkb1r/pp1p1ppp/5n2/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - -",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    "8/8/8/3k4/8/8/8/4K2R w K -",
};

// A FEN with one random edit: a character changed, inserted or removed, or the text cut short.
std::string damaged(const std::string& fen, std::mt19937& random) {
    static const std::string alphabet = "kqrbnpKQRBNP123456789/ -wbabcdefgh;x\\0";
    std::string text = fen;
    const std::size_t at = random() % (text.size() + 1);
    switch (random() % 4) {
    case 0: if (at < text.size()) text[at] = alphabet[random() % alphabet.size()]; break;
    case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
    case 2: if (at < text.size()) text.erase(at, 1); break;
    default: text.resize(at); break;
    }
    return text;
}

// A typed move: usually one of the listed moves (legal or not), sometimes with its promotion letter
// dropped or in upper case, sometimes coordinates nobody generated.
std::string typedMove(std::mt19937& random) {
    generateMoves();
    const int count = listEnd() - listBegin();
    if (count == 0 || random() % 5 == 0) {
        std::string text = "a1a1";
        text[0] = static_cast<char>('a' + random() % 8);
        text[1] = static_cast<char>('1' + random() % 8);
        text[2] = static_cast<char>('a' + random() % 8);
        text[3] = static_cast<char>('1' + random() % 8);
        return text;
    }
    char text[MoveTextSize];
    coordinateText(moveLists.moves[listBegin() + static_cast<int>(random() % count)], text);
    std::string move = text;
    if (move.size() == 5) {
        const unsigned choice = random() % 4;
        if (choice == 0) move.resize(4);
        else if (choice == 1) move[4] = static_cast<char>(move[4] - 'a' + 'A');
    }
    return move;
}

// Seeded, so a failure reproduces; the step and line are in the message.
TEST(CommandWalk, ThousandsOfRandomCommandsKeepThePositionConsistent) {
    constexpr int Steps = 6000;
    startForTests();
    std::mt19937 random(20261215);
    InterpreterState state;

    // Everything the engine prints goes nowhere; the test's own messages still reach the console.
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    const auto quietStep = [&](const std::string& line) {
        std::fflush(stdout);
        dup2(devNull, 1);
        const StepResult result = step(state, line);
        std::fflush(stdout);
        dup2(savedOut, 1);
        return result;
    };

    quietStep("sd 1\n");
    std::vector<Snapshot> seen(1, snapshot());  // seen[i]: the position while undoCount was i + 1
    int moves = 0;
    int takeBacks = 0;
    int engineMoves = 0;
    for (int n = 0; n < Steps && !testing::Test::HasFatalFailure(); ++n) {
        std::string line;
        const unsigned pick = random() % 100;
        if (pick < 4) line = std::string("setboard ") + walkPositions[random() % std::size(walkPositions)];
        else if (pick < 9) line = "setboard " + damaged(walkPositions[random() % std::size(walkPositions)], random);
        else if (pick < 55) line = typedMove(random);
        else if (pick < 63) line = "undo";
        else if (pick < 68) line = "remove";
        else if (pick < 72) line = "white";
        else if (pick < 76) line = "black";
        else if (pick < 79) line = "flip";
        else if (pick < 81) line = "new";
        else if (pick < 86) line = "force";
        else if (pick < 89) line = "perft 1";
        else if (pick < 97) line = "go";
        else line = "sd 1";
        line += '\n';

        const int before = position.undoCount;
        const StepResult result = quietStep(line);
        const int engineMoved = result.engineMoves;
        const int after = position.undoCount;
        const std::string what = "step " + std::to_string(n) + ": " + line;
        expectSound(what);

        const bool takeBack = line == "undo\n" || line == "remove\n";
        if (takeBack && after < before) ++takeBacks;
        // A take-back the engine did not answer at once gives back a position seen before.
        if (takeBack && engineMoved == 0 && after < before) {
            if (static_cast<std::size_t>(after) <= seen.size() && !seen[after - 1].fen.empty()) {
                EXPECT_EQ(snapshot(), seen[after - 1]) << what;
            }
        }
        // A new history (set-up, flip, new or a side change): what was seen before is gone.
        if (result.undoCount == 1 && !takeBack) seen.clear();
        if (!takeBack && after > before) moves += 1;
        engineMoves += engineMoved;
        seen.resize(static_cast<std::size_t>(after));
        seen[after - 1] = snapshot();
    }

    close(devNull);
    close(savedOut);
    // The walk must really have played and taken back moves, the engine's among them.
    EXPECT_GT(moves, 500);
    EXPECT_GT(takeBacks, 300);
    EXPECT_GT(engineMoves, 100);
}

}  // namespace
