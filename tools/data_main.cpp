// vyr-data: training data between its text form and its 32-byte records (see data_record.h).
//
//   vyr-data convert [--append] IN OUT   text lines (IN may be -, standard input) to records
//   vyr-data text IN...                   records to text lines on standard output
//   vyr-data stats IN...                  counts, results, scores, pieces and repeated positions
//   vyr-data shuffle [--seed S] IN OUT    the records in a random order chosen by the seed
//
// A line that is no sample is reported with its number and skipped; convert then exits with status 1.
// Status 2 is a usage error, 3 a file that cannot be read or written.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_record.h"
#include "splitmix.h"

namespace {

constexpr int MaxReportedLines = 50;  // a wrong file reports this many lines, then only the count

int usage() {
    std::fprintf(stderr,
                 "usage: vyr-data convert [--append] IN OUT   (IN may be - for standard input)\n"
                 "       vyr-data text IN...\n"
                 "       vyr-data stats IN...\n"
                 "       vyr-data shuffle [--seed S] IN OUT\n");
    return 2;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int convert(const std::string& inPath, const std::string& outPath, bool append) {
    std::FILE* in = inPath == "-" ? stdin : std::fopen(inPath.c_str(), "r");
    if (in == nullptr) {
        std::fprintf(stderr, "vyr-data: cannot open %s\n", inPath.c_str());
        return 3;
    }
    std::FILE* out = std::fopen(outPath.c_str(), append ? "ab" : "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vyr-data: cannot write %s\n", outPath.c_str());
        return 3;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<DataRecord> batch;
    std::uint64_t lineNumber = 0, written = 0, rejected = 0;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    bool ok = true;
    for (ssize_t length; (length = getline(&buffer, &capacity, in)) >= 0;) {
        ++lineNumber;
        std::string line(buffer, static_cast<std::size_t>(length));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        DataSample sample;
        std::string error;
        if (!parseSampleLine(line, sample, error)) {
            if (++rejected <= MaxReportedLines)
                std::fprintf(stderr, "%s:%" PRIu64 ": %s: %.120s\n", inPath.c_str(), lineNumber, error.c_str(),
                             line.c_str());
            if (rejected == MaxReportedLines + 1) std::fprintf(stderr, "(further bad lines are counted only)\n");
            continue;
        }
        batch.push_back(packSample(sample));
        if (batch.size() == 65536) {
            ok = ok && writeRecords(out, batch);
            written += batch.size();
            batch.clear();
            if (written % (1 << 20) == 0)
                std::fprintf(stderr, "\r%" PRIu64 " positions  %.0f lines/s   ", written,
                             static_cast<double>(lineNumber) / secondsSince(start));
        }
    }
    std::free(buffer);
    ok = ok && writeRecords(out, batch);
    written += batch.size();
    ok = std::fclose(out) == 0 && ok;
    if (in != stdin) std::fclose(in);
    std::fprintf(stderr, "\r%s: %" PRIu64 " lines, %" PRIu64 " positions written to %s, %" PRIu64
                         " lines rejected (%.1f s)\n",
                 inPath.c_str(), lineNumber, written, outPath.c_str(), rejected, secondsSince(start));
    if (!ok) {
        std::fprintf(stderr, "vyr-data: writing %s failed\n", outPath.c_str());
        return 3;
    }
    return rejected > 0 ? 1 : 0;
}

bool readAll(const std::vector<std::string>& paths, std::vector<DataRecord>& records) {
    for (const std::string& path : paths) {
        std::string error;
        if (!readRecordFile(path, records, error)) {
            std::fprintf(stderr, "vyr-data: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

int printText(const std::vector<std::string>& paths) {
    std::vector<DataRecord> records;
    if (!readAll(paths, records)) return 3;
    DataSample sample;
    std::string error;
    for (const DataRecord& record : records) {
        unpackRecord(record, sample, error);  // readAll has checked every record
        std::printf("%s\n", sampleLine(sample).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 3;
}

// FNV-1a over a record's position bytes (everything but score, result and the counters).
std::uint64_t positionKey(const DataRecord& r) {
    std::uint64_t key = 14695981039346656037ull;
    for (std::size_t i = 0; i < 29; ++i)
        if (i < 24 || i == 27 || i == 28) key = (key ^ r.bytes[i]) * 1099511628211ull;
    return key;
}

int printStats(const std::vector<std::string>& paths) {
    std::vector<DataRecord> records;
    if (!readAll(paths, records)) return 3;
    std::uint64_t results[3] = {0, 0, 0}, blackToMove = 0;
    std::uint64_t pieces[33] = {};
    constexpr int Buckets = 12;  // scores by 100 from -600 to 600, the ends open
    std::uint64_t bucketCount[Buckets] = {};
    double bucketResult[Buckets] = {};
    double absScore = 0;
    int lowest = 32767, highest = -32767;
    std::vector<std::uint64_t> keys;
    keys.reserve(records.size());
    for (const DataRecord& r : records) {
        const int score = recordScore(r);
        results[recordResult(r)] += 1;
        blackToMove += recordBlackToMove(r) ? 1 : 0;
        pieces[std::popcount(recordOccupancy(r))] += 1;
        const int hundreds = score >= 0 ? score / 100 : -((99 - score) / 100);  // rounded down
        const int bucket = std::clamp(hundreds + Buckets / 2, 0, Buckets - 1);
        bucketCount[bucket] += 1;
        bucketResult[bucket] += recordResult(r) / 2.0;
        absScore += std::abs(score);
        lowest = std::min(lowest, score);
        highest = std::max(highest, score);
        keys.push_back(positionKey(r));
    }
    std::sort(keys.begin(), keys.end());
    const std::size_t distinct = static_cast<std::size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
    const double n = std::max<double>(1, static_cast<double>(records.size()));
    std::printf("positions      %zu (%zu distinct)\n", records.size(), distinct);
    std::printf("results        White won %" PRIu64 ", drawn %" PRIu64 ", White lost %" PRIu64 "\n", results[2],
                results[1], results[0]);
    std::printf("black to move  %.1f %%\n", 100.0 * static_cast<double>(blackToMove) / n);
    std::printf("scores         %d to %d, mean |score| %.1f\n", records.empty() ? 0 : lowest,
                records.empty() ? 0 : highest, absScore / n);
    std::printf("score (White)  positions  mean result\n");
    for (int b = 0; b < Buckets; ++b) {
        const int low = (b - Buckets / 2) * 100;
        char range[32];
        if (b == 0) std::snprintf(range, sizeof range, "< %d", low + 100);
        else if (b == Buckets - 1) std::snprintf(range, sizeof range, ">= %d", low);
        else std::snprintf(range, sizeof range, "%d..%d", low, low + 99);
        const double count = static_cast<double>(bucketCount[b]);
        std::printf("  %-12s %9" PRIu64 "  %.3f\n", range, bucketCount[b], count > 0 ? bucketResult[b] / count : 0.0);
    }
    std::printf("pieces         positions\n");
    for (int p = 2; p <= 32; ++p)
        if (pieces[p] > 0) std::printf("  %-12d %9" PRIu64 "\n", p, pieces[p]);
    return 0;
}

int shuffle(const std::string& inPath, const std::string& outPath, std::uint64_t seed) {
    std::vector<DataRecord> records;
    if (!readAll({inPath}, records)) return 3;
    std::uint64_t state = seed;
    for (std::size_t i = records.size(); i > 1; --i) std::swap(records[i - 1], records[splitMix(state) % i]);
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    if (out == nullptr || !writeRecords(out, records) || std::fclose(out) != 0) {
        std::fprintf(stderr, "vyr-data: writing %s failed\n", outPath.c_str());
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "convert") {
        const bool append = args[0] == "--append";
        if (append) args.erase(args.begin());
        return args.size() == 2 ? convert(args[0], args[1], append) : usage();
    }
    if (command == "text") return printText(args);
    if (command == "stats") return printStats(args);
    if (command == "shuffle") {
        std::uint64_t seed = 1;
        if (args[0] == "--seed" && args.size() >= 2) {
            char* end = nullptr;
            seed = std::strtoull(args[1].c_str(), &end, 10);
            if (args[1].empty() || *end != '\0') return usage();
            args.erase(args.begin(), args.begin() + 2);
        }
        return args.size() == 2 ? shuffle(args[0], args[1], seed) : usage();
    }
    return usage();
}
