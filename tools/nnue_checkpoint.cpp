// SPDX-License-Identifier: GPL-3.0-or-later
// The trainer's checkpoint: settings, counters, the values and Adam's moments, bit for bit and
// little-endian whatever the machine, with an FNV-1a checksum, so a resumed run goes on exactly.
#include "nnue_trainer.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr char CheckpointMagic[8] = {'V', 'Y', 'R', 'T', 'R', 'A', 'I', 'N'};
constexpr std::uint32_t CheckpointVersion = 1;

struct Writer {
    std::vector<std::uint8_t> bytes;
    void u64(std::uint64_t x) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    }
    void f64(double x) { u64(std::bit_cast<std::uint64_t>(x)); }
    void floats(const std::vector<float>& values) {
        for (const float x : values) {
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
};

struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t u64() {
        if (at + 8 > bytes.size()) {
            ok = false;
            return 0;
        }
        std::uint64_t x = 0;
        for (int i = 7; i >= 0; --i) x = x << 8 | bytes[at + static_cast<std::size_t>(i)];
        at += 8;
        return x;
    }
    double f64() { return std::bit_cast<double>(u64()); }
    void floats(std::vector<float>& values, std::size_t count) {
        if (!ok || bytes.size() - at < 4 * count) {
            ok = false;
            return;
        }
        values.resize(count);
        for (std::size_t k = 0; k < count; ++k, at += 4) {
            std::uint32_t bits = 0;
            for (int i = 3; i >= 0; --i) bits = bits << 8 | bytes[at + static_cast<std::size_t>(i)];
            values[k] = std::bit_cast<float>(bits);
        }
    }
};

void writeSettings(Writer& w, const TrainSettings& s) {
    w.u64(static_cast<std::uint64_t>(s.hidden));
    w.u64(static_cast<std::uint64_t>(s.activation));
    w.f64(s.lambda);
    w.f64(s.lr);
    w.u64(static_cast<std::uint64_t>(s.schedule));
    w.f64(s.lrEnd);
    w.u64(static_cast<std::uint64_t>(s.stepEvery));
    w.f64(s.gamma);
    w.u64(static_cast<std::uint64_t>(s.warmupBatches));
    w.u64(static_cast<std::uint64_t>(s.epochs));
    w.u64(static_cast<std::uint64_t>(s.batch));
    w.u64(static_cast<std::uint64_t>(s.threads));
    w.u64(s.seed);
    w.u64(s.qa);
    w.u64(s.qb);
    w.u64(s.scale);
    w.f64(s.featureClip);
    w.f64(s.outputClip);
}

void readSettings(Reader& r, TrainSettings& s) {
    s.hidden = static_cast<int>(r.u64());
    s.activation = static_cast<Activation>(r.u64());
    s.lambda = r.f64();
    s.lr = r.f64();
    s.schedule = static_cast<Schedule>(r.u64());
    s.lrEnd = r.f64();
    s.stepEvery = static_cast<int>(r.u64());
    s.gamma = r.f64();
    s.warmupBatches = static_cast<int>(r.u64());
    s.epochs = static_cast<int>(r.u64());
    s.batch = static_cast<int>(r.u64());
    s.threads = static_cast<int>(r.u64());
    s.seed = r.u64();
    s.qa = static_cast<std::uint32_t>(r.u64());
    s.qb = static_cast<std::uint32_t>(r.u64());
    s.scale = static_cast<std::uint32_t>(r.u64());
    s.featureClip = static_cast<float>(r.f64());
    s.outputClip = static_cast<float>(r.f64());
}

}  // namespace

bool saveCheckpoint(const std::string& path, const TrainState& state, std::string& error) {
    Writer w;
    w.bytes.assign(CheckpointMagic, CheckpointMagic + 8);
    w.u64(CheckpointVersion);
    writeSettings(w, state.settings);
    w.u64(state.step);
    w.u64(static_cast<std::uint64_t>(state.epoch));
    w.u64(state.dataCount);
    w.u64(state.dataHash);
    w.u64(state.net.values.size());
    w.floats(state.net.values);
    w.floats(state.m);
    w.floats(state.v);
    w.u64(fnv1a(w.bytes.data(), w.bytes.size()));
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(w.bytes.data(), 1, w.bytes.size(), out) == w.bytes.size();
    if (out == nullptr || std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot write the checkpoint";
        return false;
    }
    return true;
}

bool loadCheckpoint(const std::string& path, TrainState& state, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    if (bytes.size() < 24 || std::memcmp(bytes.data(), CheckpointMagic, 8) != 0) {
        error = path + ": not a checkpoint";
        return false;
    }
    Reader check{bytes, bytes.size() - 8};
    if (fnv1a(bytes.data(), bytes.size() - 8) != check.u64()) {
        error = path + ": checksum mismatch (damaged checkpoint)";
        return false;
    }
    Reader r{bytes, 8};
    if (r.u64() != CheckpointVersion) {
        error = path + ": unknown checkpoint version";
        return false;
    }
    TrainState loaded;
    readSettings(r, loaded.settings);
    loaded.step = r.u64();
    loaded.epoch = static_cast<int>(r.u64());
    loaded.dataCount = r.u64();
    loaded.dataHash = r.u64();
    const std::uint64_t count = r.u64();
    const TrainSettings& s = loaded.settings;
    if (!r.ok || s.hidden < NetMinHidden || s.hidden > NetMaxHidden || static_cast<std::uint32_t>(s.activation) > 1) {
        error = path + ": damaged settings";
        return false;
    }
    loaded.net = makeFloatNet(s.hidden, s.activation);
    if (count != loaded.net.size()) {
        error = path + ": value count does not match the network's shape";
        return false;
    }
    r.floats(loaded.net.values, count);
    r.floats(loaded.m, count);
    r.floats(loaded.v, count);
    if (!r.ok || r.at != bytes.size() - 8) {
        error = path + ": truncated or overlong checkpoint";
        return false;
    }
    state = std::move(loaded);
    return true;
}
