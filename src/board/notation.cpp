// SPDX-License-Identifier: GPL-3.0-or-later
// The position and its moves as text, as far as the board alone can tell it: the shaded board display, the
// short move text of the log, coordinate text for GUIs, and the game history. Text that needs the move list
// (algebraic and standard notation, typed moves) is movegen's.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "platform/platform.h"

// Code-page-437 bytes: the console shows them as shading blocks.
static constexpr char LightSquare = static_cast<char>(0xB1);
static constexpr char DarkSquare = static_cast<char>(0xB2);
static constexpr char BlackMark = static_cast<char>(0xDB);
static constexpr char WhiteMark = static_cast<char>(0xFF);

void displayBoard() {
    static constexpr char header[] = "\n    a    b    c    d    e    f    g    h               WHITE\tBLACK\n";
    static constexpr char footer[] = "    a    b    c    d    e    f    g    h \n";
    char text[1024];
    std::size_t n = 0;
    std::memcpy(text, header, sizeof header - 1);
    n += sizeof header - 1;
    for (int row = 0; row < 8; ++row) {
        const char digit = static_cast<char>('8' - row);
        text[n++] = digit;
        text[n++] = ' ';
        for (int file = 0; file < 8; ++file) {
            const BoardSquare& record = position.board[row * 16 + file];
            const char shade = (row + file) % 2 == 0 ? LightSquare : DarkSquare;
            const char middle = record.piece == Empty ? shade : "KQRBNP"[record.piece];
            const char cell[5] = {shade, shade, middle, shade, shade};
            std::memcpy(text + n, cell, 5);
            n += 5;
        }
        text[n++] = ' ';
        text[n++] = digit;
        text[n++] = ' ';
        text[n++] = '\n';
        text[n++] = ' ';
        text[n++] = ' ';
        for (int file = 0; file < 8; ++file) {
            const BoardSquare& record = position.board[row * 16 + file];
            const char shade = (row + file) % 2 == 0 ? LightSquare : DarkSquare;
            const char mark = record.piece == Empty ? shade : record.colour == White ? WhiteMark : BlackMark;
            const char cell[5] = {shade, shade, mark, shade, shade};
            std::memcpy(text + n, cell, 5);
            n += 5;
        }
        text[n++] = '\n';
    }
    std::memcpy(text + n, footer, sizeof footer - 1);
    n += sizeof footer - 1;
    writeConsoleBytes(text, n);
}

void shortMoveText(const Move& move, char* text) {
    if (move.kind == CastleKingSide || move.kind == CastleQueenSide) {
        std::strcpy(text, move.kind == CastleKingSide ? "O-O" : "O-O-O");
        return;
    }
    const int piece = position.board[move.from & 127].piece;
    int n = 0;
    text[n++] = piece == Pawn ? fileLetter(move.from) : "KQRBNP?"[piece];
    if (isCaptureKind(move.kind)) text[n++] = 'x';
    else if (piece == Pawn) n = 0;  // e4: the destination overwrites the file letter
    text[n++] = fileLetter(move.to);
    text[n++] = rankDigit(move.to);
    if (isPromotionKind(move.kind)) text[n++] = promotionLetter(move.kind);
    text[n] = '\0';
}

void coordinateText(const Move& move, char* text) {
    text[0] = fileLetter(move.from);
    text[1] = rankDigit(move.from);
    const bool castles = move.kind == CastleKingSide || move.kind == CastleQueenSide;
    const int to = castles && position.chess960 ? castlingRookFrom(move) : move.to;
    text[2] = fileLetter(to);
    text[3] = rankDigit(to);
    int n = 4;
    // Lower case: a GUI reads a7a8q as a promotion and puts a queen on the board for a7a8 alone.
    if (isPromotionKind(move.kind)) text[n++] = "kqrbnp"[promotedPiece(move.kind)];
    text[n] = '\0';
}

void printHistory() {
    for (int i = 1; i < position.undoCount; ++i) {
        const UndoRecord& record = position.undoStack[i];
        std::printf("%d\t%" PRIu64 "\t%d\t%d\t%d\n", i, record.hashKey, record.fifty, record.castling,
                    record.epSquare);
    }
}
