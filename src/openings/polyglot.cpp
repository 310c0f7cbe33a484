#include "openings/polyglot.h"

#include <sys/types.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "chess/polyglot.h"
#include "runtime/files.h"

namespace velmora {

namespace {

using chess::Square;

// A book file read one entry at a time, unbuffered, so each read is one 16-byte read of the file.
class BookFile {
  public:
    explicit BookFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rbe")) {
        if (file_) std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    }

    // The number of whole entries; none when the file did not open or its length cannot be read.
    std::optional<std::int64_t> entry_count() {
        if (!file_ || ::fseeko(file_.get(), 0, SEEK_END) != 0) return std::nullopt;
        const off_t length = ::ftello(file_.get());
        if (length < 0) return std::nullopt;
        return std::int64_t(length) / kPolyglotEntrySize;
    }

    std::optional<PolyglotEntry> read(std::int64_t index) {
        ++reads_;
        std::array<unsigned char, kPolyglotEntrySize> bytes;
        if (::fseeko(file_.get(), off_t(index * kPolyglotEntrySize), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
            return std::nullopt;
        return decode(bytes);
    }

    int reads() const { return reads_; }

  private:
    static std::uint64_t big_endian(const unsigned char* bytes, int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
        return value;
    }

    static PolyglotEntry decode(const std::array<unsigned char, kPolyglotEntrySize>& b) {
        return {big_endian(&b[0], 8), std::uint16_t(big_endian(&b[8], 2)),
                std::uint16_t(big_endian(&b[10], 2)), std::uint32_t(big_endian(&b[12], 4))};
    }

    runtime::File file_;
    int reads_ = 0;
};

struct Found {
    std::int64_t index;
    PolyglotEntry entry;
};

// Some entry holding `key`; none when no entry does or a read fails.
std::optional<Found> find_key(BookFile& book, std::int64_t count, std::uint64_t key) {
    std::int64_t low = 0;
    std::int64_t high = count - 1;
    while (low <= high) {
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
    if (chess::type_of(pos.piece_at(from)) != chess::PieceType::King) return to;
    if (from != Square::E1 && from != Square::E8) return to;
    if (to == from + 3) return from + 2;
    if (to == from - 4) return from - 2;
    return to;
}

}  // namespace

std::string book_move_uci(const chess::Position& pos, std::uint16_t move) {
    const Square to = chess::square_at(move & 63);
    const Square from = chess::square_at((move >> 6) & 63);
    const int promotion = (move >> 12) & 7;
    std::string uci = chess::square_name(from) + chess::square_name(castling_target(pos, from, to));
    if (promotion >= 1 && promotion <= 4) uci += "nbrq"[promotion - 1];
    return uci;
}

BookLookup look_up_book(const chess::Position& pos, const std::filesystem::path& path) {
    BookFile book(path);
    BookLookup lookup;
    const auto count = book.entry_count();
    if (!count || *count < 1) return lookup;
    const std::uint64_t key = chess::polyglot_key(pos);
    const auto found = find_key(book, *count, key);
    const auto run = found ? gather_run(book, *count, *found) : std::nullopt;
    lookup.reads = book.reads();
    if (!run) return lookup;

    for (const PolyglotEntry& entry : *run)
        lookup.moves.push_back({book_move_uci(pos, entry.move), entry.weight});
    std::stable_sort(lookup.moves.begin(), lookup.moves.end(),
                     [](const BookMove& a, const BookMove& b) { return a.weight > b.weight; });
    return lookup;
}

}  // namespace velmora
