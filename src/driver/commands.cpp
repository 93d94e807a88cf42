// SPDX-License-Identifier: GPL-3.0-or-later
// driver/commands: the interpreter's command table and the actions of its commands, console and xboard
// protocol alike. Texts are printed byte for byte as GUIs and scripts expect them, misspellings included.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "driver/options.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "search/params.h"
#include "search/search.h"

// Deeper perft runs the undo and move stacks off their ends, and would not finish anyway.
constexpr int MaxPerftDepth = 20;

// Under xboard the analysis runs until `exit`; at the console it is one search under the st and sd settings,
// whose result the console user reads before typing on.
static bool commandAnalyze(InterpreterState& state, const char*) {
    if (state.xboard) return runAnalysis(state);
    state.currentMove = runSearch(interpreterRequest(state, {state.ownTime, 0, state.ownTime})).move;
    startRootList();
    return true;
}

static bool commandHint(InterpreterState& state, const char*) {
    state.currentMove = runSearch(interpreterRequest(state, {state.ownTime, 0, state.ownTime})).move;
    startRootList();
    if (state.currentMove.to == NoSquare) return true;  // no legal move: nothing to suggest
    char text[MoveTextSize];
    gameMoveText(state.currentMove, text);
    std::printf("Hint: %s\n", text);
    return true;
}

static bool commandEval(InterpreterState&, const char*) {
    std::printf("%d\n", evaluate());
    return true;
}

static bool commandTrace(InterpreterState&, const char*) {
    printEvalTrace();
    return true;
}

static bool commandList(InterpreterState&, const char*) {
    listMoves();
    return true;
}

static bool commandSearch(InterpreterState& state, const char* arguments) {
    int depth = 0;
    if (readNumber(arguments, depth)) state.numberArg = depth;
    else depth = state.numberArg;
    const int score = fixedDepthSearch(depth);
    std::printf("%d\n%d\n", score, stats.selDepth);
    startRootList();
    return true;
}

static bool commandHelp(InterpreterState&, const char*) {
    static constexpr const char* lines[] = {
        "help - displays this list",
        "new - game",
        "black - computer plays black",
        "white - computer plays white",
        "go - computer plays side to move",
        "force - computer off",
        "bye - quit program",
        "quit - quit program",
        "display - board",
        "hint - gives idea of best move",
        "list - legal moves",
        "say - displays board after each turn with extra search info",
        "nosay - stop output of board and extra info",
        "undo - take back one move",
        "remove - go back 1 full turn [2 moves]",
        "st m - set milliseconds for VYR to 'think'",
        "sd d - set 'moves ahead' VYR should search",
        "setboard fen - set board to FEN string",
        "fen - display fen string",
        "flip - exchange positions",
        "phash kbytes - set pawn hash",
        "hash kbytes - set hash size",
        "classic on|off - the original full-width search",
        "trace - the evaluation term by term",
    };
    for (const char* line : lines) std::printf("%s\n", line);
    return true;
}

static bool commandXboard(InterpreterState& state, const char*) {
    state.xboard = true;
    startProtocolLog();
    std::fputs("\n", stdout);
    return true;
}

// The GUI keeps its protocol defaults for every feature not named here. The options show in the GUI's
// engine settings, which answers with "option NAME=VALUE".
static bool commandProtover(InterpreterState& state, const char* arguments) {
    state.xboard = true;
    startProtocolLog();
    readNumber(arguments, state.numberArg);
    std::fputs("feature ping=1\n", stdout);
    std::fputs("feature setboard=1\n", stdout);
    std::fputs("feature myname=\"VYR " VYR_VERSION "\"\n", stdout);
    std::fputs("feature memory=1\n", stdout);
    std::fputs("feature smp=1\n", stdout);
    std::fputs("feature variants=\"normal,fischerandom\"\n", stdout);
    printXboardOptions();
    std::fputs("feature done=1\n", stdout);
    return true;
}

// A new game is a game of standard chess until a `variant` command says otherwise, as xboard expects.
static bool commandNew(InterpreterState& state, const char*) {
    setChess960(false);
    setupPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
    startRootList();
    state.engineSide = Black;
    logFile << '\n' << std::flush << "**** NEW GAME ****" << std::flush << '\n' << std::flush;
    return true;
}

static bool commandQuit(InterpreterState&, const char*) { return false; }

// "variant NAME": xboard sends it after `new` and before the position; fischerandom is Chess960, normal is
// standard chess. Any other variant is refused with the protocol's error line, and the game stays as it is.
static bool commandVariant(InterpreterState&, const char* arguments) {
    const std::string_view name = trimmed(arguments);
    if (name == "fischerandom" || name == "normal") {
        setChess960(name == "fischerandom");
        startRootList();
    } else {
        std::printf("Error (unsupported variant): variant %.*s\n", static_cast<int>(name.size()), name.data());
    }
    return true;
}

// Pondering on and off; it only happens after the xboard handshake (see ponder.cpp).
static bool commandHard(InterpreterState& state, const char*) {
    state.ponder = true;
    return true;
}

static bool commandEasy(InterpreterState& state, const char*) {
    state.ponder = false;
    return true;
}

// "cores N": the search's threads, limited to what the engine has; text that is no number changes nothing,
// as for sd.
static bool commandCores(InterpreterState&, const char* arguments) {
    int cores = 0;
    if (readNumber(arguments, cores)) engineSettings.threads = std::clamp(cores, 1, MaxSearchThreads);
    return true;
}

// "memory N": the megabytes the GUI lets the engine use. They go to the transposition table, the pawn tables
// being small beside it; beyond the largest table the largest is taken, as cores takes its most.
static bool commandMemory(InterpreterState& state, const char* arguments) {
    int megabytes = 0;
    const char* cursor = arguments;
    if (!readNumber(cursor, megabytes) || megabytes < 1) {
        const std::string_view given = trimmed(arguments);
        std::printf("Error (memory takes a size in MB from 1 on): memory %.*s\n", static_cast<int>(given.size()),
                    given.data());
        return true;
    }
    const std::string note = sizeMainTable(std::min(megabytes, MaxHashMegabytes));
    if (!note.empty()) printNote(state, note);
    return true;
}

static bool commandForce(InterpreterState& state, const char*) {
    state.engineSide = NoColour;
    return true;
}

// A change that would leave the side not to move in check is refused with a message; the engine still
// takes the colour the command names.
static bool commandWhite(InterpreterState& state, const char*) {
    setSideToMove(White);
    startRootList();
    state.engineSide = Black;
    return true;
}

static bool commandBlack(InterpreterState& state, const char*) {
    setSideToMove(Black);
    startRootList();
    state.engineSide = White;
    return true;
}

static bool commandGo(InterpreterState& state, const char*) {
    state.engineSide = position.side;
    return true;
}

// Record 0 of the undo stack is never used, so undoCount 2 means one move made since the set-up.
static bool commandUndo(InterpreterState&, const char*) {
    if (position.undoCount < 2) return true;
    unmakeMove();
    startRootList();
    return true;
}

static bool commandRemove(InterpreterState&, const char*) {
    if (position.undoCount < 3) return true;
    unmakeMove();
    unmakeMove();
    startRootList();
    return true;
}

// Protocol lines that need no answer: the GUI's replies to the features (accepted, rejected), what it tells
// of the opponent (name, rating, computer, ics), and GNU Chess's random.
static bool commandNothing(InterpreterState&, const char*) { return true; }

// Every earlier line has been carried out when this one is read, so the answer can go at once. The GUI
// pairs the answer with its question by the text, which comes back as it was sent.
static bool commandPing(InterpreterState&, const char* arguments) {
    const std::string_view number = trimmed(arguments);
    std::printf("pong%s%.*s\n", number.empty() ? "" : " ", static_cast<int>(number.size()), number.data());
    std::fflush(stdout);  // also read during a ponder search or an analysis, which flush only their own lines
    return true;
}

// The game is over: the engine waits for the GUI's next game instead of moving in this one.
static bool commandResult(InterpreterState& state, const char*) {
    state.engineSide = GameOver;
    return true;
}

static bool commandPost(InterpreterState& state, const char*) {
    state.post = true;
    return true;
}

static bool commandNopost(InterpreterState& state, const char*) {
    state.post = false;
    return true;
}

static bool commandSay(InterpreterState&, const char*) {
    engineSettings.sayMode = 2;
    return true;
}

static bool commandNosay(InterpreterState&, const char*) {
    engineSettings.sayMode = 0;
    return true;
}

static bool commandBook(InterpreterState& state, const char*) {
    state.useBook = true;
    return true;
}

static bool commandNobook(InterpreterState& state, const char*) {
    state.useBook = false;
    return true;
}

// Placement, side, castling and en-passant square, joined by single blanks; the move counters that may
// follow are not read. Fewer fields are passed on as they are, and the FEN reader decides.
static bool commandSetboard(InterpreterState&, const char* arguments) {
    char fen[256];
    std::size_t length = 0;
    for (int field = 0; field < 4; ++field) {
        while (std::isspace(static_cast<unsigned char>(*arguments))) ++arguments;
        if (*arguments == '\0') break;
        if (field > 0 && length < sizeof fen - 1) fen[length++] = ' ';
        while (*arguments != '\0' && !std::isspace(static_cast<unsigned char>(*arguments))) {
            if (length < sizeof fen - 1) fen[length++] = *arguments;
            ++arguments;
        }
    }
    fen[length] = '\0';
    setupPosition(fen);
    return true;
}

static bool commandFen(InterpreterState&, const char*) {
    char fen[FenBufferSize];
    writeFen(fen);
    std::printf("%s\n", fen);
    return true;
}

static bool commandFlip(InterpreterState&, const char*) {
    mirrorPosition();
    startRootList();
    resetSearchTables();
    return true;
}

static bool commandPerft(InterpreterState& state, const char* arguments) {
    int depth = -1;
    if (readNumber(arguments, depth)) state.numberArg = depth;
    if (depth < 0 || depth > MaxPerftDepth) {
        std::fputs("enter depth from 0 to 20\n", stdout);
        return true;
    }
    std::int64_t start = nowMs();
    std::uint64_t count = perft(depth);
    std::int64_t countingTime = nowMs() - start;
    std::uint64_t rate = count / static_cast<std::uint64_t>(countingTime > 0 ? countingTime : 1);
    std::int64_t totalTime = nowMs() - start;
    std::printf("%llu %lld %llu\n", static_cast<unsigned long long>(count), static_cast<long long>(totalTime),
                static_cast<unsigned long long>(rate));
    return true;
}

// The first blank-delimited word of a command's arguments, of any length; empty when there is none.
static std::string firstWord(const char* arguments) {
    while (std::isspace(static_cast<unsigned char>(*arguments))) ++arguments;
    const char* end = arguments;
    while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
    return std::string(arguments, end);
}

static bool commandRunsuite(InterpreterState& state, const char* arguments) {
    runTestSuite("tests/" + firstWord(arguments) + ".epd", state.ownTime, state.maxDepth);
    startRootList();
    return true;
}

static bool commandEvalsuite(InterpreterState&, const char* arguments) {
    runEvalSuite(firstWord(arguments));
    startRootList();
    return true;
}

// Without a count nothing is played: a long series must not start from an old number.
static bool commandPlay(InterpreterState& state, const char* arguments) {
    int games = 0;
    if (!readNumber(arguments, games)) return true;
    state.numberArg = games;
    if (games < 1 || games > 255) return true;
    playSelfGames(state.ownTime, state.maxDepth, games);
    startRootList();
    return true;
}

static bool commandDisplay(InterpreterState&, const char*) {
    displayBoard();
    return true;
}

static bool commandZobrist(InterpreterState&, const char*) {
    std::printf("%llu\n", static_cast<unsigned long long>(position.hashKey));
    return true;
}

// Kilobytes to entries at 16 bytes each, lowered to a power of two; the table takes its index mask.
static void sizeTable(InterpreterState& state, const char* arguments, const char* report,
                      void (*resize)(std::uint32_t)) {
    int kilobytes = 0;
    if (readNumber(arguments, kilobytes)) state.numberArg = kilobytes;
    if (kilobytes < 16 || kilobytes > 262144) {
        std::fputs("enter size in Kbytes from 16 to 262144\n", stdout);
        return;
    }
    std::uint32_t entries = static_cast<std::uint32_t>(kilobytes) * 64;
    std::uint32_t size = 1;
    while (size * 2 <= entries) size *= 2;
    std::printf(report, static_cast<int>(size - 1));
    std::fflush(stdout);
    resize(size - 1);
}

static bool commandHash(InterpreterState& state, const char* arguments) {
    sizeTable(state, arguments, "main hash set to %d entries\n", ttResize);
    return true;
}

static bool commandPhash(InterpreterState& state, const char* arguments) {
    sizeTable(state, arguments, "pawn hash set to %d entries\n", pawnHashResize);
    return true;
}

static bool commandPhist(InterpreterState&, const char*) {
    printHistory();
    return true;
}

// Matched in this order.
static constexpr Command commands[] = {
    {"analyze", commandAnalyze},
    {"xboard", commandXboard},
    {"protover", commandProtover},
    {"new", commandNew},
    {"quit", commandQuit},
    {"force", commandForce},
    {"white", commandWhite},
    {"black", commandBlack},
    {"st", commandSt},
    {"level", commandLevel},
    {"sd", commandSd},
    {"help", commandHelp},
    {"time", commandTime},
    {"otim", commandOtim},
    {"go", commandGo},
    {"hint", commandHint},
    {"undo", commandUndo},
    {"remove", commandRemove},
    {"post", commandPost},
    {"nopost", commandNopost},
    {"say", commandSay},
    {"nosay", commandNosay},
    {"book", commandBook},
    {"nobook", commandNobook},
    {"setboard", commandSetboard},
    {"fen", commandFen},
    {"flip", commandFlip},
    {"eval", commandEval},
    {"trace", commandTrace},
    {"list", commandList},
    {"perft", commandPerft},
    {"search", commandSearch},
    {"runsuite", commandRunsuite},
    {"evalsuite", commandEvalsuite},
    {"display", commandDisplay},
    {"zobrist", commandZobrist},
    {"bye", commandQuit},
    {"hash", commandHash},
    {"phash", commandPhash},
    {"computer", commandNothing},
    {"hard", commandHard},
    {"cores", commandCores},
    {"memory", commandMemory},
    {"easy", commandEasy},
    {"random", commandNothing},
    {"play", commandPlay},
    {"phist", commandPhist},
    {"classic", commandClassic},
    {"option", commandOption},
    {"variant", commandVariant},
    {"ping", commandPing},
    {"result", commandResult},
    {"accepted", commandNothing},
    {"rejected", commandNothing},
    {"name", commandNothing},
    {"rating", commandNothing},
    {"ics", commandNothing},
};

const Command* findCommand(const char* word, std::size_t length) {
    for (const Command& command : commands) {
        if (std::strlen(command.name) == length && std::memcmp(command.name, word, length) == 0) {
            return command.action != nullptr ? &command : nullptr;
        }
    }
    return nullptr;
}
