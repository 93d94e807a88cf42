// SPDX-License-Identifier: GPL-3.0-or-later
// The book compiler: opening lines played through makeMove, their positions keyed as the engine keys them.
#include "book_compiler.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <sstream>

#include "board/board.h"
#include "movegen/movegen.h"

namespace {

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Where the reader stands, for messages.
struct Place {
    int line;
    std::string word;
};

std::string at(const Place& place, const std::string& what) {
    return "line " + std::to_string(place.line) + ", move '" + place.word + "': " + what;
}

// A word of the file split into its move and weight; false for a malformed weight.
bool splitWord(const std::string& word, std::string& move, int& weight) {
    move = word;
    weight = -1;
    if (const std::size_t slash = word.find('/'); slash != std::string::npos) {
        const std::string digits = word.substr(slash + 1);
        if (digits.size() != 1 || digits[0] < '0' || digits[0] > '4') return false;
        weight = digits[0] - '0';
        move = word.substr(0, slash);
    }
    const std::size_t dot = move.find_last_of('.');  // a move number glued to the move: 12.Nf3, 12...Nf6
    if (dot != std::string::npos) move = move.substr(dot + 1);
    while (!move.empty() && std::string("+#!?").find(move.back()) != std::string::npos) move.pop_back();
    return true;
}

bool isMoveNumber(const std::string& word) {
    const std::size_t digits = word.find_first_not_of("0123456789");
    return digits != 0 && digits != std::string::npos && word.find_first_not_of('.', digits) == std::string::npos;
}

// The legal move of the current position written `san`, found by writing every legal move as the engine does.
bool findMove(const std::string& san, Move& found) {
    position.ply = 1;
    generateMoves();
    for (int i = listBegin(); i < listEnd(); ++i) {
        char text[MoveTextSize];
        if (standardMoveText(moveLists.moves[i], text, false) && san == text) {
            found = moveLists.moves[i];
            return true;
        }
    }
    return false;
}

std::uint16_t moveCode(const Move& move) {
    const int fromFile = move.from & 7;
    const int fromRank = 7 - (move.from >> 4);
    const int toFile = move.to & 7;
    const int toRank = 7 - (move.to >> 4);
    // Our Queen 1 .. Knight 4 become the book's 5 .. 2.
    const int promotion = isPromotionKind(move.kind) ? 6 - promotedPiece(move.kind) : 0;
    return static_cast<std::uint16_t>(fromFile | fromRank << 3 | toFile << 6 | toRank << 9 | promotion << 12);
}

std::string tooFewPieces() { return "fewer than " + std::to_string(BookMinPieces) + " pieces on the board"; }

int pieceCount(const BookBoard& board) {
    const auto occupied = [](std::uint8_t code) { return code != 0; };
    return static_cast<int>(std::count_if(board.begin(), board.begin() + 64, occupied));
}

std::string currentFen() {
    char text[FenBufferSize];
    writeFen(text);
    std::string fen = text;
    return fen.substr(0, fen.find_last_of(' '));  // the en-passant square is no part of a book position
}

class Compiler {
public:
    bool playLine(int lineNumber, const std::vector<std::string>& words, std::string& error) {
        parseFen(StartPosition);
        Place place = {lineNumber, ""};
        for (std::size_t w = 0; w < words.size(); ++w) {
            place.word = words[w];
            if (isMoveNumber(place.word)) continue;
            if (place.word == "stop") {
                if (w + 1 != words.size()) return fail(error, at(place, "\"stop\" must end the line"));
                return stopHere(place, error);
            }
            std::string san;
            int weight = -1;
            if (!splitWord(place.word, san, weight))
                return fail(error, at(place, "the weight must be one digit 0..4"));
            Move move;
            if (!findMove(san, move)) return fail(error, at(place, "not a legal move in " + currentFen()));
            CompiledPosition& here = entry(place, error);
            if (!error.empty()) return false;
            if (pieceCount(here.board) < BookMinPieces)
                return fail(error, at(place, tooFewPieces()));
            if (here.stopLine != 0)
                return fail(error, at(place, "the book ends here on line " + std::to_string(here.stopLine)));
            if (!addMove(here, moveCode(move), weight, place, error)) return false;
            if (!makeMove(move)) return fail(error, at(place, "the board refused the move"));
        }
        return true;
    }

    // Sorted by key, every move weighed and ordered.
    void finish(std::vector<CompiledPosition>& positions) {
        positions.clear();
        for (auto& [key, compiled] : byKey) {
            for (CompiledMove& move : compiled.moves) {
                if (move.weight < 0) move.weight = DefaultBookWeight;
            }
            std::stable_sort(compiled.moves.begin(), compiled.moves.end(),
                             [](const CompiledMove& a, const CompiledMove& b) { return a.weight > b.weight; });
            positions.push_back(compiled);
        }
    }

private:
    std::map<std::uint64_t, CompiledPosition> byKey;

    static bool fail(std::string& error, const std::string& message) {
        error = message;
        return false;
    }

    // The record of the current position, new or found; sets `error` on a key shared by another board.
    CompiledPosition& entry(const Place& place, std::string& error) {
        const BookBoard board = bookBoardOfPosition();
        const std::uint64_t key = bookKey(board);
        auto [it, added] = byKey.try_emplace(key, CompiledPosition{key, board, currentFen(), {}, 0});
        if (!added && it->second.board != board)
            error = at(place, "two positions share the key of " + it->second.fen);
        return it->second;
    }

    bool addMove(CompiledPosition& here, std::uint16_t code, int weight, const Place& place, std::string& error) {
        for (CompiledMove& known : here.moves) {
            if (known.code != code) continue;
            if (weight < 0) return true;
            if (known.weight >= 0 && known.weight != weight)
                return fail(error, at(place, "weight " + std::to_string(weight) + " against " +
                                                 std::to_string(known.weight) + " on line " +
                                                 std::to_string(known.weightLine)));
            known.weight = weight;
            known.weightLine = place.line;
            return true;
        }
        if (here.moves.size() == BookMoveSlots)
            return fail(error, at(place, "a seventh move for " + here.fen));
        here.moves.push_back({code, weight, place.line, place.line});
        return true;
    }

    bool stopHere(const Place& place, std::string& error) {
        CompiledPosition& here = entry(place, error);
        if (!error.empty()) return false;
        if (pieceCount(here.board) < BookMinPieces)
            return fail(error, at(place, tooFewPieces()));
        if (!here.moves.empty())
            return fail(error,
                        at(place, "line " + std::to_string(here.moves.front().firstLine) + " goes on from here"));
        here.stopLine = place.line;
        return true;
    }
};

}  // namespace

bool compileBookLines(const std::string& lines, std::vector<CompiledPosition>& positions, std::string& error) {
    error.clear();
    Compiler compiler;
    std::istringstream input(lines);
    std::string text;
    for (int lineNumber = 1; std::getline(input, text); ++lineNumber) {
        std::istringstream line(text);
        std::vector<std::string> words;
        for (std::string word; line >> word;) {
            if (word[0] == '#') break;  // a comment runs to the end of the line
            words.push_back(word);
        }
        if (words.empty()) continue;
        if (!compiler.playLine(lineNumber, words, error)) return false;
    }
    compiler.finish(positions);
    return true;
}

bool checkBookShape(const std::vector<CompiledPosition>& positions, std::string& error) {
    const auto withoutMoves = std::count_if(positions.begin(), positions.end(),
                                            [](const CompiledPosition& p) { return p.moves.empty(); });
    if (positions.size() == BookPositions && withoutMoves == 3) return true;
    error = "the lines give " + std::to_string(positions.size()) + " positions, " + std::to_string(withoutMoves) +
            " of them without moves; the book holds " + std::to_string(BookPositions) + ", 3 without moves";
    return false;
}

std::string bookDataSource(const std::vector<CompiledPosition>& positions) {
    std::string out;
    char text[160];
    out += "// SPDX-License-Identifier: GPL-3.0-or-later\n"
           "// Generated by tools/make_book from tools/book_lines.txt: edit the lines and run it again, never\n"
           "// this file.\n"
           "// Each record: the key's low and high halves, reserved bytes, six weights, six move codes.\n"
           "#include \"book/book.h\"\n\n"
           "const BookTable bookTable = {\n";
    std::snprintf(text, sizeof text, "    {%zu, {}, %d, {}},\n    {\n", positions.size(), BookMinPieces);
    out += text;
    for (const CompiledPosition& record : positions) {
        out += "        // " + record.fen + "\n";
        std::snprintf(text, sizeof text, "        {0x%08" PRIX32 "u, 0x%08" PRIX32 "u, {}, {",
                      static_cast<std::uint32_t>(record.key), static_cast<std::uint32_t>(record.key >> 32));
        out += text;
        for (int i = 0; i < BookMoveSlots; ++i) {
            const int weight = i < static_cast<int>(record.moves.size()) ? record.moves[i].weight : 0;
            if (i != 0) out += ", ";
            out += std::to_string(weight);
        }
        out += "}, {";
        for (int i = 0; i < BookMoveSlots; ++i) {
            const int code = i < static_cast<int>(record.moves.size()) ? record.moves[i].code : 0;
            if (i != 0) out += ", ";
            out += std::to_string(code);
        }
        out += "}},\n";
    }
    out += "    },\n};\n";
    return out;
}
