// makeMove: plays one pseudo-legal move on the position, keeping board, piece lists, attack map, key,
// material and counters in step, and refuses it, leaving no trace, when it exposes the mover's king.
//
// Legality is settled first, from the attack map as it stands: a refused move costs a few reads and
// changes nothing. A legal move saves the map for unmake and then flips, for each piece whose attacks it
// alters, exactly the squares that changed. Captures, quiet moves and pawn pushes take a short path; en
// passant, promotions and castling a general one.
#include "board/board.h"
#include "board/attack_sets.h"
#include "board/board_internal.h"

using attack_sets::indexOf;
using attack_sets::rayIn;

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
AttackChanges attackChanges[UndoCapacity];

// The kinds of the short path: Capture, Quiet, PawnPush, PawnDoublePush.
constexpr unsigned plainKinds = 1u << Capture | 1u << Quiet | 1u << PawnPush | 1u << PawnDoublePush;

static inline void pushRecord(const Move& move, const BoardSquare& captured, std::uint32_t affected, int mover) {
    Position& p = position;
    UndoRecord& record = p.undoStack[p.undoCount];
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
    p.undoCount += 1;
    p.ply += 1;
    assert(positionIsConsistent(SlowChecks));
}

// The queens, rooks and bishops that stay where they are but whose rays reach `square`, which the move
// empties or fills: each one's ray in that direction goes from its kept state to the one on the new
// occupancy. A slider whose ray reaches two such squares in one direction is brought up to date at the
// first; at the second nothing is left to change.
static inline void updateSliders(AttackChanges& changes, std::uint32_t pieces, int square, std::uint64_t occupied) {
    const Position& p = position;
    for (; pieces != 0; pieces &= pieces - 1) {
        const int piece = __builtin_ctz(pieces);
        const int at = p.pieceList[piece >> 4][piece & 15];
        const int direction = attack_sets::directionIndex[square - at + 128];
        const int index = indexOf(at);
        changeAttacks(changes, piece,
                      (p.attackSets[piece] & attack_sets::tables.rays[direction][index]) ^
                          rayIn(direction, index, occupied));
    }
}

// Would the mover's king stand attacked after the move? Read off the map before anything changes, with
// `occupied` the squares taken after the move. Leapers and pawns attack the same squares whatever the
// occupancy, so only sliders need a second look: one that checks the king now, or one whose ray reaches a
// square the move empties (the king's own square for a king move, else the origin and the square of a
// pawn taken en passant). One ray on the new occupancy settles each. The callers below have already
// refused a king move to an attacked square and a move that leaves a leaper's or pawn's check standing.
static bool slidersReachKing(int king, std::uint32_t sliders, std::uint64_t occupied) {
    const Position& p = position;
    for (; sliders != 0; sliders &= sliders - 1) {
        const int piece = __builtin_ctz(sliders);
        const int square = p.pieceList[piece >> 4][piece & 15];
        const int direction = attack_sets::directionIndex[king - square + 128];
        if (direction < 0 || ((attack_sets::slidingDirections[p.board[square].piece] >> direction) & 1) == 0)
            continue;
        if (rayIn(direction, indexOf(square), occupied) & squareBit(king)) return true;
    }
    return false;
}

// The general test, for every kind but castling. `vacated` is the captured pawn's square for en passant,
// else `from` again.
static inline bool exposesKing(int c, int piece, int from, int to, int vacated, std::uint32_t capturedBit,
                               std::uint64_t occupied) {
    const Position& p = position;
    const std::uint32_t enemies = enemyBits[c] & ~capturedBit;
    if (piece == King) {
        if (p.attacks[to] & enemyBits[c]) return true;
        const std::uint32_t checkers = p.attacks[from] & enemies & p.sliders;
        return checkers != 0 && slidersReachKing(to, checkers, occupied);
    }
    const int king = p.pieceList[c][0];
    const std::uint32_t checkers = p.attacks[king] & enemies;
    if (checkers & ~p.sliders) return true;  // a leaper or pawn that is not captured
    const std::uint32_t sliders = checkers | ((p.attacks[from] | p.attacks[vacated]) & enemies & p.sliders);
    return sliders != 0 && slidersReachKing(king, sliders, occupied);
}

// Castling is generated fully legal, so it needs no test.
static bool makeCastling(const Move& move, int c) {
    Position& p = position;
    const CastleGeometry& g = castleFor(c, move.kind);
    const BoardSquare king = p.board[move.from];
    const BoardSquare rook = p.board[g.rookFrom];
    const int kingPiece = 16 * c;
    const int rookPiece = rook.slot + 16 * c;
    const int squares[4] = {move.from, move.to, g.rookFrom, g.rookTo};
    const std::uint32_t seen[4] = {p.attacks[move.from] & p.sliders, p.attacks[move.to] & p.sliders,
                                   p.attacks[g.rookFrom] & p.sliders, p.attacks[g.rookTo] & p.sliders};
    const std::uint32_t kingBit = 1u << kingPiece;
    const std::uint32_t rookBit = 1u << rookPiece;
    const std::uint32_t affected =
        seen[0] | seen[1] | kingBit | rookBit | p.attacks[g.rookFrom] | p.attacks[g.rookTo];
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    saveAttacks(p.undoCount);
    pushRecord(move, EmptySquare, affected, c);
    AttackChanges& changes = attackChanges[p.undoCount];
    changes.count = 0;

    p.board[move.to] = king;
    p.board[move.from] = EmptySquare;
    p.pieceList[c][0] = move.to;
    p.board[g.rookTo] = rook;
    p.board[g.rookFrom] = EmptySquare;
    p.pieceList[c][rook.slot] = g.rookTo;
    p.occupied ^= squareBit(move.from) | squareBit(move.to) | squareBit(g.rookFrom) | squareBit(g.rookTo);
    const std::uint64_t occupied = p.occupied;
    changeAttacks(changes, kingPiece, p.attackSets[kingPiece] ^ attackedSquares(King, move.to, c, occupied));
    changeAttacks(changes, rookPiece, p.attackSets[rookPiece] ^ attackedSquares(Rook, g.rookTo, c, occupied));
    for (int i = 0; i < 4; ++i) updateSliders(changes, seen[i] & ~(kingBit | rookBit), squares[i], occupied);

    p.fifty = 0;
    p.epSquare = 0;
    p.castling = (p.castling & g.keep) | g.mark;
    p.hashKey ^= pieceKeys[c][King][move.to] ^ pieceKeys[c][King][move.from] ^ pieceKeys[c][Rook][g.rookTo] ^
                 pieceKeys[c][Rook][g.rookFrom];
    finishMove(oldCastling, oldEp);
    return true;
}

// Captures, quiet moves, pawn pushes and double pushes: nothing changes kind, the captured piece stands on
// `to`, and `to` is empty for everything but a capture.
template <int Us>
static inline bool makePlainMove(const Move& move, const BoardSquare mover) {
    constexpr int Them = Us ^ 1;
    Position& p = position;
    const int from = move.from;
    const int to = move.to;
    const bool capture = move.kind == Capture;
    const BoardSquare target = p.board[to];  // the empty record unless this is a capture
    const int moverPiece = mover.slot + 16 * Us;
    const int capturedPiece = target.slot + 16 * Them;
    const std::uint32_t capturedBit = capture ? 1u << capturedPiece : 0;
    const std::uint64_t after = p.occupied ^ squareBit(from) ^ (capture ? 0 : squareBit(to));
    if (exposesKing(Us, mover.piece, from, to, from, capturedBit, after)) return false;

    // The sliders whose rays reach the squares the move empties or fills, read before the board changes.
    const std::uint32_t seenFrom = p.attacks[from] & p.sliders;
    const std::uint32_t seenTo = capture ? 0 : p.attacks[to] & p.sliders;
    const std::uint32_t moverBit = 1u << moverPiece;
    const int n = p.undoCount;
    saveAttacks(n);
    pushRecord(move, capture ? target : EmptySquare, seenFrom | seenTo | moverBit | capturedBit, Us);
    AttackChanges& changes = attackChanges[n];
    changes.count = 0;

    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    std::uint64_t key = p.hashKey ^ pieceKeys[Us][mover.piece][to] ^ pieceKeys[Us][mover.piece][from];
    if (capture) {
        p.pieceList[Them][target.slot] = NoSquare;
        changeAttacks(changes, capturedPiece, p.attackSets[capturedPiece]);
        key ^= pieceKeys[Them][target.piece][to];
        p.material[Them] -= pieceValue[target.piece];
        p.pieceWeight[Them] -= phaseWeight[target.piece];
        p.sliders &= ~capturedBit;
    }
    p.board[to] = mover;
    p.board[from] = EmptySquare;
    p.pieceList[Us][mover.slot] = to;
    p.occupied = after;
    changeAttacks(changes, moverPiece, p.attackSets[moverPiece] ^ attackedSquares(mover.piece, to, Us, after));
    updateSliders(changes, seenFrom & ~capturedBit, from, after);
    updateSliders(changes, seenTo & ~moverBit, to, after);

    p.castling &= castleMask[to] & castleMask[from];
    p.fifty = move.kind == Quiet ? p.fifty + 1 : 0;
    p.epSquare = 0;
    if (move.kind == PawnDoublePush) {
        constexpr int Behind = Us == White ? 16 : -16;
        const auto enemyPawn = [](const BoardSquare& square) { return square.piece == Pawn && square.colour == Them; };
        if (enemyPawn(p.board[to - 1]) || enemyPawn(p.board[to + 1])) p.epSquare = to + Behind;
    }
    p.hashKey = key;
    finishMove(oldCastling, oldEp);
    return true;
}

// En passant and the promotions.
static bool makeSpecialMove(const Move& move, const BoardSquare mover) {
    Position& p = position;
    const int from = move.from;
    const int to = move.to;
    const int kind = move.kind;
    const int c = mover.colour;
    const int x = c ^ 1;
    const int piece = mover.piece;
    const int moverPiece = mover.slot + 16 * c;
    const std::uint32_t moverBit = 1u << moverPiece;
    const bool captures = isCaptureKind(kind);
    const bool passant = kind == EnPassant;
    // En passant takes the pawn beside the destination; every other capture takes on `to`.
    const int capturedSquare = passant ? (c == White ? to + 16 : to - 16) : to;
    const BoardSquare captured = captures ? p.board[capturedSquare] : EmptySquare;
    const int capturedPiece = captured.slot + 16 * x;
    const std::uint32_t capturedBit = captures ? 1u << capturedPiece : 0;
    // A capture on `to` leaves it occupied; en passant empties the captured pawn's square instead.
    const std::uint64_t after =
        p.occupied ^ squareBit(from) ^ squareBit(to) ^ (captures ? squareBit(capturedSquare) : 0);
    if (exposesKing(c, piece, from, to, capturedSquare, capturedBit, after)) return false;

    const std::uint32_t seenFrom = p.attacks[from] & p.sliders;
    const std::uint32_t seenTo = p.attacks[to] & p.sliders;
    const std::uint32_t seenPassant = passant ? p.attacks[capturedSquare] & p.sliders : 0;
    std::uint32_t affected = seenFrom | seenTo | moverBit | capturedBit;
    if (passant) affected |= p.attacks[capturedSquare];
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    saveAttacks(p.undoCount);
    pushRecord(move, captured, affected, c);
    AttackChanges& changes = attackChanges[p.undoCount];
    changes.count = 0;

    const int newPiece = isPromotionKind(kind) ? promotedPiece(kind) : piece;
    if (captures) {
        p.board[capturedSquare] = EmptySquare;
        p.pieceList[x][captured.slot] = NoSquare;
        changeAttacks(changes, capturedPiece, p.attackSets[capturedPiece]);
        p.hashKey ^= pieceKeys[x][captured.piece][capturedSquare];
        p.material[x] -= pieceValue[captured.piece];
        p.pieceWeight[x] -= phaseWeight[captured.piece];
        p.sliders &= ~capturedBit;
    }
    p.board[to] = {c, newPiece, mover.slot};
    p.board[from] = EmptySquare;
    p.pieceList[c][mover.slot] = to;
    p.occupied = after;
    changeAttacks(changes, moverPiece, p.attackSets[moverPiece] ^ attackedSquares(newPiece, to, c, after));
    // A capture-promotion leaves `to` occupied as it was; en passant and a promotion push fill it.
    const std::uint32_t moved = moverBit | capturedBit;
    updateSliders(changes, seenFrom & ~moved, from, after);
    if (!captures || passant) updateSliders(changes, seenTo & ~moved, to, after);
    updateSliders(changes, seenPassant, capturedSquare, after);

    p.hashKey ^= pieceKeys[c][newPiece][to] ^ pieceKeys[c][piece][from];
    if (newPiece != piece) {
        p.material[c] += promotionGain[newPiece];
        p.pieceWeight[c] += phaseWeight[newPiece];
        if (isSlider(newPiece)) p.sliders |= moverBit;
    }
    // Only a promotion can touch a corner here (a capture there takes the rook and with it the right).
    p.castling &= castleMask[to] & castleMask[from];
    p.fifty = 0;
    p.epSquare = 0;
    finishMove(oldCastling, oldEp);
    return true;
}

bool makeMove(const Move& move) {
    Position& p = position;
    const int kind = move.kind;
    // A move no generator produces, or no room left on the undo stack: refuse without touching anything.
    if (kind >= NoMoveKind || !onBoard(move.from | move.to) || p.undoCount >= UndoCapacity - 1) return false;
    const BoardSquare mover = p.board[move.from];
    if (mover.colour != p.side) return false;
    if ((plainKinds >> kind) & 1) return mover.colour == White ? makePlainMove<White>(move, mover)
                                                               : makePlainMove<Black>(move, mover);
    if (kind == CastleKingSide || kind == CastleQueenSide) return makeCastling(move, mover.colour);
    return makeSpecialMove(move, mover);
}
