// search: alpha-beta below the root, the quiescence search, move ordering with history and killers, the
// iterative-deepening driver `think` with its thinking output and log record, and perft. Owns the
// principal-variation table, the search counters and switches; the caller that sets a position up
// resets the search's tables through setupPosition.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/score.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int MaxPly = 62;  // search and quiesce return at once from this ply on

// Flags a node passes to its children.
constexpr int NullAllowed = 1;  // the null move may be tried
constexpr int IidPass = 2;      // an internal-iterative-deepening pass of the same node

// -- state owned here ---------------------------------------------------------------------------------------

extern constinit thread_local std::array<std::array<Move, 64>, 64> pvTable;  // row p: the variation found at ply p, from column p on
extern constinit thread_local int pvLength[64];      // one past the last valid column of each row

// The reply that last refuted a move, by the piece that moved and its destination.
extern constinit thread_local Move counterMove[7][128];
// Quiet moves a node remembers trying, for the history's penalty when a later one cuts.
constexpr int MaxQuietsRemembered = 64;

extern constinit thread_local bool stopSearch;
extern std::int64_t deadline;  // clock reading in milliseconds
extern constinit thread_local int rootAlpha;
extern constinit thread_local int rootBeta;
extern bool pollConsole;  // a key waiting on the console stops the search; benchmarks switch it off
extern std::uint64_t nodeLimit;  // nonzero: the search stops once nodes + qnodes reach it
// The clock and input are read when a node counter's low bits are all set; each thread has its own mask.
extern constinit thread_local std::uint64_t pollMask;

// Statistics; 64-bit where long searches overflow 32 bits.
extern constinit thread_local std::uint64_t nodes;
extern constinit thread_local std::uint64_t qnodes;
extern constinit thread_local std::uint64_t failHighCount;
extern constinit thread_local std::uint64_t failHighFirstCount;
extern constinit thread_local int checkExtensions, pawn7Extensions, mateThreatExtensions, oneReplyExtensions, recaptureExtensions,
    goodExtensions, nullCutoffs;
extern constinit thread_local int selDepth, futilityCuts;
// The root move being searched, for status reports: its number in the root list (from 1), the list's
// length, and, while wantRootMoveText is set, the move in algebraic notation.
extern constinit thread_local int rootMoveNumber, rootMoveCount;
extern bool wantRootMoveText;
extern constinit thread_local char rootMoveText[MoveTextSize];
extern int delayCount, zgCount;  // printed, never counted

extern int sayMode;  // nonzero: the board at every turn, progress lines and statistics while thinking
extern int bestScore;
extern constinit thread_local int iterationDepth;  // 0-based; printed as iterationDepth + 1
extern float branchFactor;  // running sum during think, their average afterwards

// Hooks for a protocol other than the console's and xboard's; the defaults are those two.
// How an iteration ended: inside its window, above it (fail high) or below it (fail low).
enum class IterationEnd { Exact, FailHigh, FailLow };
// Called instead of printing the thinking line; `best` is the iteration's best move (none after a fail low),
// `elapsed` the milliseconds since think began. It runs at ply 1 with the sorted root list, as printPv needs.
using IterationReport = void (*)(IterationEnd end, int score, std::int64_t elapsed, const Move& best);
extern IterationReport iterationReport;  // nullptr: the thinking lines of the console and xboard
// Several best lines (UCI's MultiPV): how many the selective search looks for, at least 1 (classic: always
// one). After each iteration the lines are reported best first through lineReport, when it is set: line
// number from 1, score, milliseconds since think began, the variation.
constexpr int MaxLines = 256;
extern int linesWanted;
using LineReport = void (*)(int line, int score, std::int64_t elapsed, const Move* pv, int length);
extern LineReport lineReport;
// The input test of the search's poll: true stops the search. Default keyWaiting: any byte of input stops
// it and stays unread for the interpreter.
using InputPoll = bool (*)();
extern InputPoll inputPoll;
// Set, a search stopped by its input poll prints no thinking line for the iteration it broke off: in xboard's
// analysis mode that line would reach the GUI after the move that stopped it, as if it were about the new
// position.
extern bool silentWhenStopped;
// Threads: the selective search runs on this many (1 to MaxSearchThreads; classic always on one). Helper
// threads search the same root from positions of their own and share only the transposition table; the
// engine's own thread decides, reports and plays, and its end ends theirs.
constexpr int MaxSearchThreads = 64;
extern int searchThreads;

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
// the other quiet moves tried before it.
void rewardQuietMove(const Move& move, int weight, const Move* tried, int triedCount);
void listMoves();     // the `list` command

// Search. Scores are from the side to move's view.
int search(int alpha, int beta, int depth, int flags);
int quiesce(int alpha, int beta);

// The engine's choice in the current position: a root move makeMove accepts, with its score, or a move
// with `to` = NoSquare when there is none. `expectedMoves` (or nullptr) holds a test suite's best moves.
Move think(int regTime, int ovrTime, int maxDepth, const char* expectedMoves);
// Pondering: a search started with no time limit on the position after the expected reply becomes, when
// that reply is played, the engine's own search. Called during it (from the input poll), the search goes on
// as if it had started now with this budget.
void ponderHit(int regTime, int ovrTime);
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
