// SPDX-License-Identifier: GPL-3.0-or-later
// makeMove: plays one pseudo-legal move on the position, keeping board, piece lists, attack map, key,
// material and counters in step, and refuses it, leaving no trace, when it exposes the mover's king.
//
// Legality is settled first, from the attack map as it stands: a refused move costs a few reads and
// changes nothing. The map's update saves the map for unmake (once per node) and then flips, for each
// piece whose attacks the move alters, exactly the squares that changed. Captures, quiet moves and pawn
// pushes take a short path, which leaves that update to completeAttacks() and the map's first reader; en
// passant, promotions and castling a general one, which updates the map at once.
#include "board/board.h"
#include "board/attack_sets.h"
#include "board/board_internal.h"

using attack_sets::directionIndex;
using attack_sets::indexOf;
using attack_sets::rayIn;

constinit thread_local AttackRecord attackRecord{};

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

static inline int squareOfPiece(int piece) { return position.pieceList[piece >> 4][piece & 15]; }

// The queens, rooks and bishops that stay where they are but whose rays reach a square the move empties
// or fills (`seen[i]` attack `squares[i]` before the move), brought from the old occupancy to the new one
// in the directions of those squares. Correct for any number of such squares on one ray; the short path
// below uses cheaper rules for its two squares.
template <int N>
static void updateStillSliders(std::uint32_t pieces, const int (&squares)[N], const std::uint32_t (&seen)[N],
                               std::uint64_t before, std::uint64_t after) {
    for (; pieces != 0; pieces &= pieces - 1) {
        const int piece = __builtin_ctz(pieces);
        const int square = squareOfPiece(piece);
        unsigned directions = 0;
        for (int i = 0; i < N; ++i)
            if ((seen[i] >> piece) & 1) directions |= attack_sets::directionBits[squares[i] - square + 128];
        const int index = indexOf(square);
        std::uint64_t change = 0;
        for (; directions != 0; directions &= directions - 1) {
            const int direction = __builtin_ctz(directions);
            change ^= rayIn(direction, index, before) ^ rayIn(direction, index, after);
        }
        toggleSquares(change, 1u << piece);
    }
}

// Would the mover's king stand attacked after the move? Read off the map before anything changes, with
// `occupied` the squares taken after the move. Leapers and pawns attack the same squares whatever the
// occupancy, so only sliders need a second look: one that checks the king now, or one whose ray reaches a
// square the move empties (the king's own square for a king move, else the origin and the square of a
// pawn taken en passant). One ray on the new occupancy settles each. The callers have already refused a
// king move to an attacked square and a move that leaves a leaper's or pawn's check standing.
static bool slidersReachKing(int king, std::uint32_t sliders, std::uint64_t occupied) {
    const Position& p = position;
    for (; sliders != 0; sliders &= sliders - 1) {
        const int square = squareOfPiece(__builtin_ctz(sliders));
        const int direction = directionIndex[king - square + 128];
        if (direction < 0 || ((attack_sets::slidingDirections[p.board[square].piece] >> direction) & 1) == 0)
            continue;
        if (rayIn(direction, indexOf(square), occupied) & squareBits[king]) return true;
    }
    return false;
}

// The first half of the test, for every kind but castling: Exposed when a leaper or pawn attacks the king
// after the move, else the sliders whose rays must be traced (none: the move is legal), with the king's
// square after the move in `king`. `vacated` is the captured pawn's square for en passant, else `from`.
constexpr std::uint32_t Exposed = ~0u;  // never a set of one colour's sliders
[[gnu::always_inline]] static inline std::uint32_t slidersToTrace(int c, int piece, int from, int to, int vacated,
                                                                 std::uint32_t capturedBit, int& king) {
    const Position& p = position;
    const std::uint32_t enemies = enemyBits[c] & ~capturedBit;
    if (piece == King) {
        king = to;
        if (p.attacks[to] & enemyBits[c]) return Exposed;
        return p.attacks[from] & enemies & p.sliders;
    }
    king = p.pieceList[c][0];
    const std::uint32_t checkers = p.attacks[king] & enemies;
    if (checkers & ~p.sliders) return Exposed;  // a leaper or pawn that is not captured
    return checkers | ((p.attacks[from] | p.attacks[vacated]) & enemies & p.sliders);
}

[[gnu::always_inline]] static inline bool exposesKing(int c, int piece, int from, int to, int vacated,
                                                     std::uint32_t capturedBit, std::uint64_t occupied) {
    int king;
    const std::uint32_t sliders = slidersToTrace(c, piece, from, to, vacated, capturedBit, king);
    return sliders == Exposed || (sliders != 0 && slidersReachKing(king, sliders, occupied));
}

// Castling is generated fully legal, so it needs no test. In Chess960 the king or the rook may stay where it
// is, or land where the other stood: both leave the board before either is put back.
[[gnu::noinline]] static bool makeCastling(const Move& move, int c) {
    Position& p = position;
    const int wing = castleWing(move.kind);
    const CastleRoute& route = p.castleRoutes[c][wing];
    const int kingFrom = move.from;
    const int kingTo = move.to;
    const int rookFrom = route.rookFrom;
    const int rookTo = route.rookTo;
    const BoardSquare king = p.board[kingFrom];
    const BoardSquare rook = p.board[rookFrom];
    const int squares[4] = {kingFrom, kingTo, rookFrom, rookTo};
    const std::uint32_t seen[4] = {p.attacks[kingFrom] & p.sliders, p.attacks[kingTo] & p.sliders,
                                   p.attacks[rookFrom] & p.sliders, p.attacks[rookTo] & p.sliders};
    const std::uint32_t kingBit = pieceBit(c, 0);
    const std::uint32_t rookBit = pieceBit(c, rook.slot);
    const std::uint32_t affected =
        seen[0] | seen[1] | kingBit | rookBit | p.attacks[rookFrom] | p.attacks[rookTo];
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    saveAttacks(p.undoCount);
    pushRecord(move, EmptySquare, affected, c);

    const std::uint64_t before = p.occupied;
    p.board[kingFrom] = EmptySquare;
    p.board[rookFrom] = EmptySquare;
    p.board[kingTo] = king;
    p.board[rookTo] = rook;
    p.pieceList[c][0] = kingTo;
    p.pieceList[c][rook.slot] = rookTo;
    p.occupied = (before & ~(squareBits[kingFrom] | squareBits[rookFrom])) | squareBits[kingTo] | squareBits[rookTo];
    const std::uint64_t after = p.occupied;
    toggleSquares(attackedSquares(King, kingFrom, c, before) ^ attackedSquares(King, kingTo, c, after), kingBit);
    toggleSquares(attackedSquares(Rook, rookFrom, c, before) ^ attackedSquares(Rook, rookTo, c, after), rookBit);
    updateStillSliders((seen[0] | seen[1] | seen[2] | seen[3]) & ~(kingBit | rookBit), squares, seen, before,
                       after);
    attacksChanged();

    p.fifty = 0;
    p.epSquare = 0;
    p.castling = (p.castling & castleMarks[c][wing].keep) | castleMarks[c][wing].mark;
    p.hashKey ^= pieceKeys[c][King][kingTo] ^ pieceKeys[c][King][kingFrom] ^ pieceKeys[c][Rook][rookTo] ^
                 pieceKeys[c][Rook][rookFrom];
    finishMove(oldCastling, oldEp);
    return true;
}

// The squares a pawn or a knight attacks, by piece (White pawn, Black pawn, knight) and origin index, as a
// fixed list: entry j holds a target and an all-ones mask, or the origin itself and a zero mask, which
// leaves its word alone. Flipping a leaper's attacks then needs no loop over a square set, whose exit
// branch the processor can rarely predict.
struct LeaperTarget {
    std::uint8_t square;
    std::int8_t mask;
};
using LeaperTargets = std::array<LeaperTarget, 8>;
static constexpr std::array<std::array<LeaperTargets, 64>, 3> leaperTargets = [] {
    std::array<std::array<LeaperTargets, 64>, 3> targets{};
    constexpr int pawnSteps[2][2] = {{-17, -15}, {15, 17}};
    for (int index = 0; index < 64; ++index) {
        const int from = attack_sets::squareOf(index);
        for (int kind = 0; kind < 3; ++kind) {
            for (int j = 0; j < 8; ++j) {
                const int count = kind < 2 ? 2 : 8;
                const int to = j >= count ? NoSquare : from + (kind < 2 ? pawnSteps[kind][j] : knightJumps[j]);
                const bool valid = onBoard(to);
                targets[kind][index][j] = {static_cast<std::uint8_t>(valid ? to : from),
                                           static_cast<std::int8_t>(valid ? -1 : 0)};
            }
        }
    }
    return targets;
}();

template <int Count>
static inline void toggleLeaper(const LeaperTargets& targets, std::uint32_t bit) {
    for (int j = 0; j < Count; ++j)
        position.attacks[targets[j].square] ^=
            bit & static_cast<std::uint32_t>(static_cast<std::int32_t>(targets[j].mask));
}

// Moves the mover's attacks from `from` to `to` in the map, the board and occupancy already changed.
template <int Us>
[[gnu::always_inline]] static inline void moveAttacks(int piece, std::uint32_t bit, int from, int to,
                                                      std::uint64_t before, std::uint64_t after) {
    const int fromIndex = indexOf(from);
    const int toIndex = indexOf(to);
    switch (piece) {
    case Pawn:
        toggleLeaper<2>(leaperTargets[Us][fromIndex], bit);
        toggleLeaper<2>(leaperTargets[Us][toIndex], bit);
        break;
    case Knight:
        toggleLeaper<8>(leaperTargets[2][fromIndex], bit);
        toggleLeaper<8>(leaperTargets[2][toIndex], bit);
        break;
    default:
        toggleSquares(attackedSquares(piece, from, Us, before) ^ attackedSquares(piece, to, Us, after), bit);
        break;
    }
}

// Captures (Capturing) or quiet moves, pawn pushes and double pushes: nothing changes kind, a captured
// piece stands on `to`, and `to` is empty for everything but a capture. Everything is read before anything
// is written, and the attack map comes last. Few moves need a slider's ray traced to settle legality: the
// others take the version without the trace (Traced false), which calls nothing and so keeps everything
// in scratch registers; the rest start again in the version with it.
template <int Us, bool Capturing, bool Traced>
[[gnu::noinline]] static bool makePlainMove(const Move& move) {
    constexpr int Them = Us ^ 1;
    Position& p = position;
    const int from = move.from;
    const int to = move.to;
    const BoardSquare mover = p.board[from];
    if (mover.colour != Us) return false;
    const int piece = mover.piece;
    const BoardSquare target = Capturing ? p.board[to] : EmptySquare;
    const std::uint32_t capturedBit = Capturing ? pieceBit(Them, target.slot) : 0;
    const std::uint64_t after = p.occupied ^ squareBits[from] ^ (Capturing ? 0 : squareBits[to]);
    const std::uint32_t sliders = p.sliders;

    int king;
    const std::uint32_t rays = slidersToTrace(Us, piece, from, to, from, capturedBit, king);
    if (rays == Exposed) return false;
    if (rays != 0) {
        if constexpr (!Traced) return makePlainMove<Us, Capturing, true>(move);
        else if (slidersReachKing(king, rays, after)) return false;
    }

    const int n = p.undoCount;
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    const int oldFifty = p.fifty;
    const std::uint64_t oldKey = p.hashKey;
    UndoRecord& record = p.undoStack[n];
    record.move = move;
    record.captured = target;
    record.fifty = oldFifty;
    record.hashKey = oldKey;
    record.castling = oldCastling;
    record.epSquare = oldEp;
    record.balance = p.material[Us] - p.material[Them];

    std::uint64_t key = oldKey ^ pieceKeys[Us][piece][to] ^ pieceKeys[Us][piece][from];
    if constexpr (Capturing) {
        p.pieceList[Them][target.slot] = NoSquare;
        key ^= pieceKeys[Them][target.piece][to];
        p.material[Them] -= pieceValue[target.piece];
        p.pieceWeight[Them] -= phaseWeight[target.piece];
        p.sliders = sliders & ~capturedBit;
        p.pieceSets[target.piece] &= ~capturedBit;
    }
    p.board[to] = mover;
    p.board[from] = EmptySquare;
    p.pieceList[Us][mover.slot] = to;
    p.occupied = after;
    const int castling = oldCastling & p.castleMask[to] & p.castleMask[from];
    int ep = 0;
    if (!Capturing && move.kind == PawnDoublePush) {
        constexpr int Behind = Us == White ? 16 : -16;
        const auto enemyPawn = [](const BoardSquare& square) { return square.piece == Pawn && square.colour == Them; };
        if (enemyPawn(p.board[to - 1]) || enemyPawn(p.board[to + 1])) ep = to + Behind;
    }
    // Most moves change neither the rights nor the en-passant square.
    if (castling != oldCastling) key ^= castleKeys[castling & 15] ^ castleKeys[oldCastling & 15];
    if ((ep | oldEp) != 0) key ^= epKeys[ep] ^ epKeys[oldEp];
    p.hashKey = ~key;
    p.castling = castling;
    p.epSquare = ep;
    p.fifty = !Capturing && move.kind == Quiet ? oldFifty + 1 : 0;
    p.side = Them;
    p.xside = Us;
    p.undoCount = n + 1;
    p.ply += 1;

    // The attack map waits for its first reader.
    p.attacksPending = true;
    assert(positionIsConsistent(SlowChecks));
    return true;
}

// The attack-map half of a plain move, the rest of the position already moved on: the captured piece's
// attacks go, the mover's move with it, and the sliders whose rays crossed `from` or `to` see further or
// less far. The map still stands as before the move, so it names those sliders.
// Returns the pieces whose attacks changed, for the record's `affected`.
template <int Us, bool Capturing>
static std::uint32_t updatePlainAttacks(int from, int to, const BoardSquare mover, const BoardSquare target) {
    constexpr int Them = Us ^ 1;
    const Position& p = position;
    const std::uint32_t moverBit = pieceBit(Us, mover.slot);
    const std::uint64_t after = p.occupied;
    const std::uint64_t before = after ^ squareBits[from] ^ (Capturing ? 0 : squareBits[to]);
    // The captured piece has already left the sliders.
    const std::uint32_t seenFrom = p.attacks[from] & p.sliders;
    const std::uint32_t seenTo = Capturing ? 0 : p.attacks[to] & p.sliders & ~moverBit;

    if constexpr (Capturing)
        toggleSquares(attackedSquares(target.piece, to, Them, before), pieceBit(Them, target.slot));
    moveAttacks<Us>(mover.piece, moverBit, from, to, before, after);
    // A slider that saw `to`, empty until now, loses what lay beyond it. A slider that saw `from` gains what
    // lies beyond it, up to the next occupied square, unless `to` lies between the two on its ray: then the
    // first rule has already counted the whole change.
    const int toIndex = indexOf(to);
    for (std::uint32_t rest = seenTo; rest != 0; rest &= rest - 1) {
        const int slider = __builtin_ctz(rest);
        const int direction = directionIndex[to - squareOfPiece(slider) + 128];
        toggleSquares(rayIn(direction, toIndex, before), 1u << slider);
    }
    const int fromIndex = indexOf(from);
    for (std::uint32_t rest = seenFrom; rest != 0; rest &= rest - 1) {
        const int slider = __builtin_ctz(rest);
        const int at = squareOfPiece(slider);
        const int direction = directionIndex[from - at + 128];
        if (!Capturing && ((seenTo >> slider) & 1) != 0 && directionIndex[to - at + 128] == direction) continue;
        toggleSquares(rayIn(direction, fromIndex, after), 1u << slider);
    }
    return seenFrom | seenTo | moverBit | (Capturing ? pieceBit(Them, target.slot) : 0);
}

void completeAttacks() {
    Position& p = position;
    p.attacksPending = false;
    const int n = p.undoCount - 1;
    UndoRecord& record = p.undoStack[n];
    const int from = record.move.from;
    const int to = record.move.to;
    const BoardSquare mover = p.board[to];
    saveAttacks(n);
    if (record.move.kind == Capture) {
        record.affected = mover.colour == White ? updatePlainAttacks<White, true>(from, to, mover, record.captured)
                                                : updatePlainAttacks<Black, true>(from, to, mover, record.captured);
    } else {
        record.affected = mover.colour == White ? updatePlainAttacks<White, false>(from, to, mover, EmptySquare)
                                                : updatePlainAttacks<Black, false>(from, to, mover, EmptySquare);
    }
    attacksChanged();
}

bool pendingMoveChecks() {
    const Position& p = position;
    const UndoRecord& record = p.undoStack[p.undoCount - 1];
    const int to = record.move.to;
    const int king = p.pieceList[p.side][0];
    const BoardSquare& moved = p.board[to];
    // A pawn or knight that moved checks from where it now stands (a king never stands next to the other).
    if (moved.piece == Pawn && (attack_sets::tables.pawn[p.xside][indexOf(to)] & squareBits[king]) != 0)
        return true;
    if (moved.piece == Knight && (attack_sets::tables.knight[indexOf(to)] & squareBits[king]) != 0) return true;
    // A slider checks along a clear ray: the one that moved, or one of the mover's that saw the origin.
    const std::uint32_t movedSlider = isSlider(moved.piece) ? pieceBit(p.xside, moved.slot) : 0;
    const std::uint32_t sliders = movedSlider | (p.attacks[record.move.from] & p.sliders & enemyBits[p.side]);
    return sliders != 0 && slidersReachKing(king, sliders, p.occupied);
}

// En passant and the promotions.
[[gnu::noinline]] static bool makeSpecialMove(const Move& move, const BoardSquare mover) {
    Position& p = position;
    const int from = move.from;
    const int to = move.to;
    const int kind = move.kind;
    const int c = mover.colour;
    const int x = c ^ 1;
    const int piece = mover.piece;
    const std::uint32_t moverBit = pieceBit(c, mover.slot);
    const bool captures = isCaptureKind(kind);
    const bool passant = kind == EnPassant;
    // En passant takes the pawn beside the destination; every other capture takes on `to`.
    const int capturedSquare = passant ? (c == White ? to + 16 : to - 16) : to;
    const BoardSquare captured = captures ? p.board[capturedSquare] : EmptySquare;
    const std::uint32_t capturedBit = captures ? pieceBit(x, captured.slot) : 0;
    const std::uint64_t before = p.occupied;
    // A capture on `to` leaves it occupied; en passant empties the captured pawn's square instead.
    const std::uint64_t after =
        before ^ squareBits[from] ^ squareBits[to] ^ (captures ? squareBits[capturedSquare] : 0);
    if (exposesKing(c, piece, from, to, capturedSquare, capturedBit, after)) return false;

    const int squares[3] = {from, to, capturedSquare};
    // A capture-promotion leaves `to` occupied as it was; en passant and a promotion push fill it.
    const std::uint32_t seen[3] = {p.attacks[from] & p.sliders,
                                   captures && !passant ? 0 : p.attacks[to] & p.sliders,
                                   passant ? p.attacks[capturedSquare] & p.sliders : 0};
    std::uint32_t affected = ((p.attacks[from] | p.attacks[to]) & p.sliders) | moverBit | capturedBit;
    if (passant) affected |= p.attacks[capturedSquare];
    const int oldCastling = p.castling;
    const int oldEp = p.epSquare;
    saveAttacks(p.undoCount);
    pushRecord(move, captured, affected, c);

    const int newPiece = isPromotionKind(kind) ? promotedPiece(kind) : piece;
    if (captures) {
        toggleSquares(attackedSquares(captured.piece, capturedSquare, x, before), capturedBit);
        p.board[capturedSquare] = EmptySquare;
        p.pieceList[x][captured.slot] = NoSquare;
        p.hashKey ^= pieceKeys[x][captured.piece][capturedSquare];
        p.material[x] -= pieceValue[captured.piece];
        p.pieceWeight[x] -= phaseWeight[captured.piece];
        p.sliders &= ~capturedBit;
        p.pieceSets[captured.piece] &= ~capturedBit;
    }
    p.board[to] = {c, newPiece, mover.slot};
    p.board[from] = EmptySquare;
    p.pieceList[c][mover.slot] = to;
    p.occupied = after;
    toggleSquares(attackedSquares(piece, from, c, before) ^ attackedSquares(newPiece, to, c, after), moverBit);
    updateStillSliders((seen[0] | seen[1] | seen[2]) & ~(moverBit | capturedBit), squares, seen, before, after);
    attacksChanged();

    p.hashKey ^= pieceKeys[c][newPiece][to] ^ pieceKeys[c][piece][from];
    if (newPiece != piece) {
        p.material[c] += promotionGain[newPiece];
        p.pieceWeight[c] += phaseWeight[newPiece];
        if (isSlider(newPiece)) p.sliders |= moverBit;
        p.pieceSets[piece] &= ~moverBit;
        p.pieceSets[newPiece] |= moverBit;
    }
    // Only a promotion can touch a corner here (a capture there takes the rook and with it the right).
    p.castling &= p.castleMask[to] & p.castleMask[from];
    p.fifty = 0;
    p.epSquare = 0;
    finishMove(oldCastling, oldEp);
    return true;
}

// The map must be up to date before a move is tested against it; this keeps the call out of makeMove.
[[gnu::noinline]] static bool completeThenMake(const Move& move) {
    completeAttacks();
    return makeMove(move);
}

bool makeMove(const Move& move) {
    Position& p = position;
    const int kind = move.kind;
    // A move no generator produces, or no room left on the undo stack: refuse without touching anything.
    if (kind >= NoMoveKind || !onBoard(move.from | move.to) || p.undoCount >= UndoCapacity - 1) return false;
    if (p.attacksPending) return completeThenMake(move);  // legality is read off the map
    const bool white = p.side == White;
    if (kind == Capture) return white ? makePlainMove<White, true, false>(move) : makePlainMove<Black, true, false>(move);
    if ((plainKinds >> kind) & 1)
        return white ? makePlainMove<White, false, false>(move) : makePlainMove<Black, false, false>(move);
    const BoardSquare mover = p.board[move.from];
    if (mover.colour != p.side) return false;
    if (kind == CastleKingSide || kind == CastleQueenSide) return makeCastling(move, mover.colour);
    return makeSpecialMove(move, mover);
}
