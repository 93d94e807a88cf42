// SPDX-License-Identifier: GPL-3.0-or-later
// movegen: helpers shared by the generators of this folder only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"

// Three bytes of a move that make it the move it is, as one word.
inline std::uint32_t moveKey(int from, int to, int kind) {
    return static_cast<std::uint32_t>(from) | static_cast<std::uint32_t>(to) << 8 |
           static_cast<std::uint32_t>(kind) << 16;
}
inline std::uint32_t moveKey(const Move& move) { return moveKey(move.from, move.to, move.kind); }

// The list a generator is filling for side Us: what addMove reads for every move (the ply's hash move and
// killers) read once, and the end of the list held locally until the generator is done. Gives each move
// exactly the score addMove gives it; without `Scored` (perft) every score is 0 and the generators skip the
// attack-map reads that only serve the scores.
template <int Us, bool Scored = true>
struct MoveSink {
    Move* next;
    std::uint32_t hashKey;
    std::uint32_t killer1Key;
    std::uint32_t killer2Key;
    int shift;
    int ply;

    MoveSink() {
        attackMap();  // the generators read it through attackedByThem
        ply = position.ply;
        next = moveLists.moves.data() + moveLists.end[ply];
        hashKey = moveKey(ordering.hashMove[ply]);
        killer1Key = moveKey(ordering.killer1[ply]);
        killer2Key = moveKey(ordering.killer2[ply]);
        shift = ordering.historyShift[Us];
    }
    // `piece` is what stands on `from`.
    void add(int piece, int from, int to, int kind, int baseScore) {
        const std::uint32_t key = moveKey(from, to, kind);
        int score;
        if (!Scored) score = 0;
        else if (key == hashKey) score = 1000000;
        else if (key == killer1Key) score = 145;
        else if (key == killer2Key) score = 140;
        else if (kind > CapturePromoteQueen)
            score = baseScore + static_cast<int>(ordering.history[Us][from][to] >> shift) + pieceSquare[piece][Us][to] -
                    pieceSquare[piece][Us][from];
        else score = baseScore;
        // One store for the whole record.
        const std::uint64_t record = key | static_cast<std::uint64_t>(static_cast<std::uint32_t>(score)) << 32;
        static_assert(sizeof(Move) == sizeof record && offsetof(Move, score) == 4 &&
                      std::endian::native == std::endian::little);
        std::memcpy(static_cast<void*>(next++), &record, sizeof record);
    }
    void finish() const { moveLists.end[ply] = static_cast<int>(next - moveLists.moves.data()); }
};

// Attacked always means attacked by the enemies of the side to move.
template <int Us>
inline bool attackedByThem(int square) {
    return (position.attacks[square] & enemyBits[Us]) != 0;
}

// Ordering constants of a moving piece: a bonus for leaving an attacked square (a smaller one for a safe
// square in the full generator) and a penalty for going to an attacked square.
struct PieceScores {
    int standsAttacked;
    int standsSafe;
    int destinationAttacked;
};
constexpr PieceScores knightScores = {15, 2, 216};
constexpr PieceScores bishopScores = {15, 2, 216};
constexpr PieceScores rookScores = {40, 1, 332};
constexpr PieceScores queenScores = {90, 0, 650};

constexpr int CaptureBase = 150;
constexpr int CastleScore = 13;

// The castling squares of one side and wing in standard chess.
struct CastleRule {
    int right;
    int mustBeEmpty[3];
    int emptyCount;
    int mustBeSafe[3];
    int kingTo;
    int kind;
};
constexpr CastleRule castleRules[2][2] = {
    {{1, {117, 118, 0}, 2, {116, 117, 118}, 118, CastleKingSide},
     {2, {115, 114, 113}, 3, {116, 115, 114}, 114, CastleQueenSide}},
    {{4, {5, 6, 0}, 2, {4, 5, 6}, 6, CastleKingSide},
     {8, {3, 2, 1}, 3, {4, 3, 2}, 2, CastleQueenSide}},
};

// Chess960 castling from the position's routes: the squares both pieces cross empty but for themselves, the
// king's path safe, and no rook or queen waiting behind a rook that leaves.
template <int Us, bool Scored>
inline void chess960CastlingMoves(MoveSink<Us, Scored>& sink, int from) {
    const Position& p = position;
    for (int wing = 0; wing < 2; ++wing) {
        if ((p.castling & castleRight(Us, wing)) == 0) continue;
        const CastleRoute& route = p.castleRoutes[Us][wing];
        if ((p.occupied & route.mustBeEmpty) != 0) continue;
        std::uint32_t seen = 0;
        for (int square = route.pathFirst; square <= route.pathLast; ++square) seen |= p.attacks[square];
        if ((seen & enemyBits[Us]) != 0) continue;
        if (route.guard != NoSquare) {
            const BoardSquare& behind = p.board[route.guard];
            if (behind.colour == (Us ^ 1) && (behind.piece == Rook || behind.piece == Queen)) continue;
        }
        sink.add(King, from, route.kingTo, wing == 0 ? CastleKingSide : CastleQueenSide, CastleScore);
    }
}

// Castling, king side first; the same in both generators. Standard chess keeps its fixed squares, which the
// compiler folds into the code.
template <int Us, bool Scored>
inline void castlingMoves(MoveSink<Us, Scored>& sink, int from) {
    if (position.chess960) return chess960CastlingMoves<Us>(sink, from);
    for (const CastleRule& rule : castleRules[Us]) {
        if ((position.castling & rule.right) == 0) continue;
        bool open = true;
        for (int i = 0; i < rule.emptyCount; ++i) open = open && position.board[rule.mustBeEmpty[i]].piece == Empty;
        for (int square : rule.mustBeSafe) open = open && !attackedByThem<Us>(square);
        if (open) sink.add(King, from, rule.kingTo, rule.kind, CastleScore);
    }
}

// After the diagnostic of a piece-list slot whose square is empty (the board and the lists disagree): shows
// the board and waits for a key only on a terminal, never on a GUI's pipe. The generator goes on with the
// next slot; no moves are taken back, so the caller's search stays in step with the position.
void afterMissingPiece();
