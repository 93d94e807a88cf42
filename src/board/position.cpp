// SPDX-License-Identifier: GPL-3.0-or-later
// The one position: its state at load, the in-check query, the consistency check used by tests and debug
// assertions, and the driver's direct operations on the game position.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/board_internal.h"

static constexpr Position loadedPosition() {
    Position p{};
    for (BoardSquare& square : p.board) square = EmptySquare;
    for (UndoRecord& record : p.undoStack) {
        record = UndoRecord{};
        record.move = {NoSquare, NoSquare, NoMoveKind, 0};
        record.captured = EmptySquare;
    }
    p.side = White;
    p.fiftyLimit = 100;
    p.undoCount = 1;
    setStandardCastling(p);
    return p;
}

constinit thread_local Position position = loadedPosition();

bool inCheck() {
    if (position.attacksPending) return pendingMoveChecks();
    const int king = position.pieceList[position.side][0];
    return (position.attacks[king] & enemyBits[position.side]) != 0;
}

bool positionIsConsistent(bool withAttacks) {
    const Position& p = position;
    if (p.side != White && p.side != Black) return false;
    if (p.xside != (p.side ^ 1)) return false;

    // Every listed piece stands on its square with its slot; every occupied square is listed.
    int material[2] = {0, 0};
    int weight[2] = {0, 0};
    int listed = 0;
    std::uint32_t sliders = 0;
    std::uint32_t pieceSets[7] = {};
    for (int colour = White; colour <= Black; ++colour) {
        for (int slot = 0; slot < 16; ++slot) {
            const int square = p.pieceList[colour][slot];
            if (square == NoSquare) continue;
            if (!onBoard(square)) return false;
            const BoardSquare& record = p.board[square];
            if (record.colour != colour || record.slot != slot || record.piece < King || record.piece >= Empty)
                return false;
            if ((slot == 0) != (record.piece == King)) return false;
            if (isSlider(record.piece)) sliders |= pieceBit(colour, slot);
            pieceSets[record.piece] |= pieceBit(colour, slot);
            material[colour] += pieceValue[record.piece];
            weight[colour] += phaseWeight[record.piece];
            ++listed;
        }
    }
    int occupied = 0;
    std::uint64_t occupiedSet = 0;
    for (int square = 0; square < 128; ++square) {
        const BoardSquare& record = p.board[square];
        if (!onBoard(square)) {
            if (record.colour != NoColour || record.piece != Empty || record.slot != 16) return false;
            if (p.attacks[square] != 0) return false;
            continue;
        }
        if (record.piece == Empty) {
            if (record.colour != NoColour || record.slot != 16) return false;
            continue;
        }
        ++occupied;
        occupiedSet |= squareBit(square);
    }
    if (occupied != listed || occupiedSet != p.occupied || sliders != p.sliders) return false;
    for (int piece = King; piece < Empty; ++piece)
        if (pieceSets[piece] != p.pieceSets[piece]) return false;
    for (int colour = White; colour <= Black; ++colour)
        if (material[colour] != p.material[colour] || weight[colour] != p.pieceWeight[colour]) return false;

    if (computeHashKey() != p.hashKey) return false;

    // A right stands only while its king and rook stand on their origins.
    for (int colour = White; colour <= Black; ++colour) {
        for (int wing = 0; wing < 2; ++wing) {
            if ((p.castling & castleRight(colour, wing)) == 0) continue;
            const CastleRoute& route = p.castleRoutes[colour][wing];
            const BoardSquare& rook = p.board[route.rookFrom];
            if (p.pieceList[colour][0] != route.kingFrom || rook.piece != Rook || rook.colour != colour) return false;
        }
    }

    if (p.undoCount < 1 || p.undoCount >= UndoCapacity) return false;
    if (withAttacks) {
        // A pending update is carried out on trial, checked with the check test that stands in for it, and
        // undone again.
        const bool pending = p.attacksPending;
        const bool pendingCheck = pending && inCheck();
        std::uint32_t kept[128];
        const std::uint64_t keptStamp = position.attacksStamp;
        const std::uint32_t keptAffected = position.undoStack[p.undoCount - 1].affected;  // the update writes it
        std::memcpy(kept, position.attacks, sizeof kept);
        attackMap();
        const bool checkAgrees = !pending || pendingCheck == inCheck();
        std::uint32_t updated[128];
        std::memcpy(updated, position.attacks, sizeof updated);
        rebuildAttacks();
        const bool same = std::memcmp(updated, position.attacks, sizeof updated) == 0;
        std::memcpy(position.attacks, kept, sizeof kept);
        position.attacksStamp = keptStamp;
        position.attacksPending = pending;
        position.undoStack[p.undoCount - 1].affected = keptAffected;
        if (!same || !checkAgrees) return false;
    }
    return true;
}

bool setSideToMove(int colour) {
    Position& p = position;
    if (p.side == colour) return true;
    // The side that would no longer be to move must not stand in check: its king could be taken.
    const int king = p.pieceList[p.side][0];
    if (attackMap()[king] & enemyBits[p.side]) {
        std::printf("illegal position: the side not to move is in check\n");
        return false;
    }
    // An en-passant square belongs to the side that was to move; kept, it would let the other side's
    // pawn "capture" a piece that is not there.
    p.hashKey ^= epKeys[p.epSquare] ^ epKeys[0];
    p.epSquare = 0;
    p.hashKey = ~p.hashKey;
    p.side = colour;
    p.xside = colour ^ 1;
    // The moves on the stack led to the position with the other side to move: taking one back now would
    // give a position that never stood on the board. The changed position starts a new history, as a
    // set-up does.
    p.undoCount = 1;
    p.ply = 1;
    return true;
}

void mirrorPosition() {
    Position& p = position;
    static Position original;
    attackMap();  // the copy kept for a refusal holds a complete map
    original = p;
    for (int row = 0; row < 4; ++row) {
        for (int file = 0; file < 8; ++file) {
            BoardSquare& upper = p.board[row * 16 + file];
            BoardSquare& lower = p.board[(7 - row) * 16 + file];
            const BoardSquare swapped = upper;
            upper = lower;
            lower = swapped;
            if (upper.piece != Empty) upper.colour ^= 1;
            if (lower.piece != Empty) lower.colour ^= 1;
        }
    }
    p.side ^= 1;
    p.xside ^= 1;
    p.castling = ((p.castling & 0x33) << 2) | ((p.castling & 0xCC) >> 2);
    // The rooks keep their files and change colour; the FEN below names them by file.
    for (int wing = 0; wing < 2; ++wing) {
        const CastleRoute white = p.castleRoutes[White][wing];
        p.castleRoutes[White][wing] = p.castleRoutes[Black][wing];
        p.castleRoutes[Black][wing] = white;
    }
    if (p.epSquare != 0) p.epSquare = (7 - (p.epSquare >> 4)) * 16 + (p.epSquare & 7);

    char fen[FenBufferSize];
    writeFen(fen);
    // The mirror of a sound position is sound; should the set-up refuse it all the same, the position stays
    // as it was rather than half mirrored.
    if (!parseFen(fen)) p = original;
}

void setChess960(bool on) {
    Position& p = position;
    if (p.chess960 == on) return;
    char fen[FenBufferSize];
    writeFen(fen);
    p.chess960 = on;
    // The same placement read again cannot be refused; only rights the new rules have no room for go.
    readFen(fen);
}

void trimGameHistory() {
    Position& p = position;
    const int records = p.undoCount - 1;
    if (records <= MaxGameRecords) return;
    const int dropped = records - MaxGameRecords;
    std::memmove(&p.undoStack[1], &p.undoStack[1 + dropped], sizeof(UndoRecord) * MaxGameRecords);
    std::memmove(&attackRecord.maps[1], &attackRecord.maps[1 + dropped], sizeof attackRecord.maps[0] * MaxGameRecords);
    std::memmove(&attackRecord.stamps[1], &attackRecord.stamps[1 + dropped],
                 sizeof attackRecord.stamps[0] * MaxGameRecords);
    p.undoCount -= dropped;
}

void copyPosition(PositionCopy& copy) {
    copy.position = position;
    copy.attackStamps = attackRecord.lastStamp;
}

void adoptPosition(const PositionCopy& copy) {
    position = copy.position;
    // New stamps follow the copy's, and no saved map may pass for the current one: unmake would bring back
    // a map of another position.
    attackRecord.lastStamp = copy.attackStamps;
    for (std::uint64_t& stamp : attackRecord.stamps) stamp = ~std::uint64_t{0};
}
