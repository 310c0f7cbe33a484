/*
 * Reads the puzzle CSV one record at a time into PuzzleRow views and checks every field by hand.
 * The first record becomes the header, which maps each field to one of ten known columns and notes
 * the first repeated column and the first missing required one. Each later record is checked for
 * breakage and field count, then field by field in header order. Text fields need well-formed
 * UTF-8 and number fields a 32-bit integer, so the first bad field names the error. The reader's
 * fields_ buffer is refilled on each call, so a returned row's views last only until the next
 * read.
 */
#include "puzzles/puzzles.h"

#include <array>
#include <cstring>
#include <limits>

namespace velmora {

namespace {

// The columns, in the order of the record's fields.
enum Column { kPuzzleId, kFen, kMoves, kRating, kRd, kPopularity, kNbPlays, kThemes, kGameUrl, kOpeningTags };

// Indexed by Column; the column names in errors point into this table.
constexpr std::array<std::string_view, 10> kColumnNames = {
    "PuzzleId",   "FEN",     "Moves",  "Rating",  "RatingDeviation",
    "Popularity", "NbPlays", "Themes", "GameUrl", "OpeningTags"};
constexpr int kRequiredColumns = kOpeningTags;  // every column before OpeningTags

// ORs every byte together, eight at a time through memcpy, which allows any alignment, and then
// the tail. Any byte with its high bit set makes the text non-ASCII, and empty text counts as
// ASCII.
bool is_ascii(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    // Pure ASCII is always valid, so the byte-by-byte decode below runs only for text that has a
    // high byte.
    if (is_ascii(text)) return true;
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        // The lead byte's top bits give the sequence length. A stray continuation byte, or a lead
        // of 0xF8 or above, gives 0 and fails.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the lead's payload bits. For "é", 0xC3 0xA9: the length is 2, 0xC3 & 0x1F
        // = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // An overlong form decodes below the smallest value for its length: 0xC0 0x80 gives 0,
        // which is under 0x80, so it is refused.
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// A character that is no hex digit gets 99, above every base, so it falls to -1. In base 10, 'a'
// gives 10 and is refused as well.
int digit_value(char c, int base) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    return v < base ? v : -1;
}

// An optional sign and decimal digits, or "0x" and hexadecimal digits; nothing trimmed, and a value
// outside the signed 32-bit range is refused.
std::optional<std::int32_t> parse_int32(std::string_view text) {
    int base = 10;
    bool negative = false;
    // Hex takes no sign, and a sign takes no hex: "+0x10" loses its sign and then fails at the
    // 'x'.
    if (text.starts_with("0x")) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative limit is 2147483648, so "-2147483648" fits while "2147483648" is refused.
    const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char c : text) {
        const int d = digit_value(c, base);
        if (d < 0) return std::nullopt;
        // Checked at every step, so the value never grows past limit * 16 + 15, well inside 64
        // bits.
        value = value * base + d;
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

Puzzle PuzzleRow::to_puzzle() const {
    return Puzzle{std::string(puzzle_id),
                  std::string(fen),
                  std::string(moves),
                  rating,
                  rd,
                  popularity,
                  nb_plays,
                  std::string(themes),
                  std::string(game_url),
                  std::string(opening_tags)};
}

PuzzleReader::Header PuzzleReader::read_header(const std::vector<std::string_view>& names) {
    Header header;
    header.size = names.size();
    header.column_of_field.assign(names.size(), -1);
    std::array<bool, kColumnNames.size()> seen{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
            if (names[i] != kColumnNames[c]) continue;
            header.column_of_field[i] = static_cast<int>(c);
            if (seen[c] && !header.duplicate_field) {
                header.duplicate_field = i;
                header.duplicate_column = kColumnNames[c];
            }
            seen[c] = true;
        }
    }
    for (int c = 0; c < kRequiredColumns; ++c) {
        if (!seen[c]) {
            header.missing_column = kColumnNames[c];
            break;
        }
    }
    return header;
}

std::optional<PuzzleReader> PuzzleReader::open(const std::filesystem::path& path) {
    auto csv = CsvReader::open(path);
    if (!csv) return std::nullopt;
    return PuzzleReader(std::move(*csv));
}

std::variant<PuzzleFileEnd, PuzzleRow, PuzzleRowError> next_puzzle_row(PuzzleReader& reader) {
    using Kind = PuzzleRowError::Kind;
    // The reader's own buffer: the views in a returned row point into it and change on the next
    // call.
    auto& fields = reader.fields_;
    const CsvReader::Status status = reader.csv_.next(fields);
    if (status == CsvReader::Status::EndOfFile) return PuzzleFileEnd{};
    if (status == CsvReader::Status::ReadFailed) return PuzzleRowError{Kind::ReadFailed, {}};

    std::optional<Kind> broken;
    if (status == CsvReader::Status::TooLong) broken = Kind::TooLong;
    if (status == CsvReader::Status::UnclosedQuote) broken = Kind::UnclosedQuote;
    // The first record is the header. After it is stored the call recurses once, so the caller
    // gets the first data row.
    if (!reader.header_) {
        // An unreadable header row leaves no columns, so every row fails.
        if (broken) {
            // A header with no fields and PuzzleId missing, so no later record can produce a row.
            reader.header_ = PuzzleReader::Header{0, {}, {}, {}, kColumnNames[kPuzzleId]};
            return PuzzleRowError{*broken, {}};
        }
        reader.header_ = PuzzleReader::read_header(fields);
        return next_puzzle_row(reader);
    }
    const PuzzleReader::Header& header = *reader.header_;
    if (broken) return PuzzleRowError{*broken, {}};
    // Checked before column_of_field is indexed, since that vector has the header's size.
    if (fields.size() != header.size) return PuzzleRowError{Kind::FieldCount, {}};

    PuzzleRow row;
    // For each column exactly one of these tables holds a slot, which chooses text or number
    // handling for that field.
    std::string_view* texts[] = {&row.puzzle_id, &row.fen, &row.moves,  nullptr,       nullptr,
                                 nullptr,        nullptr,  &row.themes, &row.game_url, &row.opening_tags};
    std::int32_t* numbers[] = {nullptr,         nullptr,       nullptr, &row.rating, &row.rd,
                               &row.popularity, &row.nb_plays, nullptr, nullptr,     nullptr};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Fires only on reaching the repeated field, so earlier bad fields are reported first.
        if (header.duplicate_field == i)
            return PuzzleRowError{Kind::DuplicateColumn, header.duplicate_column};
        const int column = header.column_of_field[i];
        if (column < 0) continue;
        const std::string_view field = fields[i];
        if (texts[column]) {
            if (!is_utf8(field)) return PuzzleRowError{Kind::NotUtf8, kColumnNames[column]};
            *texts[column] = field;
        } else {
            const auto value = parse_int32(field);
            if (!value) return PuzzleRowError{Kind::BadInteger, kColumnNames[column]};
            *numbers[column] = *value;
        }
    }
    // Checked only after all present fields pass, since a missing column has no field for the loop
    // to fail on.
    if (!header.missing_column.empty()) return PuzzleRowError{Kind::MissingColumn, header.missing_column};
    return row;
}

std::variant<PuzzleFileEnd, Puzzle, PuzzleRowError> next_puzzle_record(PuzzleReader& reader) {
    auto next = next_puzzle_row(reader);
    if (auto* row = std::get_if<PuzzleRow>(&next)) return row->to_puzzle();
    if (auto* error = std::get_if<PuzzleRowError>(&next)) return *error;
    return PuzzleFileEnd{};
}

}  // namespace velmora
