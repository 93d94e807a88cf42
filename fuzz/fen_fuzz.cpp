// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the FEN reader, as setboard and every suite line use it, in standard chess and then in
// Chess960 (castling rights as KQkq, X-FEN or rook files). A refused text leaves the old position exactly as
// it was; an accepted one is sound, writes back to a text that reads to the same position, and takes every
// one of its moves and their take-backs soundly; each move's coordinate text reads back to that move.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "fuzz_support.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

std::string currentFen() {
    char fen[FenBufferSize];
    writeFen(fen);
    return fen;
}

void fail(const char* what, const std::string& fen) {
    std::fprintf(stderr, "%s: %s\n", what, fen.c_str());
    std::abort();
}

// Every move of the root list made, checked and taken back; the position must come back whole (and
// unmakeMove asserts its consistency in this build).
void walkRootMoves() {
    const std::string before = currentFen();
    const std::uint64_t key = position.hashKey;
    generateMoves();
    for (int i = listBegin(); i < listEnd(); ++i) {
        const Move move = moveLists.moves[i];
        char text[MoveTextSize];
        coordinateText(move, text);
        Move read = EmptyMove;
        if (!textToMove(text, read) || !sameMove(read, move)) fail("a move's text reads as another move", before);
        if (!makeMove(move)) {
            checkPosition("a refused move");
            continue;
        }
        checkPosition("a move");
        unmakeMove();
    }
    if (currentFen() != before || position.hashKey != key) fail("the moves did not take back", before);
}

}  // namespace

static void readInVariant(const std::string& text, bool chess960) {
    setChess960(chess960);
    const std::string old = currentFen();
    const std::uint64_t oldKey = position.hashKey;

    if (!setupPosition(text.c_str())) {
        checkPosition("a refused FEN");
        if (currentFen() != old || position.hashKey != oldKey) fail("a refused FEN changed the position", old);
        return;
    }
    checkPosition("setting up the FEN");

    // Written and read back: the same text and the same key.
    const std::string written = currentFen();
    const std::uint64_t key = position.hashKey;
    if (!setupPosition(written.c_str())) fail("the written FEN is refused", written);
    if (currentFen() != written || position.hashKey != key) fail("the written FEN reads differently", written);

    evaluate();
    walkRootMoves();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReset();
    const std::string text = inputText(data, size);
    readInVariant(text, false);
    readInVariant(text, true);
    return 0;
}
