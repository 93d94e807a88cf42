// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange evaluation: what a move wins or loses on its target square once both sides have traded
// off there, least valuable piece first, each side free to stop. The search orders and prunes by it. Reads
// the position and its attack map only; nothing is made or allocated.
//
// Pins are ignored: a pinned piece counts as an attacker like any other. The answer is an estimate for
// ordering and pruning, and following pins would cost more than the rare error does.
#include <algorithm>
#include <cstdint>

#include "board/attack_sets.h"
#include "movegen/movegen_internal.h"

namespace {

// A king on the target square is worth more than everything else on the board, so no side ever lets it be
// taken there; it is also the last piece either side sends.
constexpr int KingExchangeValue = 20000;

constexpr int PromotionGain = pieceValue[Queen] - pieceValue[Pawn];

// Attack-map bits of one colour's pieces.
constexpr std::uint32_t ownBits(int colour) { return enemyBits[colour ^ 1]; }

// Rows where a pawn promotes: either edge, since a pawn only ever reaches the far one.
constexpr bool onPromotionRow(int square) { return square < 8 || square >= 112; }

// The slider behind `through` as seen from the target, which joins the exchange once the piece on `through`
// has captured (or left): the attack map holds only the first piece on each line. The pieces used so far on
// this line all stand between the target and `through`, so the board beyond `through` is as it was.
inline void addHiddenAttacker(int target, int through, std::uint32_t& attackers) {
    const int direction = attack_sets::directionIndex[through - target + 128];
    if (direction < 0) return;  // a knight's jump: nothing lines up behind it
    const int step = kingSteps[direction];
    const int kind = direction < 4 ? Bishop : Rook;  // kingSteps lists the diagonals first
    for (int square = through + step; onBoard(square); square += step) {
        const BoardSquare& standing = position.board[square];
        if (standing.piece == Empty) continue;
        if (standing.piece == kind || standing.piece == Queen)
            attackers |= pieceBit(standing.colour, standing.slot);
        return;
    }
}

// The exchange on one square while it is played out.
struct Exchange {
    int target;
    int side;                 // the side whose turn it is to capture
    int valueOnTarget;        // what a capture now takes
    std::uint32_t attackers;  // both colours' pieces that can capture on the target, attack-map bits
    int firstGain;            // what the move itself takes, promotion included
    bool kingWalksIn;         // the move puts its own king on a square the other side attacks
};

inline Exchange startExchange(const Move& move) {
    const std::uint32_t* map = attackMap();
    const int from = move.from;
    const int to = move.to;
    const BoardSquare& mover = position.board[from];
    Exchange e;
    e.target = to;
    e.side = mover.colour ^ 1;
    e.attackers = map[to] & ~pieceBit(mover.colour, mover.slot);
    addHiddenAttacker(to, from, e.attackers);
    if (move.kind == EnPassant) {
        // The victim stands beside the pawn's path, on the target's file: the file behind it opens too.
        const int victim = to + (mover.colour == White ? 16 : -16);
        e.firstGain = pieceValue[Pawn];
        addHiddenAttacker(to, victim, e.attackers);
    } else {
        e.firstGain = pieceValue[position.board[to].piece];  // 0 on an empty square
    }
    int arriving = mover.piece;
    if (isPromotionKind(move.kind)) {
        arriving = promotedPiece(move.kind);
        e.firstGain += pieceValue[arriving] - pieceValue[Pawn];
    }
    e.valueOnTarget = arriving == King ? KingExchangeValue : pieceValue[arriving];
    e.kingWalksIn = arriving == King && (e.attackers & enemyBits[mover.colour]) != 0;
    return e;
}

// The next capture of e.side: takes the least valuable attacker out of the set, lets the slider behind it
// in, and returns what the capture gains; false when the side has no capture it may make. A king may
// capture only if the other side then has nothing left that attacks the square.
inline bool nextCapture(Exchange& e, int& gain) {
    const std::uint32_t mine = e.attackers & ownBits(e.side);
    if (mine == 0) return false;
    int piece = Pawn;
    std::uint32_t candidates = mine & position.pieceSets[Pawn];
    for (const int cheaper : {Knight, Bishop, Rook, Queen, King}) {
        if (candidates != 0) break;
        piece = cheaper;
        candidates = mine & position.pieceSets[cheaper];
    }
    if (candidates == 0) return false;  // only when the map and the piece sets disagree
    const int bit = __builtin_ctz(candidates);
    const int square = position.pieceList[bit >> 4][bit & 15];
    e.attackers &= ~(1u << bit);
    addHiddenAttacker(e.target, square, e.attackers);
    if (piece == King && (e.attackers & enemyBits[e.side]) != 0) return false;
    gain = e.valueOnTarget;
    if (piece == Pawn && onPromotionRow(e.target)) {
        gain += PromotionGain;
        piece = Queen;
    }
    e.valueOnTarget = piece == King ? KingExchangeValue : pieceValue[piece];
    e.side ^= 1;
    return true;
}

}  // namespace

int staticExchange(const Move& move) {
    if (move.kind == CastleKingSide || move.kind == CastleQueenSide) return 0;  // the king's path is safe
    Exchange e = startExchange(move);
    if (e.kingWalksIn) return e.firstGain - KingExchangeValue;
    // gains[d]: what capture d takes; at most one capture per piece on the board.
    int gains[33];
    int count = 0;
    int gain;
    while (count < 32 && nextCapture(e, gain)) gains[count++] = gain;
    // From the last capture back: each side takes only when taking beats stopping.
    int answer = 0;
    while (count > 0) answer = std::max(0, gains[--count] - answer);
    return e.firstGain - answer;
}

bool exchangeAtLeast(const Move& move, int threshold) {
    if (move.kind == CastleKingSide || move.kind == CastleQueenSide) return threshold <= 0;
    Exchange e = startExchange(move);
    if (e.kingWalksIn) return e.firstGain - KingExchangeValue >= threshold;
    // With R(d) the best the side to capture at step d can still get (never below 0, it may stop), the
    // question is R(1) <= firstGain - threshold. Each capture turns "R(d) <= b" into "R(d+1) >= gain - b"
    // and back again, and the answer is known as soon as the bound falls outside what R can be.
    int bound = e.firstGain - threshold;
    if (bound < 0) return false;
    bool atMost = true;  // the question is R(d) <= bound, else R(d) >= bound
    int gain;
    while (nextCapture(e, gain)) {
        bound = gain - bound;
        atMost = !atMost;
        if (atMost && bound < 0) return false;
        if (!atMost && bound <= 0) return true;
    }
    return atMost;  // no capture left: R is 0, within an upper bound and below a positive lower one
}
