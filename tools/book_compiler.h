// SPDX-License-Identifier: GPL-3.0-or-later
// The book compiler: plays the opening lines of tools/book_lines.txt through the engine's own move generator
// and writes the position records of src/book/book_data.cpp. Used by tools/make_book and by the test that
// keeps the committed table in step with the lines.
//
// The lines file: one opening line per text line, in standard algebraic notation from the start position;
// move numbers (12. or 12...) and the marks + # ! ? are optional, '#' followed by a blank starts a comment.
// A move may carry its weight after a slash (Nf3/2); a move given without one anywhere in the file weighs
// DefaultBookWeight. A line whose last word is "stop" leaves the book there: the position after its last
// move gets a record without moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book.h"

constexpr int DefaultBookWeight = 3;
constexpr int BookMinPieces = 25;  // the probe refuses fewer, so the book holds no such position

struct CompiledMove {
    std::uint16_t code;
    int weight;      // 0..4; -1 while no line has given one
    int firstLine;   // for messages: where the move first appears
    int weightLine;  // ... and where its weight was given
};

struct CompiledPosition {
    std::uint64_t key;
    BookBoard board;
    std::string fen;  // placement, side and castling, as first reached
    std::vector<CompiledMove> moves;  // in order of first appearance until finished, then by weight
    int stopLine;     // nonzero: a line ends the book here
};

// Plays every line; the positions come out sorted by key, their moves ordered by weight (first appearance
// among equals) and defaulted. False with a message naming the line and the move at the first fault.
bool compileBookLines(const std::string& lines, std::vector<CompiledPosition>& positions, std::string& error);

// The shape the engine's header announces: BookPositions records, exactly three of them without moves.
bool checkBookShape(const std::vector<CompiledPosition>& positions, std::string& error);

// The text of src/book/book_data.cpp.
std::string bookDataSource(const std::vector<CompiledPosition>& positions);
