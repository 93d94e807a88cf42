// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the move text self-play writes, shared by its unit and dialogue tests: moves numbered from 1,
// each move followed by a blank, four full moves to a line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// What is wrong with `moves`, or "" when nothing is; `halfMoves` receives the number of moves.
inline std::string movetextFault(const std::string& moves, int& halfMoves) {
    halfMoves = 0;
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = moves.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(moves.substr(begin, end - begin));
    lines.push_back(moves.substr(begin));  // after the last line end: the unfinished line
    int token = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        if (!line.empty() && line.back() != ' ') return "a move without its blank: " + line;
        std::istringstream words(line);
        int onLine = 0;
        for (std::string word; words >> word; ++token, ++onLine) {
            if (token % 3 == 0) {
                if (word != std::to_string(token / 3 + 1) + ".") return "move number " + word + " out of turn";
            } else {
                const bool castling = word.rfind("O-O", 0) == 0;
                if (word.find_first_not_of("abcdefghKQRBNx12345678O=+#-") != std::string::npos ||
                    (word.find_first_of("abcdefgh") == std::string::npos && !castling))
                    return "not a move: " + word;
                halfMoves += 1;
            }
        }
        const bool last = l + 1 == lines.size();
        if (!last && onLine != 12) return "a line of other than four full moves: " + line;
        if (last && onLine >= 12) return "a last line of four full moves or more: " + line;
    }
    return "";
}
