// Training data: one position with its search score and its game's result, as a line of text and as a
// fixed 32-byte record. The text form is `<FEN, 6 fields> | <score> | <result>`, the score in centipawns and
// the result (1.0, 0.5, 0.0) both from White's view. The record, all little-endian:
//
//   bytes  0-7   occupancy, bit s set when square s holds a piece (a1 = 0, b1 = 1, ..., h8 = 63)
//          8-23  a 4-bit code per occupied square, lowest square first, low nibble first; unused nibbles 0.
//                Code: type (pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5), plus 8 for Black
//         24-25  score, int16, White's view
//         26     result: 0 White lost, 1 draw, 2 White won
//         27     bit 0 Black to move; bits 1-4 castling rights K, Q, k, q; bits 5-7 zero
//         28     en-passant file 0-7 (the square's rank follows from the side to move), 8 for none
//         29     halfmove clock
//         30-31  fullmove number, uint16
//
// Nothing depends on the engine, so the trainer and the converter read data on any number of threads.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int DataNoPiece = -1;
constexpr int DataNoEnPassant = 8;
constexpr std::size_t DataRecordSize = 32;
constexpr int DataMaxPieces = 32;  // the record's nibbles

// A decoded position: squares a1 = 0 ... h8 = 63, each DataNoPiece or a code (type + 8 for Black).
struct DataPosition {
    std::array<std::int8_t, 64> squares{};
    bool blackToMove = false;
    int castling = 0;  // bit 0 K, 1 Q, 2 k, 3 q
    int epFile = DataNoEnPassant;
    int halfmove = 0;
    int fullmove = 1;
};

struct DataSample {
    DataPosition position;
    int score = 0;   // centipawns, White's view
    int result = 1;  // 0 White lost, 1 draw, 2 White won
};

struct DataRecord {
    std::array<std::uint8_t, DataRecordSize> bytes{};
};
static_assert(sizeof(DataRecord) == DataRecordSize);

// FEN with 4 to 6 fields (missing counters read as 0 and 1). False, with the reason in `error`, for text
// that is no position this format holds: a bad field, a side without exactly one king, a pawn on the first
// or last rank, more than 32 pieces, an en-passant square on the wrong rank, counters out of range.
bool parseDataFen(const std::string& fen, DataPosition& position, std::string& error);
std::string dataFen(const DataPosition& position);  // 6 fields, castling in KQkq order

// One line of the text form; `error` says what is wrong with a line that is refused.
bool parseSampleLine(const std::string& line, DataSample& sample, std::string& error);
std::string sampleLine(const DataSample& sample);

DataRecord packSample(const DataSample& sample);
// False, with the reason, for bytes no packSample writes (a file that is not of this format, or damaged).
bool unpackRecord(const DataRecord& record, DataSample& sample, std::string& error);

// The record's fields read in place, for the trainer's inner loop (no checks: the file was checked on loading).
inline std::uint64_t recordOccupancy(const DataRecord& r) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | r.bytes[static_cast<std::size_t>(i)];
    return value;
}
inline int recordPieceCode(const DataRecord& r, int n) {  // the code of the n-th occupied square
    const std::uint8_t byte = r.bytes[8 + static_cast<std::size_t>(n / 2)];
    return n % 2 == 0 ? byte & 15 : byte >> 4;
}
inline int recordScore(const DataRecord& r) { return static_cast<std::int16_t>(r.bytes[24] | r.bytes[25] << 8); }
inline int recordResult(const DataRecord& r) { return r.bytes[26]; }
inline bool recordBlackToMove(const DataRecord& r) { return (r.bytes[27] & 1) != 0; }

// A whole file of records. False, with a message naming the file, when it cannot be read, its size is no
// multiple of the record size, or a record is damaged (the first such record's number is given).
bool readRecordFile(const std::string& path, std::vector<DataRecord>& records, std::string& error);
bool writeRecords(std::FILE* out, const std::vector<DataRecord>& records);
