// SPDX-License-Identifier: GPL-3.0-or-later
// Piece placement and threats: one walk over both colours' pieces reading the attack map (no moves are
// generated). Scores queens, rooks, bishops and knights on their squares, rook files and ranks, trapped,
// boxed and blocked pieces, outposts, development and threats against the side to move, and gathers the
// king-attack inputs of the king-safety terms.
#include <cstdint>

#include "board/attack_sets.h"
#include "board/board.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"

// A king square's bits shifted down by one meet the bits of the rook squares it hems in on its own side:
// king f1 or g1 with rook g1, h1 or h2; king b1 or c1 with rook a1, a2 or b1; the same for Black.
static constexpr int rookTrapGrid[8][8] = {
    {64, 192, 128, 0, 0, 8, 12, 4}, {64, 0, 0, 0, 0, 0, 0, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 0}, {16, 0, 0, 0, 0, 0, 0, 1}, {16, 48, 32, 0, 0, 2, 3, 1},
};
static constexpr std::array<int, 128> rookTrapBits = boardTable(rookTrapGrid, false);
// Only a king square's upper bit of each wing's pair may be shifted: the lower one would land on the
// other side's bits (a king on g8 would trap a rook on f1).
static constexpr int KingTrapBits = 0xAA;

// The square of the enemy pawn that shuts a bishop in on a7, b8, g8 or h7 (White) or a2, b1, g1, h2 (Black).
static int bishopTrapSquare(int colour, int square) {
    switch (colour == White ? square : 112 - rowOf(square) * 16 + fileOf(square)) {
    case 16: case 1: return colour == White ? 33 : 81;    // a7, b8 -> b6 (a2, b1 -> b3)
    case 6: case 23: return colour == White ? 38 : 86;    // g8, h7 -> g6 (g1, h2 -> g3)
    default: return NoSquare;
    }
}

// The step of a walk toward the target along a diagonal. On the target's own row or file both diagonals
// are equally near; the one toward the middle of the board is taken, so the walk stays on the board and
// the colours walk mirrored ways.
static constexpr int diagonalStep(int from, int target) {
    const int dr = rowOf(target) - rowOf(from);
    const int df = fileOf(target) - fileOf(from);
    const int vertical = dr > 0 ? 16 : dr < 0 ? -16 : rowOf(from) < 4 ? 16 : -16;
    const int horizontal = df > 0 ? 1 : df < 0 ? -1 : fileOf(from) < 4 ? 1 : -1;
    return vertical + horizontal;
}

static constexpr int lineStep(int piece, int from, int target) {
    const int dr = rowOf(target) - rowOf(from);
    const int df = fileOf(target) - fileOf(from);
    const int adr = dr < 0 ? -dr : dr;
    const int adf = df < 0 ? -df : df;
    const int vertical = dr > 0 ? 16 : -16;
    const int horizontal = df > 0 ? 1 : -1;
    if (piece == Rook) return adr > adf ? vertical : horizontal;
    if (piece == Queen) {
        if (adr > 2 * adf) return vertical;
        if (adf > 2 * adr) return horizontal;
    }
    return diagonalStep(from, target);
}

// The squares within two king steps of each square (a 5 x 5 box), as square sets.
static constexpr std::array<std::uint64_t, 64> buildNearKing() {
    std::array<std::uint64_t, 64> near{};
    for (int index = 0; index < 64; ++index)
        for (int row = index / 8 - 2; row <= index / 8 + 2; ++row)
            for (int file = index % 8 - 2; file <= index % 8 + 2; ++file)
                if (row >= 0 && row < 8 && file >= 0 && file < 8) near[index] |= 1ull << (row * 8 + file);
    return near;
}
static constexpr std::array<std::uint64_t, 64> nearKing = buildNearKing();

// The kingSteps index of lineStep's direction for a queen, rook or bishop (in this order) on each square
// and the enemy king on each square: worked out once, as finding the step costs more than the walk.
struct WalkDirections {
    std::int8_t index[3][64][64];
};
static constexpr WalkDirections buildWalkDirections() {
    WalkDirections table{};
    constexpr int pieces[3] = {Queen, Rook, Bishop};
    for (int kind = 0; kind < 3; ++kind)
        for (int from = 0; from < 64; ++from)
            for (int king = 0; king < 64; ++king) {
                const int step = lineStep(pieces[kind], attack_sets::squareOf(from), attack_sets::squareOf(king));
                table.index[kind][from][king] = attack_sets::directionIndex[step + 128];
            }
    return table;
}
static constexpr WalkDirections walkDirections = buildWalkDirections();

// Walks from the piece toward the enemy king and returns what reaching the king's near squares adds to the
// colour's line attacks: the starting count, one more for each own piece sliding the same way that the
// walk passes (a battery); 0 when anything else ends the walk first. The walk is done on square sets: the
// ray up to its first near square, and the pieces standing on that stretch.
[[gnu::always_inline]] static inline int lineAttack(int colour, int piece, int from, int enemyKing, int count) {
    using namespace attack_sets;
    const Position& p = position;
    const int kind = piece == Queen ? 0 : piece == Rook ? 1 : 2;
    const int direction = walkDirections.index[kind][indexOf(from)][indexOf(enemyKing)];
    const bool straight = direction >= 4;
    const std::uint64_t ray = tables.rays[direction][indexOf(from)];
    const std::uint64_t near = ray & nearKing[indexOf(enemyKing)];
    if (near == 0) return 0;  // the walk runs off the board first
    const int first = risingDirection(direction) ? __builtin_ctzll(near) : 63 - __builtin_clzll(near);
    const std::uint64_t walked = ray & ~tables.rays[direction][first] & ~(1ull << first);
    for (std::uint64_t pieces = walked & p.occupied; pieces != 0; pieces &= pieces - 1) {
        const BoardSquare& there = p.board[squareTable[__builtin_ctzll(pieces)]];
        if (there.colour != colour) return 0;
        const bool battery = there.piece == Queen || (there.piece == Rook && straight) ||
                             (there.piece == Bishop && !straight);
        if (!battery) return 0;
        count += 1;
    }
    return count;
}

int outpostBonus(int colour, int square) {
    const std::uint32_t* attacks = attackMap();
    const EvalScratch& e = evalScratch;
    const int value = outpostValue[colour][square];
    if (value == 0) return 0;
    // No enemy pawn stands behind this row on a neighbouring file, so none can ever attack the square.
    const PawnFiles theirs = pawnFiles(e, colour ^ 1);
    const int x = fileOf(square) + 1;
    const int row = rowOf(square);
    if (beyond(colour, theirs.rear[x - 1], row) || beyond(colour, theirs.rear[x + 1], row)) return 0;
    const bool pawnDefended = (attacks[square] & e.pieceBits[colour][Pawn]) != 0;
    return pawnDefended ? value + value / 2 : value;
}

// A bishop none of whose diagonal neighbours frees it: an inner square without an own pawn, or an edge
// square other than a corner without an own piece.
static bool bishopBlocked(int colour, int square) {
    for (const int step : diagonalDirs) {
        const int next = square + step;
        if (!onBoard(next)) continue;
        const int row = rowOf(next);
        const int file = fileOf(next);
        const bool edgeRow = row == 0 || row == 7;
        const bool edgeFile = file == 0 || file == 7;
        if (edgeRow && edgeFile) continue;
        const BoardSquare& there = position.board[next];
        if (!edgeRow && !edgeFile) {
            if (there.piece != Pawn || there.colour != colour) return false;
        } else if (there.colour != colour) {
            return false;
        }
    }
    return true;
}

namespace {

// Threats against one colour's pieces: how many, and the two largest values.
struct ThreatRecord {
    int count;
    int top;
    int second;

    void add(int value) {
        count += 1;
        if (value > top) {
            second = top;
            top = value;
        } else if (value > second) {
            second = value;
        }
    }
};

// What one colour's walk adds up, kept apart from the scratch until the walk ends.
struct ColourTerms {
    int bonus;
    int penalty;
    int enemyPenalty;  // the colour's credits that are counted as the enemy's debits
    int kingLines;
    int kingTropism;
    int kingGuard;
    int undeveloped;
    bool queenOut;
    ThreatRecord threats;
    int bishops[2];     // by square shade
    int pawnWeight[2];  // centre weight of the colour's pawns by square shade
};

}  // namespace

static ColourTerms scoreColour(const EvalScratch& e, int colour) {
    const Position& p = position;
    const std::uint32_t* attacks = attackMap();
    const int enemy = colour ^ 1;
    const int enemyKing = p.pieceList[enemy][0];
    const int ownKing = p.pieceList[colour][0];
    const std::uint32_t enemyAttackers = enemyBits[colour];
    const std::uint32_t ownDefenders = enemyBits[enemy];
    const std::uint32_t enemyPawns = e.pieceBits[enemy][Pawn];
    const std::uint32_t enemyMinors = e.minorBits[enemy];
    const std::uint32_t enemyRooks = e.pieceBits[enemy][Rook];
    const std::uint32_t ownRooks = e.pieceBits[colour][Rook];
    const int homeRow = colour == White ? 7 : 0;
    const EvalParams& q = evalParams;
    ColourTerms t{};

    // What every piece's terms read: its square, who attacks it, and its distances to both kings.
    struct Seen {
        int square;
        std::uint32_t attackers;
        bool threatened;
        bool defended;
        bool pawnAttacked;
        int toEnemyKing;
        int toOwnKing;
    };
    // Type by type, each from its set of slots, one loop per type: no empty slot to skip and no branch on
    // the type inside a loop. Every term is a sum or, for threats, order-blind.
    const auto forEach = [&](std::uint32_t bits, auto&& score) {
        for (; bits != 0; bits &= bits - 1) {
            const int square = p.pieceList[colour][__builtin_ctz(bits) - 16 * colour];
            const std::uint32_t attackers = attacks[square];
            score(Seen{square, attackers, (attackers & enemyAttackers) != 0, (attackers & ownDefenders) != 0,
                       (attackers & enemyPawns) != 0, squareDistance[square - enemyKing],
                       squareDistance[square - ownKing]});
        }
    };

    if ((attacks[ownKing] & enemyAttackers) != 0) t.threats.add(q.checkThreat);

    forEach(e.pieceBits[colour][Queen], [&](const Seen& s) {
        t.bonus += pieceSquare[Queen][colour][s.square];
        if ((s.attackers & ownRooks) != 0) t.bonus += personality.rookSupportBonus;
        t.kingLines += lineAttack(colour, Queen, s.square, enemyKing, q.queenLineStart);
        if (advancement(colour, rowOf(s.square)) > 1) t.queenOut = true;
        t.kingTropism += q.queenTropismWeight * q.tropismByDistance[s.toEnemyKing];
        t.kingGuard += q.tropismByDistance[s.toOwnKing];
        if (s.threatened && !s.defended) t.threats.add(q.queenThreat[0]);
        else if (s.threatened && s.pawnAttacked) t.threats.add(q.queenThreat[1]);
        else if (s.threatened && (s.attackers & enemyMinors) != 0) t.threats.add(q.queenThreat[2]);
        else if (s.threatened && (s.attackers & enemyRooks) != 0) t.threats.add(q.queenThreat[3]);
    });

    forEach(ownRooks, [&](const Seen& s) {
        const int square = s.square;
        t.bonus += pieceSquare[Rook][colour][square];
        t.kingTropism += q.tropismByDistance[s.toEnemyKing];
        t.kingGuard += q.tropismByDistance[s.toOwnKing] / 2;
        t.kingLines += lineAttack(colour, Rook, square, enemyKing, q.rookLineStart);
        if ((s.attackers & ownRooks) != 0) t.bonus += personality.rookSupportBonus;

        bool boxed = true;
        for (const int step : straightDirs)
            if (onBoard(square + step) && p.board[square + step].piece == Empty) boxed = false;
        if (boxed) t.penalty += personality.rookBoxedPenalty;

        // The seventh and eighth ranks.
        if (advancement(colour, rowOf(square)) >= 6) t.enemyPenalty += personality.rookSeventhBonus;

        const int x = fileOf(square) + 1;
        const PawnFiles own = pawnFiles(e, colour);
        const PawnFiles theirs = pawnFiles(e, enemy);
        if (own.rear[x] == own.noRear) {
            t.penalty -= theirs.rear[x] == theirs.noRear ? personality.rookOpenFileBonus
                                                         : personality.rookHalfOpenFileBonus;
        } else if ((rookTrapBits[square] & ((rookTrapBits[ownKing] & KingTrapBits) >> 1)) != 0) {
            t.penalty += personality.trappedRookPenalty;
        }

        if (s.threatened && !s.defended) t.threats.add(q.rookThreat[0]);
        else if (s.threatened && s.pawnAttacked) t.threats.add(q.rookThreat[1]);
        else if (s.threatened && (s.attackers & enemyMinors) != 0) t.threats.add(q.rookThreat[2]);
    });

    forEach(e.pieceBits[colour][Bishop], [&](const Seen& s) {
        const int square = s.square;
        const int trap = bishopTrapSquare(colour, square);
        if (trap != NoSquare && p.board[trap].piece == Pawn && p.board[trap].colour == enemy &&
            (attacks[trap] & enemyAttackers) != 0)
            t.penalty += personality.trappedBishopPenalty;
        t.bonus += pieceSquare[Bishop][colour][square];
        t.undeveloped += rowOf(square) == homeRow ? 1 : 0;
        t.kingTropism += q.tropismByDistance[s.toEnemyKing];
        t.bishops[squareShade(square)] += 1;
        t.kingLines += lineAttack(colour, Bishop, square, enemyKing, q.bishopLineStart);
        t.kingGuard += q.tropismByDistance[s.toOwnKing];
        if (bishopBlocked(colour, square)) t.penalty += personality.blockedBishopPenalty;
        t.enemyPenalty += outpostBonus(colour, square);
        if (s.threatened && !s.defended) t.threats.add(q.minorThreat[0]);
        else if (s.threatened && s.pawnAttacked) t.threats.add(q.minorThreat[1]);
    });

    forEach(e.pieceBits[colour][Knight], [&](const Seen& s) {
        t.bonus += pieceSquare[Knight][colour][s.square];
        t.undeveloped += rowOf(s.square) == homeRow ? 1 : 0;
        if (s.toEnemyKing < 4) t.kingLines += q.knightNearKing;
        t.kingTropism += q.tropismByDistance[s.toEnemyKing];
        t.kingGuard += q.tropismByDistance[s.toOwnKing];
        t.enemyPenalty += outpostBonus(colour, s.square);
        if (s.threatened && !s.defended) t.threats.add(q.minorThreat[0]);
        else if (s.threatened && s.pawnAttacked) t.threats.add(q.minorThreat[1]);
    });

    forEach(e.pieceBits[colour][Pawn], [&](const Seen& s) {
        t.pawnWeight[squareShade(s.square)] += centrePawnWeight[colour][s.square];
        if (s.toEnemyKing < 3) t.kingLines += q.pawnNearKing;
        if (s.threatened && !s.defended) t.threats.add(q.pawnThreat);
    });
    return t;
}

void evaluatePieces() {
    EvalScratch& e = evalScratch;
    const int side = position.side;
    ColourTerms terms[2];
    terms[side ^ 1] = scoreColour(e, side ^ 1);
    terms[side] = scoreColour(e, side);

    for (int colour = White; colour <= Black; ++colour) {
        const ColourTerms& t = terms[colour];
        e.bonus[colour] += t.bonus;
        e.penalty[colour] += t.penalty;
        e.penalty[colour ^ 1] += t.enemyPenalty;
        e.kingLines[colour] = t.kingLines;
        e.kingTropism[colour] += t.kingTropism;
        e.kingGuard[colour] += t.kingGuard;
        e.undeveloped[colour] += t.undeveloped;
        e.threatTop[colour] = t.threats.top;
        e.threatSecond[colour] = t.threats.second;
        const int development = e.undeveloped[colour] * personality.undevelopedPenalty +
                                (t.queenOut ? e.undeveloped[colour] * personality.earlyQueenPenalty : 0);
        e.penalty[colour] += development;
        // Bishops on the squares of their own central pawns.
        const int bishopPawns = t.bishops[0] * t.pawnWeight[0] + t.bishops[1] * t.pawnWeight[1];
        e.penalty[colour] += bishopPawns;
        if (e.trace != nullptr) {
            // A credit booked as the enemy's debit counts the same in the difference: shown as the colour's.
            traceTerm(e, TermPieces, colour, t.bonus - t.penalty + t.enemyPenalty);
            traceTerm(e, TermDevelopment, colour, -development);
            traceTerm(e, TermBishopPawns, colour, -bishopPawns);
        }
    }

    // Only the side to move must answer its threats now.
    const ThreatRecord& threats = terms[side].threats;
    int threatened = 0;
    if (threats.count >= 2) threatened = threats.second * personality.multiThreatWeight;
    else if (threats.count == 1) threatened = threats.top + personality.singleThreatBase;
    e.penalty[side] += threatened;
    traceTerm(e, TermThreats, side, -threatened);
}
