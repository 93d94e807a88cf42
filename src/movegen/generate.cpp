// SPDX-License-Identifier: GPL-3.0-or-later
// The full generator: every pseudo-legal move of the side to move, in slot order, each with a base ordering
// score read off the attack map. Only moves of pinned pieces and king steps along a checking ray are
// illegal; makeMove refuses those.
#include <cstdio>

#include "platform/platform.h"
#include "movegen/movegen_internal.h"

namespace {

template <int Us, int Piece, bool Slides, bool Scored, std::size_t N>
inline void pieceMoves(MoveSink<Us, Scored>& sink, int from, const std::array<int, N>& directions,
                       const PieceScores& scores) {
    const int bonus = !Scored ? 0 : attackedByThem<Us>(from) ? scores.standsAttacked : scores.standsSafe;
    for (int step : directions) {
        for (int to = from + step; onBoard(to); to += step) {
            const BoardSquare& target = position.board[to];
            if (target.colour == Us) break;
            const int penalty = Scored && attackedByThem<Us>(to) ? scores.destinationAttacked : 0;
            if (target.colour != NoColour) {
                sink.add(Piece, from, to, Capture, pieceValue[target.piece] + CaptureBase + bonus - penalty);
                break;
            }
            sink.add(Piece, from, to, Quiet, bonus - penalty);
            if (!Slides) break;
        }
    }
}

template <int Us, bool Scored>
inline void kingMoves(MoveSink<Us, Scored>& sink, int from) {
    for (int step : kingSteps) {
        const int to = from + step;
        if (!onBoard(to) || attackedByThem<Us>(to)) continue;
        const BoardSquare& target = position.board[to];
        if (target.colour == Us) continue;
        if (target.colour != NoColour) sink.add(King, from, to, Capture, pieceValue[target.piece] + CaptureBase);
        else sink.add(King, from, to, Quiet, -4);
    }
    castlingMoves<Us>(sink, from);
}

template <int Us, bool Scored>
inline void pawnMoves(MoveSink<Us, Scored>& sink, int from) {
    constexpr int Ahead = Us == White ? -16 : 16;
    const bool onSeventh = Us == White ? from < 24 : from > 95;
    const bool onSecond = Us == White ? from > 95 : from < 24;
    const int advance = (Us == White ? from < 40 : from > 79) ? 14 : 3;

    if (position.board[from + Ahead].piece == Empty) {
        if (onSeventh) {
            sink.add(Pawn, from, from + Ahead, PromoteQueen, 875);
            sink.add(Pawn, from, from + Ahead, PromoteRook, -20);
            sink.add(Pawn, from, from + Ahead, PromoteBishop, -20);
            sink.add(Pawn, from, from + Ahead, PromoteKnight, -20);
        } else {
            if (onSecond && position.board[from + 2 * Ahead].piece == Empty)
                sink.add(Pawn, from, from + 2 * Ahead, PawnDoublePush, 4);
            sink.add(Pawn, from, from + Ahead, PawnPush, advance);
        }
    }
    // Towards the lower file first for White, the higher file first for Black.
    constexpr int CaptureSteps[2] = {Us == White ? -17 : 17, Us == White ? -15 : 15};
    for (int step : CaptureSteps) {
        const int to = from + step;
        if (!onBoard(to) || position.board[to].colour != (Us ^ 1)) continue;
        const int score = pieceValue[position.board[to].piece] + advance + CaptureBase -
                          (Scored && attackedByThem<Us>(to) ? 66 : 0);
        if (onSeventh) {
            sink.add(Pawn, from, to, CapturePromoteQueen, score + 875);
            sink.add(Pawn, from, to, CapturePromoteRook, -20);
            sink.add(Pawn, from, to, CapturePromoteBishop, -20);
            sink.add(Pawn, from, to, CapturePromoteKnight, -20);
        } else {
            sink.add(Pawn, from, to, Capture, score);
        }
    }
    const int ep = position.epSquare;
    if (ep != 0 && (ep == from + Ahead - 1 || ep == from + Ahead + 1))
        sink.add(Pawn, from, ep, EnPassant, Scored && attackedByThem<Us>(ep) ? 184 : 250);
}

template <int Us, bool Scored>
inline void pieceAt(MoveSink<Us, Scored>& sink, int square) {
    switch (position.board[square].piece) {
    case King: kingMoves<Us>(sink, square); break;
    case Queen: pieceMoves<Us, Queen, true>(sink, square, kingSteps, queenScores); break;
    case Rook: pieceMoves<Us, Rook, true>(sink, square, straightDirs, rookScores); break;
    case Bishop: pieceMoves<Us, Bishop, true>(sink, square, diagonalDirs, bishopScores); break;
    case Knight: pieceMoves<Us, Knight, false>(sink, square, knightJumps, knightScores); break;
    case Pawn: pawnMoves<Us>(sink, square); break;
    default: break;
    }
}

template <int Us, bool Scored>
void generateAll() {
    MoveSink<Us, Scored> sink;
    for (int slot = 0; slot < 16; ++slot) {
        const int square = position.pieceList[Us][slot];
        if (square == NoSquare) continue;
        if (position.board[square].piece == Empty) {
            if (Us == White)
                std::printf("ply:%d no white piece[%d] to gen moves for at %d ", position.ply, slot, square);
            else
                std::printf("ply:%d no black piece to gen moves for at %d ", position.ply, square);
            sink.finish();
            afterMissingPiece();
            sink = MoveSink<Us, Scored>();  // the diagnostic may have generated over this ply's list
            continue;
        }
        pieceAt<Us>(sink, square);
    }
    sink.finish();
}

template <int Us>
void pieceMovesFor(int square) {
    MoveSink<Us> sink;
    pieceAt<Us>(sink, square);
    sink.finish();
}

}  // namespace

void afterMissingPiece() {
    std::fflush(stdout);
    displayBoard();
    waitForKeyOnTerminal();
}

void generateMoves() {
    beginMoveList();
    if (position.side == White) generateAll<White, true>();
    else generateAll<Black, true>();
}

void generateMovesUnscored() {
    beginMoveList();
    if (position.side == White) generateAll<White, false>();
    else generateAll<Black, false>();
}

void generatePieceMoves(int square) {
    if (position.side == White) pieceMovesFor<White>(square);
    else pieceMovesFor<Black>(square);
}
