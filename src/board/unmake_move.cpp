// unmakeMove restores the position from the top undo record exactly as it was before the move; the null
// move passes the turn without touching the board.
#include "board/board.h"
#include "board/board_internal.h"

void unmakeMove() {
    Position& p = position;
    if (p.undoCount <= 1) return;  // nothing to take back

    // 1. Pop the record; the saved state comes straight back.
    const UndoRecord& record = p.undoStack[--p.undoCount];
    p.fifty = record.fifty;
    p.castling = record.castling;
    p.epSquare = record.epSquare;
    p.hashKey = record.hashKey;

    // 2. The mover is to move again.
    p.side ^= 1;
    p.xside ^= 1;
    p.ply -= 1;
    const int c = p.side;
    const int x = c ^ 1;
    const int from = record.move.from;
    const int to = record.move.to;
    const int kind = record.move.kind;
    const BoardSquare& captured = record.captured;
    const bool captures = captured.piece != Empty;
    BoardSquare mover = p.board[to];

    // 3. The affected pieces go back to their attacks on the board before the move; the captured piece
    //    regains its own. Then the board itself.
    MoveChange change = {pieceBit(c, mover.slot), from, to, mover.piece, mover.piece, 0, 0, 0, 0, 0, Empty,
                         0, p.occupied};
    if (kind == CastleKingSide || kind == CastleQueenSide) {
        const CastleGeometry& g = castleFor(c, kind);
        const BoardSquare rook = p.board[g.rookTo];
        change.rookBit = pieceBit(c, rook.slot);
        change.rookFrom = g.rookFrom;
        change.rookTo = g.rookTo;
        change.occupiedBefore =
            p.occupied ^ squareBit(from) ^ squareBit(to) ^ squareBit(g.rookFrom) ^ squareBit(g.rookTo);
        toggleAttackChanges(record.affected, change);

        p.board[from] = mover;
        p.pieceList[c][0] = from;
        p.board[to] = EmptySquare;
        p.board[g.rookFrom] = rook;
        p.pieceList[c][rook.slot] = g.rookFrom;
        p.board[g.rookTo] = EmptySquare;
    } else {
        const int capturedSquare = kind == EnPassant ? (c == White ? to + 16 : to - 16) : to;
        if (isPromotionKind(kind)) change.pieceBefore = Pawn;
        if (captures) {
            change.capturedBit = pieceBit(x, captured.slot);
            change.capturedSquare = capturedSquare;
            change.capturedPiece = captured.piece;
        }
        change.occupiedBefore =
            p.occupied ^ squareBit(from) ^ (squareBit(to) ^ (captures ? squareBit(capturedSquare) : 0));
        toggleAttackChanges(record.affected, change);

        if (isPromotionKind(kind)) {
            p.material[c] -= promotionGain[mover.piece];
            p.pieceWeight[c] -= phaseWeight[mover.piece];
            mover.piece = Pawn;
        }
        p.board[from] = mover;
        p.pieceList[c][mover.slot] = from;
        p.board[to] = EmptySquare;
        if (captures) {
            p.board[capturedSquare] = captured;
            p.pieceList[x][captured.slot] = capturedSquare;
            p.material[x] += pieceValue[captured.piece];
            p.pieceWeight[x] += phaseWeight[captured.piece];
        }
    }
    p.occupied = change.occupiedBefore;
    assert(positionIsConsistent(SlowChecks));
}

void makeNullMove() {
    Position& p = position;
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
