// The data generator's games: self-play from an opening at a fixed node count per move, keeping the quiet
// positions with the game's result, for tuning the evaluation (Texel's method).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DatagenSettings {
    std::uint64_t nodes = 5000;   // per move
    int randomPlies = 2;          // uniformly random legal moves after the opening, so games differ
    int skipPlies = 8;            // positions this close to the opening are not kept
    int adjudicateScore = 1000;   // a game is won once the score stays beyond this ...
    int adjudicatePlies = 8;      // ... for this many plies in a row
    int maxPlies = 400;           // a game this long is a draw
};

struct DataGame {
    std::vector<std::string> fens;  // the kept positions, in order
    const char* result = "1/2-1/2";  // "1-0", "0-1" or "1/2-1/2"
    int plies = 0;
};

// Engine state for generating: tables, the default personality and selective search, one thread, no output.
void prepareDatagen();

// One game from `openingFen`; the random plies follow `seed`. The same arguments give the same game.
DataGame playDataGame(const std::string& openingFen, std::uint64_t seed, const DatagenSettings& settings);

// A kept position as a line of the data set: the four FEN fields and the result, `<fen> c9 "1-0";`.
std::string dataLine(const std::string& fen, const char* result);

// Splitting a game index into its opening and seed: reproducible whatever the number of workers.
std::uint64_t gameSeed(std::uint64_t seed, std::uint64_t game);
