#include "openings/explorer_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "openings/explorer_client.h"
#include "runtime/data_folder.h"
#include "runtime/files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Waits for `length`; false when a stop was requested.
bool pause(std::chrono::milliseconds length, const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, length, [] { return false; });
    return !stop.stop_requested();
}

// An exclusive flock on a file, released when it goes. flock cannot wait on a stop token, so a lock
// another holder keeps is tried again after stoppable pauses of up to 50 ms.
class FileLock {
  public:
    FileLock(const fs::path& path, const std::stop_token& stop)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0) return;
        for (std::chrono::milliseconds wait{1};; wait = std::min(2 * wait, std::chrono::milliseconds{50})) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (!pause(wait, stop)) return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return locked_; }

  private:
    int fd_;
    bool locked_ = false;
};

fs::path with_suffix(const fs::path& file, const char* suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

// The file's answers; none when it exists but may not be replaced (it could not be read, or it does
// not read and could not be kept aside). A stop ends the reading with none: the file is then left as it is.
std::optional<ExplorerCache> current_content(const fs::path& file, const std::stop_token& stop) {
    int open_error = 0;
    const auto text = runtime::read_file(file, &open_error, stop);
    if (!text) {
        if (open_error == ENOENT) return ExplorerCache{};
        return std::nullopt;
    }
    if (auto cache = read_book_cache(*text, stop)) return cache;
    if (stop.stop_requested()) return std::nullopt;
    std::error_code ec;
    fs::copy_file(file, with_suffix(file, ".bad"), fs::copy_options::overwrite_existing, ec);
    if (ec) return std::nullopt;
    return ExplorerCache{};
}

std::optional<FileStamp> stamp_of(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

fs::path book_cache_path() {
    return runtime::data_file_path("megadatabase.json");
}

ExplorerCache load_book_cache(const fs::path& file, const std::stop_token& stop) {
    const auto text = runtime::read_file(file, nullptr, stop);
    if (!text) return {};
    return read_book_cache(*text, stop).value_or(ExplorerCache{});
}

BookCacheStore store_book_cache(const fs::path& file, const ExplorerCache& entries,
                                const std::optional<FileStamp>& last, const std::stop_token& stop) {
    BookCacheStore store;
    const FileLock lock(with_suffix(file, ".lock"), stop);
    if (!lock.locked()) {
        store.content = entries;
        return store;
    }
    // A file still as this writer left it holds nothing its entries lack.
    const bool own = last && stamp_of(file) == last;
    std::optional<ExplorerCache> content = own ? ExplorerCache{} : current_content(file, stop);
    if (!content) {
        store.content = entries;
        return store;
    }
    store.content = std::move(*content);
    bool changed = own;
    for (const auto& [fen, answer] : entries) {
        auto [at, added] = store.content.try_emplace(fen, answer);
        if (!added && at->second == answer) continue;
        if (!added) at->second = answer;
        changed = true;
    }
    if (!changed) {  // the file already holds every entry
        store.written = true;
        store.stamp = stamp_of(file);
        return store;
    }
    const auto text = write_book_cache(store.content);
    store.written = text && runtime::replace_file(file, *text).ok();
    if (store.written) store.stamp = stamp_of(file);
    return store;
}

void crawl_explorer_cache(std::string_view base, const fs::path& file, const std::string& start,
                          ExplorerCache known, const CrawlAnswerFn& on_answer, std::stop_token stop,
                          std::optional<FileStamp> stamp) {
    std::deque<CrawlNode> queue{{start, 0}};
    while (!queue.empty() && !stop.stop_requested()) {
        CrawlNode node = std::move(queue.front());
        queue.pop_front();
        if (node.depth >= kCrawlDepth) continue;

        auto it = known.find(node.fen);
        if (it == known.end()) {
            if (!pause(kCrawlPause, stop)) return;
            auto fetched = fetch_masters_explorer(base, node.fen, stop);
            auto* answer = std::get_if<LichessBookResponse>(&fetched);
            if (!answer) continue;
            if (on_answer) on_answer(node.fen, *answer);
            known.insert_or_assign(node.fen, std::move(*answer));
            BookCacheStore stored = store_book_cache(file, known, stamp, stop);
            stamp = stored.stamp;
            known = std::move(stored.content);
            it = known.find(node.fen);
        }

        const auto& moves = it->second->moves;
        for (std::size_t i = 0; i < moves.size() && i < kCrawlBreadth; ++i) {
            if (auto next = explorer_uci_to_move(node.fen, moves[i].uci))
                queue.push_back({std::move(*next), node.depth + 1});
        }
    }
}

}  // namespace velmora
