// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the UCI position command. Each line of the input is what follows "position " on a line a GUI
// sends: startpos or fen with its fields, then the moves. Whatever the GUI sends, the position stays sound.
#include <string>

#include "board/board.h"
#include "driver/driver_internal.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReset();
    // Lines as the UCI reader hands them on: each with its line end, a carriage return kept.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        executeUciLine("position " + text.substr(begin, end - begin) + "\n");
        checkPosition("a position command");
        begin = end + 1;
    }
    return 0;
}
