// SPDX-License-Identifier: GPL-3.0-or-later
// The shared text helpers.
#include "platform/text.h"

#include <algorithm>

bool isBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

std::string_view nextWord(const char*& text) {
    while (isBlank(*text)) ++text;
    const char* start = text;
    while (*text != '\0' && !isBlank(*text)) ++text;
    return {start, static_cast<std::size_t>(text - start)};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

static constexpr char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowered(x) == lowered(y); });
}
