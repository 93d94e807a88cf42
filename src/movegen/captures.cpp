// The capture generator of the quiescence search: captures, queen promotions, en passant and castling, with
// its own ordering constants (no bonus for a capturing piece on a safe square).
#include <cstdio>

#include "movegen/movegen_internal.h"

namespace {

template <int Us, int Piece, bool Slides, std::size_t N>
inline void pieceCaptures(MoveSink<Us>& sink, int from, const std::array<int, N>& directions, const PieceScores& scores) {
    const int bonus = attackedByThem<Us>(from) ? scores.standsAttacked : 0;
    for (int step : directions) {
        for (int to = from + step; onBoard(to); to += step) {
            const BoardSquare& target = position.board[to];
            if (target.colour == Us) break;
            if (target.colour != NoColour) {
                const int penalty = attackedByThem<Us>(to) ? scores.destinationAttacked : 0;
                sink.add(Piece, from, to, Capture, pieceValue[target.piece] + CaptureBase + bonus - penalty);
                break;
            }
            if (!Slides) break;
        }
    }
}

template <int Us>
inline void kingCaptures(MoveSink<Us>& sink, int from) {
    for (int step : kingSteps) {
        const int to = from + step;
        if (!onBoard(to) || attackedByThem<Us>(to)) continue;
        const BoardSquare& target = position.board[to];
        if (target.colour == (Us ^ 1)) sink.add(King, from, to, Capture, pieceValue[target.piece] + CaptureBase);
    }
    castlingMoves<Us>(sink, from);
}

template <int Us>
inline void pawnCaptures(MoveSink<Us>& sink, int from) {
    constexpr int Ahead = Us == White ? -16 : 16;
    constexpr int CaptureSteps[2] = {Us == White ? -17 : 17, Us == White ? -15 : 15};
    const bool onSeventh = Us == White ? from < 24 : from > 95;
    const int advance = (Us == White ? from < 40 : from > 79) ? 14 : 3;

    if (onSeventh && position.board[from + Ahead].piece == Empty) sink.add(Pawn, from, from + Ahead, PromoteQueen, 875);
    for (int step : CaptureSteps) {
        const int to = from + step;
        if (!onBoard(to) || position.board[to].colour != (Us ^ 1)) continue;
        const int score = pieceValue[position.board[to].piece] + advance + CaptureBase -
                          (attackedByThem<Us>(to) ? 66 : 0);
        sink.add(Pawn, from, to, onSeventh ? CapturePromoteQueen : Capture, onSeventh ? score + 875 : score);
    }
    const int ep = position.epSquare;
    if (ep != 0 && (ep == from + CaptureSteps[0] || ep == from + CaptureSteps[1]))
        sink.add(Pawn, from, ep, EnPassant, attackedByThem<Us>(ep) ? 184 : 250);
}

template <int Us>
void captureAll() {
    MoveSink<Us> sink;
    for (int slot = 0; slot < 16; ++slot) {
        const int square = position.pieceList[Us][slot];
        if (square == NoSquare) continue;
        switch (position.board[square].piece) {
        case King: kingCaptures<Us>(sink, square); break;
        case Queen: pieceCaptures<Us, Queen, true>(sink, square, kingSteps, queenScores); break;
        case Rook: pieceCaptures<Us, Rook, true>(sink, square, straightDirs, rookScores); break;
        case Bishop: pieceCaptures<Us, Bishop, true>(sink, square, diagonalDirs, bishopScores); break;
        case Knight: pieceCaptures<Us, Knight, false>(sink, square, knightJumps, knightScores); break;
        case Pawn: pawnCaptures<Us>(sink, square); break;
        default:
            std::printf("ply:%d no %s piece to gencap moves for at %d ", position.ply,
                        Us == White ? "white" : "black", square);
            sink.finish();
            afterMissingPiece();
            sink = MoveSink<Us>();  // the diagnostic may have generated over this ply's list
            break;
        }
    }
    sink.finish();
}

}  // namespace

void gencap() {
    beginMoveList();
    if (position.side == White) captureAll<White>();
    else captureAll<Black>();
}
