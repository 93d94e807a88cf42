// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles the opening lines into the book table the engine carries:
//
//   vyr-make-book [lines [output]]   (defaults: tools/book_lines.txt, src/book/book_data.cpp of this tree)
//
// An illegal move, an inconsistent weight or a book of the wrong shape stops it with a message naming the
// line and the move, and the output is left as it was.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "book_compiler.h"

int main(int argc, char** argv) {
    const std::string linesPath = argc > 1 ? argv[1] : VYR_SOURCE_DIR "/tools/book_lines.txt";
    const std::string outputPath = argc > 2 ? argv[2] : VYR_SOURCE_DIR "/src/book/book_data.cpp";
    std::ifstream input(linesPath);
    if (!input) {
        std::fprintf(stderr, "cannot read %s\n", linesPath.c_str());
        return 1;
    }
    const std::string lines{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};

    initTables();
    std::vector<CompiledPosition> positions;
    std::string error;
    if (!compileBookLines(lines, positions, error) || !checkBookShape(positions, error)) {
        std::fprintf(stderr, "%s: %s\n", linesPath.c_str(), error.c_str());
        return 1;
    }
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    output << bookDataSource(positions);
    if (!output.flush()) {
        std::fprintf(stderr, "cannot write %s\n", outputPath.c_str());
        return 1;
    }
    std::printf("%zu positions written to %s\n", positions.size(), outputPath.c_str());
    return 0;
}
