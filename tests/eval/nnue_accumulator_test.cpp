// SPDX-License-Identifier: GPL-3.0-or-later
// This thread's accumulators, made lazily from earlier ones along the undo stack, equal accumulators made from
// the board, after every kind of move, null move and take-back, with evaluations asked for at random so the
// replay spans several moves; and a newly loaded network never reads accumulators of the one before.
#include <random>

#include "movegen/movegen.h"
#include "nnue_test_helpers.h"

namespace {

using namespace nnue_test;

struct WalkCounts {
    int kinds[16] = {};
    int nulls = 0;
    int checks = 0;
};

// The accumulators the evaluation would use, against a refresh from the board; fatal at the first
// difference, naming the moves on the board.
void expectFreshAccumulators(const std::string& where) {
    const std::int16_t(*kept)[MaxHidden] = currentAccumulators();
    std::vector<std::int16_t> fresh(static_cast<std::size_t>(network.hidden));
    for (int perspective = White; perspective <= Black; ++perspective) {
        refreshAccumulator(fresh.data(), perspective, plainKernels);
        for (int j = 0; j < network.hidden; ++j)
            ASSERT_EQ(kept[perspective][j], fresh[static_cast<std::size_t>(j)])
                << "perspective " << perspective << " unit " << j << " " << where;
    }
}

void walk(const char* fen, unsigned seed, WalkCounts& counts) {
    setPosition(fen);
    std::mt19937 rng(seed);
    std::vector<bool> nulls;  // what each step on the stack was
    std::string line;
    std::vector<std::size_t> lengths;
    for (int step = 0; step < 1500; ++step) {
        const unsigned roll = rng() % 100;
        if (!nulls.empty() && (nulls.size() >= 30 || roll < 40)) {
            if (nulls.back()) unmakeNullMove();
            else unmakeMove();
            nulls.pop_back();
            line.resize(lengths.back());
            lengths.pop_back();
        } else if (roll < 46 && !inCheck() && (nulls.empty() || !nulls.back())) {
            makeNullMove();
            nulls.push_back(true);
            lengths.push_back(line.size());
            line += " null";
            counts.nulls += 1;
        } else {
            generateMoves();
            std::vector<Move> rare;
            std::vector<Move> all;
            for (int i = listBegin(); i < listEnd(); ++i) {
                all.push_back(moveLists.moves[i]);
                const int kind = moveLists.moves[i].kind;
                if (kind != Quiet && kind != PawnPush && kind != PawnDoublePush) rare.push_back(moveLists.moves[i]);
            }
            if (all.empty()) continue;
            const std::vector<Move>& pool = !rare.empty() && rng() % 2 == 0 ? rare : all;
            const Move move = pool[rng() % pool.size()];
            if (!makeMove(move)) continue;
            nulls.push_back(false);
            lengths.push_back(line.size());
            char text[MoveTextSize];
            coordinateText(move, text);
            line += std::string(" ") + text;
            counts.kinds[move.kind] += 1;
        }
        // Asked at a third of the steps: the other positions' accumulators are never made.
        if (rng() % 3 == 0) {
            counts.checks += 1;
            ASSERT_NO_FATAL_FAILURE(expectFreshAccumulators(std::string("in ") + fen + " after" + line));
        }
    }
}

TEST_F(NetworkTest, LazyAccumulatorsEqualAFreshCountAlongRandomWalks) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "8/2k5/8/3pP3/8/8/8/4K2R w K d6",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -",
        "4k3/p1p1p1p1/8/1P1P1P1P/p1p1p1p1/8/1P1P1P1P/4K3 b - -",
        "8/3k4/8/8/8/4B3/4KB2/2B5 w - -",
    };
    WalkCounts counts;
    // A hidden size off the powers of two, so a stride mistake shows; both sets of kernels.
    ASSERT_NO_FATAL_FAILURE(useNetwork(noiseNetwork(96, CReLU, 41, 500, 100)));
    for (bool vector : {false, true}) {
        if (vector && !haveVectorKernels()) continue;
        vectorKernels = vector;
        accumulatorStack.refreshes = accumulatorStack.replays = 0;
        unsigned seed = vector ? 500 : 100;
        for (const char* fen : fens) {
            SCOPED_TRACE(fen);
            walk(fen, seed++, counts);
            if (HasFatalFailure()) return;
        }
        // Most accumulators came from earlier ones.
        EXPECT_GT(accumulatorStack.replays, 2 * accumulatorStack.refreshes);
    }
    for (int kind = 0; kind < NoMoveKind; ++kind) EXPECT_GT(counts.kinds[kind], 0) << "kind " << kind;
    EXPECT_GT(counts.nulls, 200);
    EXPECT_GT(counts.checks, 2000);
}

// Accumulators of the old network sit in the slots under the same keys: a new one must not take them.
TEST_F(NetworkTest, ANewNetworkStartsFromFreshAccumulators) {
    setPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    generateMoves();
    const Move move = moveLists.moves[listBegin()];
    ASSERT_NO_FATAL_FAILURE(useNetwork(noiseNetwork(64, CReLU, 51, 300, 100)));
    networkEvaluate();
    ASSERT_TRUE(makeMove(move));
    networkEvaluate();
    ASSERT_NO_FATAL_FAILURE(useNetwork(noiseNetwork(64, CReLU, 52, 300, 100)));
    ASSERT_NO_FATAL_FAILURE(expectFreshAccumulators("after the move"));
    unmakeMove();
    ASSERT_NO_FATAL_FAILURE(expectFreshAccumulators("at the start"));
}

}  // namespace
