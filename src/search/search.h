// SPDX-License-Identifier: GPL-3.0-or-later
// search: alpha-beta below the root, the quiescence search, move ordering with history and killers, the
// iterative-deepening driver `think` with its thinking output, the time manager, and perft. A protocol
// fills one SearchRequest and calls think; each thread's state lives in the records `stats`, `pv` and
// `rootState`. The caller that sets a position up resets the search's tables through setupPosition.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/score.h"
#include "search/time_manager.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int MaxPly = 62;  // search and quiesce return at once from this ply on

// Flags a node passes to its children.
constexpr int NullAllowed = 1;  // the null move may be tried
constexpr int IidPass = 2;      // an internal-iterative-deepening pass of the same node
constexpr int SingularPass = 4; // the singular test of the same node: every move but the table's

// Quiet moves a node remembers trying, for the history's penalty when a later one cuts.
constexpr int MaxQuietsRemembered = 64;
constexpr int MaxLines = 256;           // several best lines (UCI's MultiPV)
constexpr int MaxSearchThreads = 64;
constexpr int MaxRootMoves = 256;       // more than any position's legal moves

// How an iteration ended: inside its window, above it (fail high) or below it (fail low).
enum class IterationEnd { Exact, FailHigh, FailLow };
// Called instead of printing the thinking line; `best` is the iteration's best move (none after a fail low),
// `elapsed` the milliseconds since think began. It runs at ply 1 with the sorted root list, as printPv needs.
using IterationReport = void (*)(IterationEnd end, int score, std::int64_t elapsed, const Move& best);
// Several lines: after each iteration, each line best first: its number from 1, score, milliseconds since
// think began, the variation.
using LineReport = void (*)(int line, int score, std::int64_t elapsed, const Move* pv, int length);
// The input test of the search's poll: true stops the search.
using InputPoll = bool (*)();

// How a search talks to its caller while it runs.
struct SearchHooks {
    InputPoll inputPoll = nullptr;              // nullptr: no input is read, none stops the search
    IterationReport iterationReport = nullptr;  // nullptr: the thinking lines of the console and xboard
    LineReport lineReport = nullptr;            // several lines: nullptr reports none
    // A search stopped by its input poll prints no thinking line for the iteration it broke off: in xboard's
    // analysis mode that line would reach the GUI after the move that stopped it, as if it were about the new
    // position.
    bool silentWhenStopped = false;
    bool rootMoveText = false;  // keep the root move being searched as text, for status lines
    bool progress = false;      // the console's say mode: a progress line per root move, statistics after
};

// What to search: the protocols fill it, think reads it and nothing else. No limit where a field keeps
// its default.
struct SearchRequest {
    TimeBudget time;                     // from planMove; the default has no time limit
    int depth = MaxPly;                  // iterations, in plies; think always completes the first
    std::uint64_t nodes = 0;             // nodes of the engine's own thread; 0: no limit
    std::uint64_t softNodes = 0;         // no iteration starts once the engine's thread has this many; 0: none
    int mate = 0;                        // moves: stop once a mate in this many or fewer is proved; 0: none
    int lines = 1;                       // best lines to report (the selective search; classic: one)
    int threads = 1;                     // the selective search's threads, 1 to MaxSearchThreads
    int searchMoveCount = 0;             // 0: every root move; else only these
    std::array<Move, MaxRootMoves> searchMoves{};
    const char* expectedMoves = nullptr;  // a test suite's best moves: stop once they hold three iterations
    SearchHooks hooks;
};

struct SearchResult {
    Move move = EmptyMove;      // a root move makeMove accepts, with its score; to == NoSquare when none
    int completedDepth = 0;     // the last completed iteration, 0-based
    float branchFactor = -1;    // the iterations' average time ratio; -1 with fewer than three
    std::int64_t elapsed = 0;   // milliseconds
};

// What one thread's search counts; reset at each start. 64-bit where long searches overflow 32 bits.
struct SearchStats {
    std::uint64_t nodes;
    std::uint64_t qnodes;
    std::uint64_t failHighs;
    std::uint64_t firstMoveFailHighs;
    int checkExtensions, pawn7Extensions, mateThreatExtensions, oneReplyExtensions, recaptureExtensions,
        endingCaptureExtensions;
    int nullCutoffs;
    int futilityPrunes;   // quiet moves the futility test skipped
    int lateMovePrunes;   // quiet moves late-move pruning skipped
    int lazyCuts;         // quiescence nodes that stood on the material balance instead of the evaluation
    int selDepth;
};

// The principal variation: row p holds the line found at ply p, from column p on.
struct PvTable {
    std::array<std::array<Move, 64>, 64> moves;
    int length[64];  // one past the last valid column of each row
};

// What a node leaves for the nodes below it, by ply.
struct PlyRecord {
    int staticEval;  // -Infinity in check or where the search computes none
    int moved;       // the move being searched from this node as pieceTo(), -1 for none (a null move)
    Move excluded;   // a singular test's table move, which it leaves out
    int doubles;     // double extensions on the line from the root to this node
};

// The histories of the selective search, gravity counters bounded by HistoryMax: the quiet move by origin
// and destination (butterfly), the quiet move given the move one or two plies before (continuation), and
// the capture by moving piece, destination and captured type. Squares are 0..63 (a8 = 0), pieces 0..11
// (colour * 6 + type).
constexpr int HistoryMax = 16384;
// The correction history learns, by side to move and pawn structure, how far the search's results lie from
// the static evaluation, in 1/256 centipawn; the pruning decisions read the evaluation corrected by it.
constexpr int CorrectionEntries = 16384;
struct HistoryTables {
    std::int16_t butterfly[2][64][64];
    std::int16_t continuation[12][64][12][64];
    std::int16_t capture[12][64][6];
    std::int32_t correction[2][CorrectionEntries];
    Move counterMove[7][128];  // the reply that last refuted a move, by the piece that moved and its destination
};
// The index of a piece of `colour` and `type` arriving on the 0x88 square `to`, for the continuation table.
constexpr int pieceTo(int colour, int type, int to) { return (colour * 6 + type) * 64 + (to >> 4) * 8 + (to & 7); }

// What the iterations at the root share with the nodes below them, per thread.
struct RootState {
    int alpha;
    int beta;
    int iteration;  // 0-based; printed as iteration + 1
    bool stop;      // set by the poll: every node returns at once
    std::uint64_t pollMask;  // the clock and input are read when a node counter's low bits are all set
    bool severalLines;  // exact table entries do not end the nodes of a line's own window
    bool helper;        // a helper thread's search: it reports nothing and reads no clock
    // The root move being searched, for status reports: its number in the root list (from 1), the list's
    // length, and with the hook's rootMoveText the move in algebraic notation.
    int moveNumber;
    int moveCount;
    char moveText[MoveTextSize];
    const SearchRequest* request;  // the engine thread's request; nullptr on a helper
    std::uint64_t nodeLimit;       // nodes + qnodes at which the engine's thread stops; 0 none
};

// -- state owned here ---------------------------------------------------------------------------------------

extern constinit thread_local SearchStats stats;
extern constinit thread_local PvTable pv;
extern constinit thread_local RootState rootState;
extern constinit thread_local std::array<PlyRecord, MaxPly + 4> searchStack;
extern constinit thread_local HistoryTables histories;
// Every search stops at this many nodes (0: no cap): for harnesses that must never wait on a search.
extern std::uint64_t searchNodeCap;

// -- operations ---------------------------------------------------------------------------------------------

// Sets the position up from FEN and clears what the search kept of the old one: history, transposition
// table and pawn hash. False, with a message, for text that is no position (the old one stays).
bool setupPosition(const char* fen);
void resetSearchTables();  // after a set-up done another way (the mirrored position of `flip`)

// Move ordering.
void pickNextMove(int index);  // brings the best-scored move of index..end of this ply's list to index
void sortMoves();              // this ply's list by score, highest first, stable
void updateHistory(const Move& move, int weight);
void ageHistory();
void clearHistory();  // every history count, both shifts and the counter moves to 0
// The selective search's pass over a fresh list: losing captures after the killers, the counter move up.
void rescoreMoves();
// A quiet move that cut or raised alpha: its history and killer slot, the counter move, and a penalty for
// the other quiet moves tried before it; with the selective histories on, their bonus and penalties too.
void rewardQuietMove(const Move& move, int weight, const Move* tried, int triedCount, int depth);
// The selective histories' verdict on a quiet move of this node: butterfly plus the continuations of the
// moves one and two plies before.
int quietHistory(const Move& move);
// A capture that cut: its capture history's bonus, and a penalty for the captures tried before it.
void rewardCapture(const Move& move, int depth, const Move* tried, int triedCount);
void listMoves();     // the `list` command

// Search. Scores are from the side to move's view.
int search(int alpha, int beta, int depth, int flags);
int quiesce(int alpha, int beta);

// The engine's choice in the current position under the request. Pondering: a search started with no
// time limit becomes the engine's own when ponderHit (time_manager.h) is called from its input poll.
SearchResult think(const SearchRequest& request);
// A search of the nodes below the root called directly (tests, tools, the `search` command): not stopped,
// no clock, no node limit.
void resetSearchControl();
void extendPvFromHash(const Move& move);
// Plies to the mate a score announces (0: the side to move is mated), or -1 for a score that is no mate.
int matePlies(int score);
// A line for the root (ply 1, with its list), for the debug checks of what the engine prints: every move
// legal in turn, a mate line no longer than its mate, and ending in mate when it is exactly as long.
bool lineIsSound(const Move* line, int length, int score);
// `coordinates`: moves as a GUI takes them (e2e4, a7a8q) without check marks, instead of algebraic text.
void printPv(int depth, int score, bool coordinates = false);

// Whole-move comparison of a move of the current list with a test suite's best-move field: moves split on
// blanks, check and annotation marks ignored, castling as O-O.
bool isExpectedMove(const Move& move, const char* expectedMoves);

// The nodes the helper threads have searched so far in the current search (or the last one).
std::uint64_t helperNodeCount();

// Number of legal move sequences of exactly `depth` plies; adds one to `nodes` per leaf.
std::uint64_t perft(int depth);
// One search of a fixed depth from the root with the full window, for the `search` command.
int fixedDepthSearch(int depth);
