#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "openings/explorer_types.h"
#include "openings/lichess_book.h"

namespace velmora {

// data_file_path("megadatabase.json").
std::filesystem::path book_cache_path();

// The cache file's answers, without those that cannot be the explorer's for their position (see
// answer_fits_position): none when it is missing or does not read, or when `stop` came first. The
// stamp is the file's as read, when it did not change meanwhile. Takes no lock: the file is only
// ever replaced whole.
struct BookCacheRead {
    ExplorerCache cache;
    std::optional<FileStamp> stamp;
};
BookCacheRead load_book_cache(const std::filesystem::path& file, const std::stop_token& stop = {});

struct BookCacheStore {
    bool written = false;            // the file holds the entries: replaced now, or it already did
    std::optional<FileStamp> stamp;  // of that file
    ExplorerCache extra;             // the file's answers the entries lacked, kept in it
};

// Adds `entries` to the cache file, keeping what it holds: under an exclusive lock (a ".lock" file
// beside it, so writers of every thread and process take turns) the file is read, the entries
// replace its answers for the same FEN, and the union replaces the file in one step. A file that
// does not read is first kept as "<name>.bad" (or, when that holds another damaged file,
// "<name>.bad.2" and so on to ".bad.9"); one that cannot be read or kept is never replaced, and one
// that already holds every entry is left as it is.
// A writer whose `entries` hold all its last store wrote may pass that store's stamp: while the file
// is still the one it wrote, it is not read again. A stop while the lock is awaited or the file
// read leaves the file as it is (not written), and so does a lock not had within `patience` (when
// given); a write under way completes.
BookCacheStore store_book_cache(const std::filesystem::path& file, const ExplorerCache& entries,
                                const std::optional<FileStamp>& last = std::nullopt,
                                const std::stop_token& stop = {},
                                const std::optional<std::chrono::milliseconds>& patience = std::nullopt);

inline constexpr unsigned kCrawlDepth = 4;                    // nodes this deep are dropped
inline constexpr std::size_t kCrawlBreadth = 3;               // moves followed from each answer
inline constexpr std::chrono::milliseconds kCrawlPause{150};  // after each answer, before a crawl request

}  // namespace velmora
