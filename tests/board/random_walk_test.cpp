// SPDX-License-Identifier: GPL-3.0-or-later
// Long pseudo-random walks of moves, null moves and take-backs from many positions. After every step the
// kept state agrees with the board and with an attack map worked out from the rules (also while make has
// left the map's update pending); every take-back gives back the position field for field, and every
// refused move leaves it untouched.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

constexpr int MaxWalkDepth = 40;
constexpr int StepsPerPosition = 3000;

class RandomWalkTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

// The four FEN fields of every line of a reference file.
std::vector<std::string> referencePositions(const char* name = "perft.epd") {
    std::vector<std::string> fens;
    std::ifstream file(testDataPath(name));
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        std::string fen;
        std::size_t at = 0;
        for (int field = 0; field < 4; ++field) {
            const std::size_t end = line.find(' ', at);
            if (field > 0) fen += ' ';
            fen.append(line, at, end - at);
            at = end + 1;
        }
        fens.push_back(fen);
    }
    return fens;
}

struct WalkCounts {
    int made = 0;
    int refused = 0;
    int bogus = 0;
    int nulls = 0;
    int takeBacks = 0;
    int kinds[16] = {};
};

struct Frame {
    Position before;
    bool null;
};

// One walk; fails the calling test (fatally) at the first disagreement, naming the moves that led there.
void walk(const std::string& fen, unsigned seed, WalkCounts& counts) {
    setPosition(fen.c_str());
    const Position start = position;
    std::mt19937 rng(seed);
    std::vector<Frame> frames;
    frames.reserve(MaxWalkDepth + 1);
    std::string line;  // the moves on the board, for failure messages
    std::vector<std::size_t> lineLengths;

    // The consistency check tries out a pending attack-map update and leaves it pending. Reading the map
    // carries it out; that happens on half the steps, so the other half take back moves whose update
    // never happened.
    const auto checkState = [&](const char* after) {
        ASSERT_TRUE(positionIsConsistent()) << after << " in " << fen << " after" << line;
        if (rng() % 2 == 0) {
            ASSERT_EQ(attackMapDifference(), "") << after << " in " << fen << " after" << line;
        }
    };

    for (int step = 0; step < StepsPerPosition; ++step) {
        const int depth = static_cast<int>(frames.size());
        const unsigned roll = rng() % 100;
        const bool lastWasNull = depth > 0 && frames.back().null;

        if (depth > 0 && (depth >= MaxWalkDepth || roll >= 58)) {
            // Take back whatever is on top.
            const Frame& top = frames.back();
            if (top.null) unmakeNullMove();
            else unmakeMove();
            ++counts.takeBacks;
            ASSERT_EQ(positionDifference(top.before, position), "")
                << "take-back in " << fen << " after" << line;
            frames.pop_back();
            line.resize(lineLengths.back());
            lineLengths.pop_back();
            ASSERT_NO_FATAL_FAILURE(checkState("take-back"));
            continue;
        }

        if (roll < 8 && !lastWasNull && !inCheck()) {
            attackMap();  // a null move completes the map; the take-back finds it complete
            frames.push_back({position, true});
            lineLengths.push_back(line.size());
            makeNullMove();
            line += " null";
            ++counts.nulls;
            const Position& before = frames.back().before;
            ASSERT_EQ(position.fiftyLimit, before.fiftyLimit + 100);
            ASSERT_EQ(position.epSquare, 0);
            ASSERT_EQ(position.side, before.xside);
            ASSERT_NO_FATAL_FAILURE(checkState("null move"));
            continue;
        }

        generateMoves();
        const int begin = listBegin();
        const int count = listEnd() - begin;

        if (roll < 13 || count == 0) {
            // Moves no generator produces: refused, nothing changed.
            Move bogus = EmptyMove;
            const int choice = static_cast<int>(rng() % 3);
            if (choice == 0 && count > 0) {
                bogus = moveLists.moves[begin + static_cast<int>(rng() % count)];
                bogus.kind = NoMoveKind;
            } else {
                int from = static_cast<int>(rng() % 128);
                while (!onBoard(from) || position.board[from].colour == position.side)
                    from = static_cast<int>(rng() % 128);
                int to = static_cast<int>(rng() % 128);
                while (!onBoard(to)) to = static_cast<int>(rng() % 128);
                bogus = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                         static_cast<std::uint8_t>(rng() % NoMoveKind), 0};
            }
            const Position before = position;
            ASSERT_FALSE(makeMove(bogus)) << describeMove(bogus) << " in " << fen << " after" << line;
            ASSERT_EQ(positionDifference(before, position), "")
                << "bogus " << describeMove(bogus) << " in " << fen << " after" << line;
            ++counts.bogus;
            continue;
        }

        // Half the time a rarer kind (en passant, castling, promotion) is preferred when one is listed.
        std::vector<int> rare;
        for (int i = begin; i < begin + count; ++i) {
            const int kind = moveLists.moves[i].kind;
            if (kind != Capture && kind != Quiet && kind != PawnPush && kind != PawnDoublePush) rare.push_back(i);
        }
        const bool preferRare = !rare.empty() && rng() % 2 == 0;
        const Move move = preferRare ? moveLists.moves[rare[rng() % rare.size()]]
                                     : moveLists.moves[begin + static_cast<int>(rng() % count)];
        frames.push_back({position, false});
        if (!makeMove(move)) {
            ++counts.refused;
            ASSERT_EQ(positionDifference(frames.back().before, position), "")
                << "refused " << describeMove(move) << " in " << fen << " after" << line;
            frames.pop_back();
            ASSERT_NO_FATAL_FAILURE(checkState("refused move"));
            continue;
        }
        lineLengths.push_back(line.size());
        line += " " + describeMove(move);
        ++counts.made;
        ++counts.kinds[move.kind];
        ASSERT_NO_FATAL_FAILURE(checkState("move"));
        // The mover's king is not left attacked, by the rules' own map.
        std::uint32_t rules[128];
        referenceAttackMap(rules);
        ASSERT_EQ(rules[position.pieceList[position.xside][0]] & enemyBits[position.xside], 0u)
            << "king left attacked in " << fen << " after" << line;
    }

    while (!frames.empty()) {
        if (frames.back().null) unmakeNullMove();
        else unmakeMove();
        frames.pop_back();
    }
    ASSERT_EQ(positionDifference(start, position), "") << "unwound walk from " << fen;
}

TEST_F(RandomWalkTest, EveryStepKeepsThePositionConsistentAndEveryTakeBackRestoresIt) {
    std::vector<std::string> fens = referencePositions();
    ASSERT_EQ(fens.size(), 7u) << "the reference file was not read whole";
    const char* more[] = {
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
        "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3",
        "8/2k5/8/3pP3/8/8/8/4K2R w K d6",
        "r3k2r/pp3ppp/8/2pPp3/8/8/PPP2PPP/R3K2R w KQkq e6",
        "4k3/p1p1p1p1/8/1P1P1P1P/p1p1p1p1/8/1P1P1P1P/4K3 b - -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -",
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -",
        "4k3/8/8/8/8/8/8/r3K2R w K -",
    };
    fens.insert(fens.end(), std::begin(more), std::end(more));

    WalkCounts counts;
    unsigned seed = 20240607;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        walk(fen, seed++, counts);
        if (HasFatalFailure()) return;
    }

    // The walks reached every kind of move, null moves, refusals and take-backs.
    for (int kind = 0; kind < NoMoveKind; ++kind) EXPECT_GT(counts.kinds[kind], 0) << "kind " << kind;
    EXPECT_GT(counts.nulls, 100);
    EXPECT_GT(counts.refused, 20);
    EXPECT_GT(counts.bogus, 100);
    EXPECT_GT(counts.takeBacks, 1000);
    EXPECT_GT(counts.made, 1000);
}

// Chess960: castling where the king or rook stays, or lands on the other's origin, and rights lost to a
// move or capture of that rook, all taken back exactly.
TEST_F(RandomWalkTest, Chess960WalksKeepThePositionConsistent) {
    std::vector<std::string> fens = referencePositions("perft960.epd");
    ASSERT_EQ(fens.size(), 40u) << "the reference file was not read whole";
    const char* more[] = {
        "1r2k3/8/8/8/8/8/8/rR2K3 w B -",
        "rk4r1/8/8/8/8/8/8/RK4R1 w GAga -",
        "2r2kr1/8/8/8/8/8/8/2R2KR1 b GCgc -",
        "r5kr/8/8/8/8/8/8/R5KR w HAha -",
        "1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w GBgb -",
        "r1k1r3/8/8/8/8/8/8/R1K1R3 b EAea -",
    };
    fens.insert(fens.end(), std::begin(more), std::end(more));

    setChess960(true);
    WalkCounts counts;
    unsigned seed = 960;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        walk(fen, seed++, counts);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(counts.kinds[CastleKingSide], 50);
    EXPECT_GT(counts.kinds[CastleQueenSide], 50);
    EXPECT_GT(counts.takeBacks, 1000);
}

}  // namespace
