// Training data: text -> record -> text gives every field back, the record's bytes are where the format
// puts them, bad lines and damaged records are refused with a reason, and vyr-data converts a file (from a
// pipe too), reporting each bad line by number and going on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_record.h"

namespace {

TEST(DataRecord, LinesSurviveTheRecord) {
    const char* const lines[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5",
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4 | 32767 | 1.0",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w Kq f6 0 3 | -32767 | 0.0",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Qk d3 0 3 | -17 | 0.5",
        "8/8/8/4k3/8/8/8/4K3 b - - 255 65535 | 5 | 0.5",
        "4k3/8/8/8/8/8/8/R3K2R w KQ - 99 120 | 1200 | 1.0",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        DataSample sample;
        std::string error;
        ASSERT_TRUE(parseSampleLine(line, sample, error)) << error;
        DataSample back;
        ASSERT_TRUE(unpackRecord(packSample(sample), back, error)) << error;
        EXPECT_EQ(sampleLine(back), line);
    }
}

// The bytes of one record, field by field, against the format's layout.
TEST(DataRecord, BytesFollowTheLayout) {
    DataSample sample;
    std::string error;
    ASSERT_TRUE(parseSampleLine("4k3/8/8/8/4Pp2/8/8/R3K3 b Qk e3 7 300 | -300 | 1.0", sample, error)) << error;
    const DataRecord r = packSample(sample);
    // a1 rook, e1 king, e4 white pawn, f4 black pawn, e8 black king.
    const std::uint64_t occupancy = 1ull << 0 | 1ull << 4 | 1ull << 28 | 1ull << 29 | 1ull << 60;
    EXPECT_EQ(recordOccupancy(r), occupancy);
    EXPECT_EQ(r.bytes[8], 0x53);   // rook 3, then king 5
    EXPECT_EQ(r.bytes[9], 0x80);   // white pawn 0, then black pawn 8
    EXPECT_EQ(r.bytes[10], 0x0D);  // black king 13
    EXPECT_EQ(r.bytes[24] | r.bytes[25] << 8, 0x10000 - 300);
    EXPECT_EQ(r.bytes[26], 2);
    EXPECT_EQ(r.bytes[27], 1 | 2 << 1 | 4 << 1);  // Black to move, Q and k
    EXPECT_EQ(r.bytes[28], 4);
    EXPECT_EQ(r.bytes[29], 7);
    EXPECT_EQ(r.bytes[30] | r.bytes[31] << 8, 300);
}

TEST(DataRecord, BadLinesAreRefusedWithAReason) {
    struct BadLine { const char* line; const char* reason; };
    const BadLine cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0", "three fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5 | 1", "three fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1 | 0 | 0.5", "board"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5", "board"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5", "board"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1 | 0 | 0.5", "board"},
        {"rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5", "no piece"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1 | 0 | 0.5", "one king"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w kq - 0 1 | 0 | 0.5", "pawn on the first"},
        {"rnbqkbnr/pppppppp/pppppppp/8/8/PPPPPPPP/PPPPPPPP/RNBQKBNR w - - 0 1 | 0 | 0.5", "32 pieces"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1 | 0 | 0.5", "side to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1 | 0 | 0.5", "castling"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1 | 0 | 0.5", "en-passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1 | 0 | 0.5", "en passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 256 1 | 0 | 0.5", "halfmove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 65536 | 0 | 0.5", "fullmove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 40000 | 0.5", "score"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 12x | 0.5", "score"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 1/2", "result"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 2.0", "result"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR | 0 | 0.5", "fields"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.line);
        DataSample sample;
        std::string error;
        EXPECT_FALSE(parseSampleLine(c.line, sample, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(DataRecord, DamagedRecordsAndFilesAreRefused) {
    DataSample sample;
    std::string error;
    ASSERT_TRUE(parseSampleLine("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1 | 10 | 1.0", sample, error));
    const DataRecord good = packSample(sample);
    struct Damage { std::size_t byte; std::uint8_t value; };
    // A code 6 piece; a nibble beyond the pieces; result 3; a high flag bit; en-passant file 9; no White king.
    for (const Damage d : {Damage{8, 0x56}, Damage{10, 0x01}, Damage{26, 3}, Damage{27, 0x20}, Damage{28, 9},
                           Damage{8, 0x33}}) {
        SCOPED_TRACE(d.byte);
        DataRecord bad = good;
        bad.bytes[d.byte] = d.value;
        EXPECT_FALSE(unpackRecord(bad, sample, error));
    }

    const std::string path = ::testing::TempDir() + "vyr-data-record-test.bin";
    for (const std::size_t extra : {std::size_t{0}, std::size_t{5}}) {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 3; ++i) out.write(reinterpret_cast<const char*>(good.bytes.data()), DataRecordSize);
        out << std::string(extra, '\0');
        out.close();
        std::vector<DataRecord> records;
        EXPECT_EQ(readRecordFile(path, records, error), extra == 0) << error;
        EXPECT_EQ(records.size(), extra == 0 ? 3u : 0u);
    }
    std::remove(path.c_str());
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The converter keeps the good lines, names each bad one by its number, and gives them back as text; the
// same lines from a pipe give the same file.
TEST(DataRecord, ConverterReportsBadLinesAndGoesOn) {
    const std::string base = ::testing::TempDir() + "vyr-data-convert-test";
    const std::string good1 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 | 30 | 0.5";
    const std::string good2 = "8/8/8/4k3/8/8/4P3/4K3 w - - 3 60 | 250 | 1.0";
    {
        std::ofstream in(base + ".txt");
        in << good1 << "\n\nnot a line\n" << good2 << "\r\n8/8/8/8/8/8/8/8 w - - 0 1 | 0 | 0.5\n";
    }
    const std::string data = VYR_DATA_BINARY;
    const int status = std::system((data + " convert " + base + ".txt " + base + ".bin 2>" + base + ".err").c_str());
    EXPECT_EQ(exitStatus(status), 1);
    const std::string errors = fileText(base + ".err");
    EXPECT_NE(errors.find(base + ".txt:3: not three fields"), std::string::npos) << errors;
    EXPECT_NE(errors.find(base + ".txt:5: each side needs exactly one king"), std::string::npos) << errors;
    EXPECT_NE(errors.find("2 positions written"), std::string::npos) << errors;
    EXPECT_EQ(fileText(base + ".bin").size(), 2 * DataRecordSize);

    ASSERT_EQ(exitStatus(std::system((data + " text " + base + ".bin > " + base + ".out").c_str())), 0);
    EXPECT_EQ(fileText(base + ".out"), good1 + "\n" + good2 + "\n");

    const std::string piped = "grep -v 'not a line' " + base + ".txt | grep -v '8/8/8/8/8' | " + data + " convert - " +
                              base + ".pipe 2>/dev/null";
    EXPECT_EQ(exitStatus(std::system(piped.c_str())), 0);
    EXPECT_EQ(fileText(base + ".pipe"), fileText(base + ".bin"));

    // A file of another kind is refused by name, and so are bad commands.
    EXPECT_EQ(exitStatus(std::system((data + " text " + base + ".txt 2>/dev/null").c_str())), 3);
    EXPECT_EQ(exitStatus(std::system((data + " frobnicate x 2>/dev/null").c_str())), 2);
    EXPECT_EQ(exitStatus(std::system((data + " convert " + base + ".txt 2>/dev/null").c_str())), 2);
    for (const char* suffix : {".txt", ".bin", ".err", ".out", ".pipe"}) std::remove((base + suffix).c_str());
}

}  // namespace
