/*
 * Reads Polyglot opening books: files of 16-byte big-endian entries (a 64-bit position key, a
 * 16-bit move, a 16-bit weight and a 32-bit field) that must ascend by key. look_up_book
 * binary-searches the file for the position's key and collects the whole run of equal keys. It
 * turns each move into UCI text, heaviest first. check_book decides beforehand how a book is used:
 * a small book is read whole and sorted in memory if out of order, while a larger one only has
 * sampled keys checked. checked_book_moves answers from that check, and still_checked tells
 * whether the file still matches it.
 */
#include "openings/polyglot.h"

#include <sys/types.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "chess/polyglot.h"
#include "runtime/files.h"

namespace velmora {

namespace {

using chess::Square;

// Most significant byte first: {0x01, 0x02} with width 2 gives 0x0102, that is 258.
std::uint64_t big_endian(const unsigned char* bytes, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
    return value;
}

PolyglotEntry decode_entry(const unsigned char* b) {
    // Byte offsets 0, 8, 10 and 12 with widths 8, 2, 2 and 4 cover all 16 bytes in that field
    // order.
    return {big_endian(&b[0], 8), std::uint16_t(big_endian(&b[8], 2)), std::uint16_t(big_endian(&b[10], 2)),
            std::uint32_t(big_endian(&b[12], 4))};
}

// A book file read one entry at a time, unbuffered, so each read is one 16-byte read of the file.
class BookFile {
  public:
    // A file that fails to open leaves file_ empty, and entry_count then reports none.
    explicit BookFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rbe")) {
        if (file_) std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    }

    // The number of whole entries; none when the file did not open or its length cannot be read.
    std::optional<std::int64_t> entry_count() {
        // fseeko and ftello take off_t, so lengths beyond what a long holds work where off_t is 64
        // bits.
        if (!file_ || ::fseeko(file_.get(), 0, SEEK_END) != 0) return std::nullopt;
        const off_t length = ::ftello(file_.get());
        if (length < 0) return std::nullopt;
        // Bytes short of a whole entry are ignored: a 40-byte file holds 2 entries.
        return std::int64_t(length) / kPolyglotEntrySize;
    }

    std::optional<PolyglotEntry> read(std::int64_t index) {
        // Counted before reading, so failed reads show in reads() too.
        ++reads_;
        std::array<unsigned char, kPolyglotEntrySize> bytes;
        if (::fseeko(file_.get(), off_t(index * kPolyglotEntrySize), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
            return std::nullopt;
        return decode_entry(bytes.data());
    }

    int reads() const { return reads_; }

  private:
    runtime::File file_;
    int reads_ = 0;
};

struct Found {
    std::int64_t index;
    PolyglotEntry entry;
};

// Some entry holding `key`; none when no entry does or a read fails.
std::optional<Found> find_key(BookFile& book, std::int64_t count, std::uint64_t key) {
    // Keys must ascend in the file. A match is returned as soon as one is hit, which need not be
    // the first of its run, so gather_run collects the rest.
    std::int64_t low = 0;
    std::int64_t high = count - 1;
    while (low <= high) {
        // Low plus half the gap keeps the sum from overflowing.
        const std::int64_t middle = low + (high - low) / 2;
        const auto entry = book.read(middle);
        if (!entry) return std::nullopt;
        if (entry->key == key) return Found{middle, *entry};
        if (entry->key > key) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return std::nullopt;
}

// Every entry of the run around `found`, in file order; none when a read fails. Each entry is read
// once: the walk back keeps what it reads, and the walk forward starts after `found`.
std::optional<std::vector<PolyglotEntry>> gather_run(BookFile& book, std::int64_t count, const Found& found) {
    const std::uint64_t key = found.entry.key;
    std::vector<PolyglotEntry> run;
    for (std::int64_t i = found.index - 1; i >= 0; --i) {
        const auto entry = book.read(i);
        if (!entry) return std::nullopt;
        if (entry->key != key) break;
        run.push_back(*entry);
    }
    // The backward walk collected entries from the nearest down; reversing restores file order
    // before the found entry goes after them.
    std::reverse(run.begin(), run.end());
    run.push_back(found.entry);
    for (std::int64_t i = found.index + 1; i < count; ++i) {
        const auto entry = book.read(i);
        if (!entry) return std::nullopt;
        if (entry->key != key) break;
        run.push_back(*entry);
    }
    return run;
}

// The king's destination when a king on e1 or e8 takes its own corner rook, else `to`.
Square castling_target(const chess::Position& pos, Square from, Square to) {
    // Polyglot writes castling as the king moving onto its own rook; only a king on e1 or e8 is
    // rewritten.
    if (chess::type_of(pos.piece_at(from)) != chess::PieceType::King) return to;
    if (from != Square::E1 && from != Square::E8) return to;
    // e1h1 becomes e1g1 and e1a1 becomes e1c1, and the same holds on the eighth rank.
    if (to == from + 3) return from + 2;
    if (to == from - 4) return from - 2;
    return to;
}

}  // namespace

std::string book_move_uci(const chess::Position& pos, std::uint16_t move) {
    // Bits 0-5 give the destination, bits 6-11 the origin and bits 12-14 the promotion.
    const Square to = chess::square_at(move & 63);
    const Square from = chess::square_at((move >> 6) & 63);
    const int promotion = (move >> 12) & 7;
    std::string uci = chess::square_name(from) + chess::square_name(castling_target(pos, from, to));
    // Promotion values 1 to 4 give n, b, r and q; 0 and the values 5 to 7 add nothing.
    if (promotion >= 1 && promotion <= 4) uci += "nbrq"[promotion - 1];
    return uci;
}

namespace {

// The moves of a run of entries, heaviest first, equal weights in the run's order.
std::vector<BookMove> run_moves(const chess::Position& pos, std::span<const PolyglotEntry> run) {
    std::vector<BookMove> moves;
    for (const PolyglotEntry& entry : run) moves.push_back({book_move_uci(pos, entry.move), entry.weight});
    // Stable, so equal weights keep run order: weights 5, 9, 5 come out as 9, 5, 5, with the two
    // 5s in their former order.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const BookMove& a, const BookMove& b) { return a.weight > b.weight; });
    return moves;
}

// Compares keys only, so entries sharing a key compare equal and a probe carrying just a key finds
// its whole run.
bool key_before(const PolyglotEntry& a, const PolyglotEntry& b) {
    return a.key < b.key;
}

BookCheck refused(BookCheck check, std::string problem) {
    check.order = BookCheck::Order::Refused;
    check.problem = std::move(problem);
    return check;
}

// A book larger than the sort limit: its keys at evenly spread entries must ascend.
BookCheck check_by_samples(BookCheck check, const std::filesystem::path& path, std::uint64_t count) {
    BookFile book(path);
    std::optional<std::uint64_t> last;
    for (std::size_t i = 0; i < kBookSamples; ++i) {
        // The indices spread evenly from 0 to just under count. Equal neighbouring keys pass and
        // only a fall is refused. Only the sampled entries are compared.
        const auto entry = book.read(static_cast<std::int64_t>(count * i / kBookSamples));
        if (!entry)
            return refused(std::move(check),
                           fmt::format("The book {} could not be read.", path.filename().string()));
        if (last && entry->key < *last)
            return refused(std::move(check),
                           fmt::format("The book {} is not sorted by position key, as a Polyglot book must "
                                       "be, and at {} MB it is too large to sort here.",
                                       path.filename().string(), check.size >> 20));
        last = entry->key;
    }
    check.order = BookCheck::Order::Sorted;
    return check;
}

}  // namespace

BookLookup look_up_book(const chess::Position& pos, const std::filesystem::path& path) {
    BookFile book(path);
    BookLookup lookup;
    const auto count = book.entry_count();
    // An empty or unopened file gives a lookup with no moves and no reads recorded.
    if (!count || *count < 1) return lookup;
    const std::uint64_t key = chess::polyglot_key(pos);
    const auto found = find_key(book, *count, key);
    const auto run = found ? gather_run(book, *count, *found) : std::nullopt;
    // The read count is kept even when the key is absent or a read fails.
    lookup.reads = book.reads();
    if (!run) return lookup;
    lookup.moves = run_moves(pos, *run);
    return lookup;
}

BookCheck check_book(const std::filesystem::path& path) {
    BookCheck check;
    check.path = path.string();
    const std::string name = path.filename().string();
    std::error_code ec;
    // Size and modification time are kept so still_checked can later tell whether the file
    // changed.
    check.size = std::filesystem::file_size(path, ec);
    // The time is read only when the size was, and one error code covers both reads.
    if (!ec) check.modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return refused(std::move(check),
                       fmt::format("The book {} could not be read: {}.", name, ec.message()));
    const std::uint64_t count = check.size / kPolyglotEntrySize;
    // A file under 16 bytes has no whole entry.
    if (count == 0)
        return refused(
            std::move(check),
            fmt::format("The book {} holds no moves: it is shorter than one entry of 16 bytes.", name));
    // Above the limit the book is not loaded, and its order is judged by samples alone.
    if (check.size > kBookSortLimit) return check_by_samples(std::move(check), path, count);

    int error = 0;
    const auto bytes = runtime::read_file(path, &error, {}, kBookSortLimit);
    // The error number the read reports is turned into text through the system category.
    if (!bytes)
        return refused(std::move(check), fmt::format("The book {} could not be read: {}.", name,
                                                     std::system_category().message(error)));
    std::vector<PolyglotEntry> entries;
    entries.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
        entries.push_back(
            decode_entry(reinterpret_cast<const unsigned char*>(bytes->data()) + i * kPolyglotEntrySize));
    // An already sorted book stays on disk: the decoded entries are dropped and lookups read the
    // file.
    if (std::is_sorted(entries.begin(), entries.end(), key_before)) {
        check.order = BookCheck::Order::Sorted;
        return check;
    }
    // A stable sort keeps entries with equal keys in file order, and run_moves keeps that order
    // for equal weights.
    std::stable_sort(entries.begin(), entries.end(), key_before);
    check.order = BookCheck::Order::SortedInMemory;
    check.entries = std::move(entries);
    return check;
}

bool still_checked(const BookCheck& check, const std::filesystem::path& path) {
    std::error_code ec;
    // Path text, size and modification time must all still match; an error reading either one
    // counts as changed.
    if (check.path != path.string()) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size != check.size) return false;
    const auto modified = std::filesystem::last_write_time(path, ec);
    return !ec && modified == check.modified;
}

std::vector<BookMove> checked_book_moves(const chess::Position& pos, const BookCheck& check) {
    switch (check.order) {
        case BookCheck::Order::Sorted:
            return get_book_moves(pos, check.path);
        case BookCheck::Order::SortedInMemory: {
            // Only the probe's key matters, since key_before compares keys alone.
            const PolyglotEntry probe{chess::polyglot_key(pos), 0, 0, 0};
            const auto [first, last] =
                std::equal_range(check.entries.begin(), check.entries.end(), probe, key_before);
            // An absent key gives an empty range and so no moves.
            return run_moves(pos, std::span<const PolyglotEntry>(first, last));
        }
        case BookCheck::Order::Refused:
            // A refused book gives no moves.
            break;
    }
    return {};
}

}  // namespace velmora
