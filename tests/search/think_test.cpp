// SPDX-License-Identifier: GPL-3.0-or-later
// think: the iteration lines and their windows, the reasons to stop, the principal variation with its check
// and mate marks, the statistics, the log record, and the test suites' expected moves.
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/platform.h"
#include "search/params.h"
#include "search_test_helpers.h"

namespace {

using namespace search_test;

class ThinkTest : public SearchTest {};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST_F(ThinkTest, OneLinePerIterationWithTheVariation) {
    const Thought thought = thinkToDepth(4);
    const std::vector<std::string> printed = lines(thought.output);
    ASSERT_EQ(printed.size(), 4u);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(printed[i]);
        ThinkingLine parts;
        ASSERT_TRUE(parseThinkingLine(printed[i], parts));
        EXPECT_EQ(parts.depth, static_cast<int>(i) + 1);
        EXPECT_EQ(parts.rest[0], ' ');  // the variation's moves, each after a blank
    }
    EXPECT_EQ(rootState.iteration, 4);  // the index after the last completed iteration
    EXPECT_TRUE(isLegalHere(thought.move));
}

TEST_F(ThinkTest, TheVariationMarksChecksAndMates) {
    setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    const std::vector<std::string> printed = lines(thinkToDepth(1).output);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].substr(printed[0].size() - 5), " Ra8#");

    setPosition("r3k3/8/8/1N6/8/8/4P3/4K3 w - -");  // the knight forks king and rook
    const std::string check = thinkToDepth(4).output;
    EXPECT_NE(check.find(" Nc7+ "), std::string::npos) << check;
}

TEST_F(ThinkTest, ASingleLegalMoveOrAMateEndsTheSearchEarly) {
    setPosition("7k/8/8/8/8/8/1q6/K7 w - -");  // Kxb2 is the one move
    Thought thought = thinkToDepth(20);
    EXPECT_EQ(lines(thought.output).size(), 1u);
    EXPECT_EQ(coordinates(thought.move), "a1b2");

    setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    thought = thinkToDepth(30);
    EXPECT_EQ(lines(thought.output).size(), 3u);  // from the third iteration on, a mate this near ends it
    EXPECT_EQ(thought.move.score, MateScore - 2);
}

// Whatever the table says, a position with a legal move gets one. Here it holds the worst scores there are:
// the root mated, and its one move mated at once. The window around the stored score must stay inside the
// score range, and a move valued at -Infinity is still the iteration's move (a game was once lost to a
// search that returned none).
TEST_F(ThinkTest, StoredMateScoresAtTheRootStillGiveItsOnlyMove) {
    setPosition("8/6q1/5k1K/8/8/8/8/8 w - -");  // Kh5 is the one move; Qg5 mates after it
    ttStore(20, -Infinity, ExactBound, listedMove("h6h5"));
    ASSERT_TRUE(makeMove(listedMove("h6h5")));
    ttStore(20, Infinity, ExactBound, EmptyMove);
    unmakeMove();
    generateMoves();
    const Thought thought = thinkToDepth(3);
    EXPECT_EQ(coordinates(thought.move), "h6h5") << thought.output;
}

// A stored score far from the truth sets a narrow window the first iteration falls out of; the iteration
// is repeated with the window opened on that side.
TEST_F(ThinkTest, AspirationFailuresAreReportedAndRepeated) {
    const Move e2e4 = listedMove("e2e4");
    for (int stored : {500, -500}) {
        SCOPED_TRACE(stored);
        setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        ttStore(10, stored, ExactBound, e2e4);
        const std::vector<std::string> printed = lines(thinkToDepth(2).output);
        ASSERT_GE(printed.size(), 3u);
        ThinkingLine parts;
        ASSERT_TRUE(parseThinkingLine(printed[0], parts)) << printed[0];
        EXPECT_EQ(parts.depth, 1);
        if (stored > 0) {
            EXPECT_EQ(parts.rest, " <->");
        } else {
            EXPECT_TRUE(matchesPattern(parts.rest, " ~ <+>")) << printed[0];
        }
        ASSERT_TRUE(parseThinkingLine(printed[1], parts)) << printed[1];
        EXPECT_EQ(parts.depth, 1);  // the same iteration again
    }
}

TEST_F(ThinkTest, ExpectedMovesAreWholeMovesInStandardNotation) {
    const struct {
        const char* fen;
        const char* move;
        const char* expected;
        bool matches;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e4", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "Nf3 e4", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e3", "e4", false},
        // A pawn push is not the queen's move to the same square, nor a capture there.
        {"4k3/8/8/8/8/8/4P3/4KQ2 w - -", "e2e4", "Qe4", false},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2e4", "exd4", false},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O", true},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", "0-0+", true},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", "Kg1", false},
        {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", "O-O-O", true},
        // Two knights reach d2, but the one on f3 is pinned: standard notation needs no disambiguation.
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - -", "b1d2", "Nd2", true},
        {"4k3/8/8/8/8/5N2/8/1N1K4 w - -", "b1d2", "Nbd2", true},
        {"4k3/8/8/8/8/5N2/8/1N1K4 w - -", "b1d2", "Nd2", false},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", "Ra8#", true},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", "Ra8!?", true},
        {"1r5k/P7/8/8/8/8/8/K7 w - -", "a7b8q", "axb8=Q", true},
        {"1r5k/P7/8/8/8/8/8/K7 w - -", "a7b8q", "axb8Q+", true},
        {"1r5k/P7/8/8/8/8/8/K7 w - -", "a7b8n", "axb8=Q", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move + " / " + c.expected);
        setPosition(c.fen);
        const Move move = listedMove(c.move);
        ASSERT_NE(move.to, NoSquare);
        EXPECT_EQ(isExpectedMove(move, c.expected), c.matches);
    }
}

// With the expected move found in three iterations in a row the search ends, whatever its depth limit.
TEST_F(ThinkTest, ThreeIterationsOnTheExpectedMoveEndTheSearch) {
    setPosition("1r5k/P7/8/8/8/8/8/K7 w - -");
    const Thought thought = thinkToDepth(40, "axb8=Q");
    EXPECT_EQ(coordinates(thought.move), "a7b8q");
    int completed = 0;  // lines of iterations inside their window; a fail-high line repeats an iteration
    for (const std::string& line : lines(thought.output))
        if (!matchesPattern(line.substr(line.size() < 4 ? 0 : line.size() - 4), " <+>")) ++completed;
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(rootState.iteration, 3);
}

}  // namespace

namespace {

struct ReportedLine {
    int score;
    Move first;
};
std::vector<ReportedLine> reportedLines;

void collectLine(int, int score, std::int64_t, const Move* moves, int) { reportedLines.push_back({score, moves[0]}); }

// A line of several is searched, not read back from the table: an exact entry an earlier search left for
// the position after a root move (here a planted one, deep and wildly wrong) would otherwise stand as that
// line's score at every depth, with the line cut short after it.
TEST_F(ThinkTest, SeveralLinesTakeNoExactScoreFromTheTable) {
    useClassicSearch(false);
    setPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    const Move move = listedMove("f1b5");
    ASSERT_TRUE(makeMove(move));
    ttStore(40, -777, ExactBound, EmptyMove);
    unmakeMove();
    startRootList();
    reportedLines.clear();
    SearchRequest request;
    request.depth = 3;
    request.lines = 3;
    request.hooks.lineReport = collectLine;
    captureStdout([&] { think(request); });
    ASSERT_EQ(reportedLines.size(), 9u);
    for (const ReportedLine& line : reportedLines) {
        if (sameMove(line.first, move)) {
            EXPECT_NE(line.score, 777);
        }
    }
    useClassicSearch(true);
}

}  // namespace
