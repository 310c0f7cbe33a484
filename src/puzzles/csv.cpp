#include "puzzles/csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// Room for the longest record with its CR LF, and for large reads behind it.
constexpr std::size_t kWindow = CsvReader::kMaxRecord + 2;
constexpr std::size_t kBufferSize = kWindow + 128 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const char* find(const char* from, const char* to, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

std::optional<CsvReader> CsvReader::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    const std::uint64_t size = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return CsvReader(fd, size);
}

CsvReader::CsvReader(int fd, std::uint64_t size) : fd_(fd), file_size_(size), buffer_(kBufferSize) {}

CsvReader::CsvReader(CsvReader&& other) noexcept {
    *this = std::move(other);
}

CsvReader& CsvReader::operator=(CsvReader&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    file_size_ = other.file_size_;
    buffer_ = std::move(other.buffer_);
    begin_ = other.begin_;
    end_ = other.end_;
    base_ = other.base_;
    eof_ = other.eof_;
    failed_ = other.failed_;
    at_start_ = other.at_start_;
    skipping_line_ = other.skipping_line_;
    unquoted_ = std::move(other.unquoted_);
    bounds_ = std::move(other.bounds_);
    return *this;
}

CsvReader::~CsvReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Moves the unread bytes to the front and reads behind them; false on a read error. At the end of
// the file it sets eof_ and answers true.
bool CsvReader::fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        base_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    ssize_t n = 0;
    do {
        n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        failed_ = true;
        return false;
    }
    if (n == 0) eof_ = true;
    end_ += static_cast<std::size_t>(n);
    return true;
}

void CsvReader::skip_line() {
    while (skipping_line_) {
        if (begin_ == end_) {
            if (eof_ || !fill() || (eof_ && begin_ == end_)) {
                skipping_line_ = false;
                return;
            }
        }
        const char* start = buffer_.data() + begin_;
        if (const char* nl = find(start, buffer_.data() + end_, '\n')) {
            begin_ += static_cast<std::size_t>(nl - start) + 1;
            skipping_line_ = false;
        } else {
            begin_ = end_;
        }
    }
}

CsvReader::Status CsvReader::next(std::vector<std::string_view>& fields) {
    fields.clear();
    if (failed_) return Status::EndOfFile;
    for (;;) {
        skip_line();
        if (at_start_) {
            while (end_ - begin_ < kByteOrderMark.size() && !eof_) {
                if (!fill()) return Status::ReadFailed;
            }
            if (std::string_view(buffer_.data() + begin_, end_ - begin_).starts_with(kByteOrderMark))
                begin_ += kByteOrderMark.size();
            at_start_ = false;
        }
        if (failed_) return Status::ReadFailed;
        if (begin_ == end_) {
            if (eof_) return Status::EndOfFile;
            if (!fill()) return Status::ReadFailed;
            continue;
        }
        std::size_t consumed = 0;
        const Parse parse = parse_record(fields, consumed);
        switch (parse) {
            case Parse::Complete:
                begin_ += consumed;
                return Status::Record;
            case Parse::Empty:
                begin_ += consumed;
                continue;
            case Parse::NeedMore:
                if (!fill()) return Status::ReadFailed;
                continue;
            case Parse::TooLong:
            case Parse::UnclosedQuote: {
                fields.clear();
                const char* start = buffer_.data() + begin_;
                const char* nl = find(start, buffer_.data() + end_, '\n');
                begin_ = nl ? begin_ + static_cast<std::size_t>(nl - start) + 1 : end_;
                skipping_line_ = nl == nullptr;
                return parse == Parse::TooLong ? Status::TooLong : Status::UnclosedQuote;
            }
        }
    }
}

// The record at begin_. Records without a quote, nearly all of them, are split in place.
CsvReader::Parse CsvReader::parse_record(std::vector<std::string_view>& fields, std::size_t& consumed) {
    const char* p = buffer_.data() + begin_;
    const char* end = buffer_.data() + end_;
    const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(end - p), kWindow);
    const char* nl = find(p, p + window, '\n');
    const char* content_end = nl;
    if (nl) {
        consumed = static_cast<std::size_t>(nl - p) + 1;
        if (content_end > p && content_end[-1] == '\r') --content_end;
    } else {
        if (window == kWindow) return Parse::TooLong;
        if (!eof_) return Parse::NeedMore;
        content_end = end;  // the last record, without a line end
        consumed = static_cast<std::size_t>(end - p);
    }
    if (static_cast<std::size_t>(content_end - p) > kMaxRecord) return Parse::TooLong;
    if (content_end == p) return Parse::Empty;
    if (find(p, content_end, '"')) return parse_quoted(fields, consumed);

    for (const char* field = p;;) {
        const char* comma = find(field, content_end, ',');
        if (!comma) {
            fields.emplace_back(field, static_cast<std::size_t>(content_end - field));
            return Parse::Complete;
        }
        fields.emplace_back(field, static_cast<std::size_t>(comma - field));
        field = comma + 1;
    }
}

// A record with quotes, which may run over line breaks: read byte by byte into unquoted_.
// A quote opens a quoted field only at the start of a field; elsewhere it is an ordinary byte.
CsvReader::Parse CsvReader::parse_quoted(std::vector<std::string_view>& fields, std::size_t& consumed) {
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    const char* p = buffer_.data() + begin_;
    const char* end = buffer_.data() + end_;
    const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(end - p), kWindow);
    const char* limit = p + window;
    unquoted_.clear();
    bounds_.clear();

    auto finish = [&](const char* content_end, const char* after) {
        if (static_cast<std::size_t>(content_end - p) > kMaxRecord) return Parse::TooLong;
        bounds_.push_back(unquoted_.size());
        fields.clear();
        std::size_t from = 0;
        for (std::size_t to : bounds_) {
            fields.emplace_back(unquoted_.data() + from, to - from);
            from = to;
        }
        consumed = static_cast<std::size_t>(after - p);
        return Parse::Complete;
    };
    // Out of bytes: over-long when the window is full, else wait for more, or end at the end of the
    // file unless a quote is still open.
    auto ran_out = [&](bool quote_open) {
        if (window == kWindow) return Parse::TooLong;
        if (!eof_) return Parse::NeedMore;
        if (quote_open) return Parse::UnclosedQuote;
        return finish(limit, limit);
    };

    State state = State::FieldStart;
    for (const char* q = p; q < limit; ++q) {
        const char c = *q;
        if (state == State::Quoted) {
            const char* quote = find(q, limit, '"');
            if (!quote) return ran_out(true);
            unquoted_.append(q, static_cast<std::size_t>(quote - q));
            q = quote;
            state = State::AfterQuote;
            continue;
        }
        if (c == '"' && state == State::AfterQuote) {
            unquoted_.push_back('"');
            state = State::Quoted;
            continue;
        }
        if (c == '"' && state == State::FieldStart) {
            state = State::Quoted;
            continue;
        }
        if (c == ',') {
            bounds_.push_back(unquoted_.size());
            state = State::FieldStart;
            continue;
        }
        if (c == '\n') return finish(q, q + 1);
        if (c == '\r') {
            if (q + 1 == limit) {
                if (window == kWindow || !eof_) return ran_out(false);
            } else if (q[1] == '\n') {
                return finish(q, q + 2);
            }
        }
        unquoted_.push_back(c);
        state = State::Unquoted;
    }
    return ran_out(state == State::Quoted);
}

}  // namespace velmora
