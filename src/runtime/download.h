#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "runtime/files.h"
#include "runtime/http.h"

// A GET whose body is written to a file as it arrives (the engine, the puzzle database).
namespace velmora::runtime {

// What a failed download says; each caller words its own. Every member has a default, so that a
// caller names only those it sets.
struct DownloadTexts {
    std::function<std::string(long status)> refused = {};  // a status outside 200-299
    std::string no_length = {};  // a body without Content-Length; empty: taken all the same
    std::string create_failed = {};
    std::string write_failed = {};
    // Put before the HTTP client's own error texts; not before the texts it words for the player
    // (an insecure redirect, an answer too large, a stall, a connection closed early, no connection).
    std::string error_prefix = {};
    // Fewer bytes than announced (than 1 when nothing was announced).
    std::function<std::string(std::uint64_t received, std::uint64_t length)> short_body = {};
    std::string flush_failed = {};
};

struct FileDownload {
    std::string url = {};
    http::Headers headers = {};
    std::filesystem::path path = {};               // made, or emptied, once a body of a good status starts
    bool read_back = false;                        // opened for reading too
    bool private_file = false;                     // mode 0600 rather than 0666 less the umask
    std::optional<std::uint64_t> body_limit = {};  // a longer body fails as the HTTP client's TooLarge
    std::span<char> buffer = {};                   // a stdio buffer the caller keeps while the file is open
    std::chrono::seconds stall_timeout{60};
    DownloadTexts texts = {};
    // Once the file is made, with the announced length; false cancels the download.
    std::function<bool(std::optional<std::uint64_t> length)> on_begin = {};
    // After each piece is written, with the bytes so far; false cancels the download.
    std::function<bool(std::string_view piece, std::uint64_t received, std::optional<std::uint64_t> length)>
        on_written = {};
    // As the transfer goes on, also while no byte comes (about once a second then), with the bytes
    // written so far; false cancels the download.
    std::function<bool(std::uint64_t received, std::optional<std::uint64_t> length)> on_tick = {};
};

struct DownloadResult {
    File file;  // the whole body, flushed, still open; none on failure
    std::uint64_t received = 0;
    // Why there is no file: one of the texts, or empty when stopped or a callback cancelled.
    std::optional<std::string> failure;
    int file_error = 0;  // the errno of a file that could not be made or written
    http::Failure transfer_failure = http::Failure::None;
};

DownloadResult download_to_file(const FileDownload& download, std::stop_token stop);

}  // namespace velmora::runtime
