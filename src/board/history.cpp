// SPDX-License-Identifier: GPL-3.0-or-later
// Questions about the game history on the undo stack: repetitions for the search and the driver, and the
// last-move tests behind two search extensions.
#include "board/board.h"

// 1 on ranks 7 and 2: a pawn can only arrive on its own seventh rank.
static constexpr std::array<int, 128> seventhRank = [] {
    std::array<int, 128> rank{};
    for (int file = 0; file < 8; ++file) {
        rank[16 + file] = 1;
        rank[96 + file] = 1;
    }
    return rank;
}();

// Oldest record a repetition test may read: none before the last irreversible move, and none below the
// bottom of the stack (older game records may have been dropped).
static int oldestComparable() {
    const int oldest = position.undoCount - position.fifty;
    return oldest < 1 ? 1 : oldest;
}

bool isRepetition() {
    const int oldest = oldestComparable();
    for (int i = position.undoCount - 4; i >= oldest; i -= 2)
        if (position.undoStack[i].hashKey == position.hashKey) return true;
    return false;
}

bool isThreefold() {
    const int oldest = oldestComparable();
    int matches = 0;
    for (int i = position.undoCount - 4; i >= oldest; i -= 2) {
        if (position.undoStack[i].hashKey != position.hashKey) continue;
        if (i >= position.undoCount - position.ply + 1) return true;  // within the current search line
        if (++matches > 1) return true;
    }
    return false;
}

bool isPawnToSeventh() {
    const int to = position.undoStack[position.undoCount - 1].move.to;
    if (to == NoSquare) return false;
    return seventhRank[to] == 1 && position.board[to].piece == Pawn;
}

bool isRecapture() {
    if (position.undoCount < 3) return false;  // no move before the last one
    const UndoRecord& last = position.undoStack[position.undoCount - 1];
    const UndoRecord& before = position.undoStack[position.undoCount - 2];
    return last.move.to == before.move.to &&
           position.material[position.side] - position.material[position.xside] == before.balance;
}
