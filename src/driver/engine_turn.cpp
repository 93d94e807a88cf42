// SPDX-License-Identifier: GPL-3.0-or-later
// driver/engine_turn: the engine's move when the side to move is its colour: a book move, or a search
// under the time budget; then resignation, a draw offer, the move itself and the end of the game.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "search/search.h"

// Only a level game is a dead one: beyond a third of a pawn either way the game is still being played, and an
// offer while ahead would give the edge away.
constexpr int DrawOfferMargin = 30;

int scoreVolatility(int score) {
    int total = 0;
    int previous = score;
    for (int k = 1; k <= 9; ++k) {
        const int index = position.undoCount - 2 * k;
        const int earlier = index >= 1 ? position.undoStack[index].move.score : 0;
        total += previous > earlier ? previous - earlier : earlier - previous;
        previous = earlier;
    }
    return total;
}

// After a move at the board: the root list of the new position, ready for the next typed move.
static void afterBoardMove() {
    startRootList();
    trimGameHistory();  // a long game must not run the undo stack off its end
}

static bool playBookMove(InterpreterState& state) {
    if (!state.useBook || position.undoCount >= 40 || !strengthAllowsBook(position.undoCount)) return false;
    char text[16];
    bookProbe(text);
    Move move = EmptyMove;
    if (text[0] == '\0' || !textToMove(text, move)) return false;
    if (!makeMove(move)) return false;  // never announce a move the board refuses
    unmakeMove();
    printBookLine(state, move);  // the move's text is read in the position before it
    makeMove(move);
    state.currentMove = move;
    countHalfMove(state);
    std::printf("move %s\n", text);
    std::fflush(stdout);
    afterBoardMove();
    return true;
}

// The game-end line after the engine's move, if the board shows the game over. Only the board decides: a
// GUI checks the claim, and an engine that announced a mate the board does not show would wait for ever
// for a move that never comes.
static bool announceGameEnd() {
    const Position& p = position;
    if (!hasLegalMove()) {
        if (inCheck()) std::printf("%s\n", p.side == White ? "0-1 {Black mates}" : "1-0 {White mates}");
        else std::printf("1/2-1/2 {Stalemate}\n");
        return true;
    }
    if (p.fifty >= p.fiftyLimit) {
        std::printf("1/2-1/2 {Draw by 50 move rule}\n");
        return true;
    }
    if (isThreefold()) {
        std::printf("1/2-1/2 {Draw by repetition}\n");
        return true;
    }
    return false;
}

void gameMoveText(const Move& move, char* text) {
    if (position.chess960 && (move.kind == CastleKingSide || move.kind == CastleQueenSide)) {
        std::snprintf(text, MoveTextSize, "%s", move.kind == CastleKingSide ? "O-O" : "O-O-O");
        return;
    }
    coordinateText(move, text);
}

Move expectedReplyTo(const Move& move) {
    if (move.to == NoSquare || pv.length[1] <= 2 || !sameMove(pv.moves[1][1], move)) return EmptyMove;
    return pv.moves[1][2];
}

bool engineTurn(InterpreterState& state) {
    // 1. Book.
    state.expectedReply = EmptyMove;
    if (playBookMove(state)) return false;

    // 2. Search.
    const TimeBudget budget = allocateTime(state);
    const Move move = runGameSearch(interpreterRequest(state, budget)).move;
    state.expectedReply = expectedReplyTo(move);
    return playSearchedMove(state, move);
}

bool playSearchedMove(InterpreterState& state, const Move& move) {
    state.currentMove = move;
    const int score = move.score;

    // 3. No legal move: the opponent's last move ended the game.
    if (move.to == NoSquare) {
        if (inCheck()) std::printf("%s", position.side == White ? "0-1 {Black mates}" : "1-0 {White mates}");
        else std::printf("1/2-1/2 {Stalemate}");
        std::printf("\n");
        state.engineSide = GameOver;
        return false;
    }

    // 4-5. Resign a lost game, offer a draw in a dead one; both only with the opponent's clock known.
    const bool clockKnown = std::int64_t{state.oppTime} > 10 * std::int64_t{state.movesRemaining};
    if (score < -700 && clockKnown) {
        std::printf("%s", position.side == White ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
        state.engineSide = GameOver;
        return false;
    }
    if (std::abs(score) <= DrawOfferMargin && clockKnown && position.undoCount > 80 &&
        scoreVolatility(score) < 11) {
        std::printf("offer draw\n");
        std::fflush(stdout);
    }

    // 6-7. The move is made first and announced only then: a GUI must never see a move the board refused.
    char text[MoveTextSize];
    gameMoveText(move, text);
    if (!makeMove(move)) {
        std::printf("error - bad move from search ... aborting\n");
        std::fflush(stdout);
        logFile << "bad move recieved from think()" << std::flush;
        return true;
    }
    std::printf("move %s\n", text);
    std::fflush(stdout);

    // 8-9. The end of the game, or the next half-move of the period.
    if (announceGameEnd()) state.engineSide = GameOver;
    else countHalfMove(state);
    afterBoardMove();
    return false;
}
