// SPDX-License-Identifier: GPL-3.0-or-later
// movegen: the move stack with one list per ply, the pseudo-legal generators with their ordering scores,
// the legality filter used in check, the static exchange evaluation, and the move text that needs the list
// (algebraic and standard notation, typed moves). Owns the move stack, the per-ply hash-move and killer
// slots and the history table; the search fills the slots and the table.
#pragma once

#include <array>
#include <cstdint>

#include "board/move.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int MaxListPly = 64;      // per-ply slots; the search never goes beyond ply 62
constexpr int MaxPlyMoves = 320;    // more than any position's pseudo-legal moves
constexpr int MoveStackSize = MaxListPly * MaxPlyMoves;

// -- state owned here ---------------------------------------------------------------------------------------

// The move lists of every ply in one stack: ply p's moves run from end[p - 1] to end[p] (end[0] = 0).
struct MoveLists {
    std::array<Move, MoveStackSize> moves;
    int end[128];
};
// What the move generator's scoring reads, per ply and per side.
struct OrderingTables {
    std::array<Move, MaxListPly> hashMove;  // tried first; EmptyMove when none
    std::array<Move, MaxListPly> killer1;
    std::array<Move, MaxListPly> killer2;
    std::uint32_t history[2][128][128];  // [side to move][from][to]
    int historyShift[2];
};
extern constinit thread_local MoveLists moveLists;
extern constinit thread_local OrderingTables ordering;

// -- operations ---------------------------------------------------------------------------------------------

void resetMoveStack();  // the list of ply 1 starts at the bottom again
// The root's list after a set-up or a move at the board: ply 1, the stack from its bottom and the list of
// ply 1 generated, which typed moves, move text and the search start from.
void startRootList();
void beginMoveList();
void addMove(int from, int to, int kind, int baseScore);

// The list of the current ply: [listBegin(), listEnd()).
int listBegin();
int listEnd();

void generateMoves();  // every pseudo-legal move of the side to move
// The same moves in the same order, every score 0: for perft, which tries them all and orders nothing.
void generateMovesUnscored();
void gencap();         // captures, queen promotions, en passant and castling

// Regenerate one piece's moves (full generator), as isPseudoLegal needs.
void generatePieceMoves(int square);

bool mayResolveCheck(const Move& move);  // cheap pre-test: could this move end the check?
int filterLegal();                       // in check: keeps the legal moves of the current list, returns how many
bool isPseudoLegal(const Move& move);    // overwrites the current list with the piece's moves
bool hasLegalMove();                     // the side to move has one; overwrites the current list

// Material the side to move wins (negative: loses) by the capture `move` of the current position and the
// best sequence of recaptures on its square, each side free to stop; pieceValue units, kings never captured.
// A quiet move counts as a capture of nothing, castling as 0. A king's move onto an attacked square scores
// as losing more than all the material on the board.
int staticExchange(const Move& move);
// The same test as staticExchange(move) >= threshold, allowed to stop early.
bool exchangeAtLeast(const Move& move, int threshold);

// Move text looked up in the current list. MoveTextSize bytes.
// Algebraic, castling as O-O and O-O-O; false, with an empty text, when not listed.
bool moveToText(const Move& move, char* text);
void printMove(const Move& move);               // a blank, then moveToText's text
// Standard algebraic notation (PGN, EPD): castling O-O and O-O-O, disambiguation among the legal moves of
// the current list, and with `checkMark` a + or # after a checking or mating move. False, with an empty
// text, for a move that is not a legal move of the list.
bool standardMoveText(const Move& move, char* text, bool checkMark);
// Coordinate text looked up in the current list (castling as coordinateText writes it in the mode in force),
// or O-O and O-O-O (also with zeros), as xboard sends castling in Chess960.
bool textToMove(const char* text, Move& move);
