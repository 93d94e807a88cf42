// SPDX-License-Identifier: GPL-3.0-or-later
// driver/session_log: where the session's log goes. The console writes log.txt in its working directory; a
// session under a protocol writes none unless asked (the command line's --log, the option Log File), so a
// GUI that starts the engine in some directory finds nothing left behind there. A plain start decides at
// the first command: `uci` or `xboard` as the first line leave no file either.
#include <fstream>
#include <string>
#include <string_view>

#include "driver/driver_internal.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

constexpr const char* ConsoleLogName = "log.txt";

struct SessionLog {
    std::string path;       // the file open now; empty: none
    bool asked = false;     // the command line or the option chose it: it stays under every protocol
    bool decided = false;   // the console's default no longer applies: a protocol, or a choice, came first
};
SessionLog sessionLog;

// Replaces the log; the old one stays when the new file cannot be opened.
bool switchLog(const std::string& path, std::string& error) {
    if (path == sessionLog.path) return true;  // the same file goes on, not started afresh
    if (path.empty()) {
        logFile.close();
        sessionLog.path.clear();
        return true;
    }
    std::ofstream next(path, std::ios::out | std::ios::trunc);
    if (!next.is_open()) {
        error = "cannot open log file '" + path + "'; the log is unchanged";
        return false;
    }
    logFile.close();
    logFile = std::move(next);
    sessionLog.path = path;
    return true;
}

}  // namespace

bool chooseLog(std::string_view path, std::string& error) {
    std::string chosen(trimmed(path));
    if (chosen == "<empty>") chosen.clear();
    if (!switchLog(chosen, error)) return false;
    sessionLog.asked = sessionLog.decided = true;
    return true;
}

void startConsoleLog() {
    if (sessionLog.decided) return;
    sessionLog.decided = true;
    std::string ignored;  // a console that cannot write its log plays on without one, as it always has
    switchLog(ConsoleLogName, ignored);
}

void startProtocolLog() {
    sessionLog.decided = true;
    if (sessionLog.asked) return;
    std::string ignored;
    switchLog("", ignored);
}

const std::string& logPath() { return sessionLog.path; }

void closeLog() {
    logFile.close();
    sessionLog = {};
}
