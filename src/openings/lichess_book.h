#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

// The masters explorer's answer types. Field order is the order of the cache file.

struct LichessOpening {
    std::string eco;
    std::string name;
    bool operator==(const LichessOpening&) const = default;
};

struct LichessPlayer {
    std::string name;
    std::optional<std::uint32_t> rating;
    bool operator==(const LichessPlayer&) const = default;
};

struct LichessTopGame {
    std::string id;
    std::optional<LichessPlayer> white;
    std::optional<LichessPlayer> black;
    std::optional<std::string> winner;  // "white", "black", or anything else for a draw
    std::optional<std::uint32_t> year;
    bool operator==(const LichessTopGame&) const = default;
};

struct LichessBookMove {
    std::string uci;
    std::string san;
    std::uint64_t white = 0;  // games won by White
    std::uint64_t draws = 0;
    std::uint64_t black = 0;  // games won by Black
    std::optional<std::uint32_t> average_rating;
    bool operator==(const LichessBookMove&) const = default;
};

struct LichessBookResponse {
    std::uint64_t white = 0;
    std::uint64_t draws = 0;
    std::uint64_t black = 0;
    std::vector<LichessBookMove> moves;
    std::optional<LichessOpening> opening;
    std::vector<LichessTopGame> top_games;  // JSON key "topGames"
    bool operator==(const LichessBookResponse&) const = default;
};

// An explorer answer, or the text of the error that took its place.
using ExplorerAnswer = std::variant<LichessBookResponse, std::string>;

// One answer of the explorer, or the reader's reason for refusing it.
ExplorerAnswer read_book_response(std::string_view text);

// An answer of the cache behind a shared pointer nobody changes: copies of the cache share their
// answers, and equality compares contents.
class CachedAnswer {
  public:
    CachedAnswer() = default;
    CachedAnswer(LichessBookResponse answer)  // NOLINT: an answer converts
        : answer_(std::make_shared<const LichessBookResponse>(std::move(answer))) {}

    const LichessBookResponse& get() const { return answer_ ? *answer_ : nothing(); }
    const LichessBookResponse& operator*() const { return get(); }
    const LichessBookResponse* operator->() const { return &get(); }

    bool operator==(const CachedAnswer& other) const {
        return answer_ == other.answer_ || get() == other.get();
    }
    bool operator==(const LichessBookResponse& other) const { return get() == other; }

  private:
    static const LichessBookResponse& nothing() {
        static const LichessBookResponse none{};
        return none;
    }

    std::shared_ptr<const LichessBookResponse> answer_;
};

// FEN -> answer; the content of megadatabase.json.
using ExplorerCache = std::unordered_map<std::string, CachedAnswer>;

// The cache in megadatabase.json's text, read straight into the records; nothing when any answer in
// it does not read (as read_book_response reads one), or when `stop` came first. A FEN given twice
// keeps its later answer. White space and NUL bytes at the end are padding, as every JSON reader of
// the program reads them (json_records::without_padding).
std::optional<ExplorerCache> read_book_cache(std::string_view text, const std::stop_token& stop = {});

// The compact text of megadatabase.json, written straight from the records; nothing when a text in
// the cache is not valid UTF-8.
std::optional<std::string> write_book_cache(const ExplorerCache& cache);
// The same text handed to `out` in pieces of about 256 KiB as it is made; false when a text is not
// valid UTF-8 or `out` refused a piece.
bool write_book_cache(const ExplorerCache& cache, const std::function<bool(std::string_view)>& out);

}  // namespace velmora
