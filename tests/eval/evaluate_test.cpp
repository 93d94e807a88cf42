// SPDX-License-Identifier: GPL-3.0-or-later
// The whole evaluation: colour symmetry over many positions, and every personality weight read from a file
// at the place that uses it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "eval_test_helpers.h"
#include "movegen/movegen.h"

namespace {

using namespace eval_test;

using EvaluateTest = EvalTest;

// The four FEN fields of every line of an EPD file of the reference data.
std::vector<std::string> readPositions(const char* name) {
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

bool hasPawn(int colour) {
    for (int slot = 1; slot <= 8; ++slot) {
        const int square = position.pieceList[colour][slot];
        if (square != NoSquare && position.board[square].piece == Pawn) return true;
    }
    return false;
}

std::string currentFen() {
    char text[FenBufferSize];
    writeFen(text);
    return text;
}

// The reference positions and the positions of short games played from each: half the moves the one with
// the best static value for the mover, half a pseudo-random legal one, so quiet and wild positions both
// come up.
std::vector<std::string> symmetryPositions() {
    std::vector<std::string> bases = readPositions("perft.epd");
    const std::vector<std::string> more = readPositions("eval_positions.epd");
    EXPECT_EQ(bases.size(), 7u);
    EXPECT_EQ(more.size(), 48u);
    bases.insert(bases.end(), more.begin(), more.end());

    std::vector<std::string> positions;
    std::uint32_t seed = 12345;
    const auto nextRandom = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const std::string& base : bases) {
        setPosition(base.c_str());
        positions.push_back(base);
        for (int ply = 0; ply < 10; ++ply) {
            generateMoves();
            std::vector<Move> legal;
            int bestValue = 0;
            Move best = EmptyMove;
            for (int i = listBegin(); i < listEnd(); ++i) {
                const Move move = moveLists.moves[i];
                if (!makeMove(move)) continue;
                const int value = -evaluate();
                unmakeMove();
                if (legal.empty() || value > bestValue) {
                    bestValue = value;
                    best = move;
                }
                legal.push_back(move);
            }
            if (legal.empty()) break;
            const Move chosen = (nextRandom() & 1) ? best : legal[nextRandom() % legal.size()];
            makeMove(chosen);
            positions.push_back(currentFen());
        }
    }
    return positions;
}

TEST_F(EvaluateTest, ColourMirroredPositionsEvaluateAlike) {
    const std::vector<std::string> positions = symmetryPositions();
    EXPECT_GT(positions.size(), 500u);
    int fullRuns = 0;
    for (const std::string& fen : positions) {
        SCOPED_TRACE(fen);
        setPosition(fen.c_str());
        const int value = evaluate();
        const EvalScratch original = evalScratch;
        // Both colours with pieces and pawns: the evaluation ran every family, so the scratch is complete.
        const bool full = position.pieceWeight[White] > 0 && position.pieceWeight[Black] > 0 &&
                          hasPawn(White) && hasPawn(Black);

        mirrorPosition();
        ASSERT_NE(currentFen(), fen);
        EXPECT_EQ(evaluate(), value);
        if (!full) continue;
        ++fullRuns;
        const EvalScratch& mirrored = evalScratch;
        for (int c = White; c <= Black; ++c) {
            SCOPED_TRACE(c == White ? "White, as Black in the mirror" : "Black, as White in the mirror");
            const int m = c ^ 1;
            EXPECT_EQ(original.bonus[c], mirrored.bonus[m]);
            EXPECT_EQ(original.penalty[c], mirrored.penalty[m]);
            EXPECT_EQ(original.passedFiles[c], mirrored.passedFiles[m]);
            EXPECT_EQ(original.kingLines[c], mirrored.kingLines[m]);
            EXPECT_EQ(original.kingTropism[c], mirrored.kingTropism[m]);
            EXPECT_EQ(original.kingGuard[c], mirrored.kingGuard[m]);
            EXPECT_EQ(original.undeveloped[c], mirrored.undeveloped[m]);
            EXPECT_EQ(original.threatTop[c], mirrored.threatTop[m]);
            EXPECT_EQ(original.threatSecond[c], mirrored.threatSecond[m]);
        }
    }
    EXPECT_GT(fullRuns, 250);
}

// A personality file holding the built-in values with one weight changed, loaded as start-up loads one.
void loadWithWeight(std::int32_t Personality::*weight, std::int32_t value) {
    Personality changed = classicPersonality;
    changed.*weight = value;
    std::uint32_t words[PersonalityCount];
    std::memcpy(words, &changed, sizeof words);
    std::string text;
    for (int i = 0; i < PersonalityCount; ++i)
        text += (i < 2 ? std::to_string(words[i]) : std::to_string(static_cast<std::int32_t>(words[i]))) + "\n";
    char path[] = "/tmp/vyr-weights-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << text;
    ASSERT_TRUE(loadPersonality(path));
    std::remove(path);
    ASSERT_EQ(personality.*weight, value);
}

// The evaluation of a position under the built-in personality and under a file that changes one weight.
int evaluationChange(const char* fen, std::int32_t Personality::*weight, std::int32_t value) {
    personality = classicPersonality;
    setPosition(fen);
    const int before = evaluate();
    loadWithWeight(weight, value);
    setPosition(fen);  // the pawn hash must not hold values of the other weights
    const int after = evaluate();
    personality = classicPersonality;
    return after - before;
}

struct WeightCase {
    const char* fen;
    std::int32_t Personality::*weight;
    std::int32_t value;
    int change;  // of evaluate(), for the side to move
};

// One row per family of weights; the change follows from the term's formula by hand.
const WeightCase weightCases[] = {
    // Pawn structure: c2 is the rear pawn of a doubled file, 10 -> 25.
    {"rnbqkbnr/pppppppp/8/8/8/2P5/PPP1PPPP/RNBQKBNR w KQkq -", &Personality::doubledPawnPenalty, 25, -15},
    // Passed pawns: the own rook behind d5 gains 20; Black's a3 loses 10 before its scaling (135 -> 125,
    // after 10/136 less: 126 -> 116).
    {"R7/7k/8/3P4/8/p7/8/3R2K1 w - -", &Personality::passerRookBonus, 50, 30},
    // Rooks: an open file, and a rook trapped by its king.
    {"6k1/4pppp/8/8/8/8/5PPP/3R2K1 w - -", &Personality::rookOpenFileBonus, 40, 25},
    {"r3k3/pppp4/8/8/8/8/7P/6KR w - -", &Personality::trappedRookPenalty, 60, -20},
    // Bishops: the pair, and a bishop trapped on a7.
    {"2b1k3/pppp4/8/8/8/8/PPPP4/2B1KB2 w - -", &Personality::bishopPairBonus, 60, 20},
    {"3k4/B1p5/1p6/8/8/8/6PP/6K1 w - -", &Personality::trappedBishopPenalty, 150, -50},
    // Development: three Black and two White minor pieces at home; four White ones while its queen is out.
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -", &Personality::undevelopedPenalty, 10, -3},
    {"rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -", &Personality::earlyQueenPenalty, 9, 20},
    // Threats: one knight attacked; a rook and a knight attacked (the second, 3, times the weight).
    {"4r1k1/5ppp/8/4N3/8/8/5PPP/6K1 w - -", &Personality::singleThreatBase, 50, -30},
    {"3r2k1/5ppp/8/6p1/7N/8/5PPP/3R2K1 w - -", &Personality::multiThreatWeight, 50, -30},
    // King activity without pawns: (4 - 0) x 4 -> (4 - 0) x 6.
    {"k6b/8/8/8/4K3/8/8/1R6 w - -", &Personality::kingActivityWeight, 6, 8},
    // Shelter: White's open g-file 28 -> 38 moves the shelter scale from 31 to 44 and, at 22/32 against
    // a queen and a rook, the danger from 21 to 30: the curve from 22 to 34.
    {"qr4k1/1p3p1p/8/8/8/8/5P1P/6K1 w - -", &Personality::shelterKingFileOpen, 38, -12},
    // Flight squares: White's opposite pair 4 -> 10 (curve 4 -> 10), Black's none 8 -> 20 (curve 8 -> 21).
    {"6rk/6pp/8/8/8/8/5PPP/6K1 w - -", &Personality::kingFlightPenalty, 20, 7},
};

TEST_F(EvaluateTest, PersonalityWeightsChangeTheirTerms) {
    for (const WeightCase& c : weightCases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(evaluationChange(c.fen, c.weight, c.value), c.change);
    }
}

TEST_F(EvaluateTest, EveryEvaluationWeightIsRead) {
    // Each weight, changed alone, changes the evaluation of some position.
    std::int32_t Personality::*const weights[] = {
        &Personality::multiThreatWeight,     &Personality::singleThreatBase,     &Personality::earlyQueenPenalty,
        &Personality::rookBoxedPenalty,      &Personality::trappedRookPenalty,   &Personality::rookSeventhBonus,
        &Personality::rookSupportBonus,      &Personality::rookOpenFileBonus,    &Personality::rookHalfOpenFileBonus,
        &Personality::passerRookBonus,       &Personality::trappedBishopPenalty, &Personality::blockedBishopPenalty,
        &Personality::bishopPairBonus,       &Personality::doubledPawnPenalty,   &Personality::pawnStopPenalty,
        &Personality::unguardedPawnPenalty,  &Personality::pawnNeighbourPenalty, &Personality::undevelopedPenalty,
        &Personality::kingActivityWeight,    &Personality::shelterPawnLevel,     &Personality::shelterPawnTwoUp,
        &Personality::shelterPawnThreeUp,    &Personality::shelterPawnFar,       &Personality::shelterSideHalfOpen,
        &Personality::shelterSideOpen,       &Personality::shelterKingFileOpen,  &Personality::kingFlightPenalty,
    };
    std::vector<std::string> fens = readPositions("eval_positions.epd");
    for (const WeightCase& c : weightCases) fens.push_back(c.fen);
    for (std::int32_t Personality::*const weight : weights) {
        const std::int32_t changed = classicPersonality.*weight + 50;
        std::vector<int> before;
        for (const std::string& fen : fens) {
            setPosition(fen.c_str());
            before.push_back(evaluate());
        }
        loadWithWeight(weight, changed);
        bool anyChange = false;
        for (std::size_t i = 0; i < fens.size() && !anyChange; ++i) {
            setPosition(fens[i].c_str());
            anyChange = evaluate() != before[i];
        }
        personality = classicPersonality;
        EXPECT_TRUE(anyChange) << "weight number "
                               << (reinterpret_cast<const char*>(&(classicPersonality.*weight)) -
                                   reinterpret_cast<const char*>(&classicPersonality)) / 4 + 1;
    }
}

}  // namespace
