#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// A small HTTP client on libcurl. Every request: http and https only, redirects followed but never
// from https to anything else, TLS certificates always verified, a connect time-out of 15 s,
// abandoned after 60 s without a byte, no User-Agent and no Accept header unless the caller gives
// one, a body read into memory only up to a limit. A stop request on the token given ends the
// transfer at once (the response is `cancelled`).
namespace velmora::runtime::http {

// Why a request got no whole answer. The kinds after Cancelled come with a text for the player.
enum class Failure {
    None,
    Cancelled,
    InsecureRedirect,  // "The server redirected to an insecure address."
    TooLarge,          // more bytes than the body limit
    Stalled,           // no byte for the stall time-out
    CutShort,          // the connection closed before the announced end
    Unreachable,       // no connection could be made
    Other,             // the HTTP client's own text
};

// What a body read into memory may hold: enough for any JSON or text answer of the services.
inline constexpr std::size_t kTextBodyLimit = std::size_t{4} << 20;

struct Header {
    std::string name;
    std::string value;  // empty: the header is not sent at all
    bool operator==(const Header&) const = default;
};
using Headers = std::vector<Header>;

struct Response {
    long status = 0;    // of the last response; 0 when none arrived
    std::string body;   // empty for head() and get_stream()
    Headers headers;    // of the last response, names in lower case
    std::string error;  // why the request failed; empty when a response arrived in full
    bool cancelled = false;
    Failure failure = Failure::None;
    std::uint64_t missing = 0;  // CutShort: the announced bytes that never came, 0 when unknown

    bool ok() const { return error.empty(); }
    std::optional<std::string> header(std::string_view name) const;  // any case
};

// A status from 200 to 299.
inline bool status_ok(long status) {
    return status >= 200 && status < 300;
}

// The Content-Length header as a number; nothing when it is missing or not a number.
std::optional<std::uint64_t> content_length(const Headers& headers);

// The standard reason phrase of a status code ("Too Many Requests" for 429); empty when it has none.
std::string_view reason_phrase(long status);

// A body over `body_limit` bytes ends the transfer as TooLarge, before it is read when the server
// announces its length.
Response get(const std::string& url, const Headers& headers = {}, std::stop_token stop = {},
             std::size_t body_limit = kTextBodyLimit);
Response head(const std::string& url, const Headers& headers = {}, std::stop_token stop = {});

struct Progress {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;  // when the server announced it
};
// Each returns false to cancel the transfer.
using ChunkFn = std::function<bool(std::string_view chunk)>;
using ProgressFn = std::function<bool(const Progress&)>;

// Called once, before the first chunk, with the final response's status and headers (names in lower
// case); not at all for a response without a body. False cancels the transfer.
using HeadFn = std::function<bool(long status, const Headers& headers)>;

struct StreamOptions {
    HeadFn on_head;
    std::chrono::seconds stall_timeout{60};   // abandoned after this long without a byte
    std::optional<std::uint64_t> body_limit;  // as get()'s; none: any length
};

// A GET whose body goes to `on_chunk` piece by piece (downloads); `on_progress` is called as the
// transfer goes on, also while no byte arrives.
Response get_stream(const std::string& url, const Headers& headers, ChunkFn on_chunk,
                    ProgressFn on_progress = {}, std::stop_token stop = {},
                    const StreamOptions& options = {});

// TLS answers are checked against the authorities in this PEM file instead of the system's; for
// tests, whose servers have a CA of their own. Takes effect for the requests made after it.
void use_certificate_authorities(const std::filesystem::path& pem_file);

}  // namespace velmora::runtime::http
