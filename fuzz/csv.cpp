// Puzzle CSV reader: the input's first bytes choose how the file is made from the rest (as it is,
// behind filler records up to the reader's first refill, or with a run of one byte around the
// longest record). Both splitters read the file record for record as a byte-by-byte reference
// reader of the same rules does, and the puzzle reader's rows hold what their fields say.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "puzzles/csv.h"
#include "puzzles/puzzle_reader.h"
#include "text/text.h"

namespace {

using namespace velmora;
using Status = CsvReader::Status;

constexpr std::size_t kMaxRecord = CsvReader::kMaxRecord;
// Where the reader's buffer first runs out: its window for the longest record and 128 KiB behind.
constexpr std::size_t kFirstRefill = kMaxRecord + 2 + 128 * 1024;

struct Record {
    Status status = Status::Record;
    std::vector<std::string> fields;
    bool operator==(const Record&) const = default;
};

// The rules as csv.h states them, one byte at a time over the whole file.
std::vector<Record> reference_records(std::string_view file) {
    std::vector<Record> records;
    std::size_t start = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < file.size()) {
        enum class State { FieldStart, Unquoted, Quoted, AfterQuote } state = State::FieldStart;
        Record record;
        record.fields.emplace_back();
        std::size_t content_end = file.size(), next = file.size();
        for (std::size_t i = start; i < file.size(); ++i) {
            const char c = file[i];
            if (state == State::Quoted) {
                if (c == '"')
                    state = State::AfterQuote;
                else
                    record.fields.back() += c;
            } else if (c == '"' && state != State::Unquoted) {
                if (state == State::AfterQuote) record.fields.back() += '"';
                state = State::Quoted;
            } else if (c == ',') {
                record.fields.emplace_back();
                state = State::FieldStart;
            } else if (c == '\n' || (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) {
                content_end = i;
                next = i + (c == '\n' ? 1 : 2);
                break;
            } else {
                record.fields.back() += c;
                state = State::Unquoted;
            }
        }
        const std::size_t length = content_end - start;
        const bool ended = content_end < file.size();
        if (length > kMaxRecord || (!ended && state == State::Quoted)) {
            // Too long (an open quote counts as too long once the window is full), or unclosed.
            record.status =
                length > kMaxRecord + 1 || state != State::Quoted ? Status::TooLong : Status::UnclosedQuote;
            record.fields.clear();
            const std::size_t line_end = file.find('\n', start);
            next = line_end == std::string_view::npos ? file.size() : line_end + 1;
        }
        if (length > 0 || record.status != Status::Record) records.push_back(std::move(record));
        start = next;
    }
    return records;
}

std::vector<Record> read_records(const std::string& path, CsvReader::Split split) {
    auto reader = CsvReader::open(path, split);
    FUZZ_CHECK(reader.has_value());
    std::vector<Record> records;
    for (;;) {
        const Status status = reader->next();
        if (status == Status::EndOfFile) break;
        FUZZ_CHECK(status != Status::ReadFailed);
        Record record{status, {}};
        for (std::string_view field : reader->fields()) record.fields.emplace_back(field);
        if (status == Status::Record && reader->last_record_ascii())
            for (const std::string& field : record.fields)
                for (char c : field) FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
        records.push_back(std::move(record));
    }
    FUZZ_CHECK(reader->next() == Status::EndOfFile);
    return records;
}

// An optional sign and decimal digits, or "0x" and hexadecimal digits, within 32 bits.
std::optional<std::int32_t> reference_int(std::string_view text) {
    int base = 10;
    bool negative = false;
    if (text.starts_with("0x")) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'                 ? c - '0'
                          : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                               : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

constexpr std::string_view kColumns[] = {"PuzzleId",   "FEN",     "Moves",  "Rating",  "RatingDeviation",
                                         "Popularity", "NbPlays", "Themes", "GameUrl", "OpeningTags"};

// The puzzle reader over the same file, row by row against the reference records behind the header.
void check_puzzle_rows(const std::string& path, const std::vector<Record>& records) {
    auto reader = PuzzleReader::open(path);
    FUZZ_CHECK(reader.has_value());
    if (records.empty() || records.front().status != Status::Record) return;
    const std::vector<std::string>& header = records.front().fields;
    std::vector<int> field_of(std::size(kColumns), -1);
    for (std::size_t c = 0; c < std::size(kColumns); ++c)
        for (std::size_t i = header.size(); i-- > 0;)
            if (header[i] == kColumns[c]) field_of[c] = static_cast<int>(i);
    for (std::size_t r = 1; r <= records.size(); ++r) {
        const auto next = next_puzzle_row(*reader);
        if (r == records.size()) {
            FUZZ_CHECK(std::holds_alternative<PuzzleFileEnd>(next));
            break;
        }
        const Record& record = records[r];
        if (const auto* error = std::get_if<PuzzleRowError>(&next)) {
            if (error->kind == PuzzleRowError::Kind::BadInteger) {
                std::size_t c = 0;
                while (c < std::size(kColumns) && kColumns[c] != error->column) ++c;
                FUZZ_CHECK(c < std::size(kColumns) && field_of[c] >= 0);
                FUZZ_CHECK(!reference_int(record.fields[std::size_t(field_of[c])]));
            }
            if (error->kind == PuzzleRowError::Kind::FieldCount)
                FUZZ_CHECK(record.status == Status::Record && record.fields.size() != header.size());
            continue;
        }
        const auto* row = std::get_if<PuzzleRow>(&next);
        FUZZ_CHECK(row != nullptr && record.status == Status::Record &&
                   record.fields.size() == header.size());
        const auto field = [&](std::size_t c) {
            return std::string_view(record.fields[std::size_t(field_of[c])]);
        };
        FUZZ_CHECK(row->puzzle_id == field(0) && row->fen == field(1) && row->moves == field(2));
        FUZZ_CHECK(row->themes == field(7) && row->game_url == field(8));
        FUZZ_CHECK(reference_int(field(3)) == row->rating && reference_int(field(4)) == row->rd);
        FUZZ_CHECK(reference_int(field(5)) == row->popularity && reference_int(field(6)) == row->nb_plays);
        for (std::string_view text : {row->puzzle_id, row->fen, row->moves, row->themes, row->game_url})
            FUZZ_CHECK(text::is_utf8(text));
    }
}

std::string make_file(std::string_view input) {
    if (input.size() < 4) return std::string(input);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(input[i]); };
    const std::string_view rest = input.substr(4);
    switch (byte(0) % 4) {
        case 2: {  // the rest straddles the first refill of the buffer
            const std::size_t length = kFirstRefill - 128 + byte(1);
            std::string file;
            while (file.size() + 6 < length) file += "ab,cd\n";
            file.append(length - file.size() - 1, 'e');
            file += '\n';
            return file.append(rest);
        }
        case 3: {  // a run of one byte makes a record about as long as the longest allowed
            const std::size_t at = byte(3) % (rest.size() + 1);
            std::string file(rest.substr(0, at));
            file.append(kMaxRecord - 128 + byte(1), static_cast<char>(byte(2)));
            return file.append(rest.substr(at));
        }
        default:
            return std::string(input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    const std::string content = make_file(fuzz::as_text(data, size));
    file.write(content);
    const std::vector<Record> expected = reference_records(content);
    FUZZ_CHECK(read_records(file.path(), CsvReader::Split::Fastest) == expected);
    FUZZ_CHECK(read_records(file.path(), CsvReader::Split::Baseline) == expected);
    check_puzzle_rows(file.path(), expected);
    return 0;
}
