// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the board tests: square names, moves looked up in the generated list, a field-by-field
// comparison of two positions, and an attack map built square by square, independently of the engine's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "movegen/movegen.h"

// "e4" -> 0x88 square.
inline int sq(const char* name) { return (name[0] - 'a') + 16 * ('8' - name[1]); }

inline std::string squareName(int square) {
    if (!onBoard(square)) return "off-board(" + std::to_string(square) + ")";
    return {fileLetter(square), rankDigit(square)};
}

inline std::string currentFen() {
    char text[FenBufferSize];
    writeFen(text);
    return text;
}

// The generated move of the current position with these coordinates ("e7e8n": the promotion to a knight).
// Regenerates the list of the current ply. A promotion needs its letter.
inline bool findMove(const char* text, Move& found) {
    generateMoves();
    const int from = sq(text);
    const int to = sq(text + 2);
    for (int i = listBegin(); i < listEnd(); ++i) {
        const Move& move = moveLists.moves[i];
        if (move.from != from || move.to != to) continue;
        if (isPromotionKind(move.kind)) {
            const char letter = text[4];
            if (letter == '\0' || "?qrbn"[promotedPiece(move.kind)] != letter) continue;
        }
        found = move;
        return true;
    }
    return false;
}

// Plays a move as the driver does with a game move: made, ply back to 1, the root list regenerated.
inline bool playGameMove(const char* text) {
    Move move{};
    if (!findMove(text, move) || !makeMove(move)) return false;
    position.ply = 1;
    generateMoves();
    return true;
}

// Plays blank-separated moves as game moves; false at the first one that is not listed or is refused.
inline bool playGameMoves(const std::string& moves) {
    std::size_t at = 0;
    while (at < moves.size()) {
        const std::size_t end = moves.find(' ', at);
        const std::string word = moves.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!word.empty() && !playGameMove(word.c_str())) return false;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return true;
}

inline std::string describeMove(const Move& move) {
    return squareName(move.from) + squareName(move.to) + "/" + std::to_string(move.kind);
}

// The first field in which two positions differ, or "" when they agree everywhere. Undo records count
// from 1 up to the first position's undoCount - 1; the words above it are scratch.
inline std::string positionDifference(const Position& a, const Position& b) {
    const auto at = [](const char* field, int index) { return std::string(field) + "[" + std::to_string(index) + "]"; };
    for (int s = 0; s < 128; ++s) {
        const BoardSquare& x = a.board[s];
        const BoardSquare& y = b.board[s];
        if (x.colour != y.colour || x.piece != y.piece || x.slot != y.slot) return at("board", s);
    }
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 16; ++s)
            if (a.pieceList[c][s] != b.pieceList[c][s]) return at(c == White ? "pieceList[white]" : "pieceList[black]", s);
    for (int s = 0; s < 128; ++s)
        if (a.attacks[s] != b.attacks[s]) return at("attacks", s);
    if (a.attacksPending != b.attacksPending) return "attacksPending";
    if (a.side != b.side) return "side";
    if (a.xside != b.xside) return "xside";
    if (a.castling != b.castling) return "castling";
    if (a.epSquare != b.epSquare) return "epSquare";
    if (a.fifty != b.fifty) return "fifty";
    if (a.fiftyLimit != b.fiftyLimit) return "fiftyLimit";
    if (a.hashKey != b.hashKey) return "hashKey";
    for (int c = 0; c < 2; ++c) {
        if (a.material[c] != b.material[c]) return at("material", c);
        if (a.pieceWeight[c] != b.pieceWeight[c]) return at("pieceWeight", c);
    }
    if (a.ply != b.ply) return "ply";
    if (a.undoCount != b.undoCount) return "undoCount";
    if (a.occupied != b.occupied) return "occupied";
    if (a.sliders != b.sliders) return "sliders";
    for (int piece = 0; piece < 7; ++piece)
        if (a.pieceSets[piece] != b.pieceSets[piece]) return at("pieceSets", piece);
    for (int i = 1; i < a.undoCount && i < UndoCapacity; ++i) {
        const UndoRecord& x = a.undoStack[i];
        const UndoRecord& y = b.undoStack[i];
        if (x.move.from != y.move.from || x.move.to != y.move.to || x.move.kind != y.move.kind ||
            x.move.score != y.move.score)
            return at("undoStack.move", i);
        if (x.captured.colour != y.captured.colour || x.captured.piece != y.captured.piece ||
            x.captured.slot != y.captured.slot)
            return at("undoStack.captured", i);
        if (x.fifty != y.fifty) return at("undoStack.fifty", i);
        if (x.hashKey != y.hashKey) return at("undoStack.hashKey", i);
        if (x.affected != y.affected) return at("undoStack.affected", i);
        if (x.castling != y.castling) return at("undoStack.castling", i);
        if (x.epSquare != y.epSquare) return at("undoStack.epSquare", i);
        if (x.balance != y.balance) return at("undoStack.balance", i);
    }
    return "";
}

// The attack map of the current board worked out square by square from the rules: each piece marks the
// squares it could capture on, rays stop at the first occupied square, pawns mark their forward diagonals.
inline void referenceAttackMap(std::uint32_t map[128]) {
    static constexpr int diagonal[4] = {-17, -15, 15, 17};
    static constexpr int straight[4] = {-16, -1, 1, 16};
    static constexpr int jumps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
    for (int s = 0; s < 128; ++s) map[s] = 0;
    const auto mark = [&](int target, std::uint32_t bit) {
        if ((target & 0x88) == 0) map[target] |= bit;
    };
    const auto slide = [&](int from, const int (&steps)[4], std::uint32_t bit) {
        for (int step : steps) {
            for (int t = from + step; (t & 0x88) == 0; t += step) {
                map[t] |= bit;
                if (position.board[t].piece != Empty) break;
            }
        }
    };
    for (int s = 0; s < 128; ++s) {
        if (s & 0x88) continue;
        const BoardSquare& record = position.board[s];
        if (record.piece == Empty) continue;
        const std::uint32_t bit = 1u << (record.slot + 16 * record.colour);
        switch (record.piece) {
        case King:
            for (int step : diagonal) mark(s + step, bit);
            for (int step : straight) mark(s + step, bit);
            break;
        case Queen:
            slide(s, diagonal, bit);
            slide(s, straight, bit);
            break;
        case Rook: slide(s, straight, bit); break;
        case Bishop: slide(s, diagonal, bit); break;
        case Knight:
            for (int jump : jumps) mark(s + jump, bit);
            break;
        case Pawn:
            mark(s + (record.colour == White ? -17 : 15), bit);
            mark(s + (record.colour == White ? -15 : 17), bit);
            break;
        default: break;
        }
    }
}

// "" when the kept attack map equals the reference map, else the first square that differs.
inline std::string attackMapDifference() {
    std::uint32_t expected[128];
    referenceAttackMap(expected);
    const std::uint32_t* attacks = attackMap();
    for (int s = 0; s < 128; ++s) {
        if (attacks[s] != expected[s]) {
            char text[96];
            std::snprintf(text, sizeof text, "attacks[%s] = %08x, expected %08x", squareName(s).c_str(),
                          attacks[s], expected[s]);
            return text;
        }
    }
    return "";
}

// The squares whose attack word holds this bit, as names in board order ("b3 d3").
inline std::string squaresAttackedBy(std::uint32_t bit) {
    std::string names;
    for (int s = 0; s < 128; ++s) {
        if ((s & 0x88) || (attackMap()[s] & bit) == 0) continue;
        if (!names.empty()) names += ' ';
        names += squareName(s);
    }
    return names;
}
