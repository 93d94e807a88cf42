// SPDX-License-Identifier: GPL-3.0-or-later
// eval/params: the evaluation's parameter sets, the tables built from the set in force, and the table of
// names the tuner reads. Owns `evalParams` and the derived tables, the board's piece-square values and
// king-safety curve among them.
#include "eval/params.h"

#include <cstdio>
#include <iterator>

#include "board/board.h"
#include "eval/eval_internal.h"
#include "eval/nnue.h"
#include "eval/tuned.h"
#include "hash/hash.h"

extern const EvalParams classicEvalParams = {
    .pieceValue = {0, 975, 500, 325, 325, 100},
    .fewPiecesStep = 36,
    .fewPiecesBase = 108,
    .knightThinBase = 34,
    .bigArmyWeight = 12,
    .pawnCountAdjust = {18, 15, 9, 3, 0, -3, -9, -15, -18},
    .squareClassValue = {{0, 1, 3, 3, 4, 4, 2},
                         {0, 1, 2, 3, 4, 5, 1},
                         {0, 0, 0, 0, 0, 0, 0},
                         {0, 2, 6, 10, 11, 12, 4},
                         {0, 4, 12, 16, 18, 20, 1}},
    .enemyHalfBonus = 1,
    .rookGrid = {{5, 5, 5, 5, 5, 5, 5, 5},
                 {5, 5, 5, 5, 5, 5, 5, 5},
                 {5, 5, 5, 5, 5, 5, 5, 5},
                 {0, 0, 3, 4, 4, 3, 0, 0},
                 {0, 0, 3, 4, 4, 3, 0, 0},
                 {0, 0, 3, 4, 4, 3, 0, 0},
                 {0, 0, 3, 4, 4, 3, 0, 0},
                 {0, 1, 3, 4, 4, 3, 1, 0}},
    // Not symmetric between the c- and f-files; the values are meant as they stand.
    .pawnGrid = {{0, 0, 0, 0, 0, 0, 0, 0},
                 {10, 15, 24, 32, 32, 24, 15, 10},
                 {10, 15, 24, 32, 32, 24, 15, 10},
                 {6, 11, 18, 27, 27, 16, 11, 6},
                 {4, 7, 18, 25, 25, 16, 7, 4},
                 {4, 6, 12, 12, 12, 4, 6, 4},
                 {2, 3, 4, -7, -7, 4, 3, 2},
                 {0, 0, 0, 0, 0, 0, 0, 0}},
    .passedValue = {0, 8, 16, 32, 60, 120, 160, 0},
    .passedSupport = {0, 0, 0, 2, 5, 15, 40, 0},
    .candidateValue = {0, 0, 0, 0, 0, 16, 0, 0},
    .isolatedValue = {0, 8, 16, 24, 32, 32, 32, 0},
    .passerKingValue = {0, 0, 0, 15, 30, 60, 100, 0},
    .passerBlockValue = {0, 0, 8, 12, 16, 30, 45, 60},
    .unstoppableBonus = 30,
    .tropismByDistance = {0, 12, 12, 6, 2, 0, 0, 0},
    .queenTropismWeight = 2,
    .outpostGrid = {{0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 6, 12, 12, 6, 0, 0},
                    {0, 0, 12, 18, 18, 12, 0, 0},
                    {0, 0, 12, 15, 15, 12, 0, 0},
                    {0, 0, 0, 6, 6, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0}},
    .centreGrid = {{0, 0, 0, 0, 0, 0, 0, 0},
                   {0, 0, 0, 0, 0, 0, 0, 0},
                   {0, 0, 3, 3, 3, 3, 0, 0},
                   {0, 0, 3, 5, 5, 3, 0, 0},
                   {0, 0, 3, 5, 5, 3, 0, 0},
                   {0, 0, 3, 3, 3, 3, 0, 0},
                   {0, 0, 0, 0, 0, 0, 0, 0},
                   {0, 0, 0, 0, 0, 0, 0, 0}},
    .checkThreat = 10,
    .queenThreat = {9, 8, 6, 4},
    .rookThreat = {5, 4, 2},
    .minorThreat = {3, 2},
    .pawnThreat = 1,
    .queenLineStart = 6,
    .rookLineStart = 6,
    .bishopLineStart = 4,
    .knightNearKing = 4,
    .pawnNearKing = 1,
    .kingZoneGrid = {{32, 32, 32, 32, 32, 32, 32, 32},
                     {32, 32, 32, 32, 32, 32, 32, 32},
                     {32, 32, 32, 32, 32, 32, 32, 32},
                     {32, 32, 32, 32, 32, 32, 32, 32},
                     {24, 24, 24, 24, 24, 24, 24, 24},
                     {16, 16, 16, 16, 16, 16, 16, 16},
                     {8, 8, 8, 8, 8, 8, 8, 8},
                     {2, 0, 0, 8, 8, 0, 0, 2}},
    .stormByDistance = {12, 12, 12, 6, 3, 0, 0, 0},
    .shelterScale = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22,
                     23, 24, 25, 27, 28, 30, 31, 33, 34, 35, 36, 38, 39, 40, 41, 43, 44, 45, 46, 48, 49, 50,
                     51, 53, 54, 55, 56, 58, 59, 60, 61, 63, 64, 65, 66, 68, 69, 70, 71, 73, 74, 75},
    .phaseRising = {2, 2, 6, 6, 6, 16, 18, 22, 24, 26, 27, 28, 28, 29, 29, 30, 30, 30, 31, 31, 31},
    .crowdThreshold = 35,
    .crowdBonus = 16,
    .kingLineWeight = 2,
    .curveCube = 550,
    .curveQuartic = 265,
};

namespace {

// Rank 8 on top, files a..h; the same from either side.
constexpr int squareClass[8][8] = {
    {0, 1, 6, 6, 6, 6, 1, 0},
    {1, 2, 3, 3, 3, 3, 2, 1},
    {6, 3, 4, 4, 4, 4, 3, 6},
    {6, 3, 4, 5, 5, 4, 3, 6},
    {6, 3, 4, 5, 5, 4, 3, 6},
    {6, 3, 4, 4, 4, 4, 3, 6},
    {1, 2, 3, 3, 3, 3, 2, 1},
    {0, 1, 6, 6, 6, 6, 1, 0},
};

constexpr PieceSquareTable buildPieceSquare(const EvalParams& p) {
    PieceSquareTable table{};
    for (int square = 0; square < 128; ++square) {
        if (!onBoard(square)) continue;
        const int row = square >> 4;
        const int file = square & 7;
        const bool upperHalf = row < 4;  // ranks 5..8
        for (int piece : {King, Queen, Bishop, Knight}) {
            const int value = p.squareClassValue[piece][squareClass[row][file]];
            table[piece][White][square] = value + (upperHalf ? p.enemyHalfBonus : 0);
            table[piece][Black][square] = value + (upperHalf ? 0 : p.enemyHalfBonus);
        }
        table[Rook][White][square] = p.rookGrid[row][file];
        table[Rook][Black][square] = p.rookGrid[7 - row][file];
        table[Pawn][White][square] = p.pawnGrid[row][file];
        table[Pawn][Black][square] = p.pawnGrid[7 - row][file];
    }
    return table;
}

// Single precision, as the curve was first computed; the products give the same integers as powf here.
constexpr std::array<int, 256> buildCurve(const EvalParams& p) {
    std::array<int, 256> curve{};
    for (int j = 0; j < 256; ++j) {
        const float x = static_cast<float>(j);
        const float cube = static_cast<float>(p.curveCube) / 10000.0f * x;
        const float quartic = static_cast<float>(p.curveQuartic) / 10000.0f * x;
        curve[j] = static_cast<int>(x + cube * cube * cube - quartic * quartic * quartic * quartic + 0.5f);
    }
    return curve;
}

// By the enemy's piece weight, in 32nds: the shelter counts nothing against a thin army, fully against a
// nearly full one.
constexpr std::array<int, 128> buildPhaseScale(const EvalParams& p) {
    std::array<int, 128> table{};
    for (int weight = 0; weight < 128; ++weight)
        table[weight] = weight < 10 ? 0 : weight <= 30 ? p.phaseRising[weight - 10] : 32;
    return table;
}

#define VYR_ROW(field, rows) \
    EvalParamRow { #field, offsetof(EvalParams, field), static_cast<int>(sizeof(EvalParams::field) / sizeof(int)), rows }
constexpr EvalParamRow rows[] = {
    VYR_ROW(pieceValue, 1),        VYR_ROW(fewPiecesStep, 1),     VYR_ROW(fewPiecesBase, 1),
    VYR_ROW(knightThinBase, 1),    VYR_ROW(bigArmyWeight, 1),     VYR_ROW(pawnCountAdjust, 1),
    VYR_ROW(squareClassValue, 5),  VYR_ROW(enemyHalfBonus, 1),    VYR_ROW(rookGrid, 8),
    VYR_ROW(pawnGrid, 8),          VYR_ROW(passedValue, 1),       VYR_ROW(passedSupport, 1),
    VYR_ROW(candidateValue, 1),    VYR_ROW(isolatedValue, 1),     VYR_ROW(passerKingValue, 1),
    VYR_ROW(passerBlockValue, 1),  VYR_ROW(unstoppableBonus, 1),  VYR_ROW(tropismByDistance, 1),
    VYR_ROW(queenTropismWeight, 1), VYR_ROW(outpostGrid, 8),      VYR_ROW(centreGrid, 8),
    VYR_ROW(checkThreat, 1),       VYR_ROW(queenThreat, 1),       VYR_ROW(rookThreat, 1),
    VYR_ROW(minorThreat, 1),       VYR_ROW(pawnThreat, 1),        VYR_ROW(queenLineStart, 1),
    VYR_ROW(rookLineStart, 1),     VYR_ROW(bishopLineStart, 1),   VYR_ROW(knightNearKing, 1),
    VYR_ROW(pawnNearKing, 1),      VYR_ROW(kingZoneGrid, 8),      VYR_ROW(stormByDistance, 1),
    VYR_ROW(shelterScale, 1),      VYR_ROW(phaseRising, 1),       VYR_ROW(crowdThreshold, 1),
    VYR_ROW(crowdBonus, 1),        VYR_ROW(kingLineWeight, 1),    VYR_ROW(curveCube, 1),
    VYR_ROW(curveQuartic, 1),
};
#undef VYR_ROW

constexpr int rowTotal() {
    int total = 0;
    for (const EvalParamRow& row : rows) total += row.count;
    return total;
}
static_assert(rowTotal() * sizeof(int) == sizeof(EvalParams), "every parameter has its row");

}  // namespace

EvalParams evalParams = defaultEvalParams;

// Constant-initialized, so they hold the default set before any code runs, in every program.
constinit PieceSquareTable pieceSquare = buildPieceSquare(defaultEvalParams);
constinit std::array<int, 256> scaleCurve = buildCurve(defaultEvalParams);
constinit std::array<int, 128> kingZoneBase[2] = {boardTable(defaultEvalParams.kingZoneGrid, false),
                                                  boardTable(defaultEvalParams.kingZoneGrid, true)};
constinit std::array<int, 128> outpostValue[2] = {boardTable(defaultEvalParams.outpostGrid, false),
                                                  boardTable(defaultEvalParams.outpostGrid, true)};
constinit std::array<int, 128> centrePawnWeight[2] = {boardTable(defaultEvalParams.centreGrid, false),
                                                      boardTable(defaultEvalParams.centreGrid, true)};
constinit std::array<int, 128> phaseScale = buildPhaseScale(defaultEvalParams);

void rebuildEvalTables() {
    const EvalParams& p = evalParams;
    pieceSquare = buildPieceSquare(p);
    scaleCurve = buildCurve(p);
    kingZoneBase[White] = boardTable(p.kingZoneGrid, false);
    kingZoneBase[Black] = boardTable(p.kingZoneGrid, true);
    outpostValue[White] = boardTable(p.outpostGrid, false);
    outpostValue[Black] = boardTable(p.outpostGrid, true);
    centrePawnWeight[White] = boardTable(p.centreGrid, false);
    centrePawnWeight[Black] = boardTable(p.centreGrid, true);
    phaseScale = buildPhaseScale(p);
}

void useEvalParams(const EvalParams& values) {
    evalParams = values;
    rebuildEvalTables();
    pawnHashClear();
}

static bool sameWeights(const Personality& a, const Personality& b) {
    for (const PersonalityWeight& weight : personalityWeights())
        if (a.*weight.field != b.*weight.field) return false;
    return true;
}

void useClassicEvaluation(bool classic) {
    useEvalParams(classic ? classicEvalParams : defaultEvalParams);
    networkFollowsClassic(classic);
    const Personality& from = classic ? defaultPersonality : classicPersonality;
    const Personality& to = classic ? classicPersonality : defaultPersonality;
    if (!sameWeights(personality, from)) return;
    for (const PersonalityWeight& weight : personalityWeights()) personality.*weight.field = to.*weight.field;
}

std::span<const EvalParamRow> evalParamTable() { return rows; }

int* evalParamValues(EvalParams& values, const EvalParamRow& row) {
    return reinterpret_cast<int*>(reinterpret_cast<char*>(&values) + row.offset);
}

std::string evalParamsSource(const EvalParams& values, const char* name) {
    EvalParams copy = values;
    std::string source = std::string("inline constexpr EvalParams ") + name + " = {\n";
    char number[16];
    for (const EvalParamRow& row : rows) {
        const int* v = evalParamValues(copy, row);
        source += std::string("    .") + row.name + " = ";
        if (row.count == 1) {
            std::snprintf(number, sizeof number, "%d", v[0]);
            source += std::string(number) + ",\n";
            continue;
        }
        // A grid is written row by row in braces of its own.
        const int perRow = row.count / row.rows;
        source += row.rows > 1 ? "{{" : "{";
        for (int i = 0; i < row.count; ++i) {
            if (i > 0) source += i % perRow == 0 ? "},\n        {" : ", ";
            std::snprintf(number, sizeof number, "%d", v[i]);
            source += number;
        }
        source += row.rows > 1 ? "}}" : "}";
        source += ",\n";
    }
    return source + "};\n";
}
