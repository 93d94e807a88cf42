#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing VYR needs on Debian: cmake, clang and llvm (the release build: clang's
# code runs the search about 9 % faster than g++'s, and its link-time optimisation needs llvm-ar), g++
# (the sanitizer build), make, GoogleTest, pgn-extract, which checks the games self-play records, and
# dpkg-dev and file, with which CPack builds the Debian package and works out its dependencies.
# With --fuzz also clang 14 and its runtimes (libFuzzer and the sanitizers), which the fuzz preset needs.
# Packages already present are left alone, so a prepared machine needs neither network nor root.
set -euo pipefail

packages=(cmake clang llvm g++ make libgtest-dev pgn-extract dpkg-dev file)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

run_as_root=()
if [ "$(id -u)" -ne 0 ]; then
    run_as_root=(sudo)
fi
echo "installing: ${missing[*]}"
"${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
