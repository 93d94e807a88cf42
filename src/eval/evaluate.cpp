// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation driver: dead and nearly dead material, the piece counts, material with its imbalance
// corrections, the term families, king activity, and the scaling of thin endings. Owns `evalScratch`.
#include <algorithm>
#include <bit>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/nnue.h"

constinit thread_local EvalScratch evalScratch{};

// King's piece-square value of colour c.
static int kingSquareValue(int colour) {
    return pieceSquare[King][colour][position.pieceList[colour][0]];
}

static void countPieces(EvalScratch& e) {
    for (int colour = White; colour <= Black; ++colour) {
        for (int type = Queen; type <= Pawn; ++type) {
            const std::uint32_t bits = position.pieceSets[type] & ~enemyBits[colour];
            e.pieceBits[colour][type] = bits;
            e.pieceCount[colour][type] = std::popcount(bits);
        }
    }
}

static void resetTerms(EvalScratch& e) {
    for (int colour = White; colour <= Black; ++colour) {
        e.minorCount[colour] = e.pieceCount[colour][Bishop] + e.pieceCount[colour][Knight];
        e.majorCount[colour] = e.pieceCount[colour][Queen] + e.pieceCount[colour][Rook];
        e.minorBits[colour] = e.pieceBits[colour][Bishop] | e.pieceBits[colour][Knight];
        e.bonus[colour] = e.penalty[colour] = 0;
        e.undeveloped[colour] = e.kingTropism[colour] = e.kingGuard[colour] = 0;
        e.threatTop[colour] = e.threatSecond[colour] = 0;
        e.passedFiles[colour] = 0;
    }
    for (int i = 0; i < 10; ++i) {
        e.whiteRear[i] = 0;
        e.blackFront[i] = 0;
        e.blackRear[i] = 7;
        e.whiteFront[i] = 7;
    }
}

// The colour's material at the evaluation's piece values; the board counts its own fixed ones.
static int material(const EvalScratch& e, int colour) {
    int value = position.material[colour];
    for (int type = Queen; type <= Pawn; ++type)
        value += e.pieceCount[colour][type] * (evalParams.pieceValue[type] - pieceValue[type]);
    return value;
}

// Material of one colour with its corrections for few pieces, knights in thin positions and a big army.
static int correctedMaterial(const EvalScratch& e, int colour) {
    const EvalParams& q = evalParams;
    const int weight = position.pieceWeight[colour];
    int value = material(e, colour);
    const int pieces = e.minorCount[colour] + e.majorCount[colour];
    if (pieces < 3) value += q.fewPiecesStep * pieces - q.fewPiecesBase;
    value -= (q.knightThinBase - weight) * e.pieceCount[colour][Knight];
    if (weight > q.bigArmyWeight) value += (weight - q.bigArmyWeight) * (weight - q.bigArmyWeight);
    return value;
}

static int pawnAdjustment(const EvalScratch& e, int colour) {
    const int p = evalParams.pawnCountAdjust[std::min(e.pieceCount[colour][Pawn], 8)];
    return (p * e.pieceCount[colour][Bishop]) / 2 - p * e.pieceCount[colour][Knight];
}

// A value one of the special rules decides, named in the trace.
static int decided(const EvalScratch& e, const char* rule, int value) {
    if (e.trace != nullptr) e.trace->rule = rule;
    return value;
}

// 10. Thin endings without pawns on the stronger side are hard to win; `note` says what the rule did.
static int scaleThinEnding(const EvalScratch& e, int result, const char*& note) {
    const Position& p = position;
    const int S = p.side;
    const int X = p.xside;
    note = nullptr;
    if (p.pieceWeight[S] + p.pieceWeight[X] >= 17) return result;
    const int d = p.pieceWeight[S] - p.pieceWeight[X];
    if (result > 0) {
        if (e.pieceCount[S][Pawn] > 0) return result;
        if (d < 4) return note = "halved: the side ahead has no pawns and little more material", result / 2;
        if (d == 6 && e.pieceCount[S][Knight] == 2) return note = "drawn: two knights", 0;
        return result;
    }
    if (result < 0) {
        if (e.pieceCount[X][Pawn] > 0) return result;
        if (d > -4) return note = "halved: the side ahead has no pawns and little more material", result / 2;
        if (d == -6 && e.pieceCount[X][Knight] == 2) return note = "drawn: two knights", 0;
        return result;
    }
    return 0;
}

// 2. Sparse material that cannot be won: true with the value when a rule decides.
static bool sparseMaterialRule(const EvalScratch& e, int& value) {
    const Position& p = position;
    const int sum = p.material[p.side] + p.material[p.xside];
    const int diff = p.material[p.side] - p.material[p.xside];
    if (sum >= 976) return false;
    if (sum == 0) return value = decided(e, "bare kings", 0), true;
    if (sum == 100) return value = decided(e, "king and pawn against king", kpkProbe()), true;
    if (sum == 325) return value = decided(e, "a lone minor piece", 0), true;
    if (sum == 650 && diff == 0) return value = decided(e, "a minor piece each", 0), true;
    if (sum == 975 && (diff == 325 || diff == -325))
        return value = decided(e, "two minor pieces against one", 0), true;
    return false;
}

static int evaluateUnclamped() {
    const Position& p = position;
    EvalScratch& e = evalScratch;
    const int S = p.side;
    const int X = p.xside;
    const int mS = p.material[S];
    const int mX = p.material[X];
    const int sum = mS + mX;
    const int diff = mS - mX;
    const int weight = personality.kingActivityWeight;

    int ruled;
    if (sparseMaterialRule(e, ruled)) return ruled;

    // 3. Counts.
    countPieces(e);

    // 4. Pawnless and nearly level: only the kings' activity counts.
    if (e.pieceCount[White][Pawn] == 0 && e.pieceCount[Black][Pawn] == 0 && sum < 1326) {
        if (sum == 650 && e.pieceCount[White][Bishop] == 0 && e.pieceCount[Black][Bishop] == 0)
            return decided(e, "knights without pawns", 0);
        if (diff >= -325 && diff <= 325)
            return decided(e, "no pawns and material nearly level: the kings' squares alone",
                           (kingSquareValue(S) - kingSquareValue(X)) * weight);
    }

    // 5 and 6. The terms start from zero; the pawn structure comes first.
    resetTerms(e);
    if (e.pieceCount[White][Pawn] + e.pieceCount[Black][Pawn] > 0) {
        evaluatePawns();
        evaluatePassers();
        for (int colour = White; colour <= Black; ++colour) {
            traceTerm(e, TermPawnStructure, colour, -e.penalty[colour]);
            traceTerm(e, TermPassedPawns, colour, e.bonus[colour]);
        }
    }

    int result;
    if (p.pieceWeight[S] == 0 && p.pieceWeight[X] == 0) {
        // 7. Pawn endings.
        result = (kingSquareValue(S) - kingSquareValue(X)) * weight + material(e, S) - material(e, X);
        for (int colour = White; colour <= Black; ++colour) {
            traceTerm(e, TermMaterial, colour, material(e, colour));
            traceTerm(e, TermKingActivity, colour, kingSquareValue(colour) * weight);
        }
    } else {
        // 8. Material with its corrections, the piece and king terms, and king activity.
        result = correctedMaterial(e, S) - correctedMaterial(e, X) +
                 personality.bishopPairBonus *
                     ((e.pieceCount[S][Bishop] >= 2 ? 1 : 0) - (e.pieceCount[X][Bishop] >= 2 ? 1 : 0)) +
                 pawnAdjustment(e, S) - pawnAdjustment(e, X);
        // The side ahead gains by trading pieces and keeping pawns.
        const int beforeTrading = result;
        if (result > p.pieceWeight[X]) result += e.pieceCount[S][Pawn] - p.pieceWeight[X];
        else if (result < -p.pieceWeight[S]) result += p.pieceWeight[S] - e.pieceCount[X][Pawn];
        if (e.trace != nullptr) {
            for (int colour = White; colour <= Black; ++colour) {
                traceTerm(e, TermMaterial, colour, correctedMaterial(e, colour));
                traceTerm(e, TermBishopPair, colour, e.pieceCount[colour][Bishop] >= 2 ? personality.bishopPairBonus : 0);
                traceTerm(e, TermPawnCount, colour, pawnAdjustment(e, colour));
            }
            traceTerm(e, TermTrading, S, result - beforeTrading);
        }

        evaluatePieces();
        evaluateKingSafety();  // reads the king-attack inputs evaluatePieces filled

        const int aS = kingSquareValue(S) * weight;
        const int aX = kingSquareValue(X) * weight;
        result += (aS - aS * p.pieceWeight[X] / 34) - (aX - aX * p.pieceWeight[S] / 34);
        traceTerm(e, TermKingActivity, S, aS - aS * p.pieceWeight[X] / 34);
        traceTerm(e, TermKingActivity, X, aX - aX * p.pieceWeight[S] / 34);
    }

    // 9. Positional sums.
    result += (e.bonus[S] - e.penalty[S]) - (e.bonus[X] - e.penalty[X]);
    if (e.trace != nullptr) e.trace->sum = result;

    const char* note = nullptr;
    result = scaleThinEnding(e, result, note);
    if (e.trace != nullptr) e.trace->scaling = note;
    return result;
}

// The network decides everything but the endings the rules know to be drawn or settle exactly.
static int evaluateByNetwork() {
    const Position& p = position;
    EvalScratch& e = evalScratch;
    int ruled;
    if (sparseMaterialRule(e, ruled)) return ruled;
    if ((p.pieceSets[Pawn] | p.pieceSets[Bishop]) == 0 && p.material[White] + p.material[Black] == 650)
        return decided(e, "knights without pawns", 0);
    return networkEvaluate();
}

int evaluate() {
    if (networkActive) return evaluateByNetwork();
    // A static value beyond the mate range would be taken for a mate by the table and the search.
    return std::clamp(evaluateUnclamped(), -EvalLimit, EvalLimit);
}

int evaluateTraced(EvalTrace& trace) {
    trace = EvalTrace{};
    evalScratch.trace = &trace;
    // The hand-written terms are recorded whichever evaluation is in use.
    const int handWritten = std::clamp(evaluateUnclamped(), -EvalLimit, EvalLimit);
    evalScratch.trace = nullptr;
    trace.network = networkEvaluate();
    trace.networkInUse = networkActive;
    trace.value = networkActive ? evaluateByNetwork() : handWritten;
    return trace.value;
}
