// SPDX-License-Identifier: GPL-3.0-or-later
// book/book: the lookup of the current position in the compiled-in book, directly or with colours reversed,
// and the weighted random choice among its moves. Owns `book`.
#include "book/book.h"

#include "board/board.h"

BookState book = {};

void bookInit(std::uint64_t seed) {
    book.recordCount = static_cast<int>(bookTable.header.recordCount);
    book.minPieces = bookTable.header.minPieces;
    book.random = seed;
}

// SplitMix64: even its lowest bits are well mixed, and the choice uses only the two lowest.
static int drawQuarter() {
    std::uint64_t z = (book.random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<int>(z & 3);
}

const BookRecord& bookRecord(int index) { return bookTable.records[index - 1]; }

std::uint64_t bookRecordKey(const BookRecord& record) {
    return static_cast<std::uint64_t>(record.keyHi) << 32 | record.keyLo;
}

BookBoard bookBoardOfPosition() {
    // Book piece codes by our piece code (King .. Pawn).
    static constexpr std::uint8_t bookPiece[6] = {6, 5, 4, 3, 2, 1};
    // The rook squares that carry a castling right, with the right: a1 Q, h1 K, a8 q, h8 k.
    struct CastlingRook {
        int square;
        int colour;
        int right;
    };
    static constexpr CastlingRook castlingRooks[4] = {
        {112, White, 2}, {119, White, 1}, {0, Black, 8}, {7, Black, 4}};

    BookBoard board = {};
    for (int i = 0; i < 64; ++i) {
        const int square = (7 - i / 8) * 16 + i % 8;
        const BoardSquare& content = position.board[square];
        if (content.piece == Empty) continue;
        int code = bookPiece[content.piece];
        if (content.piece == Rook) {
            for (const CastlingRook& rook : castlingRooks) {
                const bool hasRight = (position.castling & rook.right) != 0;
                if (rook.square == square && rook.colour == content.colour && hasRight) code = 7;
            }
        }
        board[i] = static_cast<std::uint8_t>(code + (content.colour == Black ? 8 : 0));
    }
    board[BookSideByte] = position.side == Black ? 1 : 0;
    return board;
}

void bookProbe(char* text) {
    // The book's lines are standard chess; its key knows rooks with rights only in the corners.
    if (position.chess960) {
        text[0] = '\0';
        return;
    }
    bookMoveText(bookPick(bookBoardOfPosition()), text);
}

int bookPick(const BookBoard& board) {
    // 1. Only boards of valid codes and enough pieces.
    int pieces = 0;
    for (int i = 0; i < 64; ++i) {
        if (board[i] > 15) return 0;
        if (board[i] != 0) ++pieces;
    }
    if (pieces < book.minPieces) return 0;

    // 2. The position and its moves.
    if (!bookFind(board) || book.moveCount == 0) return 0;

    // 3. Up to four passes: a move is taken with probability weight / 4 when reached, so the first moves of
    // the list are favoured; each further pass is less likely than the last.
    for (int passes = 1; passes <= 4; ++passes) {
        for (int i = 0; i < book.moveCount; ++i) {
            if (book.weight[i] > drawQuarter()) return book.moveCode[i];
        }
        if (drawQuarter() < passes) break;
    }
    return 0;
}

static void loadRecord(int index, bool flipped) {
    const BookRecord& record = bookRecord(index);
    book.bookFlipped = flipped;
    book.moveCount = 0;
    for (int i = 0; i < BookMoveSlots; ++i) {
        book.weight[i] = record.weight[i];
        book.moveCode[i] = record.moveCode[i];
    }
    while (book.moveCount < BookMoveSlots && book.moveCode[book.moveCount] != 0) ++book.moveCount;
    if (!flipped) return;
    // The other colour's move: the same files, the ranks mirrored.
    constexpr std::uint16_t rankBits = 7 << 3 | 7 << 9;
    for (int i = 0; i < book.moveCount; ++i) book.moveCode[i] ^= rankBits;
}

bool bookFind(const BookBoard& board) {
    // 1. Directly.
    if (const int index = bookSearch(bookKey(board)); index != 0) {
        loadRecord(index, false);
        return true;
    }

    // 2. With colours reversed: each piece to the same file on the mirrored rank, in the other colour.
    BookBoard reversed = {};
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t code = board[i];
        reversed[(7 - i / 8) * 8 + i % 8] = code == 0 ? 0 : static_cast<std::uint8_t>(code ^ 8);
    }
    reversed[BookSideByte] = board[BookSideByte] == 0 ? 1 : 0;
    const int index = bookSearch(bookKey(reversed));
    if (index == 0) return false;

    // 3. Mirrored moves.
    loadRecord(index, true);
    return true;
}

int bookSearch(std::uint64_t key) {
    const int n = book.recordCount;
    if (n < 1) return 0;
    const auto keyAt = [](int index) { return bookRecordKey(bookRecord(index)); };

    // 1. Guess from the key's top bits, the keys being uniform. Kept inside 1..n: a guess of 0 would
    // compare the header as if it were a position.
    const double fraction = static_cast<double>(static_cast<std::uint32_t>(key >> 32) >> 1) / 2147483648.0;
    int guess = static_cast<int>(fraction * n);
    if (guess < 1) guess = 1;
    if (guess > n) guess = n;
    int step = n / 128 + 1;
    int lo = guess;
    int hi = guess;

    // 2. Gallop down.
    while (keyAt(lo) > key) {
        hi = lo;
        lo -= step;
        step *= 2;
        if (lo < 1) {
            lo = 1;
            break;
        }
    }

    // 3. Gallop up; the step keeps doubling from where it was.
    while (keyAt(hi) < key) {
        lo = hi;
        hi += step;
        step *= 2;
        if (hi > n) {
            hi = n;
            break;
        }
    }

    // 4. Bisection.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const std::uint64_t midKey = keyAt(mid);
        if (midKey == key) return mid;
        if (midKey < key) lo = mid + 1;
        else hi = mid - 1;
    }
    return 0;
}

std::uint64_t bookKey(const BookBoard& board) {
    std::uint64_t key = 0;
    for (int i = 0; i < 64; ++i) {
        // Codes above 15 are no piece; bookPick refuses such boards, and here they must not index past the table.
        if (board[i] != 0 && board[i] <= 15) key ^= randomTable[board[i] * 64 + i];
    }
    if (board[BookSideByte] != 0) key ^= randomTable[512];
    return key;
}

void bookMoveText(int code, char* text) {
    if (code == 0) {
        text[0] = '\0';
        return;
    }
    int n = 0;
    text[n++] = static_cast<char>('a' + (code & 7));
    text[n++] = static_cast<char>('1' + (code >> 3 & 7));
    text[n++] = static_cast<char>('a' + (code >> 6 & 7));
    text[n++] = static_cast<char>('1' + (code >> 9 & 7));
    const int promotion = code >> 12 & 7;
    if (promotion >= 2 && promotion <= 5) text[n++] = "NBRQ"[promotion - 2];
    text[n] = '\0';
}
