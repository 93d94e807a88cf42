// SPDX-License-Identifier: GPL-3.0-or-later
// board: the one position, its tables and keys, the attack map, make/unmake, FEN and notation.
// Owns `position` and the key tables. Between calls, lists, attacks, key and material agree with the squares.
#pragma once

#include <array>
#include <cstdint>

#include "board/move.h"

// -- codes and records --------------------------------------------------------------------------------------

constexpr int White = 0;
constexpr int Black = 1;
constexpr int NoColour = 2;

constexpr int King = 0;
constexpr int Queen = 1;
constexpr int Rook = 2;
constexpr int Bishop = 3;
constexpr int Knight = 4;
constexpr int Pawn = 5;
constexpr int Empty = 6;

// 0x88 squares: row 0 is rank 8, so a8 = 0 and h1 = 119; n is on the board iff (n & 0x88) == 0.
constexpr int NoSquare = 136;

constexpr int UndoCapacity = 640;
// Plies the search may stack above the game: it stops at ply 62, and the root is ply 1.
constexpr int SearchReserve = 64;
// Game moves kept on the undo stack; older ones are dropped so a search always has room above the game.
constexpr int MaxGameRecords = UndoCapacity - SearchReserve - 1;

constexpr int FenBufferSize = 96;   // writeFen needs at most 82 bytes
constexpr int MoveTextSize = 16;    // moveToText, shortMoveText, coordinateText

struct BoardSquare {
    std::int32_t colour;
    std::int32_t piece;
    std::int32_t slot;  // 0..15 in the piece list of its colour; 16 on an empty square
};

constexpr BoardSquare EmptySquare = {NoColour, Empty, 16};

struct UndoRecord {
    Move move;             // a null move sets only move.to = NoSquare
    BoardSquare captured;  // EmptySquare when nothing was captured
    std::int32_t fifty;
    std::uint64_t hashKey;
    std::uint32_t affected;  // pieces whose attacks the move's map update recomputed, attack-map bit layout;
                             // written when that update runs (see attackMap())
    std::int32_t castling;
    std::int32_t epSquare;
    std::int32_t balance;  // mover's material minus the other side's, before the move
};
static_assert(sizeof(UndoRecord) == 48, "twelve 4-byte words");

// One colour's castling on one wing, fixed when the position is set up (the rook's origin is the file its
// right names; in standard chess always the corner). The squares never change during a game, so they
// also name the rook of a castling move whose right is gone.
struct CastleRoute {
    std::uint8_t kingFrom;
    std::uint8_t kingTo;    // c or g file
    std::uint8_t rookFrom;
    std::uint8_t rookTo;    // d or f file
    std::uint8_t pathFirst;  // the squares the king stands on, passes or reaches, lowest first: none attacked
    std::uint8_t pathLast;
    // A square beyond the rook whose enemy rook or queen would see the king's destination once the rook has
    // left (the queen side's rook on the b-file has a1 or a8 behind it), else NoSquare.
    std::uint8_t guard;
    std::uint64_t mustBeEmpty;  // squareBit set: the squares both pieces cross or reach, but their own
};

// How the castling field of a FEN names the rights; the writer answers in the form the reader met.
enum CastleNotation : std::uint8_t {
    CastleLettersKQ = 0,   // KQkq: standard chess, and Chess960's X-FEN (a file letter for an inner rook)
    CastleLettersFiles = 1,  // Chess960's Shredder form: the rooks' files, HAha
};

struct Position {
    BoardSquare board[128];
    std::int32_t pieceList[2][16];  // square per colour and slot; NoSquare = slot empty; slot 0 is the king
    std::uint32_t attacks[128];     // bit s: White's slot s attacks the square; bit 16 + s: Black's slot s
    std::int32_t side;
    std::int32_t xside;
    std::int32_t castling;  // 1 K, 2 Q, 4 k, 8 q rights; 16, 32, 64, 128 has-castled marks
    std::int32_t epSquare;  // square jumped over by the last double push, 0 = none
    std::int32_t fifty;
    std::int32_t fiftyLimit;
    std::uint64_t hashKey;
    std::int32_t material[2];
    std::int32_t pieceWeight[2];
    std::int32_t ply;
    // Castling rights a move from or to each square clears; the has-castled marks pass unchanged.
    std::uint8_t castleMask[128];
    CastleRoute castleRoutes[2][2];  // [colour][0 king side, 1 queen side]
    bool chess960;                   // the variant: set by setChess960, kept by every set-up
    std::uint8_t castleNotation;     // CastleNotation of the FEN read last
    UndoRecord undoStack[UndoCapacity];  // records 1 .. undoCount - 1, oldest first
    std::int32_t undoCount;
    // Derived from the board and kept with it, for speed: the occupied squares (squareBit) for ray scans,
    // the queens, rooks and bishops in the attack map's bit layout, and each piece type's pieces (indexed
    // by piece code, kings included) in that layout.
    std::uint64_t occupied;
    std::uint32_t sliders;
    std::uint32_t pieceSets[7];
    // Names the contents of `attacks`: every change of the map gives it a new number, so a saved copy
    // that carries the same number holds the same map (make saves the map only when no copy does).
    std::uint64_t attacksStamp;
    // Set while `attacks` still holds the map from before the top move (a capture, quiet move or pawn
    // push): make leaves that move's update to the first reader. See attackMap().
    bool attacksPending;
};

constexpr std::array<int, 7> pieceValue = {0, 975, 500, 325, 325, 100, 0};
constexpr std::array<int, 7> phaseWeight = {0, 12, 5, 3, 3, 0, 0};

constexpr std::array<int, 4> diagonalDirs = {-17, -15, 17, 15};
constexpr std::array<int, 4> straightDirs = {-1, -16, 1, 16};
constexpr std::array<int, 8> knightJumps = {-18, -33, -31, -14, 18, 33, 31, 14};
constexpr std::array<int, 8> kingSteps = {-17, -15, 17, 15, -1, -16, 1, 16};  // diagonals, then straights

// Attack-map bits of the enemies of a colour.
constexpr std::array<std::uint32_t, 2> enemyBits = {0xFFFF0000u, 0x0000FFFFu};

// Rights bit of a colour and wing (0 king side, 1 queen side): 1 K, 2 Q, 4 k, 8 q.
constexpr int castleRight(int colour, int wing) { return 1 << (2 * colour + wing); }

constexpr std::uint32_t pieceBit(int colour, int slot) { return 1u << (slot + 16 * colour); }

constexpr bool onBoard(int square) { return (square & 0x88) == 0; }
// Bit of an on-board square in a 64-bit square set: a8 = bit 0, h1 = bit 63.
constexpr std::uint64_t squareBit(int square) { return 1ull << ((square >> 4) * 8 + (square & 7)); }
constexpr char fileLetter(int square) { return static_cast<char>('a' + (square & 7)); }
constexpr char rankDigit(int square) { return static_cast<char>('8' - (square >> 4)); }

// A table indexed by the difference of two 0x88 squares, -128..127.
struct DifferenceTable {
    std::array<int, 256> values;
    int operator[](int difference) const { return values[difference + 128]; }
};

// -- state owned here ---------------------------------------------------------------------------------------

extern constinit thread_local Position position;  // each search thread has its own

// Fixed key material, also read by the opening book: it must never change.
extern const std::array<std::uint64_t, 1024> randomTable;

extern std::uint64_t pieceKeys[2][6][128];
extern std::uint64_t castleKeys[16];
extern std::uint64_t epKeys[128];
extern DifferenceTable squareRelation;  // 1 same line, 2 knight's jump, 0 otherwise
extern DifferenceTable squareDistance;  // king distance
// [piece][colour][square]. This table and the king-safety curve are built from the evaluation's parameters
// in force (eval/params.h), which owns them: the move ordering reads the same values the evaluation adds.
using PieceSquareTable = std::array<std::array<std::array<int, 128>, 2>, 6>;
extern PieceSquareTable pieceSquare;
extern std::array<int, 256> scaleCurve;

// -- operations ---------------------------------------------------------------------------------------------

// Tables and keys.
void initTables();
std::uint64_t nextRandom64();
std::uint64_t computeHashKey();

// Queries.
bool inCheck();  // the side to move's king is attacked
inline bool isWhitePawn(const BoardSquare& square) { return square.piece == Pawn && square.colour == White; }
inline bool isBlackPawn(const BoardSquare& square) { return square.piece == Pawn && square.colour == Black; }
// Rebuilds lists, key, material and (unless told not to) the attack map from scratch and compares them
// with the kept state. Leaves the position as it was.
bool positionIsConsistent(bool withAttacks = true);

// Attack map. Many moves are taken back before anything looks at the map (perft's leaves, captures the
// quiescence search prunes at once), so make leaves the update of a plain move to the first reader.
// Outside make and unmake the map is read through attackMap(), which brings it up to date first;
// inCheck() answers without doing so.
void completeAttacks();
inline const std::uint32_t* attackMap() {
    if (position.attacksPending) completeAttacks();
    return position.attacks;
}
void addPieceAttacks(int piece, int square, int colour, std::uint32_t bit);
void removePieceAttacks(int piece, int square, int colour, std::uint32_t bit);
void addAttacks(std::uint32_t pieces);
void removeAttacks(std::uint32_t pieces);
void rebuildAttacks();

// Moves. makeMove: false when the mover's own king would be attacked; nothing changed then.
bool makeMove(const Move& move);
void unmakeMove();
void makeNullMove();
void unmakeNullMove();

// Driver operations on the game position.
// Complements the key when the side really changes, drops an en-passant square and starts a new game
// history (nothing to take back); refused, with a message, when the side that would no longer be to move
// stands in check.
bool setSideToMove(int colour);
// Search threads: a helper starts from a copy of the engine's position, taken on the engine's thread.
struct PositionCopy {
    Position position;
    std::uint64_t attackStamps;  // the stamps the copy's thread has handed out
};
void copyPosition(PositionCopy& copy);
// This thread's position becomes the copy; the attack maps it saved for unmake count as stale.
void adoptPosition(const PositionCopy& copy);
void mirrorPosition();           // colours exchanged, then rebuilt through FEN; the caller builds the list
// The variant, standard chess (the default) or Chess960: castling with the king and rooks on any files, and
// castling written as the king taking its own rook in coordinates. A change sets the position up again
// from its own FEN under the new rules (in standard chess, rights off the e-file king and corner rooks
// go), with ply 1 and a fresh history: the caller builds the list. Helper threads copy the mode with the
// position.
void setChess960(bool on);
void trimGameHistory();          // drops the oldest game records beyond MaxGameRecords

// FEN. parseFen: false (with a message, old position kept) for text that is no position. A set-up leaves
// ply 1 and a fresh history, and no move list: the caller builds it (movegen's startRootList).
bool parseFen(const char* text);
const char* readFen(const char* text);  // the same without the message: nullptr, or why it is no position
void writeFen(char* text);  // FenBufferSize bytes

// Text (what needs the move list, algebraic text and typed moves, is movegen's). MoveTextSize bytes.
void displayBoard();
void shortMoveText(const Move& move, char* text);
// e2e4, a7a8q: what the engine tells a GUI. Castling is the king's move (e1g1) in standard chess and the
// king taking its own rook (e1h1, b1a1) in Chess960, as UCI GUIs expect.
void coordinateText(const Move& move, char* text);
void printHistory();

// The origin of the rook a castling move takes along (the mover's colour is the rank the king leaves).
inline int castlingRookFrom(const Move& move) {
    const int colour = (move.from >> 4) == 7 ? White : Black;
    return position.castleRoutes[colour][move.kind == CastleKingSide ? 0 : 1].rookFrom;
}

// History tests.
bool isRepetition();
bool isThreefold();
bool isPawnToSeventh();
bool isRecapture();
