// SPDX-License-Identifier: GPL-3.0-or-later
// driver/self_play: the engine plays itself from the start position, both sides with the book while it
// applies and otherwise a search of fixed time and depth, and the games go to games.pgn in standard PGN.
// A game ends on the search scores (a decisive score, a run of draw scores, a settled score late in the
// game) or when the side to move has no move left.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

constexpr int DecisiveScore = 600;     // beyond it, either way, the game is decided
constexpr int DrawRulesFrom = 40;      // undoCount from which the draw rules apply: 39 moves made
constexpr int ZeroStreakLimit = 10;    // more draw scores in a row than this end the game
constexpr int SettledVolatility = 11;  // below it the score has settled

// The result from a score seen by the side to move.
const char* resultFor(int score) {
    if (score == 0) return "1/2-1/2";
    const bool whiteAhead = (score > 0) == (position.side == White);
    return whiteAhead ? "1-0" : "0-1";
}

// A PGN tag value: quotes and backslashes are escaped.
std::string tagValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '"' || c == '\\') value += '\\';
        value += c;
    }
    return value;
}

}  // namespace

SelfPlayGame playSelfGame(int ownTime, int maxDepth, int number, int games) {
    SelfPlayGame game;
    int plyCounter = 3;  // plyCounter / 2 is the number of the move White's half-move begins
    int zeroStreak = 0;
    int score = 0;
    for (;;) {
        // 1. The board.
        clearScreen();
        displayBoard();
        std::printf("game %d of %d\n", number, games);
        std::fflush(stdout);

        // 2-3. A book move while the book applies, else a search.
        Move move = EmptyMove;
        char bookText[16] = "";
        if (position.undoCount < DrawRulesFrom) bookProbe(bookText);
        const bool fromBook = bookText[0] != '\0';
        if (fromBook) {
            if (!textToMove(bookText, move)) {
                std::printf("\aBad Book Move! %s\n", bookText);
                std::fflush(stdout);
                game.stopped = true;
                break;
            }
            move.score = 0;
        } else {
            InterpreterState settings;
            settings.ownTime = ownTime;
            settings.maxDepth = maxDepth;
            move = runSearch(interpreterRequest(settings, {ownTime, 0, ownTime})).move;
        }
        score = move.score;

        // 4. No move: the side to move is mated or stalemated, and the game is over.
        if (!onBoard(move.from) || !onBoard(move.to)) {
            score = inCheck() ? -Infinity : 0;
            break;
        }

        // 5-6. Decided, or drawn: the move is not recorded.
        if (score < -DecisiveScore || score > DecisiveScore) break;
        if (position.undoCount >= DrawRulesFrom) {
            zeroStreak = score == 0 ? zeroStreak + 1 : 0;
            if (zeroStreak > ZeroStreakLimit) break;
            if (scoreVolatility(score) < SettledVolatility) {
                score = 0;
                break;
            }
        }

        // 7-8. The move in standard notation, written before it is made; four full moves to a line.
        char text[MoveTextSize];
        if (!standardMoveText(move, text, true)) {
            // Not a legal move: the file must never hold one.
            if (fromBook) {
                std::printf("\aBad Book Move! %s\n", bookText);
            } else {
                moveToText(move, text);
                std::printf("\aBad move from think  %s", text);
            }
            std::fflush(stdout);
            game.stopped = true;
            break;
        }
        if (plyCounter % 2 == 1) game.moves += std::to_string(plyCounter / 2) + ". ";
        game.moves += text;
        game.moves += ' ';
        if ((plyCounter - 3) % 8 == 7) game.moves += '\n';

        // 9-10. The move on the board (legal, as its text showed), and the list of the new position.
        makeMove(move);
        position.ply = 1;
        generateMoves();
        trimGameHistory();  // a long game must not run the undo stack off its end
        plyCounter += 1;
    }
    game.result = game.stopped ? "*" : resultFor(score);
    return game;
}

void playSelfGames(int ownTime, int maxDepth, int games) {
    // A file that cannot be created loses the record; the games are still played and shown.
    std::FILE* pgn = std::fopen("games.pgn", "w");
    const std::string site = tagValue(hostName());
    for (int number = 1; number <= games; ++number) {
        setupPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
        const SelfPlayGame game = playSelfGame(ownTime, maxDepth, number, games);
        if (pgn != nullptr) {
            // The result is known only at the end, and PGN wants it in the Result tag too: the game is written
            // whole. A game broken off is written unfinished ("*").
            std::fprintf(pgn,
                         "[Event \"Self Play Test\"]\n[Site \"%s\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
                         "[White \"VYR\"]\n[Black \"VYR\"]\n[Result \"%s\"]\n[ECO \"\"]\n\n%s%s\n\n\n",
                         site.c_str(), game.result.c_str(), game.moves.c_str(), game.result.c_str());
            std::fflush(pgn);
        }
        if (game.stopped) break;
    }
    if (pgn != nullptr) std::fclose(pgn);
}
