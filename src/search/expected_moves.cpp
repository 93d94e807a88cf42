// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a move is one of a test suite's best moves: whole moves compared in standard notation, so "e4"
// never matches "Qe4", and castling written O-O (or 0-0) matches the king's castling move.
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"

// A move text reduced to what identifies the move: check, mate and annotation marks and the promotion's
// '=' dropped, castling zeros read as the letter O.
static int normalise(const char* text, int length, char* out) {
    while (length > 0 && std::strchr("+#!?", text[length - 1]) != nullptr) --length;
    int n = 0;
    for (int i = 0; i < length && n < MoveTextSize - 1; ++i) {
        char c = text[i];
        if (c == '=') continue;
        if (c == '0') c = 'O';
        out[n++] = c;
    }
    out[n] = '\0';
    return n;
}

bool isExpectedMove(const Move& move, const char* expectedMoves) {
    char text[MoveTextSize];
    if (!standardMoveText(move, text, false)) return false;
    char mine[MoveTextSize];
    normalise(text, static_cast<int>(std::strlen(text)), mine);
    for (const char* c = expectedMoves; *c != '\0';) {
        while (*c == ' ' || *c == '\t') ++c;
        const char* word = c;
        while (*c != '\0' && *c != ' ' && *c != '\t') ++c;
        if (c == word) continue;
        char theirs[MoveTextSize];
        normalise(word, static_cast<int>(c - word), theirs);
        if (std::strcmp(mine, theirs) == 0) return true;
    }
    return false;
}
