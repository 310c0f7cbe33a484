#include "openings/explorer_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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
    FileLock(const fs::path& path, const std::stop_token& stop,
             const std::optional<std::chrono::milliseconds>& patience)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0) return;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        for (std::chrono::milliseconds wait{1};; wait = std::min(2 * wait, std::chrono::milliseconds{50})) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (patience && Clock::now() - start >= *patience) return;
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

constexpr int kBadCopies = 9;

// The bytes of a file that did not read, kept beside it: as NAME.bad, or when that holds another
// damaged file's bytes NAME.bad.2 and so on, so a later damage never overwrites an earlier copy.
bool keep_bad_copy_aside(const fs::path& file, std::string_view bytes) {
    for (int n = 1; n <= kBadCopies; ++n) {
        const fs::path copy = with_suffix(file, n == 1 ? ".bad" : (".bad." + std::to_string(n)).c_str());
        bool exists = false;
        if (runtime::create_private_file(copy, bytes, &exists).ok()) return true;
        if (!exists) return false;
        int error = 0;
        const auto kept = runtime::read_file(copy, &error, {}, bytes.size());
        if (kept && *kept == bytes) return true;  // this damage is kept already
    }
    return false;
}

std::optional<FileStamp> stamp_of(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The file's answers that can be the explorer's; none when it exists but may not be replaced (it
// could not be read, or it does not read and could not be kept aside). A stop ends the reading with
// none: the file is then left as it is.
std::optional<ExplorerCache> current_content(const fs::path& file, const std::stop_token& stop) {
    int open_error = 0;
    const auto text = runtime::read_file(file, &open_error, stop);
    if (!text) {
        if (open_error == ENOENT) return ExplorerCache{};
        return std::nullopt;
    }
    if (auto cache = read_book_cache(*text, stop)) {
        drop_unfit_answers(*cache);
        return cache;
    }
    if (stop.stop_requested()) return std::nullopt;
    if (!keep_bad_copy_aside(file, *text)) return std::nullopt;
    return ExplorerCache{};
}

}  // namespace

fs::path book_cache_path() {
    return runtime::data_file_path("megadatabase.json");
}

BookCacheRead load_book_cache(const fs::path& file, const std::stop_token& stop) {
    BookCacheRead read;
    const auto before = stamp_of(file);
    const auto text = runtime::read_file(file, nullptr, stop);
    if (!text) return read;
    auto cache = read_book_cache(*text, stop);
    if (!cache) return read;
    // Answers dropped here leave the file with more than the cache: it is read again before a write.
    if (drop_unfit_answers(*cache) == 0 && before == stamp_of(file)) read.stamp = before;
    read.cache = std::move(*cache);
    return read;
}

BookCacheStore store_book_cache(const fs::path& file, const ExplorerCache& entries,
                                const std::optional<FileStamp>& last, const std::stop_token& stop,
                                const std::optional<std::chrono::milliseconds>& patience) {
    BookCacheStore store;
    const FileLock lock(with_suffix(file, ".lock"), stop, patience);
    if (!lock.locked()) return store;
    // A file still as this writer left it holds nothing its entries lack.
    const bool own = last && stamp_of(file) == last;
    std::optional<ExplorerCache> content = own ? ExplorerCache{} : current_content(file, stop);
    if (!content) return store;
    bool changed = own;
    for (const auto& [fen, answer] : entries) {
        const auto at = content->find(fen);
        if (at == content->end()) {
            changed = true;
        } else {
            if (!(at->second == answer)) changed = true;
            content->erase(at);
        }
    }
    if (!changed) {  // the file already holds every entry
        store.written = true;
        store.stamp = stamp_of(file);
        store.extra = std::move(*content);
        return store;
    }
    // The union: the entries, and the file's other answers. The text goes to the file as it is made.
    ExplorerCache all;
    if (!content->empty()) {
        all = entries;
        all.insert(content->begin(), content->end());
    }
    const ExplorerCache& written = content->empty() ? entries : all;
    store.written = runtime::replace_file_from(file, [&](const runtime::ByteSink& write) {
                        return write_book_cache(written, write);
                    }).ok();
    if (store.written) {
        store.stamp = stamp_of(file);
        store.extra = std::move(*content);
    }
    return store;
}

}  // namespace velmora
