// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz: what every fuzz target shares: a clean engine before each input, and the check that the position
// is still sound after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Built once per process: tables, the book with a fixed seed, small hash tables, no console poll, standard
// output to /dev/null (libFuzzer reports on standard error). Set VYR_FUZZ_STDOUT=1 to see what the engine
// prints, when replaying a single input.
void fuzzInitialize();
// libFuzzer's start-up hook, defined once here for every target: it calls fuzzInitialize.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// Before each input: built-in personality, small cleared tables, standard chess, the start position, the
// search switches of a fresh program.
void fuzzReset();

// The position's lists, attacks, material and key agree with its squares; aborts (so libFuzzer reports the
// input) naming `step` when they do not.
void checkPosition(const char* step);

// The input as text: bytes up to the first NUL, as a C string reader sees them.
std::string inputText(const std::uint8_t* data, std::size_t size);
