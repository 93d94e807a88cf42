// SPDX-License-Identifier: GPL-3.0-or-later
// The one position: the consistency check, and the driver's direct operations on the game position
// (side to move, mirroring, dropping old game records).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_test_helpers.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override { startForTests(); }
};

struct Spoiler {
    const char* name;
    std::function<void(Position&)> spoil;
    bool seenWithoutAttacks;  // found even when the attack map is not rebuilt
};

TEST_F(PositionTest, ConsistencyCheckFindsEverySpoiledField) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    const Spoiler spoilers[] = {
        {"slot of a square", [](Position& p) { p.board[sq("e5")].slot = 3; }, true},
        {"piece of a square", [](Position& p) { p.board[sq("e5")].piece = Bishop; }, true},
        {"colour of a square", [](Position& p) { p.board[sq("e5")].colour = Black; }, true},
        {"square emptied, still listed", [](Position& p) { p.board[sq("e5")] = EmptySquare; }, true},
        {"piece list entry", [](Position& p) { p.pieceList[White][15] = sq("a3"); }, true},
        {"piece list slot emptied", [](Position& p) { p.pieceList[Black][1] = NoSquare; }, true},
        {"king out of slot 0",
         [](Position& p) {
             std::swap(p.pieceList[White][0], p.pieceList[White][15]);
             std::swap(p.board[sq("e1")].slot, p.board[sq("e5")].slot);
         },
         true},
        {"off-board square", [](Position& p) { p.board[sq("e5") + 8] = {White, Pawn, 16}; }, true},
        {"off-board attack word", [](Position& p) { p.attacks[sq("h4") + 1] = 1; }, true},
        {"attack bit", [](Position& p) { p.attacks[sq("d4")] ^= pieceBit(Black, 0); }, false},
        {"attack bit removed", [](Position& p) { p.attacks[sq("f3")] ^= pieceBit(White, 0); }, false},
        {"side", [](Position& p) { p.side = NoColour; }, true},
        {"xside", [](Position& p) { p.xside = p.side; }, true},
        {"key", [](Position& p) { p.hashKey ^= 1; }, true},
        {"castling", [](Position& p) { p.castling ^= 4; }, true},
        {"en-passant square", [](Position& p) { p.epSquare = sq("c3"); }, true},
        {"material", [](Position& p) { p.material[White] += 100; }, true},
        {"weight", [](Position& p) { p.pieceWeight[Black] -= 3; }, true},
        {"occupied", [](Position& p) { p.occupied ^= squareBit(sq("d4")); }, true},
        {"sliders", [](Position& p) { p.sliders ^= pieceBit(White, p.board[sq("e5")].slot); }, true},
        {"sliders missing one", [](Position& p) { p.sliders ^= pieceBit(Black, p.board[sq("a8")].slot); }, true},
        {"piece set of the wrong type",
         [](Position& p) {
             // The bishop on d2 listed as a knight.
             const std::uint32_t bit = pieceBit(White, p.board[sq("d2")].slot);
             p.pieceSets[Bishop] ^= bit;
             p.pieceSets[Knight] ^= bit;
         },
         true},
        {"undo count", [](Position& p) { p.undoCount = UndoCapacity; }, true},
    };
    for (const Spoiler& s : spoilers) {
        SCOPED_TRACE(s.name);
        setPosition(fen);
        ASSERT_TRUE(positionIsConsistent());
        s.spoil(position);
        const Position spoiled = position;
        EXPECT_FALSE(positionIsConsistent());
        EXPECT_EQ(positionIsConsistent(false), !s.seenWithoutAttacks);
        // The check only looks: it repairs nothing.
        EXPECT_EQ(positionDifference(spoiled, position), "");
    }
}

TEST_F(PositionTest, SettingTheSideToMoveKeepsTheKeyTrue) {
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    const Position white = position;
    setSideToMove(White);
    EXPECT_EQ(positionDifference(white, position), "");

    setSideToMove(Black);
    EXPECT_EQ(position.side, Black);
    EXPECT_EQ(position.xside, White);
    EXPECT_EQ(position.hashKey, ~white.hashKey);
    EXPECT_EQ(position.hashKey, computeHashKey());
    EXPECT_TRUE(positionIsConsistent());
    setSideToMove(White);
    EXPECT_EQ(positionDifference(white, position), "");

    // An en-passant square belongs to the side that was to move; it goes with the change.
    setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const std::uint64_t withSquare = position.hashKey;
    setSideToMove(Black);
    EXPECT_EQ(position.epSquare, 0);
    EXPECT_EQ(position.hashKey, computeHashKey());
    EXPECT_TRUE(positionIsConsistent());
    const std::uint64_t changed = position.hashKey;
    setPosition("4k3/8/8/3pP3/8/8/8/4K3 b - -");
    EXPECT_EQ(position.hashKey, changed);
    EXPECT_NE(changed, ~withSquare);
}

struct MirrorCase {
    const char* fen;
    const char* mirrored;
};

TEST_F(PositionTest, MirroringExchangesTheColours) {
    const MirrorCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
         "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "r3k2r/8/8/8/8/8/8/R3K2R b Qk -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Q -", "r3k2r/8/8/8/8/8/8/R3K2R w q -"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
         "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq f3"},
        {"4k3/8/8/8/Pp6/8/8/4K3 b - a3", "4k3/8/8/pP6/8/8/8/4K3 w - a6"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "8/4p1p1/8/1r3P1K/kp5R/3P4/2P5/8 b - -"},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        std::string output = captureStdout([] { mirrorPosition(); });
        EXPECT_EQ(output, "");
        EXPECT_EQ(currentFen(), c.mirrored);
        EXPECT_TRUE(positionIsConsistent());
        EXPECT_EQ(position.undoCount, 1);
        output = captureStdout([] { mirrorPosition(); });
        EXPECT_EQ(output, "");
        EXPECT_EQ(currentFen(), c.fen);
    }
}

TEST_F(PositionTest, MirroringAfterMovesRestartsTheHistory) {
    ASSERT_TRUE(playGameMoves("e2e4 e7e5 g1f3 b8c6"));
    mirrorPosition();
    EXPECT_EQ(currentFen(), "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/2N5/PPPP1PPP/R1BQKBNR b KQkq -");
    EXPECT_EQ(position.undoCount, 1);
    EXPECT_EQ(position.ply, 1);
    EXPECT_TRUE(positionIsConsistent());
    EXPECT_TRUE(playGameMove("f8c5"));
}

// The driver's white and black commands may leave the side not to move in check; a flip then must not
// leave a board that its piece lists, key and attack map no longer describe.
TEST_F(PositionTest, TheSideInCheckCannotBeLeftNotToMove) {
    // White is in check; handing the move to Black would let Black take the king.
    setPosition("4k3/8/8/8/8/8/8/r3K3 w - -");
    const Position before = position;
    bool changed = true;
    const std::string output = captureStdout([&] { changed = setSideToMove(Black); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(output, "illegal position: the side not to move is in check\n");
    EXPECT_EQ(positionDifference(before, position), "");

    // The position stays sound, so flipping it works as for any other.
    EXPECT_EQ(captureStdout([] { mirrorPosition(); }), "");
    EXPECT_EQ(currentFen(), "R3k3/8/8/8/8/8/8/4K3 b - -");
    EXPECT_TRUE(positionIsConsistent());
}

TEST_F(PositionTest, AMirrorTheSetUpRefusesLeavesThePositionAsItWas) {
    // Only reachable by writing the side to move past setSideToMove: White to move while Black's king
    // stands in check from the rook.
    setPosition("4k3/8/8/8/8/8/8/4R2K b - -");
    position.side = White;
    position.xside = Black;
    position.hashKey = ~position.hashKey;
    const Position before = position;
    const std::string output = captureStdout([] { mirrorPosition(); });
    EXPECT_EQ(output, "illegal position: the side not to move is in check\n");
    EXPECT_EQ(positionDifference(before, position), "");
    EXPECT_TRUE(positionIsConsistent());
}

const char* const KnightShuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};

void playGameMoveTrimmed(const char* text) {
    ASSERT_TRUE(playGameMove(text)) << text;
    trimGameHistory();
}

TEST_F(PositionTest, TrimmingLeavesAShortGameAlone) {
    for (int i = 0; i < 40; ++i) playGameMoveTrimmed(KnightShuffle[i % 4]);
    const Position before = position;
    trimGameHistory();
    EXPECT_EQ(positionDifference(before, position), "");
    EXPECT_EQ(position.undoCount, 41);
}

TEST_F(PositionTest, TrimmingKeepsTheNewestRecords) {
    const char* const* shuffle = KnightShuffle;
    std::vector<std::uint64_t> keys;  // key before every game move
    const int plies = MaxGameRecords + 25;
    for (int i = 0; i < plies; ++i) {
        keys.push_back(position.hashKey);
        playGameMoveTrimmed(shuffle[i % 4]);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(position.undoCount, MaxGameRecords + 1);
    for (int i = 1; i < position.undoCount; ++i) {
        const UndoRecord& record = position.undoStack[i];
        const int move = plies - MaxGameRecords + i - 1;  // game move this record belongs to
        EXPECT_EQ(record.hashKey, keys[move]) << "record " << i;
        EXPECT_EQ(record.fifty, move) << "record " << i;
        EXPECT_EQ(record.move.from, sq(shuffle[move % 4])) << "record " << i;
    }
    EXPECT_TRUE(positionIsConsistent());
}

// Taking game moves back (the driver's undo) after old records were dropped gives back each earlier
// position exactly, attack map included.
TEST_F(PositionTest, TakingBackMovesAfterTrimmingRestoresEachPosition) {
    const char* const* shuffle = KnightShuffle;
    std::vector<Position> before;
    const int plies = MaxGameRecords + 7;
    for (int i = 0; i < plies; ++i) {
        before.push_back(position);
        playGameMoveTrimmed(shuffle[i % 4]);
        if (HasFatalFailure()) return;
    }
    for (int back = 0; back < 12; ++back) {
        SCOPED_TRACE("take-back " + std::to_string(back + 1));
        unmakeMove();
        position.ply = 1;
        generateMoves();
        ASSERT_TRUE(positionIsConsistent());
        // Records below the trimmed bottom differ by design; compare the position itself.
        Position expected = before[plies - 1 - back];
        expected.undoCount = position.undoCount;
        for (int i = 1; i < position.undoCount; ++i) expected.undoStack[i] = position.undoStack[i];
        ASSERT_EQ(positionDifference(expected, position), "");
    }
}

}  // namespace
