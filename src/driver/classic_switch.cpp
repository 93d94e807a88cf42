// driver/classic_switch: the one switch between the selective search (the default) and the classic
// full-width search the engine started with, under one name in every protocol: the console's `classic`,
// xboard's `option Classic=1` and UCI's `setoption name Classic` all come here.
#include <cctype>
#include <cstdio>
#include <string_view>

#include "driver/driver_internal.h"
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

bool isClassicOptionName(std::string_view name) { return equalsIgnoringCase(trimmed(name), "Classic"); }

// Setting is silent, so a dialogue that switches only gains its input line; the plain word reports.
bool commandClassic(InterpreterState&, const char* arguments) {
    const std::string_view value = trimmed(arguments);
    bool classic = false;
    if (value.empty()) std::printf("classic %s\n", classicSearchInForce() ? "on" : "off");
    else if (readSwitch(value, classic)) setClassicSearch(classic);
    else std::fputs("enter classic on or off\n", stdout);
    return true;
}

// "option NAME=VALUE", as xboard sends the engine's own options from its settings dialog. A name the engine
// never announced, or a value it cannot read, is answered like any line the interpreter does not know.
bool commandOption(InterpreterState&, const char* arguments) {
    const std::string_view text = arguments;
    const std::size_t equals = text.find('=');
    bool classic = false;
    if (equals != std::string_view::npos && isClassicOptionName(text.substr(0, equals)) &&
        readSwitch(text.substr(equals + 1), classic)) {
        setClassicSearch(classic);
        return true;
    }
    std::fputs(UnknownCommandText, stdout);
    return true;
}
