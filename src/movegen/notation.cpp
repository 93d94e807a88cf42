// SPDX-License-Identifier: GPL-3.0-or-later
// Move text that needs the current move list: algebraic text with the origin named where another piece
// could go to the same square, standard notation for game records and suites, and typed coordinate moves
// looked up in the list.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"

static bool isCastling(int kind) { return kind == CastleKingSide || kind == CastleQueenSide; }

static bool isListed(const Move& move) {
    const int end = listEnd();
    for (int i = listBegin(); i < end; ++i)
        if (sameMove(moveLists.moves[i], move)) return true;
    return false;
}

bool moveToText(const Move& move, char* text) {
    text[0] = '\0';
    if (!onBoard(move.from) || !onBoard(move.to)) return false;
    // Castling by its name: in Chess960 the king may not move at all, or only one square.
    if (isCastling(move.kind)) {
        if (!isListed(move)) return false;
        std::strcpy(text, move.kind == CastleKingSide ? "O-O" : "O-O-O");
        return true;
    }
    const int piece = position.board[move.from].piece;
    int n = 0;
    if (piece == Pawn) {
        text[n++] = fileLetter(move.from);
        text[n++] = rankDigit(move.to);
    } else {
        text[n++] = "KQRBNP_"[piece];
    }

    bool found = false;
    const int end = listEnd();
    for (int i = listBegin(); i < end; ++i) {
        const Move& listed = moveLists.moves[i];
        if (sameMove(listed, move)) {
            found = true;
            continue;
        }
        // Another piece of the same type reaching the same square: name our origin's file, or its rank when
        // the two share a file.
        if (piece != Pawn && listed.to == move.to && position.board[listed.from].piece == piece &&
            !isCastling(listed.kind) && n < MoveTextSize - 8) {
            text[n++] = (listed.from & 7) == (move.from & 7) ? rankDigit(move.from) : fileLetter(move.from);
        }
    }
    if (!found) {
        text[0] = '\0';
        return false;
    }

    if (isCaptureKind(move.kind)) {
        if (piece == Pawn) --n;  // exd5: the capture mark replaces the rank digit
        text[n++] = 'x';
        text[n++] = fileLetter(move.to);
        text[n++] = rankDigit(move.to);
    } else if (piece != Pawn) {
        text[n++] = fileLetter(move.to);
        text[n++] = rankDigit(move.to);
    }
    if (isPromotionKind(move.kind)) {
        text[n++] = '=';
        text[n++] = promotionLetter(move.kind);
    }
    text[n] = '\0';
    return true;
}

void printMove(const Move& move) {
    char text[MoveTextSize];
    moveToText(move, text);
    std::printf(" %s", text);
}

bool hasLegalMove() {
    generateMoves();
    for (int i = listBegin(); i < listEnd(); ++i) {
        if (makeMove(moveLists.moves[i])) {
            unmakeMove();
            return true;
        }
    }
    return false;
}

static bool isLegal(const Move& move) {
    if (!makeMove(move)) return false;
    unmakeMove();
    return true;
}

bool standardMoveText(const Move& move, char* text, bool checkMark) {
    text[0] = '\0';
    if (!onBoard(move.from) || !onBoard(move.to)) return false;
    const int piece = position.board[move.from].piece;
    bool found = false;
    bool sameFile = false;  // another legal move of the same piece type to the same square, from this file
    bool sameRank = false;  // ... from this rank
    bool ambiguous = false;
    const int end = listEnd();
    for (int i = listBegin(); i < end; ++i) {
        const Move& listed = moveLists.moves[i];
        if (sameMove(listed, move)) {
            found = true;
            continue;
        }
        if (piece == Pawn || listed.to != move.to || position.board[listed.from].piece != piece) continue;
        if (isCastling(listed.kind)) continue;
        if (listed.from == move.from || !isLegal(listed)) continue;
        ambiguous = true;
        sameFile = sameFile || (listed.from & 7) == (move.from & 7);
        sameRank = sameRank || (listed.from >> 4) == (move.from >> 4);
    }
    if (!found || !isLegal(move)) return false;

    int n = 0;
    auto put = [&](const char* part) {
        while (*part != '\0') text[n++] = *part++;
    };
    if (move.kind == CastleKingSide) {
        put("O-O");
    } else if (move.kind == CastleQueenSide) {
        put("O-O-O");
    } else {
        if (piece != Pawn) {
            text[n++] = "KQRBNP"[piece];
            if (ambiguous) {
                if (!sameFile) {
                    text[n++] = fileLetter(move.from);
                } else if (!sameRank) {
                    text[n++] = rankDigit(move.from);
                } else {
                    text[n++] = fileLetter(move.from);
                    text[n++] = rankDigit(move.from);
                }
            }
        }
        if (isCaptureKind(move.kind)) {
            if (piece == Pawn) text[n++] = fileLetter(move.from);
            text[n++] = 'x';
        }
        text[n++] = fileLetter(move.to);
        text[n++] = rankDigit(move.to);
        if (isPromotionKind(move.kind)) {
            text[n++] = '=';
            text[n++] = promotionLetter(move.kind);
        }
    }
    if (checkMark) {
        makeMove(move);
        if (inCheck()) text[n++] = hasLegalMove() ? '+' : '#';
        unmakeMove();
    }
    text[n] = '\0';
    return true;
}

// The promotion kinds a letter names, plain and capturing.
static bool letterNamesPromotion(char letter, int kind) {
    switch (letter) {
    case 'Q': case 'q': return kind == PromoteQueen || kind == CapturePromoteQueen;
    case 'R': case 'r': return kind == PromoteRook || kind == CapturePromoteRook;
    case 'B': case 'b': return kind == PromoteBishop || kind == CapturePromoteBishop;
    case 'N': case 'n': return kind == PromoteKnight || kind == CapturePromoteKnight;
    default: return false;
    }
}

// O-O or O-O-O (zeros too), then the end of the word: the castling kind, or NoMoveKind.
static int castlingTextKind(const char* text) {
    if ((text[0] != 'O' && text[0] != '0') || text[1] != '-' || text[2] != text[0]) return NoMoveKind;
    int length = 3;
    int kind = CastleKingSide;
    if (text[3] == '-' && text[4] == text[0]) {
        length = 5;
        kind = CastleQueenSide;
    }
    const char next = text[length];
    return next == '\0' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '+' || next == '#'
               ? kind
               : NoMoveKind;
}

bool textToMove(const char* text, Move& move) {
    const int end = listEnd();
    if (const int kind = castlingTextKind(text); kind != NoMoveKind) {
        for (int i = listBegin(); i < end; ++i) {
            if (moveLists.moves[i].kind != kind) continue;
            move = {moveLists.moves[i].from, moveLists.moves[i].to, moveLists.moves[i].kind, 0};
            return true;
        }
        return false;
    }
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0') return false;
    const auto square = [](char file, char rank) {
        return static_cast<std::uint8_t>(file - 16 * rank + 31);
    };
    const std::uint8_t from = square(text[0], text[1]);
    const std::uint8_t to = square(text[2], text[3]);
    for (int i = listBegin(); i < end; ++i) {
        const Move& listed = moveLists.moves[i];
        // In Chess960 the text of castling names the rook's square, as coordinateText writes it.
        const int listedTo = position.chess960 && isCastling(listed.kind) ? castlingRookFrom(listed) : listed.to;
        if (listed.from != from || listedTo != to) continue;
        // A promotion needs its letter; no echo of it, which would run into the next protocol line.
        if (isPromotionKind(listed.kind) && !letterNamesPromotion(text[4], listed.kind)) continue;
        move = {listed.from, listed.to, listed.kind, 0};
        return true;
    }
    return false;
}
