// SPDX-License-Identifier: GPL-3.0-or-later
// driver/classic_switch: the one switch between the selective search (the default) and the classic
// full-width search the engine started with, under one name in every protocol: the console's `classic`,
// xboard's `option Classic=1` and UCI's `setoption name Classic` all come here.
#include <cctype>
#include <cstdio>
#include <string_view>

#include "driver/driver_internal.h"
#include "driver/options.h"
#include "platform/text.h"
#include "search/params.h"
#include "search/search.h"


bool readSwitch(std::string_view word, bool& on) {
    word = trimmed(word);
    if (equalsIgnoringCase(word, "on") || equalsIgnoringCase(word, "1") || equalsIgnoringCase(word, "true")) {
        on = true;
        return true;
    }
    if (equalsIgnoringCase(word, "off") || equalsIgnoringCase(word, "0") || equalsIgnoringCase(word, "false")) {
        on = false;
        return true;
    }
    return false;
}

void setClassicSearch(bool classic) {
    if (classic == classicSearchInForce()) return;
    useClassicSearch(classic);
    // Entries and history of the other search would steer this one: the classic search must give the
    // same moves and node counts whenever it is switched on.
    resetSearchTables();
}


// Setting is silent, so a dialogue that switches only gains its input line; the plain word reports.
bool commandClassic(InterpreterState&, const char* arguments) {
    const std::string_view value = trimmed(arguments);
    bool classic = false;
    if (value.empty()) std::printf("classic %s\n", classicSearchInForce() ? "on" : "off");
    else if (readSwitch(value, classic)) setClassicSearch(classic);
    else std::fputs("enter classic on or off\n", stdout);
    return true;
}

// "option NAME=VALUE", as xboard sends the options it was offered from its settings dialog (a button:
// "option NAME"), and as the console takes them. A name the engine never offered there is answered like any
// line the interpreter does not know; a value the option does not take gets the protocol's error line
// with the reason, and changes nothing.
bool commandOption(InterpreterState& state, const char* arguments) {
    const std::string_view text = trimmed(arguments);
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const OptionRow* found = findOption(name);
    const OptionRow* row = found != nullptr && (found->listing & ListedXboard) != 0 ? found : nullptr;
    const bool button = row != nullptr && row->type == OptionType::Button;
    if (row == nullptr || (equals == std::string_view::npos && !button)) {
        std::fputs(UnknownCommandText, stdout);
        return true;
    }
    std::string message;
    if (!row->set(equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1), message))
        std::printf("Error (%s): option %.*s\n", message.c_str(), static_cast<int>(text.size()), text.data());
    else if (!message.empty())
        printNote(state, message);
    return true;
}

void printNote(const InterpreterState& state, const std::string& note) {
    // xboard shows a telluser line to its user; the console user reads the plain text.
    std::printf("%s%s\n", state.xboard ? "telluser " : "", note.c_str());
}
