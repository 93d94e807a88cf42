# SPDX-License-Identifier: GPL-3.0-or-later
# The release engine for testing frameworks and scripts that build with make: CMake does the work, as the
# release preset does (Release, LTO, clang++ unless CXX names another compiler), and the binary is copied
# to EXE.
#
#   make                           builds ./vyr
#   make EXE=/tmp/x/vyr-test       builds and copies it there (the folder is made when missing)
#   make CXX=g++ EXE=vyr-gcc       with another compiler
#   make clean                     removes the build folders this file made
#
# Tests, benchmarks and tools are left out, so neither GoogleTest nor Google Benchmark is needed.

EXE ?= vyr

# make's built-in CXX is g++; only a compiler named on the command line or in the environment replaces
# clang++, whose code runs the search faster.
ifeq ($(origin CXX),default)
CXX := clang++
endif

# One build folder per compiler, so switching compilers never meets another compiler's CMake cache.
BUILD_DIR := build/make-$(subst /,_,$(CXX))

.PHONY: all clean

all: $(BUILD_DIR)/CMakeCache.txt
	+cmake --build $(BUILD_DIR) --target vyr
	@mkdir -p "$(dir $(EXE))"
	cp "$(BUILD_DIR)/vyr" "$(EXE)"

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$(CXX)" \
	    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DVYR_BUILD_TESTS=OFF -DVYR_BUILD_BENCH=OFF

clean:
	rm -rf build/make-*
