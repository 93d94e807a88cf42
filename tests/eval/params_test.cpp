// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation's parameter table: the classic switch carries the evaluation's numbers and the
// personality's weights with it, a value changed in the table changes the evaluation, and the tuner's source
// form writes every value.
#include <cstring>
#include <set>
#include <string>

#include "eval_test_helpers.h"
#include "search/params.h"

namespace eval_test {
namespace {

bool sameParams(const EvalParams& a, const EvalParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameWeights(const Personality& a, const Personality& b) {
    for (const PersonalityWeight& weight : personalityWeights())
        if (a.*weight.field != b.*weight.field) return false;
    return true;
}

class ParamsTest : public EvalTest {
protected:
    void TearDown() override {
        EvalTest::TearDown();
        useClassicSearch(true);
    }
};

TEST_F(ParamsTest, TheClassicSwitchCarriesTheEvaluationAndTheEnginesOwnWeights) {
    EXPECT_TRUE(sameParams(evalParams, classicEvalParams));
    useClassicSearch(false);
    EXPECT_TRUE(sameParams(evalParams, defaultEvalParams));
    EXPECT_TRUE(sameWeights(personality, defaultPersonality));
    EXPECT_EQ(pieceSquare[Pawn][White][sq("e4")], defaultEvalParams.pawnGrid[4][4]);
    useClassicSearch(true);
    EXPECT_TRUE(sameParams(evalParams, classicEvalParams));
    EXPECT_TRUE(sameWeights(personality, classicPersonality));
    EXPECT_EQ(pieceSquare[Pawn][White][sq("e4")], 25);
    EXPECT_EQ(scaleCurve[100], 217);

    // Weights a personality file set are the user's: they stay in force in both engines.
    personality.doubledPawnPenalty = 77;
    useClassicSearch(false);
    EXPECT_EQ(personality.doubledPawnPenalty, 77);
    EXPECT_TRUE(sameParams(evalParams, defaultEvalParams));
    useClassicSearch(true);
    EXPECT_EQ(personality.doubledPawnPenalty, 77);
}

// Each kind of value, changed in the table in force, moves the evaluation by what it weighs in the
// position: material counts per piece, a grid per square, a passer table per pawn.
TEST_F(ParamsTest, AChangedValueChangesTheEvaluation) {
    struct Case {
        const char* fen;
        const char* param;
        int index;
        int expectedChange;  // for the side to move, per point added
    };
    const Case cases[] = {
        {"4k3/4p3/8/8/8/8/3NNP2/4K3 w - -", "pieceValue", Knight, 2},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - -", "pieceValue", Rook, 1},
        {"4k3/pppp1ppp/8/8/4P3/8/PPPP1PPP/4K3 b - -", "pawnGrid", 4 * 8 + 4, -1},
        {"4k3/8/8/8/8/8/8/R3K2R w - -", "rookGrid", 7 * 8 + 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.param);
        setPosition(c.fen);
        const int before = evaluate();
        for (const EvalParamRow& row : evalParamTable()) {
            if (std::string(row.name) == c.param) evalParamValues(evalParams, row)[c.index] += 10;
        }
        rebuildEvalTables();
        pawnHashClear();
        EXPECT_EQ(evaluate() - before, 10 * c.expectedChange);
        useEvalParams(classicEvalParams);
    }
}

TEST_F(ParamsTest, TheTableNamesEveryValueOnceAndTheSourceWritesThemAll) {
    std::set<std::string> names;
    int values = 0;
    for (const EvalParamRow& row : evalParamTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        values += row.count;
    }
    EXPECT_EQ(values * sizeof(int), sizeof(EvalParams));

    const std::string source = evalParamsSource(classicEvalParams, "someSet");
    EXPECT_EQ(source.rfind("inline constexpr EvalParams someSet = {\n    .pieceValue = {0, 975, 500, 325, 325, 100},\n", 0), 0u);
    EXPECT_NE(source.find("\n    .passedValue = {0, 8, 16, 32, 60, 120, 160, 0},\n"), std::string::npos);
    EXPECT_NE(source.find("\n    .rookGrid = {{5, 5, 5, 5, 5, 5, 5, 5},\n        {5, 5"), std::string::npos);
    EXPECT_NE(source.find("{0, 1, 3, 4, 4, 3, 1, 0}},\n    .pawnGrid"), std::string::npos);
    EXPECT_NE(source.find("\n    .curveQuartic = 265,\n};\n"), std::string::npos);
    for (const std::string& name : names) EXPECT_NE(source.find("    ." + name + " = "), std::string::npos) << name;
}

}  // namespace
}  // namespace eval_test
