// SPDX-License-Identifier: GPL-3.0-or-later
// driver: what the interpreter's files share: the command table and the reading of command arguments; and
// the pieces of the batch jobs that their tests reach.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"

// Largest number a command takes: the engine's times and counts are ints, and scaled or doubled values of
// this size still fit one.
constexpr int NumberLimit = 1073741823;

// The interpreter's answer to a line it does not understand. GUIs and scripts match this text byte for byte;
// keep the spelling.
constexpr const char* UnknownCommandText = "unkown command\n";

// A command's action gets the text after its word; false when the interpreter must stop.
using CommandAction = bool (*)(InterpreterState& state, const char* arguments);

// A null action marks a name whose command the engine does not have yet; it reads as an unknown word.
struct Command {
    const char* name;
    CommandAction action;
};

// The command whose name is exactly the `length` bytes at `word`; nullptr when none is available.
const Command* findCommand(const char* word, std::size_t length);

// A "%d"-style number at `text` (white space, one sign, digits), saturated at +-NumberLimit. On success
// `text` moves past it; false when no digit follows, `text` and `number` unchanged.
bool readNumber(const char*& text, int& number);

// 64-bit product clamped to +-NumberLimit: clock figures never overflow.
int clampedProduct(int number, int factor);

// xboard's analysis mode, from `analyze` to `exit`; false when the session must end (quit, end of input).
bool runAnalysis(InterpreterState& state);

// Lines a search read and stopped for, which the interpreter carries out before it reads more.
void deferLine(const char* line);
bool takeDeferredLine(char* buffer, int size);
bool hasDeferredLine();

// The thinking-line hook of an interpreter search: the search's own lines at the console, xboard's mate
// scores after the handshake, nothing after nopost (thinking.cpp).
IterationReport interpreterThinking(const InterpreterState& state);
// Line 1 of a search that reports several lines, printed as the thinking hook `report` would print it (the
// console's form, xboard's mate scores, or nothing after nopost).
void printLineAsThinking(IterationReport report, int score, std::int64_t elapsed, const Move* pv, int length);
// The thinking line of a book move about to be played, for xboard with posting on; nothing otherwise.
void printBookLine(const InterpreterState& state, const Move& move);

// The evaluation term by term, ending with the value `eval` prints (eval_trace.cpp).
void printEvalTrace();

// The reply the last search's variation expects to its move `move` (its second move, when the variation
// starts with `move`); EmptyMove when there is none.
Move expectedReplyTo(const Move& move);

// A move as the engine announces it in the console and xboard protocol: coordinates, except castling in
// Chess960, which xboard sends and reads as O-O and O-O-O.
void gameMoveText(const Move& move, char* text);

// The engine's move after its search: the game-end checks, resignation, draw offer, the move itself. True
// when the program must stop (the board refused the move).
bool playSearchedMove(InterpreterState& state, const Move& move);

// Pondering under xboard after the engine's move: a search of the position after the expected reply until
// the opponent moves. A hit makes that search the engine's own and plays its move (and ponders again); a
// miss takes the expected reply back and leaves the opponent's line for the interpreter. False when the
// session must end.
bool ponderOnOpponentTime(InterpreterState& state);

// The clock and depth commands: st, level, sd, time, otim.
bool commandSt(InterpreterState& state, const char* arguments);
bool commandLevel(InterpreterState& state, const char* arguments);
bool commandSd(InterpreterState& state, const char* arguments);
bool commandTime(InterpreterState& state, const char* arguments);
bool commandOtim(InterpreterState& state, const char* arguments);

// The classic switch. A switch's value as the protocols write it: on/off, 1/0 or true/false in any case, blanks
// around it allowed; false for anything else, `on` unchanged.
bool readSwitch(std::string_view word, bool& on);
// Puts the classic search (true) or the selective default in force, clearing the search tables on a change.
void setClassicSearch(bool classic);
bool commandClassic(InterpreterState& state, const char* arguments);
bool commandOption(InterpreterState& state, const char* arguments);
// A note on what a command did instead of what was asked: to xboard's user after the handshake, as plain
// text at the console.
void printNote(const InterpreterState& state, const std::string& note);

// The session's log (session_log.cpp). chooseLog: the file the command line or the option Log File names
// ("" or "<empty>": none), kept under every protocol; false, with `error` saying why and the log unchanged,
// when it cannot be opened. startConsoleLog: the console's own log.txt, unless the log was decided already.
// startProtocolLog: a protocol's session, which writes no log unless one was chosen. logPath: the file
// written now, empty for none.
bool chooseLog(std::string_view path, std::string& error);
void startConsoleLog();
void startProtocolLog();
const std::string& logPath();
void closeLog();

// The win-draw-loss model of UCI_ShowWDL (wdl.cpp): its fitted numbers, the material it reads (both sides,
// in pawns: 1, 3, 3, 5, 9), and a score's chances per mille for the side whose score it is; they sum to 1000.
struct WdlParams {
    double drawMargin;             // a at a bare board
    double drawMarginPerMaterial;  // added to a at the start position's material, in proportion between
    double scale;                  // b at a bare board
    double scalePerMaterial;
};
extern const WdlParams wdlParams;
struct WdlPermill {
    int win;
    int draw;
    int loss;
};
int boardMaterial();
WdlPermill wdlPermill(int score, int material);

// Start-up left "couldnt open ini file!" on standard output without its line end.
extern bool startupLineOpen;

// -- the strength limit (strength.cpp) ------------------------------------------------------------------------

// The Elo range of UCI_Elo; its top is the default.
constexpr int StrengthMinElo = 1200;
constexpr int StrengthMaxElo = 2750;

// How the engine plays at one UCI_Elo: a node limit per move, the lines it weighs, the temperature of its
// choice among them, the most a chosen line may score below the best, and the plies of the game it takes
// from the book.
struct StrengthLevel {
    std::uint64_t nodes;
    int lines;
    int temperature;  // centipawns: a line this much below the best is chosen e (2.718) times less often
    int maxLoss;      // centipawns
    int bookPlies;
};
StrengthLevel strengthLevel(int elo);

// The options' rows: UCI_LimitStrength and UCI_Elo.
std::string limitStrengthValue();
bool setLimitStrength(std::string_view text, std::string& error);
std::string strengthEloValue();
bool setStrengthElo(std::string_view text, std::string& error);

// The search for a move of the game (not analysis, hints or batch jobs). With the limit on: one thread, the
// level's node limit, several lines and a choice among them, then a wait, cut short by input (the request's
// poll), until a natural share of the regular time has passed. Without it, exactly runSearch.
SearchResult runGameSearch(const SearchRequest& request);
// A limited search that ended before its ponder hit waits from the hit on, as runGameSearch does.
void waitAfterPonderHit(InputPoll poll);
// Whether the engine, at this many plies into the game, may still take its move from the book.
bool strengthAllowsBook(int plies);

// -- UCI ------------------------------------------------------------------------------------------------------

// What `go` asks for; -1 where a time or the depth was not given, 0 where a count was not.
struct GoLimits {
    int wtime = -1;
    int btime = -1;
    int winc = 0;
    int binc = 0;
    int movesToGo = 0;
    int moveTime = -1;
    int depth = -1;
    std::uint64_t nodes = 0;
    bool infinite = false;
    bool ponder = false;  // the position holds the expected reply; the clocks count from ponderhit
    int mate = 0;         // moves: stop once a mate in this many or fewer is proved; 0 none
    bool searchMovesGiven = false;  // `searchmoves` came, whether or not it named a legal move
    int searchMoveCount = 0;        // its legal moves; 0: every root move is searched
    std::array<Move, MaxRootMoves> searchMoves{};
};

// What the GUI said while a search ran.
struct UciSearchControl {
    bool infinite = false;  // the search waits for stop, however early it is done
    bool stop = false;
    bool quit = false;  // stop, and then end the program
    bool inputEnded = false;  // no stop can come: a limited search runs to its limit, an infinite one stops
    bool pondering = false;   // `go ponder` before its ponderhit: no time limit, and no bestmove yet
    TimeBudget ponderBudget{};  // what the search gets at the ponderhit
};
extern UciSearchControl uciControl;

// go's arguments; a word it does not know, or a number missing, is reported in an info string and skipped.
// The moves of `searchmoves` are looked up in the current position's root list; one that is not legal
// there is reported and left out.
GoLimits readGoLimits(const char* arguments);
// Coordinate text as a GUI sends it: four characters, or five with the promotion letter.
bool looksLikeUciMove(std::string_view word);
// The move of the current list that the text names, a promotion with its letter and no other move with
// one; false when there is none. The move may still leave the king in check.
bool uciMoveInList(std::string_view word, Move& move);
// The clock these limits describe with `side` to move: movetime as a fixed time, the clocks (sudden death,
// or a period of movestogo moves, with the increment), no clock for the rest.
Clock goClock(const GoLimits& limits, int side);
// The time a search under these limits gets: planMove of goClock, no limit for an infinite search.
TimeBudget goTimeBudget(const GoLimits& limits, int side);
// A score as UCI reports it: "cp 35", or "mate 3" / "mate -2" in whole moves for mate scores.
void uciScoreText(int score, char* text, std::size_t size);
// Executes one UCI command line; false when the program must end.
bool executeUciLine(const std::string& line);
// Searches (or takes a book move) and answers with bestmove; false when the GUI said quit meanwhile.
bool uciGo(const char* arguments, bool useBook);
// Takes the input that waits (or, with `wait`, the next line): isready answered at once, stop, quit and the
// end of input noted in uciControl, any other command kept for after the search.
void readInputDuringSearch(bool wait);

// -- batch runners ----------------------------------------------------------------------------------------

// Every line of a text file, line ends (LF or CR LF) taken off; a last line needs no line end. Lines of any
// length. False when the file cannot be opened.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);
// The same cut of a text already read.
void splitLines(const std::string& text, std::vector<std::string>& lines);

// One line of a test suite, cut into what the runner uses. `position` runs up to the best-move operation and
// keeps its trailing blank; `expected` holds the best moves as written; `name` is the id operation with its
// opcode and quotes, or "i dunno".
struct SuiteLine {
    std::string position;
    std::string expected;
    std::string name;
};

// False for a comment, or a line without a best-move operation; the line end is not part of `line`.
bool parseSuiteLine(const std::string& line, SuiteLine& parsed);

// One self-play game on from the current position: its move text (numbered from White's first move) and
// its result, or "*" when the game was broken off and the whole series must stop.
struct SelfPlayGame {
    std::string moves;
    std::string result;
    bool stopped = false;
};
// `number` of `games` is shown with the board.
SelfPlayGame playSelfGame(int ownTime, int maxDepth, int number, int games);
