// Training data: FEN and the text line read and written, the 32-byte record packed and checked.
#include "data_record.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace {

constexpr const char* pieceLetters = "PNBRQK";
constexpr int King = 5;
constexpr int Pawn = 0;

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole of `text` as a decimal integer within [low, high].
bool parseInteger(const std::string& text, long low, long high, long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, failure] = std::from_chars(begin, end, value);
    return failure == std::errc() && stop == end && begin != end && value >= low && value <= high;
}

bool parseBoard(const std::string& field, DataPosition& p, std::string& error) {
    p.squares.fill(DataNoPiece);
    int rank = 7;
    int file = 0;
    for (const char c : field) {
        if (c == '/') {
            if (file != 8 || rank == 0) {
                error = "board: rank " + std::to_string(rank + 1) + " does not hold 8 squares";
                return false;
            }
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const char* letter = std::strchr(pieceLetters, c >= 'a' ? c - 'a' + 'A' : c);
            if (c == '\0' || letter == nullptr) {
                error = std::string("board: '") + c + "' is no piece";
                return false;
            }
            if (file < 8)
                p.squares[static_cast<std::size_t>(rank * 8 + file)] =
                    static_cast<std::int8_t>((letter - pieceLetters) + (c >= 'a' ? 8 : 0));
            ++file;
        }
        if (file > 8) {
            error = "board: rank " + std::to_string(rank + 1) + " holds more than 8 squares";
            return false;
        }
    }
    if (file != 8 || rank != 0) {
        error = "board: rank " + std::to_string(rank + 1) + " does not hold 8 squares, or ranks are missing";
        return false;
    }
    return true;
}

// What any position of the format satisfies, whether it came from text or from a record.
bool checkPosition(const DataPosition& p, std::string& error) {
    int kings[2] = {0, 0};
    int pieces = 0;
    for (int square = 0; square < 64; ++square) {
        const int code = p.squares[static_cast<std::size_t>(square)];
        if (code == DataNoPiece) continue;
        ++pieces;
        if ((code & 7) == King) ++kings[code >> 3];
        if ((code & 7) == Pawn && (square < 8 || square >= 56)) {
            error = "a pawn on the first or last rank";
            return false;
        }
    }
    if (kings[0] != 1 || kings[1] != 1) {
        error = "each side needs exactly one king";
        return false;
    }
    if (pieces > DataMaxPieces) {
        error = "more than 32 pieces";
        return false;
    }
    if (p.epFile != DataNoEnPassant) {
        // The pawn that has just moved two squares stands on its fourth rank (the fifth from White's side).
        const int pawnSquare = (p.blackToMove ? 3 : 4) * 8 + p.epFile;
        const int pawn = p.blackToMove ? Pawn : Pawn + 8;
        if (p.squares[static_cast<std::size_t>(pawnSquare)] != pawn) {
            error = "en passant: no pawn has just moved two squares on that file";
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseDataFen(const std::string& fen, DataPosition& p, std::string& error) {
    const std::vector<std::string> fields = splitFields(fen);
    if (fields.size() < 4 || fields.size() > 6) {
        error = "FEN: " + std::to_string(fields.size()) + " fields, not 4 to 6";
        return false;
    }
    if (!parseBoard(fields[0], p, error)) return false;
    if (fields[1] != "w" && fields[1] != "b") {
        error = "side to move '" + fields[1] + "' is neither w nor b";
        return false;
    }
    p.blackToMove = fields[1] == "b";
    p.castling = 0;
    if (fields[2] != "-") {
        for (const char c : fields[2]) {
            const char* flag = std::strchr("KQkq", c);
            const int bit = flag == nullptr || c == '\0' ? 0 : 1 << (flag - "KQkq");
            if (bit == 0 || (p.castling & bit) != 0) {
                error = "castling field '" + fields[2] + "'";
                return false;
            }
            p.castling |= bit;
        }
    }
    p.epFile = DataNoEnPassant;
    if (fields[3] != "-") {
        const std::string& ep = fields[3];
        const char rank = p.blackToMove ? '3' : '6';
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != rank) {
            error = "en-passant square '" + ep + "' (must be on rank " + rank + " or -)";
            return false;
        }
        p.epFile = ep[0] - 'a';
    }
    long halfmove = 0;
    long fullmove = 1;
    if (fields.size() >= 5 && !parseInteger(fields[4], 0, 255, halfmove)) {
        error = "halfmove clock '" + fields[4] + "' (0 to 255)";
        return false;
    }
    if (fields.size() >= 6 && !parseInteger(fields[5], 0, 65535, fullmove)) {
        error = "fullmove number '" + fields[5] + "' (0 to 65535)";
        return false;
    }
    p.halfmove = static_cast<int>(halfmove);
    p.fullmove = static_cast<int>(fullmove);
    return checkPosition(p, error);
}

std::string dataFen(const DataPosition& p) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = p.squares[static_cast<std::size_t>(rank * 8 + file)];
            if (code == DataNoPiece) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = pieceLetters[code & 7];
            fen += code >= 8 ? static_cast<char>(letter - 'A' + 'a') : letter;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += p.blackToMove ? " b " : " w ";
    if (p.castling == 0) fen += '-';
    for (int bit = 0; bit < 4; ++bit)
        if ((p.castling & (1 << bit)) != 0) fen += "KQkq"[bit];
    fen += ' ';
    if (p.epFile == DataNoEnPassant) {
        fen += '-';
    } else {
        fen += static_cast<char>('a' + p.epFile);
        fen += p.blackToMove ? '3' : '6';
    }
    fen += ' ' + std::to_string(p.halfmove) + ' ' + std::to_string(p.fullmove);
    return fen;
}

bool parseSampleLine(const std::string& line, DataSample& sample, std::string& error) {
    const std::size_t bar = line.find('|');
    const std::size_t second = bar == std::string::npos ? bar : line.find('|', bar + 1);
    if (second == std::string::npos || line.find('|', second + 1) != std::string::npos) {
        error = "not three fields separated by '|'";
        return false;
    }
    if (!parseDataFen(line.substr(0, bar), sample.position, error)) return false;
    long score = 0;
    const std::string scoreText = trimmed(line.substr(bar + 1, second - bar - 1));
    if (!parseInteger(scoreText, -32767, 32767, score)) {
        error = "score '" + scoreText + "' (an integer from -32767 to 32767)";
        return false;
    }
    sample.score = static_cast<int>(score);
    const std::string result = trimmed(line.substr(second + 1));
    if (result == "1.0" || result == "1") sample.result = 2;
    else if (result == "0.5") sample.result = 1;
    else if (result == "0.0" || result == "0") sample.result = 0;
    else {
        error = "result '" + result + "' (1.0, 0.5 or 0.0)";
        return false;
    }
    return true;
}

std::string sampleLine(const DataSample& sample) {
    static const char* const results[] = {"0.0", "0.5", "1.0"};
    return dataFen(sample.position) + " | " + std::to_string(sample.score) + " | " + results[sample.result];
}

DataRecord packSample(const DataSample& sample) {
    DataRecord r;
    const DataPosition& p = sample.position;
    std::uint64_t occupancy = 0;
    int n = 0;
    for (int square = 0; square < 64; ++square) {
        const int code = p.squares[static_cast<std::size_t>(square)];
        if (code == DataNoPiece || n >= DataMaxPieces) continue;
        occupancy |= std::uint64_t{1} << square;
        r.bytes[8 + static_cast<std::size_t>(n / 2)] |= static_cast<std::uint8_t>(n % 2 == 0 ? code : code << 4);
        ++n;
    }
    for (std::size_t i = 0; i < 8; ++i) r.bytes[i] = static_cast<std::uint8_t>(occupancy >> (8 * i));
    const auto score = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample.score));
    r.bytes[24] = static_cast<std::uint8_t>(score & 255);
    r.bytes[25] = static_cast<std::uint8_t>(score >> 8);
    r.bytes[26] = static_cast<std::uint8_t>(sample.result);
    r.bytes[27] = static_cast<std::uint8_t>((p.blackToMove ? 1 : 0) | (p.castling & 15) << 1);
    r.bytes[28] = static_cast<std::uint8_t>(p.epFile);
    r.bytes[29] = static_cast<std::uint8_t>(p.halfmove);
    r.bytes[30] = static_cast<std::uint8_t>(p.fullmove & 255);
    r.bytes[31] = static_cast<std::uint8_t>(p.fullmove >> 8);
    return r;
}

bool unpackRecord(const DataRecord& r, DataSample& sample, std::string& error) {
    const std::uint64_t occupancy = recordOccupancy(r);
    const int count = std::popcount(occupancy);
    if (count > DataMaxPieces) {
        error = "more than 32 squares occupied";
        return false;
    }
    DataPosition& p = sample.position;
    p.squares.fill(DataNoPiece);
    int n = 0;
    for (std::uint64_t rest = occupancy; rest != 0; rest &= rest - 1, ++n) {
        const int code = recordPieceCode(r, n);
        if ((code & 7) > King) {
            error = "piece code " + std::to_string(code);
            return false;
        }
        p.squares[static_cast<std::size_t>(std::countr_zero(rest))] = static_cast<std::int8_t>(code);
    }
    for (; n < DataMaxPieces; ++n) {
        if (recordPieceCode(r, n) != 0) {
            error = "a piece code beyond the occupied squares";
            return false;
        }
    }
    if (r.bytes[26] > 2 || (r.bytes[27] & 0xE0) != 0 || r.bytes[28] > DataNoEnPassant) {
        error = "result, flags or en-passant byte out of range";
        return false;
    }
    p.blackToMove = (r.bytes[27] & 1) != 0;
    p.castling = r.bytes[27] >> 1 & 15;
    p.epFile = r.bytes[28];
    p.halfmove = r.bytes[29];
    p.fullmove = r.bytes[30] | r.bytes[31] << 8;
    sample.score = recordScore(r);
    sample.result = r.bytes[26];
    return checkPosition(p, error);
}

bool readRecordFile(const std::string& path, std::vector<DataRecord>& records, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = path + ": cannot open";
        return false;
    }
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (size < 0 || size % static_cast<long>(DataRecordSize) != 0) {
        std::fclose(in);
        error = path + ": " + std::to_string(size) + " bytes, not a whole number of 32-byte records";
        return false;
    }
    const std::size_t first = records.size();
    records.resize(first + static_cast<std::size_t>(size) / DataRecordSize);
    const std::size_t got = std::fread(records.data() + first, DataRecordSize, records.size() - first, in);
    std::fclose(in);
    if (got != records.size() - first) {
        records.resize(first);
        error = path + ": read error";
        return false;
    }
    DataSample sample;
    for (std::size_t i = first; i < records.size(); ++i) {
        if (!unpackRecord(records[i], sample, error)) {
            error = path + ": record " + std::to_string(i - first) + ": " + error;
            records.resize(first);
            return false;
        }
    }
    return true;
}

bool writeRecords(std::FILE* out, const std::vector<DataRecord>& records) {
    return std::fwrite(records.data(), DataRecordSize, records.size(), out) == records.size();
}
