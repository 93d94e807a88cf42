// The move stack: one list per search ply laid end to end, and addMove, through which every generated move
// enters a list with its ordering score.
#include "board/board.h"
#include "movegen/movegen.h"

template <std::size_t N>
static constexpr std::array<Move, N> emptyMoves() {
    std::array<Move, N> moves{};
    moves.fill(EmptyMove);
    return moves;
}

constinit std::array<Move, MoveStackSize> moveStack = emptyMoves<MoveStackSize>();
int moveListEnd[128];
constinit std::array<Move, MaxListPly> hashMove = emptyMoves<MaxListPly>();
constinit std::array<Move, MaxListPly> killer1 = emptyMoves<MaxListPly>();
constinit std::array<Move, MaxListPly> killer2 = emptyMoves<MaxListPly>();
std::uint32_t history[2][128][128];
int historyShift[2];

void resetMoveStack() { moveListEnd[0] = 0; }

void beginMoveList() {
    const int ply = position.ply;
    moveListEnd[ply] = moveListEnd[ply - 1];
}

int listBegin() { return moveListEnd[position.ply - 1]; }

int listEnd() { return moveListEnd[position.ply]; }

void addMove(int from, int to, int kind, int baseScore) {
    const int ply = position.ply;
    const int side = position.side;
    const Move move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                       static_cast<std::uint8_t>(kind), 0};
    int score;
    if (sameMove(move, hashMove[ply])) {
        score = 1000000;
    } else if (sameMove(move, killer1[ply])) {
        score = 145;
    } else if (sameMove(move, killer2[ply])) {
        score = 140;
    } else if (kind > CapturePromoteQueen) {
        const int piece = position.board[from].piece;
        score = baseScore + static_cast<int>(history[side][from][to] >> historyShift[side]) +
                pieceSquare[piece][side][to] - pieceSquare[piece][side][from];
    } else {
        score = baseScore;
    }
    Move& slot = moveStack[moveListEnd[ply]++];
    slot = move;
    slot.score = score;
}
