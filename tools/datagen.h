// The data generator's games: self-play from an opening and some random plies, each move searched to a node
// budget, keeping the quiet positions with the search's score and the game's result, for training the
// evaluation (a network, or the tuner's weights).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DatagenSettings {
    std::uint64_t nodes = 5000;      // soft limit: no new iteration starts once the move's search has this many
    std::uint64_t hardNodes = 20000; // the search stops at once here
    int randomMin = 4;               // uniformly random legal plies after the opening, so games differ:
    int randomMax = 9;               // between these two counts, drawn per game
    int skipPlies = 0;               // positions this close to the opening are not kept
    int winScore = 2000;             // a game is won once the score stays at this or beyond ...
    int winPlies = 8;                // ... for this many plies in a row (0: never)
    int drawScore = 10;              // a game is drawn once the score stays within this ...
    int drawPlies = 16;              // ... for this many plies in a row (0: never) ...
    int drawAfter = 80;              // ... counted from this ply on
    int maxPlies = 400;              // a game this long is a draw
    int scoreBound = 3000;           // kept positions score within this (and never a mate)
    bool quiescenceFilter = false;   // keep only positions where the quiescence search gives the evaluation back
};

struct KeptPosition {
    std::string fen;  // 6 fields
    int score;        // the search's, centipawns, White's view
};

struct DataGame {
    std::vector<KeptPosition> positions;  // in the order played
    const char* result = "1/2-1/2";       // "1-0", "0-1" or "1/2-1/2"
    int plies = 0;
};

// Engine state for generating: tables, the default personality and selective search, one thread, no output.
void prepareDatagen();

// One game from `openingFen`; the random plies follow `seed`. The same arguments give the same game.
DataGame playDataGame(const std::string& openingFen, std::uint64_t seed, const DatagenSettings& settings);

// A kept position in the tuner's form: the FEN's first four fields and the result, `<fen> c9 "1-0";`.
std::string dataLine(const std::string& fen, const char* result);

// Splitting a game index into its opening and seed: reproducible whatever the number of workers.
std::uint64_t gameSeed(std::uint64_t seed, std::uint64_t game);
