// The data generator's games. A kept position is quiet: the side to move is not in check, the move played
// is no capture or promotion, and the quiescence search gives the static evaluation back, so the
// evaluation alone is what the tuner fits to the result.
#include "datagen.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "search/search.h"
#include "splitmix.h"

namespace {


// The legal moves of the current position (at the root ply).
std::vector<Move> legalMoves() {
    position.ply = 1;
    moveListEnd[0] = 0;
    generateMoves();
    std::vector<Move> moves;
    for (int i = listBegin(); i < listEnd(); ++i) {
        const Move move = moveStack[i];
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
    moveListEnd[0] = 0;
    const int still = evaluate();
    ttClear();
    return quiesce(-Infinity, Infinity) == still;
}

void playMove(const Move& move) {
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
    return fen + " c9 \"" + result + "\";";
}

DataGame playDataGame(const std::string& openingFen, std::uint64_t seed, const DatagenSettings& settings) {
    DataGame game;
    if (!setupPosition(openingFen.c_str())) return game;
    std::uint64_t random = seed;
    int winningRun = 0;  // plies in a row beyond the adjudication score, signed by the side ahead (White +)
    for (;; ++game.plies) {
        const std::vector<Move> moves = legalMoves();
        if (moves.empty()) {
            if (inCheck()) game.result = position.side == White ? "0-1" : "1-0";
            return game;
        }
        if (position.fifty >= 100 || isThreefold() || deadMaterial() || game.plies >= settings.maxPlies) return game;
        if (game.plies < settings.randomPlies) {
            playMove(moves[splitMix(random) % moves.size()]);
            continue;
        }

        SearchRequest request;
        request.nodes = settings.nodes;
        const Move chosen = think(request).move;
        if (chosen.to == NoSquare) return game;
        const int score = chosen.score;
        const int white = position.side == White ? score : -score;

        if (game.plies >= settings.skipPlies && !inCheck() && isQuietMove(chosen) && std::abs(score) < MateRange &&
            quiescenceAgrees()) {
            char fen[FenBufferSize];
            writeFen(fen);
            game.fens.emplace_back(fen);
        }

        if (white >= settings.adjudicateScore) winningRun = winningRun > 0 ? winningRun + 1 : 1;
        else if (white <= -settings.adjudicateScore) winningRun = winningRun < 0 ? winningRun - 1 : -1;
        else winningRun = 0;
        if (winningRun >= settings.adjudicatePlies || winningRun <= -settings.adjudicatePlies) {
            game.result = winningRun > 0 ? "1-0" : "0-1";
            return game;
        }
        playMove(chosen);
    }
}
