// SPDX-License-Identifier: GPL-3.0-or-later
// driver/options: the table of the engine's options and what each one sets.
#include "driver/options.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "movegen/movegen.h"
#include "eval/eval.h"
#include "eval/params.h"
#include "eval/personality.h"
#include "eval/tuned.h"
#include "hash/hash.h"
#include "platform/text.h"
#include "search/params.h"
#include "search/search.h"

namespace {

// What a PersonalityFile is laid over: the personality the session started with.
Personality startPersonality = defaultPersonality;
bool startPersonalityTaken = false;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string boolText(bool on) { return on ? "true" : "false"; }

// A whole number from `min` to `max`, the whole text; false for anything else.
bool readWholeNumber(std::string_view text, int min, int max, int& number) {
    const std::string copy(text);
    const char* cursor = copy.c_str();
    return readNumber(cursor, number) && *cursor == '\0' && number >= min && number <= max;
}

// -- the rows' functions ------------------------------------------------------------------------------------

// The main table's size in megabytes, at least the option's minimum.
std::string hashValue() {
    const std::uint64_t bytes = (std::uint64_t{tt.mask} + 1) * sizeof(TtEntry);
    const std::uint64_t megabytes = bytes >> 20;
    return std::to_string(megabytes < 1 ? 1 : megabytes);
}

bool setHash(std::string_view text, std::string& message) {
    int megabytes = 0;
    if (!readWholeNumber(text, 1, MaxHashMegabytes, megabytes)) {
        message = "Hash takes a size from 1 to " + std::to_string(MaxHashMegabytes) + " MB, not " + quoted(text);
        return false;
    }
    message = sizeMainTable(megabytes);
    return true;
}

// A count option's value: a whole number from 1 to `most`.
bool readCount(const char* name, std::string_view text, int most, int& count, std::string& error) {
    int number = 0;
    if (readWholeNumber(text, 1, most, number)) {
        count = number;
        return true;
    }
    error = std::string(name) + " takes a number from 1 to " + std::to_string(most) + ", not " + quoted(text);
    return false;
}

std::string threadsValue() { return std::to_string(engineSettings.threads); }
bool setThreads(std::string_view text, std::string& error) {
    return readCount("Threads", text, MaxSearchThreads, engineSettings.threads, error);
}

std::string multiPvValue() { return std::to_string(engineSettings.lines); }
bool setMultiPv(std::string_view text, std::string& error) {
    return readCount("MultiPV", text, MaxLines, engineSettings.lines, error);
}

// A check option's value: true/false as UCI sends it, 1/0 as xboard does, on/off as a person types.
bool readCheck(const char* name, std::string_view text, bool& on, std::string& error) {
    bool value = on;
    if (readSwitch(text, value)) {
        on = value;
        return true;
    }
    error = std::string(name) + " takes true or false, not " + quoted(trimmed(text));
    return false;
}

// The GUI decides when to send `go ponder`; the option only tells the engine it may be asked to.
bool ponderAllowed = false;
std::string ponderValue() { return "false"; }
bool setPonder(std::string_view text, std::string& error) { return readCheck("Ponder", text, ponderAllowed, error); }

std::string ownBookValue() { return boolText(engineSettings.ownBook); }
bool setOwnBook(std::string_view text, std::string& error) {
    return readCheck("OwnBook", text, engineSettings.ownBook, error);
}

std::string personalityFileValue() { return "<empty>"; }

// The file is laid over the personality the session started with, so choosing another file forgets the
// last one. Its table masks are not applied: Hash sizes the main table.
bool setPersonalityFile(std::string_view text, std::string& error) {
    const std::string path(trimmed(text));
    const bool none = path.empty() || path == "<empty>";
    if (!none && !std::ifstream(path).is_open()) {
        error = "cannot open personality file " + quoted(path) + "; personality unchanged";
        return false;
    }
    if (!startPersonalityTaken) rememberStartPersonality();
    personality = startPersonality;
    useClassicEvaluation(classicSearchInForce());  // the weights of the engine in force, not the other's
    if (!none) loadPersonality(path.c_str());
    personality.mainHashMask = startPersonality.mainHashMask;
    personality.pawnHashMask = startPersonality.pawnHashMask;
    resetSearchTables();  // scores of the old weights must not survive in the tables
    return true;
}

std::string classicValue() { return boolText(classicSearchInForce()); }
bool setClassic(std::string_view text, std::string& error) {
    bool classic = false;
    if (!readCheck("Classic", text, classic, error)) return false;
    setClassicSearch(classic);
    return true;
}

// Chess960: castling is read and written as the king taking its own rook; the book is off.
std::string chess960Value() { return boolText(position.chess960); }
bool setChess960Option(std::string_view text, std::string& error) {
    bool on = position.chess960;
    if (!readCheck("UCI_Chess960", text, on, error)) return false;
    setChess960(on);
    startRootList();
    return true;
}

// The evaluation network: UseNNUE switches it on (the classic engine never uses it), EvalFile loads another
// network file or, empty or <default>, the compiled-in one. Scores of the other evaluation must not survive
// in the tables.
std::string useNnueValue() { return boolText(networkEnabled()); }
bool setUseNnue(std::string_view text, std::string& error) {
    bool on = networkEnabled();
    if (!readCheck("UseNNUE", text, on, error)) return false;
    if (on != networkEnabled()) {
        setNetworkEnabled(on);
        resetSearchTables();
    }
    return true;
}

std::string evalFile = "<default>";
std::string evalFileValue() { return evalFile; }
bool setEvalFile(std::string_view text, std::string& error) {
    const std::string path(trimmed(text));
    if (path.empty() || path == "<default>") {
        useDefaultNetwork();
        evalFile = "<default>";
    } else {
        std::string why;
        if (!loadNetworkFile(path.c_str(), why)) {
            error = "EvalFile " + quoted(path) + ": " + why + "; the network in force stays";
            return false;
        }
        evalFile = path;
    }
    resetSearchTables();
    return true;
}

constexpr int MaxMoveOverhead = 5000;

std::string moveOverheadValue() { return std::to_string(engineSettings.moveOverhead); }
bool setMoveOverhead(std::string_view text, std::string& error) {
    int milliseconds = 0;
    if (!readWholeNumber(trimmed(text), 0, MaxMoveOverhead, milliseconds)) {
        error = "Move Overhead takes milliseconds from 0 to " + std::to_string(MaxMoveOverhead) + ", not " +
                quoted(trimmed(text));
        return false;
    }
    engineSettings.moveOverhead = milliseconds;
    return true;
}

std::string showWdlValue() { return boolText(engineSettings.showWdl); }
bool setShowWdl(std::string_view text, std::string& error) {
    return readCheck("UCI_ShowWDL", text, engineSettings.showWdl, error);
}

// A button has no value; whatever text comes with it is no part of the press.
std::string noValue() { return ""; }
bool clearHash(std::string_view, std::string&) {
    resetSearchTables();
    return true;
}

// "" and "<empty>" stand for no log.
std::string logFileValue() { return logPath().empty() ? "<empty>" : logPath(); }
bool setLogFile(std::string_view text, std::string& error) { return chooseLog(text, error); }

constexpr OptionRow rows[] = {
    {"Hash", OptionType::Spin, 1, MaxHashMegabytes, ListedUci, hashValue, setHash},
    {"Threads", OptionType::Spin, 1, MaxSearchThreads, ListedUci, threadsValue, setThreads},
    {"Ponder", OptionType::Check, 0, 0, ListedUci, ponderValue, setPonder},
    {"MultiPV", OptionType::Spin, 1, MaxLines, ListedUci, multiPvValue, setMultiPv},
    {"OwnBook", OptionType::Check, 0, 0, ListedUci, ownBookValue, setOwnBook},
    {"PersonalityFile", OptionType::String, 0, 0, ListedUci, personalityFileValue, setPersonalityFile},
    {"Classic", OptionType::Check, 0, 0, ListedBoth, classicValue, setClassic},
    {"UCI_Chess960", OptionType::Check, 0, 0, ListedUci, chess960Value, setChess960Option},
    {"UseNNUE", OptionType::Check, 0, 0, ListedBoth, useNnueValue, setUseNnue},
    {"EvalFile", OptionType::String, 0, 0, ListedBoth, evalFileValue, setEvalFile},
    {"Move Overhead", OptionType::Spin, 0, MaxMoveOverhead, ListedBoth, moveOverheadValue, setMoveOverhead},
    {"Clear Hash", OptionType::Button, 0, 0, ListedBoth, noValue, clearHash},
    {"Log File", OptionType::String, 0, 0, ListedBoth, logFileValue, setLogFile},
    {"UCI_ShowWDL", OptionType::Check, 0, 0, ListedUci, showWdlValue, setShowWdl},
    {"UCI_LimitStrength", OptionType::Check, 0, 0, ListedBoth, limitStrengthValue, setLimitStrength},
    {"UCI_Elo", OptionType::Spin, StrengthMinElo, StrengthMaxElo, ListedBoth, strengthEloValue, setStrengthElo},
};

// -- the search's parameters as hidden spin options ---------------------------------------------------------

// The search's tuning parameters are accepted by name but not listed: a tuner or a test harness knows them
// (README), and a GUI's option dialog stays short. One row is made up for the name asked for.
OptionRow parameterRow;
const SearchParamInfo* parameter = nullptr;

std::string parameterValue() { return std::to_string(searchParams.*parameter->field); }

// Values are clamped to the parameter's range, so a tuner's step past it does no harm.
bool setParameter(std::string_view text, std::string& error) {
    const std::string copy(trimmed(text));
    char* end = nullptr;
    const long number = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || number < -1000000 || number > 1000000) {
        error = std::string(parameter->name) + " takes a whole number, not " + quoted(text);
        return false;
    }
    setSearchParam(parameter->name, static_cast<int>(number));
    return true;
}

const OptionRow* parameterOption(std::string_view name) {
    for (const SearchParamInfo& info : searchParamTable()) {
        if (!equalsIgnoringCase(name, info.name)) continue;
        parameter = &info;
        parameterRow = {info.name, OptionType::Spin, info.min, info.max, Hidden, parameterValue, setParameter};
        return &parameterRow;
    }
    return nullptr;
}

const char* uciTypeName(OptionType type) {
    switch (type) {
    case OptionType::Check: return "check";
    case OptionType::Spin: return "spin";
    case OptionType::String: return "string";
    case OptionType::Button: return "button";
    }
    return "string";
}

}  // namespace

std::string sizeMainTable(int megabytes) {
    // Entries of 16 bytes, lowered to a power of two: the table's size is a mask 2^k - 1.
    const std::uint64_t entries = std::uint64_t{static_cast<std::uint32_t>(megabytes)} << 16;
    std::uint64_t size = 1;
    while (size * 2 <= entries) size *= 2;
    const auto wanted = static_cast<std::uint32_t>(size - 1);
    if (wanted == tt.mask) return "";
    if (ttResizeWithin(wanted) == wanted) return "";
    return "not enough memory for a table of " + std::to_string(megabytes) + " MB; Hash is " + hashValue() + " MB";
}

void rememberStartPersonality() {
    startPersonality = personality;
    startPersonalityTaken = true;
}

const OptionRow* findOption(std::string_view name) {
    name = trimmed(name);
    for (const OptionRow& row : rows)
        if (equalsIgnoringCase(name, row.name)) return &row;
    return parameterOption(name);
}

void printUciOptions() {
    for (const OptionRow& row : rows) {
        if ((row.listing & ListedUci) == 0) continue;
        std::printf("option name %s type %s", row.name, uciTypeName(row.type));
        if (row.type != OptionType::Button) std::printf(" default %s", row.value().c_str());
        if (row.type == OptionType::Spin) std::printf(" min %d max %d", row.min, row.max);
        std::printf("\n");
    }
}

// xboard's forms: "NAME -check 0|1", "NAME -spin VALUE MIN MAX", "NAME -string TEXT", "NAME -button".
void printXboardOptions() {
    for (const OptionRow& row : rows) {
        if ((row.listing & ListedXboard) == 0) continue;
        std::printf("feature option=\"%s -%s", row.name, uciTypeName(row.type));
        if (row.type == OptionType::Check) std::printf(" %d", row.value() == "true" ? 1 : 0);
        else if (row.type == OptionType::Spin) std::printf(" %s %d %d", row.value().c_str(), row.min, row.max);
        else if (row.type == OptionType::String) std::printf(" %s", row.value().c_str());
        std::printf("\"\n");
    }
}

bool setOption(std::string_view name, std::string_view value, std::string& message) {
    const OptionRow* row = findOption(name);
    if (row == nullptr) {
        message = "unknown option " + quoted(name);
        return false;
    }
    return row->set(value, message);
}
