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
    Status status = Status::EndOfFile;
    std::vector<std::string> fields;
};

// The rules as csv.h states them, one byte at a time: the records in turn, then EndOfFile.
class ReferenceReader {
  public:
    explicit ReferenceReader(std::string_view file)
        : file_(file), start_(file.starts_with("\xEF\xBB\xBF") ? 3 : 0) {}

    const Record& next() {
        while (start_ < file_.size())
            if (read_one()) return record_;
        record_ = {};
        return record_;
    }

  private:
    // The record at start_; false for an empty line.
    bool read_one() {
        enum class State { FieldStart, Unquoted, Quoted, AfterQuote } state = State::FieldStart;
        record_.status = Status::Record;
        record_.fields.assign(1, {});
        std::size_t content_end = file_.size(), next = file_.size();
        for (std::size_t i = start_; i < file_.size(); ++i) {
            const char c = file_[i];
            if (state == State::Quoted) {
                if (c == '"')
                    state = State::AfterQuote;
                else
                    record_.fields.back() += c;
            } else if (c == '"' && state != State::Unquoted) {
                if (state == State::AfterQuote) record_.fields.back() += '"';
                state = State::Quoted;
            } else if (c == ',') {
                record_.fields.emplace_back();
                state = State::FieldStart;
            } else if (c == '\n' || (c == '\r' && i + 1 < file_.size() && file_[i + 1] == '\n')) {
                content_end = i;
                next = i + (c == '\n' ? 1 : 2);
                break;
            } else {
                record_.fields.back() += c;
                state = State::Unquoted;
            }
        }
        const std::size_t length = content_end - start_;
        const bool ended = content_end < file_.size();
        if (length > kMaxRecord || (!ended && state == State::Quoted)) {
            // Too long (an open quote counts as too long once the window is full), or unclosed.
            record_.status =
                length > kMaxRecord + 1 || state != State::Quoted ? Status::TooLong : Status::UnclosedQuote;
            record_.fields.clear();
            const std::size_t line_end = file_.find('\n', start_);
            next = line_end == std::string_view::npos ? file_.size() : line_end + 1;
        }
        const bool empty = length == 0 && record_.status == Status::Record;
        start_ = next;
        return !empty;
    }

    std::string_view file_;
    std::size_t start_;
    Record record_;
};

// The reader's record is the reference's: the same status and fields, and plain ASCII when it says so.
void check_record(const CsvReader& reader, Status status, const Record& expected) {
    FUZZ_CHECK(status == expected.status);
    const auto fields = reader.fields();
    FUZZ_CHECK(fields.size() == expected.fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) FUZZ_CHECK(fields[i] == expected.fields[i]);
    if (status == Status::Record && reader.last_record_ascii())
        for (std::string_view field : fields)
            for (char c : field) FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
}

// Both splitters and the reference, record by record.
void check_records(const std::string& path, std::string_view content) {
    auto fastest = CsvReader::open(path, CsvReader::Split::Fastest);
    auto baseline = CsvReader::open(path, CsvReader::Split::Baseline);
    FUZZ_CHECK(fastest && baseline);
    ReferenceReader reference(content);
    for (;;) {
        const Record& expected = reference.next();
        check_record(*fastest, fastest->next(), expected);
        check_record(*baseline, baseline->next(), expected);
        if (expected.status == Status::EndOfFile) break;
    }
    FUZZ_CHECK(fastest->next() == Status::EndOfFile && baseline->next() == Status::EndOfFile);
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
void check_puzzle_rows(const std::string& path, std::string_view content) {
    auto reader = PuzzleReader::open(path);
    FUZZ_CHECK(reader.has_value());
    ReferenceReader reference(content);
    const Record& first = reference.next();
    if (first.status != Status::Record) return;
    const std::vector<std::string> header = first.fields;
    std::vector<int> field_of(std::size(kColumns), -1);
    for (std::size_t c = 0; c < std::size(kColumns); ++c)
        for (std::size_t i = header.size(); i-- > 0;)
            if (header[i] == kColumns[c]) field_of[c] = static_cast<int>(i);
    for (;;) {
        const Record& record = reference.next();
        const auto next = next_puzzle_row(*reader);
        if (record.status == Status::EndOfFile) {
            FUZZ_CHECK(std::holds_alternative<PuzzleFileEnd>(next));
            break;
        }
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
    // Mostly the file as it is: the large ones take long.
    switch (byte(0) % 16) {
        case 2: {  // the rest straddles the first refill of the buffer
            const std::size_t length = kFirstRefill - 128 + byte(1);
            std::string file;
            while (file.size() + 1024 < length) file.append("ab,cd,").append(1017, 'e') += '\n';
            file.append(length - file.size() - 1, 'f');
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
    check_records(file.path(), content);
    check_puzzle_rows(file.path(), content);
    return 0;
}
