#pragma once

// What every fuzz target shares: a failed property aborts with its reason, and the readers that take
// a file path get the input as a file in memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

// A property of the reader; a fuzz input that breaks it is a finding, like a crash.
#define FUZZ_CHECK(condition) ((condition) ? void() : ::velmora::fuzz::fail(__FILE__, __LINE__, #condition))

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text up to the first line end, and the rest after it.
inline std::pair<std::string_view, std::string_view> first_line(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {text, {}};
    return {text.substr(0, end), text.substr(end + 1)};
}

// A file in memory (memfd) that readers open by its /proc path; each target keeps one and rewrites it.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("velmora-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) fail(__FILE__, __LINE__, "memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the content; the path stays the same.
    void write(std::string_view bytes) {
        if (::ftruncate(fd_, 0) != 0) fail(__FILE__, __LINE__, "ftruncate");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n <= 0) fail(__FILE__, __LINE__, "pwrite");
            done += std::size_t(n);
        }
    }

    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

}  // namespace velmora::fuzz
