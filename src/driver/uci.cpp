// SPDX-License-Identifier: GPL-3.0-or-later
// driver/uci: the UCI protocol, for the GUIs and tools that do not speak xboard: the handshake and the
// options, the position a GUI sends, whole input lines of any length, the lines that arrive while a search
// runs, and the dispatch of each command. Bad input is ignored with an info string saying why.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "driver/options.h"
#include "eval/params.h"
#include "eval/personality.h"
#include "eval/tuned.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "search/params.h"
#include "search/search.h"

UciSearchControl uciControl;

namespace {

// Longest line taken: a game of several hundred moves fits many times over; longer text is no command.
constexpr std::size_t MaxUciLine = 65536;
// Commands kept while a search runs, to be executed after it; a GUI that sends more is out of step.
constexpr std::size_t MaxDeferredLines = 64;
std::deque<std::string> deferredLines;
std::string partialLine;  // the start of a line whose end has not arrived
bool overlongLine = false;  // the line being read has passed MaxUciLine

enum class LineResult { None, Line, Ended };


// Adds one piece of the platform's reader to the line being read; true when the line is complete.
bool addPiece(const char* piece, std::string& line) {
    const std::size_t length = std::strlen(piece);
    const bool complete = length > 0 && piece[length - 1] == '\n';
    if (partialLine.size() + length > MaxUciLine) overlongLine = true;
    if (!overlongLine) partialLine.append(piece, length);
    if (!complete) return false;
    if (overlongLine) {
        std::printf("info string a line longer than %zu bytes was ignored\n", MaxUciLine);
        partialLine.clear();
        overlongLine = false;
        line.clear();
        return true;
    }
    line.swap(partialLine);
    partialLine.clear();
    return true;
}

// One whole input line, read in the platform's pieces; `wait`: block until one comes, else take only what
// is already there. The last line before the end of input needs no line end.
LineResult nextLine(std::string& line, bool wait) {
    char piece[256];
    for (;;) {
        bool got;
        if (wait) {
            got = readLine(piece, sizeof piece);
        } else {
            const WaitingInput waiting = readWaitingLine(piece, sizeof piece);
            if (waiting == WaitingInput::None) return LineResult::None;
            got = waiting == WaitingInput::Line;
        }
        if (!got) {
            if (partialLine.empty() || overlongLine) return LineResult::Ended;
            line.swap(partialLine);
            partialLine.clear();
            return LineResult::Line;
        }
        if (addPiece(piece, line)) return LineResult::Line;
    }
}

// -- the handshake and the options --------------------------------------------------------------------------

void sendIdentity() {
    std::printf("id name VYR\n");
    std::printf("id author the VYR developers\n");
    printUciOptions();
    std::printf("uciok\n");
}

// "setoption name NAME [value VALUE]": names may hold blanks and are matched without regard to case.
void commandSetoption(const char* arguments) {
    const char* cursor = arguments;
    if (nextWord(cursor) != "name") {
        std::printf("info string setoption needs 'name'\n");
        return;
    }
    const char* nameStart = cursor;
    const char* nameEnd = cursor;
    const char* valueStart = nullptr;
    for (;;) {
        const char* before = cursor;
        const std::string_view word = nextWord(cursor);
        if (word.empty()) break;
        if (word == "value") {
            nameEnd = before;
            valueStart = cursor;
            break;
        }
        nameEnd = cursor;
    }
    const std::string name(trimmed({nameStart, static_cast<std::size_t>(nameEnd - nameStart)}));
    const std::string value = valueStart != nullptr ? std::string(trimmed(valueStart)) : std::string();
    std::string message;  // why not, or what was done instead
    setOption(name, value, message);
    if (!message.empty()) std::printf("info string %s\n", message.c_str());
}

// -- the position -------------------------------------------------------------------------------------------

// Plays one move of a position command; false, with the position unchanged, when it is no legal move.
bool playUciMove(std::string_view word) {
    Move move = EmptyMove;
    if (!uciMoveInList(word, move)) return false;
    if (!makeMove(move)) return false;
    startRootList();
    trimGameHistory();  // a long game must not run the undo stack off its end
    return true;
}

// "position startpos|fen FIELDS [moves MOVES]". A malformed command changes nothing; the moves after an
// illegal one are dropped, as the GUI's game can no longer be followed.
void commandPosition(const char* arguments) {
    const char* cursor = arguments;
    const std::string_view kind = nextWord(cursor);
    std::string fen;
    std::string_view word;
    if (kind == "startpos") {
        fen = StartFen;
        word = nextWord(cursor);
    } else if (kind == "fen") {
        int fields = 0;
        for (word = nextWord(cursor); !word.empty() && word != "moves"; word = nextWord(cursor)) {
            if (++fields > 6) {
                std::printf("info string a FEN has at most six fields; position ignored\n");
                return;
            }
            if (!fen.empty()) fen += ' ';
            fen.append(word);
        }
        if (fields < 2) {
            std::printf("info string a FEN needs at least its placement and side to move; position ignored\n");
            return;
        }
    } else {
        std::printf("info string position needs startpos or fen; ignored\n");
        return;
    }
    if (!word.empty() && word != "moves") {
        std::printf("info string unexpected '%.*s' in position; ignored\n", static_cast<int>(word.size()),
                    word.data());
        return;
    }
    if (const char* fault = readFen(fen.c_str())) {
        std::printf("info string illegal position: %s; ignored\n", fault);
        return;
    }
    startRootList();
    for (word = nextWord(cursor); !word.empty(); word = nextWord(cursor)) {
        if (!playUciMove(word)) {
            std::printf("info string illegal move %.*s; the moves from it on are ignored\n",
                        static_cast<int>(word.size()), word.data());
            return;
        }
    }
}

// -- the dispatch -------------------------------------------------------------------------------------------

}  // namespace

bool looksLikeUciMove(std::string_view word) {
    if (word.size() != 4 && word.size() != 5) return false;
    const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
    if (!isFile(word[0]) || !isRank(word[1]) || !isFile(word[2]) || !isRank(word[3])) return false;
    return word.size() == 4 || std::strchr("qrbnQRBN", word[4]) != nullptr;
}

bool uciMoveInList(std::string_view word, Move& move) {
    if (!looksLikeUciMove(word)) return false;
    char text[8] = {};
    word.copy(text, word.size());
    if (!textToMove(text, move)) return false;
    return isPromotionKind(move.kind) == (word.size() == 5);  // a letter only on a promotion
}

bool executeUciLine(const std::string& line) {
    const char* cursor = line.c_str();
    const std::string_view word = nextWord(cursor);
    if (word.empty()) return true;
    if (word == "uci") sendIdentity();
    else if (word == "isready") std::printf("readyok\n");
    else if (word == "setoption") commandSetoption(cursor);
    else if (word == "ucinewgame") {
        readFen(StartFen);
        startRootList();
        resetSearchTables();
    } else if (word == "position") commandPosition(cursor);
    else if (word == "go") return uciGo(cursor, engineSettings.ownBook);
    else if (word == "eval") printEvalTrace();
    else if (word == "quit") return false;
    // Nothing to stop or to switch outside a search; debug output and registration are not offered.
    else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register") return true;
    else std::printf("info string unknown command '%.*s'\n", static_cast<int>(word.size()), word.data());
    return true;
}

void readInputDuringSearch(bool wait) {
    std::string line;
    for (;;) {
        const LineResult got = nextLine(line, wait);
        if (got == LineResult::None) return;
        if (got == LineResult::Ended) {
            uciControl.inputEnded = true;
            // nobody is left to say stop or ponderhit
            if (uciControl.infinite || uciControl.pondering) uciControl.stop = true;
            return;
        }
        const char* cursor = line.c_str();
        const std::string_view word = nextWord(cursor);
        if (word == "isready") {
            std::printf("readyok\n");
            std::fflush(stdout);
        } else if (word == "stop") {
            uciControl.stop = true;
            return;
        } else if (word == "quit") {
            uciControl.stop = uciControl.quit = true;
            return;
        } else if (word == "ponderhit") {
            // The expected reply was played: the search is the engine's own from now, on its budget.
            if (uciControl.pondering) {
                uciControl.pondering = false;
                ponderHit(uciControl.ponderBudget);
                if (wait) return;  // a ponder search that had finished answers at once
            }
        } else if (word.empty() || word == "debug") {
            // nothing to do while searching
        } else if (deferredLines.size() < MaxDeferredLines) {
            deferredLines.push_back(line);  // a command for after the search, in the order it came
        } else {
            std::printf("info string too many commands during the search; '%.*s' ignored\n",
                        static_cast<int>(word.size()), word.data());
        }
        if (wait) return;
    }
}

void runUci(bool identityRequested) {
    if (startupLineOpen) {  // a GUI must read "id name" as a line of its own
        std::fputs("\n", stdout);
        startupLineOpen = false;
    }
    ignoreInterrupt();
    startProtocolLog();
    setupPosition(StartFen);
    rememberStartPersonality();
    if (identityRequested) sendIdentity();

    std::string line;
    for (;;) {
        std::fflush(stdout);
        if (!deferredLines.empty()) {
            line = std::move(deferredLines.front());
            deferredLines.pop_front();
        } else if (nextLine(line, true) != LineResult::Line) {
            return;  // end of input ends the session like quit
        }
        if (!executeUciLine(line)) return;
    }
}
