#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Reads a CSV file one record at a time through a fixed buffer, never the whole file.
// Fields are separated by ","; a field that starts with a double quote runs to the closing quote, a
// doubled quote inside it standing for one and commas and line breaks belonging to it. A record ends
// with LF or CR LF; empty lines are skipped; a UTF-8 byte-order mark at the start is dropped.
class CsvReader {
  public:
    // Longest record, line end excluded. A longer record, or a quoted field still open at the end
    // of the file, is an error, and reading resumes after the first line break after the record's
    // start: an unbalanced quote costs its line, not the rest of the file.
    static constexpr std::size_t kMaxRecord = 64 * 1024;

    enum class Status { Record, EndOfFile, TooLong, UnclosedQuote, ReadFailed };

    // How records are split: with the widest vector instructions the processor has, or with the
    // baseline ones every processor of the platform has (the same records either way).
    enum class Split { Fastest, Baseline };

    // Nothing when the file cannot be opened.
    static std::optional<CsvReader> open(const std::filesystem::path& path, Split split = Split::Fastest);

    // Reads the next record. After ReadFailed every call answers EndOfFile.
    Status next();

    // The fields of the record just read (none after anything but Record), valid until the next call.
    // At least 8 bytes may be read past the end of each, for word-at-a-time parsing.
    std::span<const std::string_view> fields() const { return {fields_.data(), field_count_}; }

    // The record just read holds only ASCII bytes, so each of its fields is UTF-8.
    bool last_record_ascii() const { return ascii_; }

    // Bytes of the file taken up by the records returned so far.
    std::uint64_t bytes_consumed() const { return base_ + begin_; }
    std::uint64_t file_size() const { return file_size_; }

  private:
    // Closes the file when the reader goes.
    struct File {
        int fd = -1;
        explicit File(int f) : fd(f) {}
        File(File&& other) noexcept : fd(other.fd) { other.fd = -1; }
        File& operator=(File&& other) noexcept;
        ~File();
    };

    CsvReader(File file, std::uint64_t size, Split split);

    enum class Parse { Complete, Empty, NeedMore, TooLong, UnclosedQuote };
    Parse parse_record(std::size_t& consumed);
    Parse parse_quoted(std::size_t& consumed);
    void add_field(const char* begin, const char* end);
    bool fill();
    void skip_line();

    File file_;
    Split split_ = Split::Fastest;
    std::uint64_t file_size_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;   // first byte not yet returned
    std::size_t end_ = 0;     // end of the bytes read
    std::uint64_t base_ = 0;  // file offset of buffer_[0]
    bool eof_ = false;
    bool failed_ = false;
    bool at_start_ = true;
    bool skipping_line_ = false;  // the rest of an over-long line is still to be dropped
    bool ascii_ = false;
    std::vector<std::string_view> fields_;
    std::size_t field_count_ = 0;
    std::vector<std::uint32_t> commas_;  // offsets in the record being split
    std::string unquoted_;               // fields of a record with quotes, quotes removed
    std::vector<std::size_t> bounds_;
};

}  // namespace velmora
