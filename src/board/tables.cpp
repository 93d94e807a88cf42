// Static tables built once at start-up: Zobrist keys, square-difference tables, piece-square values and the
// king-safety scaling curve; and the position key computed from scratch.
#include <cmath>
#include <cstdio>

#include "board/board.h"

std::uint64_t pieceKeys[2][6][128];
std::uint64_t castleKeys[16];
std::uint64_t epKeys[128];
int scaleCurve[256];
DifferenceTable squareRelation;
DifferenceTable squareDistance;
int pieceSquare[6][2][128];

static int randomCursor = 0;

std::uint64_t nextRandom64() { return randomTable[randomCursor++ & 1023]; }

// Rank 8 on top, files a..h; the same from either side.
static constexpr int squareClass[8][8] = {
    {0, 1, 6, 6, 6, 6, 1, 0},
    {1, 2, 3, 3, 3, 3, 2, 1},
    {6, 3, 4, 4, 4, 4, 3, 6},
    {6, 3, 4, 5, 5, 4, 3, 6},
    {6, 3, 4, 5, 5, 4, 3, 6},
    {6, 3, 4, 4, 4, 4, 3, 6},
    {1, 2, 3, 3, 3, 3, 2, 1},
    {0, 1, 6, 6, 6, 6, 1, 0},
};

// By piece code King, Queen, Rook (unused: fixed grid), Bishop, Knight; then class 0..6.
static constexpr int classValue[5][7] = {
    {0, 1, 3, 3, 4, 4, 2},
    {0, 1, 2, 3, 4, 5, 1},
    {0, 0, 0, 0, 0, 0, 0},
    {0, 2, 6, 10, 11, 12, 4},
    {0, 4, 12, 16, 18, 20, 1},
};

// White's values, rank 8 on top; Black reads them upside down.
static constexpr int rookGrid[8][8] = {
    {5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 5, 5, 5, 5},
    {0, 0, 3, 4, 4, 3, 0, 0},
    {0, 0, 3, 4, 4, 3, 0, 0},
    {0, 0, 3, 4, 4, 3, 0, 0},
    {0, 0, 3, 4, 4, 3, 0, 0},
    {0, 1, 3, 4, 4, 3, 1, 0},
};

// Not symmetric between the c- and f-files; the values are meant as they stand.
static constexpr int pawnGrid[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {10, 15, 24, 32, 32, 24, 15, 10},
    {10, 15, 24, 32, 32, 24, 15, 10},
    {6, 11, 18, 27, 27, 16, 11, 6},
    {4, 7, 18, 25, 25, 16, 7, 4},
    {4, 6, 12, 12, 12, 4, 6, 4},
    {2, 3, 4, -7, -7, 4, 3, 2},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

static int absolute(int n) { return n < 0 ? -n : n; }

void initTables() {
    // 1. The king-safety curve; single precision gives the same integers as double here.
    for (int j = 0; j < 256; ++j) {
        const float x = static_cast<float>(j);
        scaleCurve[j] = static_cast<int>(x + std::pow(0.055f * x, 3.0f) - std::pow(0.0265f * x, 4.0f) + 0.5f);
    }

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

    // 6. Piece-square values: computed blocks get a point on the opponent's half, fixed grids are mirrored.
    for (int square = 0; square < 128; ++square) {
        if (!onBoard(square)) continue;
        const int row = square >> 4;
        const int file = square & 7;
        const bool upperHalf = row < 4;  // ranks 5..8
        for (int piece : {King, Queen, Bishop, Knight}) {
            const int value = classValue[piece][squareClass[row][file]];
            pieceSquare[piece][White][square] = value + (upperHalf ? 1 : 0);
            pieceSquare[piece][Black][square] = value + (upperHalf ? 0 : 1);
        }
        pieceSquare[Rook][White][square] = rookGrid[row][file];
        pieceSquare[Rook][Black][square] = rookGrid[7 - row][file];
        pieceSquare[Pawn][White][square] = pawnGrid[row][file];
        pieceSquare[Pawn][Black][square] = pawnGrid[7 - row][file];
    }

    // 7. Self-check: every block must read the same for Black on the mirrored square.
    for (int piece = King; piece <= Pawn; ++piece) {
        for (int square = 0; square < 120; ++square) {
            if (!onBoard(square)) continue;
            const int mirrored = (7 - (square >> 4)) * 16 + (square & 7);
            if (pieceSquare[piece][White][square] != pieceSquare[piece][Black][mirrored])
                std::printf("%d %d\n", piece, square);
        }
    }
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
