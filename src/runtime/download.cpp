/*
 * Streams the body of an HTTP GET into a file, with one Transfer object per download_to_file call.
 * run() gives http::get_stream three hooks: the head goes to begin(), which checks the status and
 * length and opens the file, each body piece goes to write(), and an optional tick reports
 * progress. After the stream returns, finish() picks the outcome in this order: a failure recorded
 * by a hook, a stop, the client's error, a short body, then a failed flush. The Transfer holds
 * references to the caller's FileDownload and stop token, so it must not outlive the call.
 */
#include "runtime/download.h"

#include <sys/stat.h>

#include <cerrno>

namespace velmora::runtime {

namespace {

class Transfer {
  public:
    Transfer(const FileDownload& download, const std::stop_token& stop) : d_(download), stop_(stop) {}

    DownloadResult run() {
        http::StreamOptions options;
        options.on_head = [this](long status, const http::Headers& headers) {
            return begin(status, headers);
        };
        options.stall_timeout = d_.stall_timeout;
        options.body_limit = d_.body_limit;
        http::ProgressFn tick;
        // The tick reports received_ and length_ as begin() and write() keep them, not the
        // client's own Progress.
        if (d_.on_tick) tick = [this](const http::Progress&) { return d_.on_tick(received_, length_); };
        const auto response = http::get_stream(
            d_.url, d_.headers, [this](std::string_view piece) { return write(piece); }, std::move(tick),
            stop_, options);
        // Even a failure worded from our texts carries whatever failure the client reported as the
        // transfer failure.
        if (auto failure = finish(response)) return fail(std::move(*failure), response.failure);
        return {std::move(file_), received_, std::nullopt};
    }

  private:
    bool begin(long status, const http::Headers& headers) {
        if (!http::status_ok(status)) {
            // Returning false cancels the stream; finish() gives failure_ before it looks at the
            // response.
            failure_ = d_.texts.refused(status);
            return false;
        }
        length_ = http::content_length(headers);
        if (!length_ && !d_.texts.no_length.empty()) {
            failure_ = d_.texts.no_length;
            return false;
        }
        // Opening with "w" truncates an existing file, so the old contents are gone from here on.
        file_.reset(std::fopen(d_.path.c_str(), d_.read_back ? "w+be" : "wbe"));
        if (file_ && d_.private_file && ::fchmod(fileno(file_.get()), 0600) != 0) file_.reset();
        if (!file_) {
            file_error_ = errno;
            failure_ = d_.texts.create_failed;
            return false;
        }
        if (!d_.buffer.empty()) std::setvbuf(file_.get(), d_.buffer.data(), _IOFBF, d_.buffer.size());
        received_ = 0;
        // A false from on_begin cancels without setting failure_, so finish() reports an empty
        // failure.
        return !d_.on_begin || d_.on_begin(length_);
    }

    bool write(std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), file_.get()) != piece.size()) {
            file_error_ = errno;
            failure_ = d_.texts.write_failed;
            return false;
        }
        received_ += piece.size();
        return !d_.on_written || d_.on_written(piece, received_, length_);
    }

    // Nothing when the whole body is on disk.
    std::optional<std::string> finish(const http::Response& response) {
        if (failure_) return failure_;
        // An empty text marks a stop or a cancel, as opposed to a worded failure.
        if (stop_.stop_requested() || response.cancelled) return std::string();
        if (!response.ok())
            return response.failure == http::Failure::Other ? d_.texts.error_prefix + response.error
                                                            : response.error;
        // A response without a body never called begin().
        if (!file_ && !begin(response.status, response.headers)) return failure_.value_or(std::string());
        // With no announced length, the length counts as 1: an empty body gives short_body(0, 1),
        // and any byte passes. If 100 bytes are announced and 80 arrive, the result is
        // short_body(80, 100).
        if (const std::uint64_t length = length_.value_or(1); received_ < length)
            return d_.texts.short_body(received_, length);
        // The flush writes out the stdio buffer, so write errors held back there only show up now.
        if (std::fflush(file_.get()) != 0) {
            file_error_ = errno;
            return d_.texts.flush_failed;
        }
        return std::nullopt;
    }

    DownloadResult fail(std::string failure, http::Failure transfer) {
        file_.reset();
        return {nullptr, received_, std::move(failure), file_error_, transfer};
    }

    const FileDownload& d_;
    const std::stop_token& stop_;
    File file_;
    std::optional<std::uint64_t> length_;
    std::uint64_t received_ = 0;
    std::optional<std::string> failure_;
    int file_error_ = 0;
};

}  // namespace

DownloadResult download_to_file(const FileDownload& download, std::stop_token stop) {
    return Transfer(download, stop).run();
}

}  // namespace velmora::runtime
