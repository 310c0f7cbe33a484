#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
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

    // Nothing when the file cannot be opened.
    static std::optional<CsvReader> open(const std::filesystem::path& path);

    CsvReader(CsvReader&& other) noexcept;
    CsvReader& operator=(CsvReader&& other) noexcept;
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;
    ~CsvReader();

    // The next record's fields, valid until the next call. After ReadFailed every call answers
    // EndOfFile.
    Status next(std::vector<std::string_view>& fields);

    // Bytes of the file taken up by the records returned so far.
    std::uint64_t bytes_consumed() const { return base_ + begin_; }
    std::uint64_t file_size() const { return file_size_; }

  private:
    explicit CsvReader(int fd, std::uint64_t size);

    enum class Parse { Complete, Empty, NeedMore, TooLong, UnclosedQuote };
    Parse parse_record(std::vector<std::string_view>& fields, std::size_t& consumed);
    Parse parse_quoted(std::vector<std::string_view>& fields, std::size_t& consumed);
    bool fill();
    void skip_line();

    int fd_ = -1;
    std::uint64_t file_size_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;   // first byte not yet returned
    std::size_t end_ = 0;     // end of the bytes read
    std::uint64_t base_ = 0;  // file offset of buffer_[0]
    bool eof_ = false;
    bool failed_ = false;
    bool at_start_ = true;
    bool skipping_line_ = false;  // the rest of an over-long line is still to be dropped
    std::string unquoted_;        // fields of a record with quotes, quotes removed
    std::vector<std::size_t> bounds_;
};

}  // namespace velmora
