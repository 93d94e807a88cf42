// SPDX-License-Identifier: GPL-3.0-or-later
// vyr-make-network: writes a deterministic network file of no skill, for the engine's compiled-in default
// until a trained one replaces it, and for trying out network sizes.
//
//   vyr-make-network --out FILE [--hidden H] [--activation crelu|screlu] [--seed S]
//
// H is 32 and S 1 unless given; the same arguments always give the same file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "network_file.h"

static int usage() {
    std::fputs("usage: vyr-make-network --out FILE [--hidden H] [--activation crelu|screlu] [--seed S]\n", stderr);
    return 2;
}

int main(int argc, char** argv) {
    const char* out = nullptr;
    int hidden = 32;
    int activation = 0;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--out") out = value;
        else if (option == "--hidden") hidden = std::atoi(value);
        else if (option == "--seed") seed = std::strtoull(value, nullptr, 10);
        else if (option == "--activation" && std::strcmp(value, "crelu") == 0) activation = 0;
        else if (option == "--activation" && std::strcmp(value, "screlu") == 0) activation = 1;
        else return usage();
    }
    if (out == nullptr) return usage();
    if (hidden < 32 || hidden > 2048 || hidden % 32 != 0) {
        std::fputs("the hidden size is a multiple of 32 from 32 to 2048\n", stderr);
        return 2;
    }
    const std::vector<unsigned char> bytes = encodeNetwork(randomNetwork(hidden, activation, seed));
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("wrote %s: %zu bytes, hidden size %d\n", out, bytes.size(), hidden);
    return 0;
}
