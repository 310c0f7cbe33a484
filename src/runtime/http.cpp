/*
 * Runs GET and HEAD requests on libcurl, each with its own easy handle driven by a private multi
 * handle so that a stop request can wake its wait. perform fills a Transfer on its stack and hands
 * its address to the header, body and progress callbacks. Those callbacks collect headers, enforce
 * the body limit, pass chunks on or keep them, and mark stops made by the caller. After the run,
 * describe_failure turns the libcurl code and the Transfer's flags into a Failure and a text. The
 * CA file path is shared by every thread, guarded by a mutex and read once per request.
 */
#include "runtime/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "text/text.h"

namespace velmora::runtime::http {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kMaxRedirects = 10;

// curl_global_init must run once per process before any easy handle is made, so perform calls this
// every time and call_once makes the repeats no-ops.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::mutex authorities_lock;
std::string authorities_file;  // empty: the system's

// Returns a copy made under the lock, so a concurrent use_certificate_authorities cannot change
// the string while a request reads it.
std::string certificate_authorities() {
    std::lock_guard lock(authorities_lock);
    return authorities_file;
}

// Lives on perform's stack while libcurl holds its address as the callbacks' user pointer, so it
// is valid only during run.
struct Transfer {
    Response response;
    ChunkFn on_chunk;
    ProgressFn on_progress;
    HeadFn on_head;
    CURL* easy = nullptr;
    std::optional<std::uint64_t> body_limit;
    std::uint64_t received = 0;  // body bytes of the final response
    bool stopped_by_caller = false;
    bool too_large = false;
};

// Also fires when the announced Content-Length alone exceeds the limit, so a 5 MB answer under a 4
// MB limit is rejected at its first chunk. The flag is sticky. The headers seen here belong to the
// final response, because on_header clears them at every status line.
bool over_limit(Transfer& t, std::uint64_t more) {
    if (!t.body_limit) return false;
    const auto announced = content_length(t.response.headers);
    if (t.received + more > *t.body_limit || (announced && *announced > *t.body_limit)) t.too_large = true;
    return t.too_large;
}

// Returning anything other than n makes libcurl end the transfer with a write error; 0 is used for
// the limit and for both caller stops. The limit check comes first, so an over-limit answer never
// reaches on_head or on_chunk.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (over_limit(*t, n)) return 0;
    t->received += n;
    if (t->on_head) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // The callback is cleared before it runs, so it fires at most once, at the first body
        // chunk, when the response code is already the final one.
        const HeadFn head = std::exchange(t->on_head, nullptr);
        if (!head(status, t->response.headers)) {
            t->stopped_by_caller = true;
            return 0;
        }
    }
    if (t->on_chunk) {
        if (!t->on_chunk(std::string_view(data, n))) {
            t->stopped_by_caller = true;
            return 0;
        }
    } else {
        // Only get and head arrive without on_chunk; get_stream always supplies one, so its body
        // stays empty.
        t->response.body.append(data, n);
    }
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        t->response.headers.clear();  // a new response (after a redirect or a 100 Continue)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t->response.headers.push_back({text::to_lower(text::trim(line.substr(0, colon))),
                                       std::string(text::trim(line.substr(colon + 1)))});
    }
    return n;
}

// A total of 0 means the size is unknown, so total stays empty. A nonzero return makes libcurl
// abort the transfer.
int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->on_progress) return 0;
    Progress p;
    p.received = static_cast<std::uint64_t>(now);
    if (total > 0) p.total = static_cast<std::uint64_t>(total);
    if (t->on_progress(p)) return 0;
    t->stopped_by_caller = true;
    return 1;
}

// Runs the transfer on a multi handle whose wait a stop request interrupts.
CURLcode run(CURL* easy, const std::stop_token& stop, bool& stopped) {
    // The stop callback only wakes the poll, and the loop's check then ends the run; a stop
    // already requested when the callback is registered is caught by that same check. The
    // callback's scope closes before the easy handle is removed, so the wake never reaches a multi
    // handle being torn down.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi) return CURLE_OUT_OF_MEMORY;
    CURLM* m = multi.get();
    if (curl_multi_add_handle(m, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    {
        std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });
        for (;;) {
            if (stop.stop_requested()) {
                stopped = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            if (curl_multi_perform(m, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            // No transfer is left running: the DONE message carries the easy handle's result,
            // which stays CURLE_OK if no such message is found.
            if (running == 0) {
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
                    if (msg->msg == CURLMSG_DONE) result = msg->data.result;
                }
                break;
            }
            if (curl_multi_poll(m, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
        }
    }
    // Removed here, before the multi handle is cleaned up on return, so perform can still query
    // the easy handle.
    curl_multi_remove_handle(m, easy);
    return result;
}

bool is_https(std::string_view url) {
    return text::starts_with_ignoring_case(url, "https://");
}

// "418 KB" and the like, for a failure text.
std::string rough_size(std::uint64_t bytes) {
    // 1023 gives "1023 bytes"; 428000 gives "418 KB"; 4194304 divides evenly into "4 MB"; 5000000
    // gives "4.8 MB".
    if (bytes < 1024) return fmt::format("{} bytes", bytes);
    if (bytes < (1u << 20)) return fmt::format("{:.0f} KB", static_cast<double>(bytes) / 1024.0);
    if (bytes % (1u << 20) == 0) return fmt::format("{} MB", bytes >> 20);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
}

// The kind of a failed transfer and its text.
void describe_failure(Transfer& t, CURLcode rc, const std::string& url, const char* curl_text,
                      std::chrono::seconds stall_timeout) {
    // The order matters. A caller stop and an exceeded limit both surface as ordinary libcurl
    // errors, so their flags are tested first. A redirect from https to http fails as an
    // unsupported protocol while the status is still the 3xx. A time-out counts as Stalled only if
    // a connection was made, since a connect time of 0 means none was. Stall texts read "a minute"
    // for 60 and "1 second" or "30 seconds" otherwise. With a Content-Length of 1000 and 600 bytes
    // received, missing is 400.
    Response& r = t.response;
    curl_off_t connected_after = 0;
    curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connected_after);
    if (t.stopped_by_caller) {
        r.cancelled = true;
        r.failure = Failure::Cancelled;
        r.error = "cancelled";
    } else if (t.too_large) {
        r.failure = Failure::TooLarge;
        r.error = fmt::format("The server's answer is larger than {}.", rough_size(*t.body_limit));
    } else if (rc == CURLE_UNSUPPORTED_PROTOCOL && is_https(url) && r.status >= 300 && r.status < 400) {
        r.failure = Failure::InsecureRedirect;
        r.error = "The server redirected to an insecure address.";
    } else if (rc == CURLE_OPERATION_TIMEDOUT && connected_after > 0) {
        r.failure = Failure::Stalled;
        const auto seconds = stall_timeout.count();
        r.error = seconds == 60 ? std::string("The download stalled for a minute.")
                                : fmt::format("The download stalled for {} second{}.", seconds,
                                              seconds == 1 ? "" : "s");
    } else if (rc == CURLE_PARTIAL_FILE) {
        r.failure = Failure::CutShort;
        const auto announced = content_length(r.headers);
        r.missing = announced && *announced > t.received ? *announced - t.received : 0;
        r.error = r.missing > 0 ? fmt::format("The connection closed before the end ({} missing).",
                                              rough_size(r.missing))
                                : std::string("The connection closed before the end.");
    } else if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT ||
               (rc == CURLE_OPERATION_TIMEDOUT && connected_after == 0)) {
        r.failure = Failure::Unreachable;
        r.error = "The server could not be reached. Check the internet connection.";
    } else {
        r.failure = Failure::Other;
        r.error = curl_text[0] != '\0' ? std::string(text::trim(curl_text)) : curl_easy_strerror(rc);
    }
}

// A header that could end the header block early or forge another one.
bool unsafe(const Header& h) {
    // CR or LF in either part would end the header line early or add another header, and a colon
    // in the name would move where the value starts.
    auto bad = [](std::string_view s) { return s.find_first_of("\r\n", 0) != std::string_view::npos; };
    return h.name.empty() || h.name.find(':') != std::string::npos || bad(h.name) || bad(h.value);
}

Response perform(const std::string& url, const Headers& headers, bool body, ChunkFn chunk,
                 ProgressFn progress, const std::stop_token& stop, const StreamOptions& options = {}) {
    // One bad header fails the whole request before libcurl is touched, with status 0 and failure
    // still None.
    if (std::any_of(headers.begin(), headers.end(), unsafe)) {
        Response r;
        r.error = "invalid header";
        return r;
    }
    global_init();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    Transfer t{{}, std::move(chunk), std::move(progress), options.on_head, easy.get(), options.body_limit};
    if (!easy) {
        t.response.error = "cannot create an HTTP client";
        return t.response;
    }
    CURL* c = easy.get();

    curl_slist* raw = nullptr;
    bool accept_given = false;
    for (const auto& h : headers) {
        if (text::equals_ignoring_case(h.name, "accept")) accept_given = true;
        // "Name:" with nothing after it removes a header libcurl would add by itself.
        raw = curl_slist_append(raw, (h.name + ":" + (h.value.empty() ? "" : " " + h.value)).c_str());
    }
    if (!accept_given) raw = curl_slist_append(raw, "Accept:");
    // libcurl keeps using the list during the transfer, so it is freed only when perform returns.
    std::unique_ptr<curl_slist, ListDeleter> list(raw);

    // Zeroed so that describe_failure can tell whether libcurl wrote a message into it.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, a redirect may not leave it.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, is_https(url) ? "https" : "http,https");
    if (const std::string authorities = certificate_authorities(); !authorities.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, authorities.c_str());
        // Clearing the CA directory leaves only the given file as the source of trust.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Fewer than 1 byte a second over stall_timeout seconds ends the transfer with a time-out,
    // which describe_failure reports as Stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
    // Keeps libcurl from using signals, which is needed when requests run on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // No body makes this a HEAD request.
    if (!body) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (t.on_progress) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    bool stopped = false;
    CURLcode rc = run(c, stop, stopped);
    t.stopped_by_caller = t.stopped_by_caller || stopped;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.response.status);
    // Only failed transfers are described: a 404 that arrives in full has an empty error, so ok()
    // is true and the caller must check status.
    if (rc != CURLE_OK) describe_failure(t, rc, url, error, options.stall_timeout);
    return t.response;
}

}  // namespace

// Stored names are already lower case, so only the key is lowered. The first match wins.
std::optional<std::string> Response::header(std::string_view name) const {
    const std::string key = text::to_lower(name);
    for (const auto& h : headers) {
        if (h.name == key) return h.value;
    }
    return std::nullopt;
}

// A value that is not entirely digits, such as "12abc", "-5" or an empty one, is skipped, and the
// search goes on to later Content-Length headers.
std::optional<std::uint64_t> content_length(const Headers& headers) {
    for (const auto& h : headers) {
        if (h.name != "content-length") continue;
        std::uint64_t length = 0;
        const auto [end, ec] = std::from_chars(h.value.data(), h.value.data() + h.value.size(), length);
        if (ec == std::errc() && end == h.value.data() + h.value.size()) return length;
    }
    return std::nullopt;
}

// Linear search; a code not listed, such as 299, gives an empty view.
std::string_view reason_phrase(long status) {
    struct Reason {
        long status;
        std::string_view text;
    };
    static constexpr Reason kReasons[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    for (const auto& r : kReasons)
        if (r.status == status) return r.text;
    return {};
}

Response get(const std::string& url, const Headers& headers, std::stop_token stop, std::size_t body_limit) {
    StreamOptions options;
    options.body_limit = body_limit;
    return perform(url, headers, true, {}, {}, stop, options);
}

Response head(const std::string& url, const Headers& headers, std::stop_token stop) {
    return perform(url, headers, false, {}, {}, stop);
}

Response get_stream(const std::string& url, const Headers& headers, ChunkFn on_chunk, ProgressFn on_progress,
                    std::stop_token stop, const StreamOptions& options) {
    // A sink that accepts everything keeps on_body from appending to the body.
    if (!on_chunk) on_chunk = [](std::string_view) { return true; };
    return perform(url, headers, true, std::move(on_chunk), std::move(on_progress), stop, options);
}

void use_certificate_authorities(const std::filesystem::path& pem_file) {
    std::lock_guard lock(authorities_lock);
    // An empty path leaves certificate_authorities empty, so perform sets no CA file and the
    // system's store is used again.
    authorities_file = pem_file.string();
}

}  // namespace velmora::runtime::http
