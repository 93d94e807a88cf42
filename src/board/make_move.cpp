// makeMove: plays one pseudo-legal move on the position, keeping board, piece lists, attack map, key,
// material and counters in step, and refuses it, leaving no trace, when it exposes the mover's king.
#include "board/board.h"
#include "board/attack_sets.h"
#include "board/board_internal.h"

// Castling rights that a move from or to each square clears; the has-castled marks pass unchanged.
static constexpr std::array<int, 128> castleMask = [] {
    std::array<int, 128> mask{};
    mask.fill(0xFF);
    mask[0] = 0xF7;    // a8
    mask[4] = 0xF3;    // e8
    mask[7] = 0xFB;    // h8
    mask[112] = 0xFD;  // a1
    mask[116] = 0xFC;  // e1
    mask[119] = 0xFE;  // h1
    return mask;
}();

alignas(64) std::uint32_t attackHistory[UndoCapacity][64];

static inline void pushRecord(const Move& move, const BoardSquare& captured, std::uint32_t affected, int mover) {
    Position& p = position;
    UndoRecord& record = p.undoStack[p.undoCount++];
    record.move = move;
    record.captured = captured;
    record.fifty = p.fifty;
    record.hashKey = p.hashKey;
    record.affected = affected;
    record.castling = p.castling;
    record.epSquare = p.epSquare;
    record.balance = p.material[mover] - p.material[mover ^ 1];
}

// Key, side and ply changes common to every legal move.
static inline void finishMove(int oldCastling, int oldEp) {
    Position& p = position;
    p.side ^= 1;
    p.xside ^= 1;
    p.hashKey ^= castleKeys[p.castling & 15] ^ castleKeys[oldCastling & 15] ^ epKeys[p.epSquare] ^ epKeys[oldEp];
    p.hashKey = ~p.hashKey;
    p.ply += 1;
    assert(positionIsConsistent(SlowChecks));
}

// Castling is generated fully legal, so it needs no test.
static bool makeCastling(const Move& move, int c, std::uint32_t sliders, std::uint32_t kingBit) {
    Position& p = position;
    const CastleGeometry& g = castleFor(c, move.kind);
    const BoardSquare king = p.board[move.from];
    const BoardSquare rook = p.board[g.rookFrom];
    const std::uint32_t rookBit = pieceBit(c, rook.slot);
    const std::uint32_t affected = sliders | kingBit | rookBit | p.attacks[g.rookFrom] | p.attacks[g.rookTo];
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    saveAttacks(p.undoCount);
    pushRecord(move, EmptySquare, affected, c);

    const std::uint64_t before = p.occupied;
    p.board[move.to] = king;
    p.board[move.from] = EmptySquare;
    p.pieceList[c][0] = move.to;
    p.board[g.rookTo] = rook;
    p.board[g.rookFrom] = EmptySquare;
    p.pieceList[c][rook.slot] = g.rookTo;
    p.occupied ^= squareBit(move.from) | squareBit(move.to) | squareBit(g.rookFrom) | squareBit(g.rookTo);
    const ChangedSquares changed = {{move.from, move.to, g.rookFrom, g.rookTo}};
    toggleStillPieces(affected & ~(kingBit | rookBit), changed, before, p.occupied);
    toggleSquares(attackedSquares(King, move.from, c, before) ^ attackedSquares(King, move.to, c, p.occupied),
                  kingBit);
    toggleSquares(attackedSquares(Rook, g.rookFrom, c, before) ^ attackedSquares(Rook, g.rookTo, c, p.occupied),
                  rookBit);

    p.fifty = 0;
    p.epSquare = 0;
    p.castling = (p.castling & g.keep) | g.mark;
    p.hashKey ^= pieceKeys[c][King][move.to] ^ pieceKeys[c][King][move.from] ^ pieceKeys[c][Rook][g.rookTo] ^
                 pieceKeys[c][Rook][g.rookFrom];
    finishMove(oldCastling, oldEp);
    return true;
}

bool makeMove(const Move& move) {
    Position& p = position;
    const int from = move.from;
    const int to = move.to;
    const int kind = move.kind;
    // A move no generator produces, or no room left on the undo stack: refuse without touching anything.
    if (kind >= NoMoveKind || !onBoard(from) || !onBoard(to) || p.undoCount >= UndoCapacity - 1) return false;
    const BoardSquare mover = p.board[from];
    if (mover.colour != p.side) return false;
    const int c = mover.colour;
    const int x = c ^ 1;
    const int piece = mover.piece;
    const std::uint32_t moverBit = pieceBit(c, mover.slot);

    // 1. The sliders whose rays reach the squares the move empties or fills.
    std::uint32_t sliders = p.attacks[from];
    if (kind != Capture) sliders |= p.attacks[to];
    sliders &= p.sliders;

    if (kind == CastleKingSide || kind == CastleQueenSide) return makeCastling(move, c, sliders, moverBit);

    // 2. The captured piece, if any, and the full affected set.
    int capturedSquare = to;
    std::uint32_t affected = sliders | moverBit;
    if (kind == EnPassant) {
        capturedSquare = c == White ? to + 16 : to - 16;
        affected |= p.attacks[capturedSquare];
    }
    const bool captures = isCaptureKind(kind);
    const BoardSquare captured = captures ? p.board[capturedSquare] : EmptySquare;
    const std::uint32_t capturedBit = captures ? pieceBit(x, captured.slot) : 0;
    affected |= capturedBit;
    const bool promotes = isPromotionKind(kind);
    const int newPiece = promotes ? promotedPiece(kind) : piece;
    const std::uint64_t before = p.occupied;
    // A capture on `to` leaves it occupied; en passant empties the captured pawn's square instead.
    const std::uint64_t after =
        before ^ (squareBit(from) | (squareBit(to) ^ (captures ? squareBit(capturedSquare) : 0)));

    // 3. The board change and the attacks of every affected piece; then the legality test, which reads the
    //    enemy attacks on the king's square. A refused move gets the saved attack words back.
    saveAttacks(p.undoCount);
    if (captures) {
        p.board[capturedSquare] = EmptySquare;
        p.pieceList[x][captured.slot] = NoSquare;
        toggleSquares(attackedSquares(captured.piece, capturedSquare, x, before), capturedBit);
    }
    p.board[to] = {c, newPiece, mover.slot};
    p.board[from] = EmptySquare;
    p.pieceList[c][mover.slot] = to;
    p.occupied = after;

    const ChangedSquares changed = {{from, to, capturedSquare, from}};
    toggleStillPieces(affected & ~(moverBit | capturedBit), changed, before, after);
    toggleSquares(attackedSquares(piece, from, c, before) ^ attackedSquares(newPiece, to, c, after), moverBit);
    if (p.attacks[p.pieceList[c][0]] & enemyBits[c]) {
        restoreAttacks(p.undoCount);
        p.occupied = before;
        p.board[from] = mover;
        p.board[to] = EmptySquare;
        p.pieceList[c][mover.slot] = from;
        if (captures) {
            p.board[capturedSquare] = captured;
            p.pieceList[x][captured.slot] = capturedSquare;
        }
        return false;
    }
    pushRecord(move, captured, affected, c);

    // 4. Counters, rights, key and material.
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    p.epSquare = 0;
    p.hashKey ^= pieceKeys[c][newPiece][to] ^ pieceKeys[c][piece][from];
    if (captures) {
        p.hashKey ^= pieceKeys[x][captured.piece][capturedSquare];
        p.material[x] -= pieceValue[captured.piece];
        p.pieceWeight[x] -= phaseWeight[captured.piece];
        p.sliders &= ~capturedBit;
    }
    if (promotes) {
        p.material[c] += promotionGain[newPiece];
        p.pieceWeight[c] += phaseWeight[newPiece];
        if (isSlider(newPiece)) p.sliders |= moverBit;
    }
    // Pawn pushes, double pushes and en passant never touch a corner or a king's square, and a push can
    // only promote onto a corner after its rook (and with it the right) is gone: masking after every
    // kind gives the same rights as masking after captures and quiet moves only.
    p.castling &= castleMask[to] & castleMask[from];
    p.fifty = kind == Quiet ? p.fifty + 1 : 0;
    if (kind == PawnDoublePush) {
        const BoardSquare& left = p.board[to - 1];
        const BoardSquare& right = p.board[to + 1];
        const bool enemyBeside = c == White ? (isBlackPawn(left) || isBlackPawn(right))
                                            : (isWhitePawn(left) || isWhitePawn(right));
        if (enemyBeside) p.epSquare = c == White ? to + 16 : to - 16;
    }
    finishMove(oldCastling, oldEp);
    return true;
}
