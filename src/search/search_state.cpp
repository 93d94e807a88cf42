// The search's globals: the principal-variation table, the stop flag and deadline, the root window, the
// statistics and the thinking-output switch; and the set-up of a position with the search's tables reset.
#include "search/search.h"

#include "board/board.h"
#include "hash/hash.h"
#include "movegen/movegen.h"
#include "platform/platform.h"

// Every entry of the variation table starts empty.
static constexpr std::array<std::array<Move, 64>, 64> emptyPvTable() {
    std::array<std::array<Move, 64>, 64> table{};
    for (auto& row : table) row.fill(EmptyMove);
    return table;
}

constinit thread_local std::array<std::array<Move, 64>, 64> pvTable = emptyPvTable();
constinit thread_local int pvLength[64] = {};

constinit thread_local bool stopSearch = false;
std::int64_t deadline = 0;
constinit thread_local int rootAlpha = -Infinity;
constinit thread_local int rootBeta = Infinity;
bool pollConsole = true;
std::uint64_t nodeLimit = 0;
constinit thread_local std::uint64_t pollMask = 8191;
IterationReport iterationReport = nullptr;
InputPoll inputPoll = keyWaiting;
bool silentWhenStopped = false;
int linesWanted = 1;
LineReport lineReport = nullptr;

constinit thread_local std::uint64_t nodes = 0;
constinit thread_local std::uint64_t qnodes = 0;
constinit thread_local std::uint64_t failHighCount = 0;
constinit thread_local std::uint64_t failHighFirstCount = 0;
constinit thread_local int checkExtensions = 0, pawn7Extensions = 0, mateThreatExtensions = 0, oneReplyExtensions = 0,
    recaptureExtensions = 0, goodExtensions = 0, nullCutoffs = 0;
constinit thread_local int selDepth = 0, futilityCuts = 0;
constinit thread_local int rootMoveNumber = 0, rootMoveCount = 0;
bool wantRootMoveText = false;
constinit thread_local char rootMoveText[MoveTextSize] = "";
int delayCount = 0, zgCount = 0;

int sayMode = 0;
int bestScore = 0;
constinit thread_local int iterationDepth = 0;
float branchFactor = 0;

void resetSearchTables() {
    clearHistory();
    ttClear();
    pawnHashClear();
}

bool setupPosition(const char* fen) {
    if (!parseFen(fen)) return false;
    startRootList();
    resetSearchTables();
    return true;
}
