// SPDX-License-Identifier: GPL-3.0-or-later
// The castling field of a FEN: reading the rights of either variant, the routes and mask they give the
// position, and each right's letter for the writer.
#include <cstdio>

#include "board/board.h"
#include "board/board_internal.h"

// Standard chess: KQkq, and the corner files of the Shredder form, which name the same rooks.
int readStandardRights(const char* text, int length) {
    int rights = 0;
    for (int i = 0; i < length; ++i) {
        switch (text[i]) {
        case 'K': case 'H': rights |= 1; break;
        case 'Q': case 'A': rights |= 2; break;
        case 'k': case 'h': rights |= 4; break;
        case 'q': case 'a': rights |= 8; break;
        default: break;
        }
    }
    return rights;
}

static thread_local char rightsFault[96];  // the tuner's threads read positions side by side

// Chess960: K and Q name the outermost rook on that side of the king (X-FEN), a file letter the rook on
// that file (Shredder, or X-FEN's inner rook). A right without its king on the first rank or its rook on
// the named square, or a second right on one side, is no position.
const char* readChess960Rights(const BoardSquare* board, const char* text, int length, CastleSetup& castles) {
    static const char* const names[2] = {"white", "black"};
    int king[2] = {NoSquare, NoSquare};
    for (int square = 0; square < 120; ++square)
        if (onBoard(square) && board[square].piece == King) king[board[square].colour] = square;
    bool namedOutermost = false;
    bool namedFiles = false;
    for (int i = 0; i < length; ++i) {
        const char letter = text[i];
        const bool upper = letter >= 'A' && letter <= 'Z';
        const char lower = upper ? static_cast<char>(letter - 'A' + 'a') : letter;
        const bool outermost = lower == 'k' || lower == 'q';
        if (!outermost && (lower < 'a' || lower > 'h')) continue;
        const int colour = upper ? White : Black;
        const char* const name = names[colour];
        const int rank = colour == White ? 112 : 0;
        const int kingFile = king[colour] & 7;
        if ((king[colour] & 0x70) != rank) {
            std::snprintf(rightsFault, sizeof rightsFault, "castling right %c without the %s king on its back rank",
                          letter, name);
            return rightsFault;
        }
        const auto isOwnRook = [&](int square) {
            return board[square].piece == Rook && board[square].colour == colour;
        };
        int wing;
        int rook = NoSquare;
        if (outermost) {
            namedOutermost = true;
            wing = lower == 'k' ? 0 : 1;
            const int step = wing == 0 ? -1 : 1;
            for (int file = wing == 0 ? 7 : 0; file != kingFile && rook == NoSquare; file += step)
                if (isOwnRook(rank + file)) rook = rank + file;
            if (rook == NoSquare) {
                std::snprintf(rightsFault, sizeof rightsFault, "castling right %c without a %s rook on the %s side",
                              letter, name, wing == 0 ? "king's" : "queen's");
                return rightsFault;
            }
        } else {
            namedFiles = true;
            const int file = lower - 'a';
            if (file == kingFile) {
                std::snprintf(rightsFault, sizeof rightsFault, "castling right %c names the %s king's own file",
                              letter, name);
                return rightsFault;
            }
            wing = file > kingFile ? 0 : 1;
            rook = rank + file;
            if (!isOwnRook(rook)) {
                std::snprintf(rightsFault, sizeof rightsFault, "castling right %c without a %s rook on %c%c", letter,
                              name, lower, rankDigit(rook));
                return rightsFault;
            }
        }
        const int right = castleRight(colour, wing);
        if ((castles.rights & right) != 0 && castles.rookFrom[colour][wing] != rook) {
            std::snprintf(rightsFault, sizeof rightsFault, "castling right %c is a second %s right on the %s side",
                          letter, name, wing == 0 ? "king's" : "queen's");
            return rightsFault;
        }
        castles.rights |= right;
        castles.rookFrom[colour][wing] = rook;
    }
    castles.notation = namedFiles && !namedOutermost ? CastleLettersFiles : CastleLettersKQ;
    return nullptr;
}

// The routes and the mask of the rights just read; standard chess has the corners' whatever the rights.
void setCastling(Position& p, const CastleSetup& castles) {
    setStandardCastling(p);
    p.castleNotation = static_cast<std::uint8_t>(castles.notation);
    if (!p.chess960) return;
    for (std::uint8_t& mask : p.castleMask) mask = 0xFF;
    for (int colour = White; colour <= Black; ++colour) {
        const int king = p.pieceList[colour][0];
        for (int wing = 0; wing < 2; ++wing) {
            const int right = castleRight(colour, wing);
            if ((castles.rights & right) == 0) continue;
            const int rook = castles.rookFrom[colour][wing];
            p.castleRoutes[colour][wing] = castleRoute(wing, king, rook);
            p.castleMask[king] &= static_cast<std::uint8_t>(~(castleRight(colour, 0) | castleRight(colour, 1)));
            p.castleMask[rook] &= static_cast<std::uint8_t>(~right);
        }
    }
}

// The letter of one right as the position's notation writes it: KQkq, the rook's file in the Shredder form,
// and in X-FEN the file of a rook with another of its colour beyond it, towards the corner.
char rightLetter(int colour, int wing) {
    const Position& p = position;
    const int rook = p.castleRoutes[colour][wing].rookFrom;
    bool outermost = !p.chess960 || p.castleNotation == CastleLettersKQ;
    if (p.chess960 && outermost) {
        const int corner = (rook & 0x70) + (wing == 0 ? 7 : 0);
        for (int square = rook; square != corner && outermost;) {
            square += wing == 0 ? 1 : -1;
            outermost = !(p.board[square].piece == Rook && p.board[square].colour == colour);
        }
    }
    const char letter = outermost ? (wing == 0 ? 'k' : 'q') : fileLetter(rook);
    return colour == White ? static_cast<char>(letter - 'a' + 'A') : letter;
}
