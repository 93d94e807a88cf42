// SPDX-License-Identifier: GPL-3.0-or-later
// Static tables built once at start-up: Zobrist keys and square-difference tables; and the position key
// computed from scratch. The piece-square values and the king-safety curve come from the evaluation's
// parameters.

#include "board/board.h"

std::uint64_t pieceKeys[2][6][128];
std::uint64_t castleKeys[16];
std::uint64_t epKeys[128];
DifferenceTable squareRelation;
DifferenceTable squareDistance;

static int randomCursor = 0;

std::uint64_t nextRandom64() { return randomTable[randomCursor++ & 1023]; }

static int absolute(int n) { return n < 0 ? -n : n; }

void initTables() {
    // 2 and 5. Relation and distance of two squares, by their 0x88 difference.
    squareRelation.values.fill(0);
    squareDistance.values.fill(0);
    for (int from = 0; from < 128; ++from) {
        if (!onBoard(from)) continue;
        for (int to = 0; to < 128; ++to) {
            if (!onBoard(to) || to == from) continue;
            const int rows = absolute((to >> 4) - (from >> 4));
            const int files = absolute((to & 7) - (from & 7));
            int relation = 0;
            if (rows == 0 || files == 0 || rows == files) relation = 1;
            else if ((rows == 1 && files == 2) || (rows == 2 && files == 1)) relation = 2;
            squareRelation.values[to - from + 128] = relation;
            squareDistance.values[to - from + 128] = rows > files ? rows : files;
        }
    }

    // 3. Keys, drawn in a fixed order from the stored random values.
    randomCursor = 0;
    for (std::uint64_t& key : castleKeys) key = nextRandom64();
    for (std::uint64_t& key : epKeys) key = nextRandom64();
    for (int square = 0; square < 120; ++square) {
        if (!onBoard(square)) continue;
        const int turned = 119 - square;
        pieceKeys[White][King][square] = nextRandom64();
        pieceKeys[Black][Pawn][turned] = nextRandom64();
        pieceKeys[White][Queen][square] = nextRandom64();
        pieceKeys[Black][Knight][turned] = nextRandom64();
        pieceKeys[White][Rook][square] = nextRandom64();
        pieceKeys[Black][Bishop][turned] = nextRandom64();
        pieceKeys[White][Bishop][square] = nextRandom64();
        pieceKeys[Black][Rook][turned] = nextRandom64();
        pieceKeys[White][Knight][square] = nextRandom64();
        pieceKeys[Black][Queen][turned] = nextRandom64();
        pieceKeys[White][Pawn][square] = nextRandom64();
        pieceKeys[Black][King][turned] = nextRandom64();
    }

    // 4. The move-ordering history starts cleared at load; set-up clears it again (setupPosition).
}

std::uint64_t computeHashKey() {
    const Position& p = position;
    std::uint64_t key = 0;
    for (int square = 0; square < 120; ++square) {
        if (!onBoard(square)) continue;
        const BoardSquare& record = p.board[square];
        if (record.piece != Empty) key ^= pieceKeys[record.colour][record.piece][square];
    }
    key ^= castleKeys[p.castling & 15];
    key ^= epKeys[p.epSquare];
    if (p.side == Black) key = ~key;
    return key;
}
