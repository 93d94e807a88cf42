// SPDX-License-Identifier: GPL-3.0-or-later
// The data generator's games. A kept position is quiet: the side to move is not in check, the search's move
// is no capture or promotion, its score is no mate and lies within the bound (and, with the quiescence
// filter, the quiescence search gives the static evaluation back, so the evaluation alone is what the tuner
// fits to the result).
#include "datagen.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "board/board.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "search/search.h"
#include "splitmix.h"

namespace {


// The one place that calls the engine's search: the move and its score (side to move's view) under the
// node budget (an iteration that completes beyond the soft limit is the last), or a move with `to` =
// NoSquare when there is none.
Move searchMove(const DatagenSettings& settings) {
    SearchRequest request;
    request.nodes = settings.hardNodes;
    request.softNodes = settings.nodes;
    return think(request).move;
}

// The legal moves of the current position (at the root ply).
std::vector<Move> legalMoves() {
    position.ply = 1;
    moveLists.end[0] = 0;
    generateMoves();
    std::vector<Move> moves;
    for (int i = listBegin(); i < listEnd(); ++i) {
        const Move move = moveLists.moves[i];
        if (!makeMove(move)) continue;
        unmakeMove();
        moves.push_back(move);
    }
    return moves;
}

// Neither side can mate: bare kings, or a single minor piece.
bool deadMaterial() {
    const int sum = position.material[White] + position.material[Black];
    return sum == 0 || sum == 325;
}

bool isQuietMove(const Move& move) {
    return move.kind == Quiet || move.kind == PawnPush || move.kind == PawnDoublePush ||
           move.kind == CastleKingSide || move.kind == CastleQueenSide;
}

// The quiescence search changes nothing here: no capture pays. The table is emptied first: quiesce takes a
// stored score of any depth, and the search just done has stored this position's.
bool quiescenceAgrees() {
    resetSearchControl();
    position.ply = 1;
    moveLists.end[0] = 0;
    const int still = evaluate();
    ttClear();
    return quiesce(-Infinity, Infinity) == still;
}

// The move counters the FEN's last two fields show, which the engine's board does not keep.
struct MoveCounters {
    int halfmove = 0;
    int fullmove = 1;

    explicit MoveCounters(const std::string& fen) {
        std::istringstream fields(fen);
        std::string skipped;
        for (int field = 0; field < 4; ++field) fields >> skipped;
        if (!(fields >> halfmove >> fullmove)) {
            halfmove = 0;
            fullmove = 1;
        }
    }

    void play(const Move& move, bool blackMoved) {
        const bool clockRuns = move.kind == Quiet || move.kind == CastleKingSide || move.kind == CastleQueenSide;
        halfmove = clockRuns ? halfmove + 1 : 0;
        if (blackMoved) fullmove += 1;
    }
};

void playMove(const Move& move, MoveCounters& counters) {
    counters.play(move, position.side == Black);
    makeMove(move);
    trimGameHistory();
}

}  // namespace

void prepareDatagen() {
    prepareBench();
    useClassicSearch(false);
}

std::uint64_t gameSeed(std::uint64_t seed, std::uint64_t game) {
    std::uint64_t state = seed ^ (game * 0xD1B54A32D192ED03ull);
    return splitMix(state);
}

std::string dataLine(const std::string& fen, const char* result) {
    std::size_t end = 0;
    for (int field = 0; field < 4 && end != std::string::npos; ++field) end = fen.find(' ', end + (field > 0 ? 1 : 0));
    return fen.substr(0, end) + " c9 \"" + result + "\";";
}

DataGame playDataGame(const std::string& openingFen, std::uint64_t seed, const DatagenSettings& settings) {
    DataGame game;
    if (!setupPosition(openingFen.c_str())) return game;
    MoveCounters counters(openingFen);
    std::uint64_t random = seed;
    const int span = settings.randomMax - settings.randomMin + 1;
    const int randomPlies = settings.randomMin + (span > 1 ? static_cast<int>(splitMix(random) % static_cast<unsigned>(span)) : 0);
    int winningRun = 0;  // plies in a row beyond the adjudication score, signed by the side ahead (White +)
    int drawnRun = 0;    // plies in a row near 0 from the draw ply on
    for (;; ++game.plies) {
        const std::vector<Move> moves = legalMoves();
        if (moves.empty()) {
            if (inCheck()) game.result = position.side == White ? "0-1" : "1-0";
            return game;
        }
        if (position.fifty >= 100 || isThreefold() || deadMaterial() || game.plies >= settings.maxPlies) return game;
        if (game.plies < randomPlies) {
            playMove(moves[splitMix(random) % moves.size()], counters);
            continue;
        }

        const Move chosen = searchMove(settings);
        if (chosen.to == NoSquare) return game;
        const int score = chosen.score;
        const int white = position.side == White ? score : -score;

        if (game.plies >= settings.skipPlies && !inCheck() && isQuietMove(chosen) && std::abs(score) < MateRange &&
            std::abs(score) <= settings.scoreBound && (!settings.quiescenceFilter || quiescenceAgrees())) {
            char fen[FenBufferSize];
            writeFen(fen);
            game.positions.push_back({std::string(fen) + " " + std::to_string(counters.halfmove) + " " +
                                          std::to_string(counters.fullmove),
                                      white});
        }

        if (white >= settings.winScore) winningRun = winningRun > 0 ? winningRun + 1 : 1;
        else if (white <= -settings.winScore) winningRun = winningRun < 0 ? winningRun - 1 : -1;
        else winningRun = 0;
        if (settings.winPlies > 0 && (winningRun >= settings.winPlies || winningRun <= -settings.winPlies)) {
            game.result = winningRun > 0 ? "1-0" : "0-1";
            return game;
        }
        drawnRun = game.plies >= settings.drawAfter && std::abs(white) <= settings.drawScore ? drawnRun + 1 : 0;
        if (settings.drawPlies > 0 && drawnRun >= settings.drawPlies) return game;
        playMove(chosen, counters);
    }
}
