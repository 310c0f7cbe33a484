// Polyglot book lookup: the input's first line is a FEN (the start position when it does not read);
// after it, groups of 17 bytes are book entries, each a byte that may set its key to the position's
// key or one near it, then the 16 bytes of the entry; a shorter tail is left behind the last entry.
// Sorted by key, the book gives exactly the entries with the position's key, heaviest first, equal
// weights in file order, after a binary search and the run; unsorted, only entries with the key.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chess/polyglot.h"
#include "chess/position.h"
#include "fuzz_support.h"
#include "openings/polyglot.h"

namespace {

using namespace velmora;

constexpr std::size_t kGroup = 1 + kPolyglotEntrySize;

std::uint64_t big_endian(const char* bytes, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

void put_big_endian(std::string& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string book_bytes(const std::vector<PolyglotEntry>& entries, std::string_view tail) {
    std::string out;
    for (const PolyglotEntry& e : entries) {
        put_big_endian(out, e.key, 8);
        put_big_endian(out, e.move, 2);
        put_big_endian(out, e.weight, 2);
        put_big_endian(out, e.learn, 4);
    }
    return out.append(tail);
}

std::vector<BookMove> expected_moves(const chess::Position& pos, const std::vector<PolyglotEntry>& entries) {
    const std::uint64_t key = chess::polyglot_key(pos);
    std::vector<BookMove> moves;
    for (const PolyglotEntry& e : entries)
        if (e.key == key) moves.push_back({book_move_uci(pos, e.move), e.weight});
    std::stable_sort(moves.begin(), moves.end(),
                     [](const BookMove& a, const BookMove& b) { return a.weight > b.weight; });
    return moves;
}

bool by_text_and_weight(const BookMove& a, const BookMove& b) {
    return a.uci != b.uci ? a.uci < b.uci : a.weight < b.weight;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile sorted_file, unsorted_file;
    const auto [fen, rest] = fuzz::first_line(fuzz::as_text(data, size));
    const auto read = chess::Position::from_fen(fen);
    const chess::Position pos = read ? *read.position : chess::Position::startpos();
    const std::uint64_t key = chess::polyglot_key(pos);

    std::vector<PolyglotEntry> entries;
    std::size_t at = 0;
    for (; at + kGroup <= rest.size(); at += kGroup) {
        const char* b = rest.data() + at + 1;
        PolyglotEntry e{big_endian(b, 8), std::uint16_t(big_endian(b + 8, 2)),
                        std::uint16_t(big_endian(b + 10, 2)), std::uint32_t(big_endian(b + 12, 4))};
        const auto choice = static_cast<unsigned char>(rest[at]);
        if (choice % 4 == 0) e.key = key;
        if (choice % 4 == 1) e.key = key + (choice >> 2) - 32;
        entries.push_back(e);
    }
    const std::string_view tail = rest.substr(at, kPolyglotEntrySize - 1);

    unsorted_file.write(book_bytes(entries, tail));
    const BookLookup unsorted = look_up_book(pos, unsorted_file.path());
    std::vector<BookMove> found = unsorted.moves, with_key = expected_moves(pos, entries);
    std::sort(found.begin(), found.end(), by_text_and_weight);
    std::sort(with_key.begin(), with_key.end(), by_text_and_weight);
    FUZZ_CHECK(
        std::includes(with_key.begin(), with_key.end(), found.begin(), found.end(), by_text_and_weight));

    std::stable_sort(entries.begin(), entries.end(),
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    sorted_file.write(book_bytes(entries, tail));
    const BookLookup sorted = look_up_book(pos, sorted_file.path());
    const std::vector<BookMove> expected = expected_moves(pos, entries);
    FUZZ_CHECK(sorted.moves == expected);
    // A binary search, then the run and one entry on each side of it.
    const int search = entries.empty() ? 0 : std::bit_width(entries.size());
    FUZZ_CHECK(sorted.reads <= search + (expected.empty() ? 0 : int(expected.size()) + 1));
    return 0;
}
