# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a C++ source that holds a file's bytes, for a file compiled into the engine (the default network):
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE -DSYMBOL=NAME -P embed_file.cmake
# The source defines `const unsigned char NAME[]` and `const std::size_t NAMESize`. A string literal of escapes
# compiles far faster than a list of numbers, and every compiler takes it.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
file(WRITE ${OUTPUT}.tmp
  "// Generated at build time from ${INPUT} by tools/embed_file.cmake.\n"
  "#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const std::size_t ${SYMBOL}Size;\n"
  "const unsigned char ${SYMBOL}[] = \"${escaped}\";\n"
  "const std::size_t ${SYMBOL}Size = ${size};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
