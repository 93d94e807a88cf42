// SPDX-License-Identifier: GPL-3.0-or-later
// platform: the small text helpers every reader of commands, options and files shares.
#pragma once

#include <string_view>

// The blanks of the C locale: space, tab, line ends, vertical tab, form feed.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Whether the text holds nothing but blanks.
bool isBlankText(std::string_view text);

// The next blank-delimited word at `text`, which moves past it; empty at the end.
std::string_view nextWord(const char*& text);

// The text without its leading and trailing blanks.
std::string_view trimmed(std::string_view text);

// Equal but for the case of ASCII letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
