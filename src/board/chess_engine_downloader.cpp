/*
 * Downloads the engine executable into a ".part" file beside the target, hashing the bytes as they
 * are written. The hash is then checked against the SHA-256 the host publishes at the URL plus
 * ".sha256", and the file is marked executable and renamed over the target. EngineTransfer runs a
 * HEAD probe, the transfer and the install in that order and reports each step through the emit
 * callback. If the existing target already has the announced size and the published digest, the
 * download is skipped. on_engine_install starts the transfer as a streamed task, whose events
 * return as EngineInstall messages and are folded into app.engine_download; a finished or already
 * present engine has its path stored in the settings and the config.
 */
#include "board/chess_engine_downloader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/message.h"
#include "runtime/download.h"
#include "runtime/hosts.h"
#include "runtime/http.h"
#include "runtime/match.h"
#include "runtime/sha256.h"
#include "settings/config.h"
#include "text/text.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;
namespace dl = engine_download_msg;
namespace http = runtime::http;
using Emit = std::function<bool(EngineDownloadEvent)>;

// Write buffer of 256 KiB, handed to the file download and reused for the whole run.
constexpr std::size_t kWriteBuffer = 262144;
constexpr const char* kFinalizeFailed = "Failed to finalize engine on storage";

// Any filesystem error, a missing file or a non-regular file gives false.
bool has_size(const fs::path& path, std::uint64_t size) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == size && !ec;
}

// The digest the host publishes beside the file, or why there is none.
struct PublishedDigest {
    std::optional<std::string> hex;  // lower case
    std::string error;
};

// The first whitespace-separated word of the answer must be 64 hex digits in either case. It is
// lower-cased so that a string compare against the computed digest can match.
PublishedDigest published_digest(const std::string& url, const std::stop_token& stop) {
    const auto response = http::get(url + ".sha256", {}, stop);
    if (!response.ok()) return {std::nullopt, response.error};
    if (!http::status_ok(response.status))
        return {std::nullopt, fmt::format("the server answered HTTP {}", response.status)};
    const auto words = text::split_whitespace(response.body);
    if (words.empty() || words[0].size() != 64 ||
        words[0].find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return {std::nullopt, "the server's answer is not a SHA-256 digest"};
    return {text::to_lower(words[0]), {}};
}

using Clock = std::chrono::steady_clock;

// The speed of the last two seconds, so that it falls to nothing when the bytes stop coming.
class SpeedMeter {
  public:
    void start(Clock::time_point now) { samples_ = {{now, 0}}; }

    // The window starts at the oldest kept sample. For example, with samples at 0 s (0 bytes), 1 s
    // (1 MiB), 2.5 s (3 MiB) and a stalled call at 3.2 s (3 MiB), the 0 s sample is dropped,
    // because 1 s lies 2.2 s back. The result is (3 - 1) MiB / 2.2 s ≈ 0.91 MiB/s, and it keeps
    // falling while nothing arrives.
    float mib_per_second(Clock::time_point now, std::uint64_t bytes) {
        samples_.push_back({now, bytes});
        // Keep the newest sample that is at least the window old, as the window's start.
        while (samples_.size() > 2 && now - samples_[1].at >= kWindow) samples_.pop_front();
        const float seconds = std::chrono::duration<float>(now - samples_.front().at).count();
        const auto moved = static_cast<float>(bytes - samples_.front().bytes);
        // The 1 ms floor avoids dividing by zero when a call lands at the start time.
        return moved * (1.0f / 1048576.0f) / std::max(seconds, 0.001f);
    }

  private:
    static constexpr std::chrono::seconds kWindow{2};
    struct Sample {
        Clock::time_point at;
        std::uint64_t bytes;
    };
    std::deque<Sample> samples_;
};

// One run of the download: the body goes to `part`, hashed on the way.
class EngineTransfer {
  public:
    // Only references are held, so the request, stop token and callback must outlive the transfer;
    // download_engine keeps it a temporary for that reason.
    EngineTransfer(const EngineDownloadRequest& request, const std::stop_token& stop, const Emit& emit)
        : request_(request), stop_(stop), emit_(emit), part_(request.target.string() + ".part") {}

    // After a successful rename the part file is gone, and this removal fails silently.
    ~EngineTransfer() {
        std::error_code ignored;
        fs::remove(part_, ignored);  // whatever is left of a run that did not finish
    }

    void run() {
        const std::uint64_t probe = probe_length();
        if (stop_.stop_requested()) return;
        // A probe of 0 means no announced size, so the target cannot be matched and is downloaded
        // anew. A fetched digest is kept, so install does not ask again.
        if (probe != 0 && has_size(request_.target, probe)) {
            digest_ = published_digest(request_.url, stop_);
            if (digest_->hex && runtime::sha256_file(request_.target) == digest_->hex) {
                emit_(dl::AlreadyPresent{request_.target.string()});
                return;
            }
        }
        // An empty failure text means the run was stopped or the listener is gone, so nothing is
        // reported.
        if (auto failure = transfer()) {
            if (!failure->empty()) emit_(dl::Failed{std::move(*failure)});
            return;
        }
        if (auto failure = install()) {
            if (!failure->empty()) emit_(dl::Failed{std::move(*failure)});
            return;
        }
        emit_(dl::Finished{request_.target.string()});
    }

  private:
    // The announced length of a successful HEAD, else 0.
    std::uint64_t probe_length() const {
        const auto response = http::head(request_.url, {}, stop_);
        if (!response.ok() || !http::status_ok(response.status)) return 0;
        return http::content_length(response.headers).value_or(0);
    }

    // The body on disk in full; a failure text, or an empty one when nobody listens any more.
    std::optional<std::string> transfer() {
        runtime::FileDownload download;
        download.url = request_.url;
        download.path = part_;
        download.buffer = buffer_;
        download.stall_timeout = request_.stall_timeout;
        download.texts = {
            .refused =
                [](long status) {
                    return fmt::format("Download refused: the server answered HTTP {}.", status);
                },
            .create_failed = "Failed creating clean file context",
            .write_failed = "Write stream package failed",
            .short_body =
                [](std::uint64_t, std::uint64_t) {
                    return std::string("Data stream truncated. Byte metrics size mismatch.");
                },
            .flush_failed = kFinalizeFailed,
        };
        // Resets the speed window at the first byte. The result of emit is passed back to the
        // download.
        download.on_begin = [this](std::optional<std::uint64_t> length) {
            total_ = length.value_or(0);
            begun_ = true;
            const auto now = Clock::now();
            speed_.start(now);
            last_emitted_ = now;
            return emit_(dl::Progress{0, total_, 0.0f, 0.0f});
        };
        // The hash is fed as pieces are written, so install never rereads the file.
        download.on_written = [this](std::string_view piece, std::uint64_t written, auto) {
            sha_.update(piece);
            return progress(written);
        };
        // While nothing comes the speed is told again, falling, twice a second.
        download.on_tick = [this](std::uint64_t written, auto) {
            // Ticks are ignored before the body begins and within 500 ms of the last report.
            if (!begun_ || Clock::now() - last_emitted_ < std::chrono::milliseconds(500)) return true;
            return progress(written);
        };
        auto result = runtime::download_to_file(download, stop_);
        if (result.failure) return result.failure;
        // The file is released from its owner and closed here; a failed close counts as a failed
        // finalize.
        if (std::fclose(result.file.release()) != 0) return std::string(kFinalizeFailed);
        return std::nullopt;
    }

    bool progress(std::uint64_t written) {
        const auto now = Clock::now();
        last_emitted_ = now;
        const float speed = speed_.mib_per_second(now, written);
        // Without an announced size there is no share to tell, only the bytes so far.
        const float percent =
            total_ == 0 ? 0.0f
                        : std::min(100.0f, static_cast<float>(written) / static_cast<float>(total_) * 100.0f);
        return emit_(dl::Progress{written, total_, percent, speed});
    }

    // The checked file in place of the target.
    std::optional<std::string> install() {
        // The digest is fetched again when the probe never fetched one or the earlier fetch
        // failed.
        if (!digest_ || !digest_->hex) digest_ = published_digest(request_.url, stop_);
        // A stop returns an empty text, so run reports nothing.
        if (stop_.stop_requested()) return std::string();
        if (!digest_->hex) return "Engine checksum unavailable: " + digest_->error;
        if (sha_.hex_digest() != *digest_->hex)
            return std::string("Engine checksum mismatch: the downloaded file is not the published engine.");
        std::error_code ec;
        // The rename is tried only after the permissions were set; either error gives the same
        // finalize failure.
        fs::permissions(part_, fs::perms(0755), ec);
        if (!ec) fs::rename(part_, request_.target, ec);
        if (ec) return std::string(kFinalizeFailed);
        return std::nullopt;
    }

    const EngineDownloadRequest& request_;
    const std::stop_token& stop_;
    const Emit& emit_;
    const std::string part_;
    std::optional<PublishedDigest> digest_;
    std::vector<char> buffer_ = std::vector<char>(kWriteBuffer);
    runtime::Sha256 sha_;
    SpeedMeter speed_;
    Clock::time_point last_emitted_;
    std::uint64_t total_ = 0;  // 0: not announced
    bool begun_ = false;
};

// Writes the path into the settings page field, the live settings, the engine settings and the
// saved config, and marks the download done at 100%.
void store_engine_path(App& app, const std::string& path) {
    app.settings_page.engine_path_text = path;
    app.settings.engine_path = path;
    app.engine_settings.engine_path = path;
    change_settings([&](TessaroConfig& config) { config.engine_path = path; });
    app.engine_download.downloading = false;
    app.engine_download.percent = 100.0f;
    fmt::print("Engine configuration pipeline verified. Verified path: {}\n", path);
}

}  // namespace

// The bounds are inclusive: 1024 gives "1024 Bytes", 1025 gives "1.0 KB", and 1048576 gives
// "1024.0 KB".
std::string format_byte_size(std::uint64_t bytes) {
    if (bytes <= 1024) return fmt::format("{} Bytes", bytes);
    if (bytes <= 1048576) return fmt::format("{:.1f} KB", static_cast<float>(bytes) / 1024.0f);
    return fmt::format("{:.2f} MB", static_cast<float>(bytes) / 1048576.0f);
}

// The target is relative to the working directory, which is why StartRequested creates "bin"
// first.
EngineDownloadRequest engine_download_request(std::string_view host) {
    return {fmt::format("{}/downloads/stockfish.exe", host), fs::path("bin") / "sf18.exe"};
}

// Runs on the calling thread and returns only after a final event or a stop.
void download_engine(const EngineDownloadRequest& request, std::stop_token stop, const Emit& emit) {
    EngineTransfer(request, stop, emit).run();
}

Task on_engine_install(App& app, EngineDownloadEvent event) {
    EngineDownloadState& d = app.engine_download;
    return runtime::match(
        std::move(event),
        [&](dl::StartRequested) {
            // Clears any earlier error and progress before the new run.
            d = EngineDownloadState{};
            d.downloading = true;
            std::error_code ignored;
            // The directory must exist for the rename in install; an error here surfaces later as
            // a finalize failure.
            fs::create_directories("bin", ignored);
            return Task::stream([request = engine_download_request(runtime::hosts::kDownloadServer)](
                                    std::stop_token stop, const runtime::Sink<Message>& sink) {
                // Each event becomes an EngineInstall message. The result of sink.send is what
                // emit returns to the transfer.
                download_engine(request, stop, [&](EngineDownloadEvent item) {
                    return sink.send(msg::EngineInstall{std::move(item)});
                });
            });
        },
        [&](dl::Progress e) {
            d.written_bytes = e.written_bytes;
            d.total_bytes = e.total_bytes;
            d.percent = e.percent;
            d.speed_mib_s = e.speed_mib_s;
            return Task::none();
        },
        [&](dl::Failed e) {
            // The last progress values stay, beside the error text.
            d.downloading = false;
            d.error_text = std::move(e.error);
            return Task::none();
        },
        [&](dl::Finished e) {
            store_engine_path(app, e.path);
            return Task::none();
        },
        [&](dl::AlreadyPresent e) {
            // A file already in place is recorded the same way as a fresh download.
            store_engine_path(app, e.path);
            return Task::none();
        });
}

}  // namespace velmora
