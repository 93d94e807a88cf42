// unmakeMove restores the position from the top undo record exactly as it was before the move; the null
// move passes the turn without touching the board.
#include "board/board.h"
#include "board/attack_sets.h"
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
    const std::uint32_t moverBit = pieceBit(c, mover.slot);
    const std::uint64_t after = p.occupied;

    // 3. The affected pieces go back to their attacks on the board before the move, the captured piece
    //    regains its own; then the board itself.
    if (kind == CastleKingSide || kind == CastleQueenSide) {
        const CastleGeometry& g = castleFor(c, kind);
        const BoardSquare rook = p.board[g.rookTo];
        const std::uint32_t rookBit = pieceBit(c, rook.slot);
        const std::uint64_t before =
            after ^ squareBit(from) ^ squareBit(to) ^ squareBit(g.rookFrom) ^ squareBit(g.rookTo);
        const ChangedSquares changed = {{from, to, g.rookFrom, g.rookTo}};
        toggleStillPieces(record.affected & ~(moverBit | rookBit), changed, before, after);
        toggleSquares(attackedSquares(King, from, c, before) ^ attackedSquares(King, to, c, after), moverBit);
        toggleSquares(attackedSquares(Rook, g.rookFrom, c, before) ^ attackedSquares(Rook, g.rookTo, c, after),
                      rookBit);

        p.board[from] = mover;
        p.pieceList[c][0] = from;
        p.board[to] = EmptySquare;
        p.board[g.rookFrom] = rook;
        p.pieceList[c][rook.slot] = g.rookFrom;
        p.board[g.rookTo] = EmptySquare;
        p.occupied = before;
    } else {
        const int capturedSquare = kind == EnPassant ? (c == White ? to + 16 : to - 16) : to;
        const bool promotes = isPromotionKind(kind);
        const int pieceBefore = promotes ? Pawn : mover.piece;
        const std::uint32_t capturedBit = captures ? pieceBit(x, captured.slot) : 0;
        const std::uint64_t before =
            after ^ squareBit(from) ^ (squareBit(to) ^ (captures ? squareBit(capturedSquare) : 0));
        const ChangedSquares changed = {{from, to, capturedSquare, from}};
        toggleStillPieces(record.affected & ~(moverBit | capturedBit), changed, before, after);
        toggleSquares(attackedSquares(pieceBefore, from, c, before) ^ attackedSquares(mover.piece, to, c, after),
                      moverBit);

        if (promotes) {
            p.material[c] -= promotionGain[mover.piece];
            p.pieceWeight[c] -= phaseWeight[mover.piece];
            p.sliders &= ~moverBit;
            mover.piece = Pawn;
        }
        p.board[from] = mover;
        p.pieceList[c][mover.slot] = from;
        p.board[to] = EmptySquare;
        if (captures) {
            toggleSquares(attackedSquares(captured.piece, capturedSquare, x, before), capturedBit);
            p.board[capturedSquare] = captured;
            p.pieceList[x][captured.slot] = capturedSquare;
            p.material[x] += pieceValue[captured.piece];
            p.pieceWeight[x] += phaseWeight[captured.piece];
            if (isSlider(captured.piece)) p.sliders |= capturedBit;
        }
        p.occupied = before;
    }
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
