// SPDX-License-Identifier: GPL-3.0-or-later
// FEN in and out: four fields (placement, side, castling, en passant); counters and EPD operations after
// them are ignored. Set-up rebuilds the whole position and its history; the caller builds the root move list
// (startRootList) and resets the search's tables (setupPosition does both).
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/board_internal.h"

static constexpr char pieceLetters[] = "kqrbnpKQRBNP";

// A placement read from the board field, before it touches the position.
struct Placement {
    BoardSquare board[128];
    int kings[2] = {0, 0};
    int pawns[2] = {0, 0};
    int pieces[2] = {0, 0};  // everything but the king
    const char* fault = nullptr;
};

static void place(Placement& placement, int square, char letter) {
    const char* found = std::strchr(pieceLetters, letter);
    const int index = static_cast<int>(found - pieceLetters);
    const int colour = index < 6 ? Black : White;
    const int piece = index % 6;
    if (!onBoard(square)) {
        placement.fault = "more squares than the board holds";
        return;
    }
    if (piece == King) {
        placement.kings[colour] += 1;
    } else {
        placement.pieces[colour] += 1;
        if (piece == Pawn) {
            placement.pawns[colour] += 1;
            const int row = square >> 4;
            if (row == 0 || row == 7) placement.fault = "a pawn on the first or last rank";
        }
    }
    placement.board[square] = {colour, piece, 16};
}

static const char* placementFault(const Placement& placement) {
    static const char* const names[2] = {"white", "black"};
    static char text[64];
    if (placement.fault) return placement.fault;
    for (int colour = White; colour <= Black; ++colour) {
        const char* fault = nullptr;
        if (placement.kings[colour] == 0) fault = "no %s king";
        else if (placement.kings[colour] > 1) fault = "more than one %s king";
        else if (placement.pawns[colour] > 8) fault = "more than 8 %s pawns";
        else if (placement.pieces[colour] > 15) fault = "more than 16 %s pieces";
        if (fault) {
            std::snprintf(text, sizeof text, fault, names[colour]);
            return text;
        }
    }
    return nullptr;
}

const char* readFen(const char* text) {
    // Read all four fields first: a text that is no position must leave the old one untouched.
    Placement placement;
    for (BoardSquare& square : placement.board) square = EmptySquare;
    int side = position.side;  // a missing side field keeps the side to move
    char rightsText[RightsTextSize];
    int rightsLength = 0;
    int epSquare = 0;
    int field = 0;
    int cursor = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const char ch = *c;
        if (ch == ' ') {
            ++field;
            continue;
        }
        if (ch == ';') continue;
        switch (field) {
        case 0:
            if (ch >= '1' && ch <= '8') cursor += ch - '0';
            else if (std::strchr(pieceLetters, ch)) place(placement, cursor++, ch);
            break;
        case 1:
            if (ch == 'w') side = White;
            else if (ch == 'b') side = Black;
            break;
        case 2:
            if (rightsLength < RightsTextSize) rightsText[rightsLength++] = ch;
            break;
        case 3:
            if (ch >= 'a' && ch <= 'h') epSquare = ch - 'a';
            // Digits add up; past the board the sum means nothing more, and must not overflow.
            else if (ch >= '1' && ch <= '8' && epSquare < 128) epSquare += ('8' - ch) * 16;
            break;
        default:
            break;
        }
        // Past the h-file the cursor moves on to the a-file of the next rank.
        if (cursor & 8) cursor += 8;
        if (cursor > 128) cursor = 128;
    }
    if (const char* fault = placementFault(placement)) return fault;

    const auto standsOn = [&](int square, int colour, int piece) {
        return placement.board[square].colour == colour && placement.board[square].piece == piece;
    };
    const bool chess960 = position.chess960;
    CastleSetup castles;
    if (chess960) {
        if (const char* fault = readChess960Rights(placement.board, rightsText, rightsLength, castles)) return fault;
    } else {
        castles.rights = readStandardRights(rightsText, rightsLength);
        // Rights the board contradicts would castle with a king or rook that is not there.
        if (!standsOn(116, White, King) || !standsOn(119, White, Rook)) castles.rights &= ~1;
        if (!standsOn(116, White, King) || !standsOn(112, White, Rook)) castles.rights &= ~2;
        if (!standsOn(4, Black, King) || !standsOn(7, Black, Rook)) castles.rights &= ~4;
        if (!standsOn(4, Black, King) || !standsOn(0, Black, Rook)) castles.rights &= ~8;
    }
    const int castling = castles.rights;
    // An en-passant square needs the pawn that just jumped over it, and the two squares it crossed empty.
    if (epSquare != 0) {
        const int ahead = side == White ? -16 : 16;  // towards the side that made the double push
        const bool valid = (epSquare >> 4) == (side == White ? 2 : 5) &&
                           placement.board[epSquare].piece == Empty &&
                           placement.board[epSquare + ahead].piece == Empty &&
                           standsOn(epSquare - ahead, side ^ 1, Pawn);
        if (!valid) epSquare = 0;
    }

    // Build the position in place, keeping the old one for the last test.
    static thread_local Position previous;  // each thread reads its own positions (the tuner's threads)
    previous = position;
    Position& p = position;
    for (BoardSquare& square : p.board) square = EmptySquare;
    for (auto& list : p.pieceList)
        for (int& square : list) square = NoSquare;
    p.material[White] = p.material[Black] = 0;
    p.pieceWeight[White] = p.pieceWeight[Black] = 0;
    p.occupied = 0;
    p.sliders = 0;
    for (std::uint32_t& set : p.pieceSets) set = 0;
    int nextPawn[2] = {1, 1};
    int nextPiece[2] = {15, 15};
    for (int square = 0; square < 120; ++square) {
        if (!onBoard(square) || placement.board[square].piece == Empty) continue;
        const int colour = placement.board[square].colour;
        const int piece = placement.board[square].piece;
        const int slot = piece == King ? 0 : piece == Pawn ? nextPawn[colour]++ : nextPiece[colour]--;
        p.board[square] = {colour, piece, slot};
        p.pieceList[colour][slot] = square;
        p.occupied |= squareBit(square);
        if (isSlider(piece)) p.sliders |= pieceBit(colour, slot);
        p.pieceSets[piece] |= pieceBit(colour, slot);
        p.material[colour] += pieceValue[piece];
        p.pieceWeight[colour] += phaseWeight[piece];
    }
    p.side = side;
    p.xside = side ^ 1;
    p.castling = castling;
    setCastling(p, castles);
    p.epSquare = epSquare;
    p.fifty = 0;
    p.fiftyLimit = 100;
    p.hashKey = computeHashKey();
    rebuildAttacks();

    // The side that just moved may not stand in check: its king could be taken.
    const int otherKing = p.pieceList[p.xside][0];
    if (p.attacks[otherKing] & enemyBits[p.xside]) {
        position = previous;
        return "the side not to move is in check";
    }

    p.ply = 1;
    p.undoCount = 1;
    return nullptr;
}

bool parseFen(const char* text) {
    const char* fault = readFen(text);
    if (fault != nullptr) std::printf("illegal position: %s\n", fault);
    return fault == nullptr;
}

void writeFen(char* text) {
    const Position& p = position;
    char* out = text;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const BoardSquare& record = p.board[row * 16 + file];
            if (record.piece == Empty) {
                ++empty;
                continue;
            }
            if (empty > 0) *out++ = static_cast<char>('0' + empty);
            empty = 0;
            *out++ = pieceLetters[record.piece + (record.colour == White ? 6 : 0)];
        }
        if (empty > 0) *out++ = static_cast<char>('0' + empty);
        if (row < 7) *out++ = '/';
    }
    *out++ = ' ';
    *out++ = p.side == White ? 'w' : 'b';
    *out++ = ' ';
    if ((p.castling & 15) == 0) *out++ = '-';
    for (int colour = White; colour <= Black; ++colour)
        for (int wing = 0; wing < 2; ++wing)
            if (p.castling & castleRight(colour, wing)) *out++ = rightLetter(colour, wing);
    *out++ = ' ';
    if (p.epSquare == 0) {
        *out++ = '-';
    } else {
        *out++ = fileLetter(p.epSquare);
        *out++ = rankDigit(p.epSquare);
    }
    *out = '\0';
}
