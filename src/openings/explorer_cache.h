#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "openings/lichess_book.h"

namespace velmora {

// data_file_path("megadatabase.json").
std::filesystem::path book_cache_path();

// What tells one version of the file from another: a replaced file is a new inode.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

struct BookCacheStore {
    ExplorerCache content;           // the file's answers (when it read) with the given ones over them
    bool written = false;            // the file holds `content`: replaced now, or it already did
    std::optional<FileStamp> stamp;  // of that file
};

// The cache file's answers: none when it is missing or does not read, or when `stop` came first.
// Takes no lock: the file is only ever replaced whole.
ExplorerCache load_book_cache(const std::filesystem::path& file, const std::stop_token& stop = {});

// Adds `entries` to the cache file, keeping what it holds: under an exclusive lock (a ".lock" file
// beside it, so writers of every thread and process take turns) the file is read, the entries
// replace its answers for the same FEN, and the union replaces the file in one step. A file that
// does not read is first kept as "<name>.bad"; one that cannot be read or kept is never replaced,
// and one that already holds every entry is left as it is.
// A writer whose `entries` hold the content of its last store may pass that store's stamp: while
// the file is still the one it wrote, it is not read again. A stop while the lock is awaited or the
// file read leaves the file as it is (not written); a write under way completes.
BookCacheStore store_book_cache(const std::filesystem::path& file, const ExplorerCache& entries,
                                const std::optional<FileStamp>& last = std::nullopt,
                                const std::stop_token& stop = {});

// One entry of a crawler's queue.
struct CrawlNode {
    std::string fen;
    unsigned depth = 0;  // plies from the crawl's start position
};

inline constexpr unsigned kCrawlDepth = 4;                    // nodes this deep are dropped
inline constexpr std::size_t kCrawlBreadth = 3;               // moves followed from each answer
inline constexpr std::chrono::milliseconds kCrawlPause{150};  // before each request

using CrawlAnswerFn = std::function<void(const std::string& fen, const LichessBookResponse& answer)>;

// Walks the positions after `start` breadth first along the first three moves of each answer,
// fetching from `base` those `known` lacks (after a pause), storing each answer in `file` and
// handing it to `on_answer`. Failed fetches are skipped. Returns early when `stop` is requested,
// also during a pause or a request. `stamp`: of the file `known` came from, when it did.
void crawl_explorer_cache(std::string_view base, const std::filesystem::path& file, const std::string& start,
                          ExplorerCache known, const CrawlAnswerFn& on_answer, std::stop_token stop,
                          std::optional<FileStamp> stamp = std::nullopt);

}  // namespace velmora
