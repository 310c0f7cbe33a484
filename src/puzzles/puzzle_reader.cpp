/*
 * Turns each record of the puzzle CSV into a PuzzleRow of views, or into a PuzzleRowError that
 * says what went wrong. The first record is read as the header, which maps fields to the ten known
 * columns and notes the first repeated column and the first missing required one. With a clean
 * header, next_puzzle_row reads fields straight by column and parses the four numbers with a
 * word-at-a-time decimal reader. If anything fails, or the header is flawed, walk_row goes through
 * the fields in header order so the error names the first bad field. next_puzzle_record copies a
 * good row into an owning Puzzle.
 */
#include "puzzles/puzzle_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "text/text.h"

namespace velmora {

namespace {

// The columns, in the order of the record's fields.
enum Column { kPuzzleId, kFen, kMoves, kRating, kRd, kPopularity, kNbPlays, kThemes, kGameUrl, kOpeningTags };

// Indexed by Column. read_header looks for these exact, case-sensitive names, and the column text
// of each PuzzleRowError points into this table.
constexpr std::array<std::string_view, 10> kColumnNames = {
    "PuzzleId",   "FEN",     "Moves",  "Rating",  "RatingDeviation",
    "Popularity", "NbPlays", "Themes", "GameUrl", "OpeningTags"};
constexpr int kRequiredColumns = kOpeningTags;  // every column before OpeningTags

// One unsigned compare covers each range, because a byte below '0' wraps to a large value. Setting
// the 0x20 bit folds 'A'–'F' onto 'a'–'f', and any other character gives -1.
int hex_digit(char c) {
    const unsigned d = static_cast<unsigned char>(c) - '0';
    if (d < 10) return static_cast<int>(d);
    const unsigned lower = (static_cast<unsigned char>(c) | 0x20) - 'a';
    return lower < 6 ? static_cast<int>(lower) + 10 : -1;
}

// Up to eight decimal digits at the start of a word read from the text (first character lowest).
std::optional<std::uint32_t> eight_digits(std::uint64_t word, std::size_t count) {
    constexpr std::uint64_t kZeros = 0x3030303030303030ull;
    // Right-align the digits and fill the front with '0'.
    const unsigned shift = static_cast<unsigned>(8 - count) * 8;
    // With count 8 the shift is 0 and this step is skipped, which also avoids shifting kZeros by
    // 64 bits. With count 4 the shift is 32, so "1500" becomes the eight bytes "00001500".
    if (shift != 0) word = (word << shift) | (kZeros >> (64 - shift));
    // Refuses the word when any of its bytes is not a decimal digit; the '0' filler always passes.
    if (((word + 0x4646464646464646ull) | (word - kZeros)) & 0x8080808080808080ull) return std::nullopt;
    word -= kZeros;
    // These steps combine the digits in place into one binary value, with the first character as
    // the most significant digit.
    word = word * 10 + (word >> 8);
    word = (((word & 0x000000FF000000FFull) * 0x000F424000000064ull) +
            (((word >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
           32;
    return static_cast<std::uint32_t>(word);
}

// An optional sign and decimal digits, or "0x" and hexadecimal digits; nothing trimmed, and a value
// outside the signed 32-bit range is refused.
bool parse_int32(std::string_view text, std::int32_t& out) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    // Hex takes no sign: with "-0x10" the '-' is stripped first, then the decimal path meets the
    // 'x' and refuses the text.
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
        if (text.empty()) return false;
        for (char c : text) {
            const int d = hex_digit(c);
            if (d < 0) return false;
            value = value * 16 + d;
            // Checked after every digit, so the 64-bit value is refused long before it could
            // overflow.
            if (value > kMax) return false;
        }
        out = static_cast<std::int32_t>(value);
        return true;
    }
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    // Eight digits reach at most 99,999,999, inside the int32 range, so this path needs no limit.
    // Longer text, or a big-endian host, takes the checked loop below.
    if (std::endian::native == std::endian::little && text.size() <= 8) {
        // The reader leaves eight readable bytes after every field.
        std::uint64_t word;
        std::memcpy(&word, text.data(), 8);
        const auto digits = eight_digits(word, text.size());
        if (!digits) return false;
        out = static_cast<std::int32_t>(negative ? -std::int64_t(*digits) : std::int64_t(*digits));
        return true;
    }
    // The negative limit is one larger, so "-2147483648" is accepted: its value equals the limit
    // and still fits once negated.
    const std::int64_t limit = negative ? kMax + 1 : kMax;
    for (char c : text) {
        const unsigned d = static_cast<unsigned char>(c) - '0';
        if (d > 9) return false;
        value = value * 10 + d;
        if (value > limit) return false;
    }
    out = static_cast<std::int32_t>(negative ? -value : value);
    return true;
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

// Every field is compared with all ten names, so each field maps to one column or to -1.
// field_of_column keeps the first field of a column, and the second occurrence becomes
// duplicate_field. Required columns are checked in column order, so a header lacking both FEN and
// Rating reports FEN.
PuzzleReader::Header PuzzleReader::read_header(std::span<const std::string_view> names) {
    Header header;
    header.size = names.size();
    header.column_of_field.assign(names.size(), -1);
    std::array<bool, kColumnNames.size()> seen{};
    header.field_of_column.fill(-1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
            if (names[i] != kColumnNames[c]) continue;
            header.column_of_field[i] = static_cast<int>(c);
            if (!seen[c]) header.field_of_column[c] = static_cast<int>(i);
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

// The row from its fields in header order, stopping at the first field that fails, so the error names
// it; also catches a header that repeats or lacks a column.
std::variant<PuzzleFileEnd, PuzzleRow, PuzzleRowError> PuzzleReader::walk_row(
    std::span<const std::string_view> fields, bool ascii) const {
    using Kind = PuzzleRowError::Kind;
    const Header& header = *header_;
    PuzzleRow row;
    // For each column exactly one of these two tables holds a slot, and that slot decides how the
    // field is read; a Rating field, for example, has no text slot and goes to parse_int32.
    std::string_view* texts[] = {&row.puzzle_id, &row.fen, &row.moves,  nullptr,       nullptr,
                                 nullptr,        nullptr,  &row.themes, &row.game_url, &row.opening_tags};
    std::int32_t* numbers[] = {nullptr,         nullptr,       nullptr, &row.rating, &row.rd,
                               &row.popularity, &row.nb_plays, nullptr, nullptr,     nullptr};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Fires only when the walk reaches the repeated field, so a bad field earlier in the row
        // is reported first.
        if (header.duplicate_field == i)
            return PuzzleRowError{Kind::DuplicateColumn, header.duplicate_column};
        const int column = header.column_of_field[i];
        if (column < 0) continue;
        const std::string_view field = fields[i];
        if (texts[column]) {
            if (!ascii && !text::is_utf8(field)) return PuzzleRowError{Kind::NotUtf8, kColumnNames[column]};
            *texts[column] = field;
        } else if (!parse_int32(field, *numbers[column])) {
            return PuzzleRowError{Kind::BadInteger, kColumnNames[column]};
        }
    }
    // Reported only after every present field has passed, since the missing column has no field
    // for the loop to fail on.
    if (!header.missing_column.empty()) return PuzzleRowError{Kind::MissingColumn, header.missing_column};
    return row;
}

// The first call reads the header and then recurses once, so the caller gets the first data row.
std::variant<PuzzleFileEnd, PuzzleRow, PuzzleRowError> next_puzzle_row(PuzzleReader& reader) {
    using Kind = PuzzleRowError::Kind;
    const CsvReader::Status status = reader.csv_.next();
    if (status == CsvReader::Status::EndOfFile) return PuzzleFileEnd{};
    if (status == CsvReader::Status::ReadFailed) return PuzzleRowError{Kind::ReadFailed, {}};

    std::optional<Kind> broken;
    if (status == CsvReader::Status::TooLong) broken = Kind::TooLong;
    if (status == CsvReader::Status::UnclosedQuote) broken = Kind::UnclosedQuote;
    const auto fields = reader.csv_.fields();
    if (!reader.header_) {
        // An unreadable header row leaves no columns, so every row fails.
        if (broken) {
            // A header of no fields that lacks PuzzleId: any later record with fields fails
            // FieldCount.
            reader.header_ = PuzzleReader::Header{};
            reader.header_->missing_column = kColumnNames[kPuzzleId];
            return PuzzleRowError{*broken, {}};
        }
        reader.header_ = PuzzleReader::read_header(fields);
        return next_puzzle_row(reader);
    }
    const PuzzleReader::Header& header = *reader.header_;
    if (broken) return PuzzleRowError{*broken, {}};
    // Checked before any field is indexed, so both paths below can index fields by header
    // position.
    if (fields.size() != header.size) return PuzzleRowError{Kind::FieldCount, {}};

    // When the CSV reader saw only ASCII in the record, the UTF-8 checks are skipped.
    const bool ascii = reader.csv_.last_record_ascii();
    // Needs a clean header: with no required column missing, every at[] index used unchecked below
    // is a valid field.
    if (!header.duplicate_field && header.missing_column.empty()) {
        // The usual case, column by column; any failure is walked again to name the first field.
        const auto& at = header.field_of_column;
        PuzzleRow row;
        row.puzzle_id = fields[at[kPuzzleId]];
        row.fen = fields[at[kFen]];
        row.moves = fields[at[kMoves]];
        row.themes = fields[at[kThemes]];
        row.game_url = fields[at[kGameUrl]];
        // OpeningTags is the only column that may be absent; its view then stays empty.
        if (at[kOpeningTags] >= 0) row.opening_tags = fields[at[kOpeningTags]];
        // && stops at the first bad number. A partly filled row is dropped, because walk_row
        // builds a fresh one.
        const bool numbers = parse_int32(fields[at[kRating]], row.rating) &&
                             parse_int32(fields[at[kRd]], row.rd) &&
                             parse_int32(fields[at[kPopularity]], row.popularity) &&
                             parse_int32(fields[at[kNbPlays]], row.nb_plays);
        const bool texts = ascii || (text::is_utf8(row.puzzle_id) && text::is_utf8(row.fen) &&
                                     text::is_utf8(row.moves) && text::is_utf8(row.themes) &&
                                     text::is_utf8(row.game_url) && text::is_utf8(row.opening_tags));
        if (numbers && texts) return row;
    }
    // Reached for a flawed header or for any failure above, so every field error comes from
    // walk_row.
    return reader.walk_row(fields, ascii);
}

std::variant<PuzzleFileEnd, Puzzle, PuzzleRowError> next_puzzle_record(PuzzleReader& reader) {
    auto next = next_puzzle_row(reader);
    // Only a good row is copied; errors and the end pass through unchanged.
    if (auto* row = std::get_if<PuzzleRow>(&next)) return row->to_puzzle();
    if (auto* error = std::get_if<PuzzleRowError>(&next)) return *error;
    return PuzzleFileEnd{};
}

}  // namespace velmora
