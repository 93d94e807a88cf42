// SPDX-License-Identifier: GPL-3.0-or-later
// vyr: the console program; everything lives in the engine library.
#include "driver/driver.h"

int main(int argc, char** argv) { return runEngine(argc, argv); }
