// SPDX-License-Identifier: GPL-3.0-or-later
// eval/nnue: the network's evaluation of the position: this thread's accumulators, brought up to date lazily,
// and the output layer. Owns `accumulatorStack`.
//
// make and unmake know nothing of the network. An accumulator is made when an evaluation asks for it: from
// the nearest position below on the undo stack whose accumulator is still at hand (its slot carries that
// position's key), by replaying the moves between them, or from the board when that would cost more or a
// castling lies between (its rook's squares are not in the record). Each position replayed keeps its
// accumulator, so the siblings of a node that was never evaluated (in check, say) start from it.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "eval/eval.h"
#include "eval/nnue.h"

alignas(64) constinit thread_local AccumulatorStack accumulatorStack{};

namespace {

__extension__ using Int128 = __int128;

// Moves replayed at most: beyond that a refresh from the board is as cheap.
constexpr int MaxReplay = 8;

struct PieceChange {
    int colour;
    int piece;
    int square;
};

// What a move does to the inputs: pieces that appear and pieces that go. A null move changes none.
struct MoveChanges {
    PieceChange added[1];
    PieceChange removed[2];
    int addCount;
    int removeCount;
};

// The board as it stood before the moves replayed so far were made, as changes laid over the real one:
// the piece a record moved is read off the square it moved to, as it stood right after that move.
struct BoardOverlay {
    int squares[3 * MaxReplay];
    BoardSquare pieces[3 * MaxReplay];
    int count = 0;

    BoardSquare at(int square) const {
        for (int i = count - 1; i >= 0; --i)
            if (squares[i] == square) return pieces[i];
        return position.board[square];
    }
    void put(int square, const BoardSquare& piece) {
        squares[count] = square;
        pieces[count] = piece;
        count += 1;
    }
};

// The changes of the move in `record`, made by `colour`, and (with `takeBack`) the overlay taken back to
// before it. False for castling.
bool describeMove(const UndoRecord& record, int colour, bool takeBack, BoardOverlay& overlay, MoveChanges& changes) {
    const Move& move = record.move;
    changes.addCount = changes.removeCount = 0;
    if (move.to == NoSquare) return true;
    if (move.kind == CastleKingSide || move.kind == CastleQueenSide) return false;
    const BoardSquare moved = overlay.at(move.to);
    assert(moved.colour == colour);
    const int before = isPromotionKind(move.kind) ? Pawn : moved.piece;
    changes.added[changes.addCount++] = {colour, moved.piece, move.to};
    changes.removed[changes.removeCount++] = {colour, before, move.from};
    const BoardSquare& captured = record.captured;
    const bool passant = move.kind == EnPassant;
    const int square = passant ? (colour == White ? move.to + 16 : move.to - 16) : move.to;
    if (captured.piece != Empty) changes.removed[changes.removeCount++] = {captured.colour, captured.piece, square};
    if (!takeBack) return true;
    overlay.put(move.from, {colour, before, moved.slot});
    overlay.put(move.to, captured.piece == Empty || passant ? EmptySquare : captured);
    if (captured.piece != Empty && passant) overlay.put(square, captured);
    return true;
}

const std::int16_t* row(int perspective, const PieceChange& change) {
    const int input = featureIndex(perspective, change.colour, change.piece, change.square);
    return network.featureWeights + static_cast<std::size_t>(input) * static_cast<std::size_t>(network.hidden);
}

void applyChanges(const MoveChanges& changes, const std::int16_t (*from)[MaxHidden], std::int16_t (*to)[MaxHidden],
                  const Kernels& kernels) {
    for (int perspective = White; perspective <= Black; ++perspective) {
        const std::int16_t* adds[1];
        const std::int16_t* subs[2];
        for (int i = 0; i < changes.addCount; ++i) adds[i] = row(perspective, changes.added[i]);
        for (int i = 0; i < changes.removeCount; ++i) subs[i] = row(perspective, changes.removed[i]);
        kernels.update(to[perspective], from[perspective], adds, changes.addCount, subs, changes.removeCount,
                       network.hidden);
    }
}

bool holds(const AccumulatorStack& stack, int record, std::uint64_t key) {
    const int slot = record % AccumulatorRing;
    return stack.keys[slot] == key && stack.generations[slot] == networkGeneration;
}

void mark(AccumulatorStack& stack, int record, std::uint64_t key) {
    const int slot = record % AccumulatorRing;
    stack.keys[slot] = key;
    stack.generations[slot] = networkGeneration;
}

// The accumulators of the position (undo count n) in its slot.
void computeAccumulators(AccumulatorStack& stack, const Kernels& kernels) {
    const Position& p = position;
    const int n = p.undoCount;
    MoveChanges changes[MaxReplay];
    BoardOverlay overlay;
    // A refresh adds one row per piece; a replayed move adds and subtracts two or three.
    const int budget = std::popcount(p.occupied);
    int cost = 0;
    int count = 0;
    int found = -1;
    for (int j = n - 1; j >= 1 && count < MaxReplay; --j) {
        const UndoRecord& record = p.undoStack[j];
        const int mover = p.side ^ ((n - j) & 1);
        const bool atHand = holds(stack, j, record.hashKey);
        if (!describeMove(record, mover, !atHand, overlay, changes[count])) break;
        cost += std::max(1, changes[count].addCount + changes[count].removeCount);
        count += 1;
        if (atHand) {
            found = j;
            break;
        }
        if (cost > budget) break;
    }
    if (found < 0) {
        std::int16_t(*values)[MaxHidden] = stack.values[n % AccumulatorRing];
        refreshAccumulator(values[White], White, kernels);
        refreshAccumulator(values[Black], Black, kernels);
        mark(stack, n, p.hashKey);
        stack.refreshes += 1;
        return;
    }
    // changes[i] is the move of record n - 1 - i, which leads from slot n - 1 - i to the next.
    for (int i = count - 1; i >= 0; --i) {
        const int j = n - 1 - i;
        applyChanges(changes[i], stack.values[j % AccumulatorRing], stack.values[(j + 1) % AccumulatorRing],
                     kernels);
        mark(stack, j + 1, j + 1 < n ? p.undoStack[j + 1].hashKey : p.hashKey);
    }
    stack.replays += static_cast<std::uint64_t>(count);
}

[[maybe_unused]] bool matchesRefresh(const std::int16_t (*values)[MaxHidden]) {
    alignas(64) std::int16_t fresh[MaxHidden];
    for (int perspective = White; perspective <= Black; ++perspective) {
        refreshAccumulator(fresh, perspective, plainKernels);
        if (std::memcmp(fresh, values[perspective], sizeof(std::int16_t) * network.hidden) != 0) return false;
    }
    return true;
}

}  // namespace

void refreshAccumulator(std::int16_t* out, int perspective, const Kernels& kernels) {
    const Position& p = position;
    const std::int16_t* rows[32];
    int count = 0;
    for (int colour = White; colour <= Black; ++colour) {
        for (int slot = 0; slot < 16; ++slot) {
            const int square = p.pieceList[colour][slot];
            if (square != NoSquare) rows[count++] = row(perspective, {colour, p.board[square].piece, square});
        }
    }
    kernels.refresh(out, network.featureBias, rows, count, network.hidden);
}

const std::int16_t (*currentAccumulators())[MaxHidden] {
    AccumulatorStack& stack = accumulatorStack;
    const int n = position.undoCount;
    if (!holds(stack, n, position.hashKey)) {
        computeAccumulators(stack, kernelsInForce());
        assert(matchesRefresh(stack.values[n % AccumulatorRing]));
    }
    return stack.values[n % AccumulatorRing];
}

std::int64_t networkOutput(const std::int16_t* us, const std::int16_t* them, const Network& net,
                           const Kernels& kernels) {
    const std::uint32_t sum = kernels.halfSum(us, net.outputWeights, net) +
                              kernels.halfSum(them, net.outputWeights + net.hidden, net);
    std::int64_t out;
    if (net.activation == CReLU) {
        out = static_cast<std::int32_t>(sum + static_cast<std::uint32_t>(net.outputBias));
    } else {
        out = static_cast<std::int64_t>(static_cast<std::int32_t>(sum)) / net.qa + net.outputBias;
    }
    // 64 bits hold the product and the divisor when both stay within 32 bits, as with the usual constants.
    const std::uint64_t divisor = static_cast<std::uint64_t>(net.qa) * net.qb;
    if (out >= INT32_MIN && out <= INT32_MAX && divisor <= UINT32_MAX)
        return out * net.scale / static_cast<std::int64_t>(divisor);
    const Int128 value = static_cast<Int128>(out) * net.scale / static_cast<Int128>(divisor);
    // Far beyond any evaluation's limit either way; keeps the value in 64 bits.
    constexpr Int128 bound = Int128{1} << 40;
    return static_cast<std::int64_t>(std::clamp(value, -bound, bound));
}

int networkEvaluate() {
    ensureNetwork();
    const std::int16_t(*values)[MaxHidden] = currentAccumulators();
    const std::int64_t value =
        networkOutput(values[position.side], values[position.xside], network, kernelsInForce());
    return static_cast<int>(std::clamp<std::int64_t>(value, -EvalLimit, EvalLimit));
}
