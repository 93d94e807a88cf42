// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz: the shared set-up of the fuzz targets and the soundness check they end every step with.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver.h"
#include "eval/personality.h"
#include "eval/tuned.h"
#include "hash/hash.h"
#include "search/params.h"
#include "search/search.h"

// Tables of 1024 entries: set-up clears them for every input, so they must be small to keep the targets fast.
constexpr std::uint32_t FuzzHashMask = 1023;

void fuzzInitialize() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* verbose = std::getenv("VYR_FUZZ_STDOUT");
    if (verbose == nullptr || verbose[0] != '1') {
        std::fflush(stdout);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 1);
            close(devNull);
        }
    }
    initTables();
    ttResize(FuzzHashMask);
    pawnHashResize(FuzzHashMask);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzInitialize();
    return 0;
}

void fuzzReset() {
    bookInit(1);  // a fixed seed: an input replays the same book choices
    personality = defaultPersonality;
    useClassicSearch(false);  // an input that switched to the classic search must not carry it to the next
    if (tt.mask != FuzzHashMask) ttResize(FuzzHashMask);
    if (pawnHash.mask != FuzzHashMask) pawnHashResize(FuzzHashMask);
    engineSettings = {};
    engineSettings.pollConsole = false;  // the search must never read the fuzzer's standard input
    searchNodeCap = 0;
    setChess960(false);  // the FEN target reads each input in both variants
    if (!setupPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")) std::abort();
}

void checkPosition(const char* step) {
    const bool consistent = positionIsConsistent(true);
    const bool keyRight = position.hashKey == computeHashKey();
    if (consistent && keyRight) return;
    char fen[FenBufferSize];
    writeFen(fen);
    std::fprintf(stderr, "unsound position after %s: %s%s (%s)\n", step, consistent ? "" : "inconsistent ",
                 keyRight ? "" : "wrong key", fen);
    std::abort();
}

std::string inputText(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}
