// SPDX-License-Identifier: GPL-3.0-or-later
// unmakeMove restores the position from the top undo record exactly as it was before the move; the null
// move passes the turn without touching the board.
//
// The attack map is not recomputed on the way back: make saved the words of the board's squares before it
// changed them, and unmake copies them back, which gives the same map as removing the affected pieces'
// attacks and adding them again, at a fraction of the cost. A move whose map update was still pending has
// left the map untouched.
#include "board/board.h"
#include "board/board_internal.h"

// The rarer parts of a take-back, kept out of the common path so that it stays short.
// Both pieces leave the board before either goes back: in Chess960 one may return to where the other stood.
[[gnu::noinline]] static void unmakeCastling(int c, int from, int to, int kind) {
    Position& p = position;
    const CastleRoute& route = p.castleRoutes[c][castleWing(kind)];
    const int rookFrom = route.rookFrom;
    const int rookTo = route.rookTo;
    const BoardSquare king = p.board[to];
    const BoardSquare rook = p.board[rookTo];
    p.board[to] = EmptySquare;
    p.board[rookTo] = EmptySquare;
    p.board[from] = king;
    p.board[rookFrom] = rook;
    p.pieceList[c][0] = from;
    p.pieceList[c][rook.slot] = rookFrom;
    p.occupied = (p.occupied & ~(squareBits[to] | squareBits[rookTo])) | squareBits[from] | squareBits[rookFrom];
}

// The promoted piece's material, weight and set bits go and the slot is a pawn's again; the caller puts the
// pawn back on the board.
[[gnu::noinline]] static void demotePawn(int c, int piece, int slot) {
    Position& p = position;
    p.material[c] -= promotionGain[piece];
    p.pieceWeight[c] -= phaseWeight[piece];
    p.sliders &= ~pieceBit(c, slot);
    p.pieceSets[piece] &= ~pieceBit(c, slot);
    p.pieceSets[Pawn] |= pieceBit(c, slot);
}

// A captured piece of colour x back in its list slot on `square`, with its material, weight, slider bit and
// piece-set bit; the caller puts it on the board.
[[gnu::always_inline]] static inline void relistCaptured(int x, const BoardSquare& captured, int square) {
    Position& p = position;
    p.pieceList[x][captured.slot] = square;
    p.material[x] += pieceValue[captured.piece];
    p.pieceWeight[x] += phaseWeight[captured.piece];
    if (isSlider(captured.piece)) p.sliders |= pieceBit(x, captured.slot);
    p.pieceSets[captured.piece] |= pieceBit(x, captured.slot);
}

[[gnu::noinline]] static void restoreCaptured(const UndoRecord& record, int c) {
    Position& p = position;
    const int to = record.move.to;
    const int square = record.move.kind == EnPassant ? (c == White ? to + 16 : to - 16) : to;
    p.board[square] = record.captured;
    p.occupied |= squareBits[square];
    relistCaptured(c ^ 1, record.captured, square);
}

// The saved state comes straight back from the top record, which is popped, and the mover is to move again.
[[gnu::always_inline]] static inline const UndoRecord& popRecord() {
    Position& p = position;
    const UndoRecord& record = p.undoStack[--p.undoCount];
    p.fifty = record.fifty;
    p.castling = record.castling;
    p.epSquare = record.epSquare;
    p.hashKey = record.hashKey;
    p.side ^= 1;
    p.xside ^= 1;
    p.ply -= 1;
    return record;
}

// A move whose map update ran: any kind, and the map comes back from what make saved.
[[gnu::noinline]] static void unmakeUpdatedMove() {
    Position& p = position;
    if (p.undoCount <= 1) return;  // nothing to take back
    const UndoRecord& record = popRecord();
    const int c = p.side;
    const int from = record.move.from;
    const int to = record.move.to;
    const int kind = record.move.kind;
    if (kind == CastleKingSide || kind == CastleQueenSide) {
        unmakeCastling(c, from, to, kind);
    } else {
        BoardSquare mover = p.board[to];
        if (isPromotionKind(kind)) {
            demotePawn(c, mover.piece, mover.slot);
            mover.piece = Pawn;
        }
        p.board[from] = mover;
        p.pieceList[c][mover.slot] = from;
        p.board[to] = EmptySquare;
        p.occupied ^= squareBits[from] | squareBits[to];
        if (record.captured.piece != Empty) restoreCaptured(record, c);
    }
    restoreAttacks(p.undoCount);
    assert(positionIsConsistent(SlowChecks));
}

void unmakeMove() {
    Position& p = position;
    if (!p.attacksPending) return unmakeUpdatedMove();
    // The top move is a capture, quiet move or pawn push whose map update never ran: the map is already as
    // it was, and the square the mover leaves gets back what it held, a captured piece or nothing.
    p.attacksPending = false;
    const UndoRecord& record = popRecord();
    const int c = p.side;
    const int from = record.move.from;
    const int to = record.move.to;
    const BoardSquare mover = p.board[to];
    const BoardSquare captured = record.captured;
    p.board[from] = mover;
    p.pieceList[c][mover.slot] = from;
    p.board[to] = captured;
    if (captured.piece == Empty) {
        p.occupied ^= squareBits[from] | squareBits[to];
    } else {
        p.occupied ^= squareBits[from];
        relistCaptured(c ^ 1, captured, to);
    }
    assert(positionIsConsistent(SlowChecks));
}

void makeNullMove() {
    Position& p = position;
    if (p.attacksPending) completeAttacks();  // the pending update belongs to the top record
    UndoRecord& record = p.undoStack[p.undoCount++];
    record.fifty = p.fifty;
    record.castling = p.castling;
    record.epSquare = p.epSquare;
    record.hashKey = p.hashKey;
    record.balance = p.material[p.side] - p.material[p.xside];
    record.move.to = NoSquare;
    record.captured.piece = Empty;

    p.hashKey ^= epKeys[p.epSquare] ^ epKeys[0];
    p.hashKey = ~p.hashKey;
    p.fiftyLimit += 100;
    p.side ^= 1;
    p.xside ^= 1;
    p.fifty += 1;
    p.ply += 1;
    p.epSquare = 0;
}

void unmakeNullMove() {
    Position& p = position;
    p.fiftyLimit -= 100;
    const UndoRecord& record = p.undoStack[--p.undoCount];
    p.hashKey = record.hashKey;
    p.fifty = record.fifty;
    p.castling = record.castling;
    p.epSquare = record.epSquare;
    p.side ^= 1;
    p.xside ^= 1;
    p.ply -= 1;
}
