#include "puzzles/csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// Room for the longest record with its CR LF, and for large reads behind it.
constexpr std::size_t kWindow = CsvReader::kMaxRecord + 2;
constexpr std::size_t kBufferSize = kWindow + 128 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const char* find(const char* from, const char* to, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// Records are split one 64-byte block at a time; bit i of a mask stands for byte i of the block.
constexpr std::size_t kBlock = 64;

// Readable bytes after every field: the buffer's padding, or zeros after the unquoted text.
constexpr std::size_t kSlack = 8;
static_assert(kBlock >= kSlack);

struct BlockMasks {
    std::uint64_t line_end, comma, quote;
    bool high;  // some byte of the block is not ASCII
};

// Without a popcnt instruction in the baseline, std::popcount is a library call.
unsigned count_bits(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

#if defined(__SSE2__)
struct Sse2 {
    static BlockMasks masks(const char* block) {
        __m128i v[4];
        for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
        return {equal(v, '\n'), equal(v, ','), equal(v, '"'), _mm_movemask_epi8(any) != 0};
    }
    static std::uint64_t equal(const __m128i* v, char c) {
        const __m128i splat = _mm_set1_epi8(c);
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i)
            mask |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], splat)))) << (16 * i);
        return mask;
    }
    static unsigned count(std::uint64_t bits) { return count_bits(bits); }
};
#else
struct Portable {
    static BlockMasks masks(const char* block) {
        BlockMasks m{};
        for (std::size_t i = 0; i < kBlock; ++i) {
            const std::uint64_t bit = std::uint64_t(1) << i;
            m.line_end |= block[i] == '\n' ? bit : 0;
            m.comma |= block[i] == ',' ? bit : 0;
            m.quote |= block[i] == '"' ? bit : 0;
            m.high |= static_cast<unsigned char>(block[i]) >= 0x80;
        }
        return m;
    }
    static unsigned count(std::uint64_t bits) { return count_bits(bits); }
};
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_AVX2 __attribute__((target("avx2,popcnt,bmi")))
struct Avx2 {
    VELMORA_AVX2 static BlockMasks masks(const char* block) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        return {equal(lo, hi, '\n'), equal(lo, hi, ','), equal(lo, hi, '"'),
                _mm256_movemask_epi8(_mm256_or_si256(lo, hi)) != 0};
    }
    VELMORA_AVX2 static std::uint64_t equal(__m256i lo, __m256i hi, char c) {
        const __m256i splat = _mm256_set1_epi8(c);
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, splat)));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, splat)));
        return std::uint64_t(low) | (std::uint64_t(high) << 32);
    }
    VELMORA_AVX2 static unsigned count(std::uint64_t bits) {
        return static_cast<unsigned>(__builtin_popcountll(bits));
    }
};
#endif

// A record without quotes split from p: its line end (none before `limit`), the offsets of its commas
// in `commas`, and whether it may hold a byte that is not ASCII.
struct PlainScan {
    const char* line_end = nullptr;
    std::size_t comma_count = 0;
    bool quote = false;  // a quote before the line end: the record wants the careful reading
    bool high = false;   // may take in the next record's bytes: then its fields are checked one by one
};

template <class Blocks>
[[gnu::always_inline]] inline PlainScan scan_plain(const char* p, const char* limit, std::uint32_t* commas) {
    PlainScan scan;
    for (const char* block = p; block < limit; block += kBlock) {
        BlockMasks m = Blocks::masks(block);
        const auto valid = static_cast<std::size_t>(limit - block);
        if (valid < kBlock) {
            const std::uint64_t keep = (std::uint64_t(1) << valid) - 1;
            m.line_end &= keep;
            m.comma &= keep;
            m.quote &= keep;
        }
        const std::uint64_t before_line_end =
            m.line_end ? (m.line_end & (0 - m.line_end)) - 1 : ~std::uint64_t(0);
        if (m.quote & before_line_end) {
            scan.quote = true;
            return scan;
        }
        scan.high |= m.high;
        // Eight offsets written whatever the count, so a block's usual few commas take no branch; the
        // slots past the count are overwritten by the next block.
        std::uint64_t bits = m.comma & before_line_end;
        const auto offset = static_cast<std::uint32_t>(block - p);
        const unsigned count = Blocks::count(bits);
        for (unsigned i = 0; i < 8; ++i, bits &= bits - 1)
            commas[scan.comma_count + i] = offset + static_cast<std::uint32_t>(std::countr_zero(bits));
        for (unsigned i = 8; i < count; ++i, bits &= bits - 1)
            commas[scan.comma_count + i] = offset + static_cast<std::uint32_t>(std::countr_zero(bits));
        scan.comma_count += count;
        if (m.line_end) {
            scan.line_end = block + std::countr_zero(m.line_end);
            return scan;
        }
    }
    return scan;
}

#if defined(__SSE2__)
PlainScan scan_baseline(const char* p, const char* limit, std::uint32_t* commas) {
    return scan_plain<Sse2>(p, limit, commas);
}
#else
PlainScan scan_baseline(const char* p, const char* limit, std::uint32_t* commas) {
    return scan_plain<Portable>(p, limit, commas);
}
#endif

using Scanner = PlainScan (*)(const char*, const char*, std::uint32_t*);

#if defined(__x86_64__) && defined(__GNUC__)
VELMORA_AVX2 PlainScan scan_avx2(const char* p, const char* limit, std::uint32_t* commas) {
    return scan_plain<Avx2>(p, limit, commas);
}
Scanner fastest_scanner() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")
               ? scan_avx2
               : scan_baseline;
}
#else
Scanner fastest_scanner() {
    return scan_baseline;
}
#endif

}  // namespace

std::optional<CsvReader> CsvReader::open(const std::filesystem::path& path, Split split) {
    File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return std::nullopt;
    struct stat info {};
    const std::uint64_t size = ::fstat(file.fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return CsvReader(std::move(file), size, split);
}

CsvReader::File& CsvReader::File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

CsvReader::File::~File() {
    if (fd >= 0) ::close(fd);
}

CsvReader::CsvReader(File file, std::uint64_t size, Split split)
    : file_(std::move(file)),
      split_(split),
      file_size_(size),
      buffer_(kBufferSize + kBlock),
      fields_(16),
      commas_(kWindow + kBlock) {}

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
        n = ::read(file_.fd, buffer_.data() + end_, kBufferSize - end_);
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

CsvReader::Status CsvReader::next() {
    field_count_ = 0;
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
        const Parse parse = parse_record(consumed);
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
                field_count_ = 0;
                const char* start = buffer_.data() + begin_;
                const char* nl = find(start, buffer_.data() + end_, '\n');
                begin_ = nl ? begin_ + static_cast<std::size_t>(nl - start) + 1 : end_;
                skipping_line_ = nl == nullptr;
                return parse == Parse::TooLong ? Status::TooLong : Status::UnclosedQuote;
            }
        }
    }
}

void CsvReader::add_field(const char* begin, const char* end) {
    if (field_count_ == fields_.size()) fields_.resize(2 * fields_.size());
    fields_[field_count_++] = std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The record at begin_. Records without a quote, nearly all of them, are split in place in one pass
// that also notes whether they are plain ASCII. Blocks may be read past end_ into the buffer's
// padding; those bytes are masked off.
CsvReader::Parse CsvReader::parse_record(std::size_t& consumed) {
    const char* p = buffer_.data() + begin_;
    const char* end = buffer_.data() + end_;
    const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(end - p), kWindow);
    const char* limit = p + window;
    static const Scanner fastest = fastest_scanner();
    const PlainScan scan = (split_ == Split::Fastest ? fastest : scan_baseline)(p, limit, commas_.data());
    if (scan.quote) return parse_quoted(consumed);
    const char* nl = scan.line_end;
    const std::size_t comma_count = scan.comma_count;
    const std::uint32_t* commas = commas_.data();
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
    if (fields_.size() <= comma_count) fields_.resize(2 * comma_count + 2);
    const char* field = p;
    for (std::size_t i = 0; i < comma_count; ++i) {
        const char* comma = p + commas[i];
        fields_[i] = std::string_view(field, static_cast<std::size_t>(comma - field));
        field = comma + 1;
    }
    fields_[comma_count] = std::string_view(field, static_cast<std::size_t>(content_end - field));
    field_count_ = comma_count + 1;
    ascii_ = !scan.high;
    return Parse::Complete;
}

// A record with quotes, which may run over line breaks: read byte by byte into unquoted_.
// A quote opens a quoted field only at the start of a field; elsewhere it is an ordinary byte.
CsvReader::Parse CsvReader::parse_quoted(std::size_t& consumed) {
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    const char* p = buffer_.data() + begin_;
    const char* end = buffer_.data() + end_;
    const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(end - p), kWindow);
    const char* limit = p + window;
    unquoted_.clear();
    bounds_.clear();
    ascii_ = false;

    auto finish = [&](const char* content_end, const char* after) {
        if (static_cast<std::size_t>(content_end - p) > kMaxRecord) return Parse::TooLong;
        bounds_.push_back(unquoted_.size());
        unquoted_.append(kSlack, '\0');
        field_count_ = 0;
        std::size_t from = 0;
        for (std::size_t to : bounds_) {
            add_field(unquoted_.data() + from, unquoted_.data() + to);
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
