// SPDX-License-Identifier: GPL-3.0-or-later
// driver: the engine's options as one table. Each row gives the name, the type, the range, where it is
// announced, and the functions that read and set it; the UCI `uci` answer and `setoption`, xboard's
// `feature option=` and `option`, and the console's `option` all read the same rows. The search's tuning
// parameters follow the table as hidden spin options. Adding an option is one row.
#pragma once

#include <string>
#include <string_view>

// -- codes and records --------------------------------------------------------------------------------------

enum class OptionType { Check, Spin, String, Button };

// Where an option is announced. Hidden options are set by name all the same.
enum OptionListing : unsigned { Hidden = 0, ListedUci = 1, ListedXboard = 2, ListedBoth = 3 };

struct OptionRow {
    const char* name;
    OptionType type;
    int min;  // spin only
    int max;
    unsigned listing;
    // The value in force as the protocols announce it: "true"/"false" for a check, digits for a spin, the
    // text for a string; buttons have none.
    std::string (*value)();
    // Sets the option from the protocol's text; false, with `message` saying why (no prefix, no line end),
    // when the text is no value of the option, which then changes nothing. True with a message: what was
    // done instead of what was asked (a smaller table than the memory allowed); the protocol shows it.
    bool (*set)(std::string_view text, std::string& message);
};

// The largest transposition table the options take: the hash module's largest, 2^31 entries of 16 bytes.
constexpr int MaxHashMegabytes = 32768;

// -- operations ---------------------------------------------------------------------------------------------

// The row of a name (any case, blanks around it ignored), or nullptr; the search parameters included.
const OptionRow* findOption(std::string_view name);

// The `option name ...` lines of the uci answer, in table order.
void printUciOptions();
// The `feature option="..."` lines of xboard's handshake.
void printXboardOptions();

// PersonalityFile lays its file over the personality in force when the session began; the session says
// when that is.
void rememberStartPersonality();

// Sets an option by name, as the row's set does. Unknown names give false with "unknown option 'NAME'".
bool setOption(std::string_view name, std::string_view value, std::string& message);

// The main table at most `megabytes` MB (1 to MaxHashMegabytes), lowered to a power of two entries, for
// Hash and xboard's memory. Returns a note when the memory held only a smaller table, else "".
std::string sizeMainTable(int megabytes);
