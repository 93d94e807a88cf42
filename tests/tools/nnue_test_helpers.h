// Shared by the network's and the trainer's tests: random positions and random networks from a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_record.h"
#include "nnue_net.h"
#include "splitmix.h"

// A position with both kings and up to `extra` more pieces on random squares (pawns off the end ranks);
// legality does not matter to the network.
inline DataPosition randomPosition(std::uint64_t& state, int extra) {
    DataPosition p;
    p.squares.fill(DataNoPiece);
    const auto freeSquare = [&](bool pawn) {
        for (;;) {
            const int square = static_cast<int>(splitMix(state) % 64);
            if (p.squares[static_cast<std::size_t>(square)] == DataNoPiece && (!pawn || (square >= 8 && square < 56)))
                return square;
        }
    };
    p.squares[static_cast<std::size_t>(freeSquare(false))] = 5;
    p.squares[static_cast<std::size_t>(freeSquare(false))] = 13;
    const int count = static_cast<int>(splitMix(state) % static_cast<std::uint64_t>(extra + 1));
    for (int i = 0; i < count; ++i) {
        const int type = static_cast<int>(splitMix(state) % 5);
        const int colour = static_cast<int>(splitMix(state) % 2);
        p.squares[static_cast<std::size_t>(freeSquare(type == 0))] = static_cast<std::int8_t>(type + 8 * colour);
    }
    p.blackToMove = splitMix(state) % 2 == 1;
    return p;
}

// The same position with the colours exchanged and the board turned upside down.
inline DataPosition flipped(const DataPosition& p) {
    DataPosition f = p;
    for (int square = 0; square < 64; ++square) {
        const int code = p.squares[static_cast<std::size_t>(square ^ 56)];
        f.squares[static_cast<std::size_t>(square)] = static_cast<std::int8_t>(code == DataNoPiece ? code : code ^ 8);
    }
    f.blackToMove = !p.blackToMove;
    return f;
}

// Values uniform in +-range for the feature transformer and +-outputRange for the output layer.
inline FloatNet randomNet(int hidden, Activation activation, std::uint64_t seed, double range, double outputRange) {
    FloatNet net = makeFloatNet(hidden, activation);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < net.size(); ++i) {
        const double unit = static_cast<double>(splitMix(state) >> 11) * 0x1.0p-53 * 2 - 1;
        net.values[i] = static_cast<float>(unit * (i < net.outputWeights() ? range : outputRange));
    }
    return net;
}

inline float floatEval(const FloatNet& net, const DataPosition& p) {
    int white[DataMaxPieces];
    int black[DataMaxPieces];
    const int count = featureIndices(p, white, black);
    std::vector<float> scratch(2 * static_cast<std::size_t>(net.hidden));
    return floatForward(net, p.blackToMove ? black : white, p.blackToMove ? white : black, count, scratch.data());
}
