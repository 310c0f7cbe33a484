/*
 * Downloads the zstd puzzle archive, stream-decompresses it into a ".part" file beside the puzzle
 * file, and renames that file into place. PuzzleDbTransfer runs three steps in a fixed order:
 * download, decompress and install. Each step returns an optional failure text, and the first
 * failure ends the chain. The archive handle that download leaves in `archive_` is what decompress
 * reads. Whatever the outcome, the destructor deletes the archive and any leftover part file;
 * after a successful rename the part file is already gone, so that removal does nothing.
 */
#include "puzzles/download_db.h"

#include <zstd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "runtime/data_folder.h"
#include "runtime/download.h"
#include "settings/config.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

using runtime::File;

// Shared by the download's flush failure and by the rewind in download(), so both report the same
// text.
constexpr const char* kRewindFailed = "Error rewinding lichess db archive file.";

// Deleter that lets a unique_ptr free the zstd decoder context on every return path of
// decompress().
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// One run of the worker. A failure is a text; an empty one means the run was stopped and nobody
// listens any more.
class PuzzleDbTransfer {
  public:
    // The references bind to the caller's objects, which outlive the transfer because it only
    // lives inside download_puzzle_db. The part path is the puzzle path plus ".part", e.g.
    // "/x/p.csv" gives "/x/p.csv.part", so install() renames within the same folder.
    PuzzleDbTransfer(const PuzzleDbDownload& download, const std::stop_token& stop,
                     const runtime::Sink<Message>& out)
        : d_(download), stop_(stop), out_(out), csv_part_(download.csv_path.string() + ".part") {}

    // The archive only serves the decompression: whatever the outcome, it does not stay, nor does a
    // half-written puzzle file.
    ~PuzzleDbTransfer() {
        // The archive handle is closed before its file is removed, so the removal does not act on
        // a file still held open.
        archive_.reset();
        std::error_code ignored;
        fs::remove(csv_part_, ignored);
        fs::remove(d_.archive_path, ignored);
    }

    void run() {
        // Each step runs only if all earlier steps returned nullopt.
        std::optional<std::string> failure = download();
        if (!failure) failure = decompress();
        if (!failure) failure = install();
        if (failure) {
            // An empty text means a stop request, so nothing is sent. The true flag marks the
            // progress message as a failure.
            if (!failure->empty()) out_.send(msg::PuzzleDbDownloadProgress{std::move(*failure), true});
            return;
        }
        out_.send(msg::PuzzleDbDownloaded{});
    }

  private:
    // The whole archive on disk, read back from its start.
    std::optional<std::string> download() {
        runtime::FileDownload download;
        download.url = d_.url;
        download.path = d_.archive_path;
        // Asks for the written file back, open for reading, which lets decompress() use it without
        // reopening it.
        download.read_back = true;
        download.stall_timeout = d_.stall_timeout;
        download.texts = {
            .refused =
                [](long status) {
                    return fmt::format("Download failed: the server answered HTTP {}.", status);
                },
            .no_length = "Download failed: the server did not give the archive's size.",
            .create_failed = "Unable to create lichess db archive.",
            .write_failed = "Error writing to the lichess db archive.",
            .error_prefix = "Download failed: ",
            .short_body =
                [](std::uint64_t received, std::uint64_t length) {
                    return fmt::format("Download failed: the archive ended after {} of {} bytes.", received,
                                       length);
                },
            .flush_failed = kRewindFailed,
        };
        download.on_written = [this](std::string_view, std::uint64_t received,
                                     std::optional<std::uint64_t> length) {
            // Progress is received over length, times 100; for example 1,250,000 of 5,000,000
            // bytes gives " 25.00%".
            const float percent = static_cast<float>(received) / static_cast<float>(*length) * 100.0f;
            return out_.send(msg::PuzzleDbDownloadProgress{fmt::format(" {:.2f}%", percent)});
        };
        auto result = runtime::download_to_file(download, stop_);
        if (result.failure) return result.failure;
        archive_ = std::move(result.file);
        // After writing, the position is at the file's end, so the archive must be rewound before
        // decompress() reads it.
        if (std::fseek(archive_.get(), 0, SEEK_SET) != 0) return kRewindFailed;
        return std::nullopt;
    }

    // The archive's frames into the temporary puzzle file, piece by piece.
    std::optional<std::string> decompress() {
        // Output goes to the part file, while error texts name the final puzzle path the user
        // knows.
        File csv(std::fopen(csv_part_.c_str(), "wbe"));
        if (!csv) return "Error creating file " + d_.csv_path.string();
        std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
        if (!dctx) return std::string("Cannot start the zstd decoder.");
        // Buffer sizes are the ones zstd reports for streaming input and output.
        std::vector<char> in(ZSTD_DStreamInSize()), outbuf(ZSTD_DStreamOutSize());
        std::uint64_t produced = 0;
        // Starts non-zero, so an archive that never completes a frame is caught below.
        std::size_t pending = 1;  // what the decoder still expects of the current frame; 0 at a frame end
        bool any_input = false;
        for (;;) {
            // Stops are checked once per input chunk; the empty text tells run() to stay silent.
            if (stop_.stop_requested()) return std::string();
            const std::size_t n = std::fread(in.data(), 1, in.size(), archive_.get());
            if (n == 0) {
                if (std::ferror(archive_.get())) return std::string("Error reading the lichess db archive.");
                break;
            }
            any_input = true;
            ZSTD_inBuffer input{in.data(), n, 0};
            // One chunk may need several decoder calls, since each call fills at most one output
            // buffer.
            while (input.pos < input.size) {
                ZSTD_outBuffer output{outbuf.data(), outbuf.size(), 0};
                pending = ZSTD_decompressStream(dctx.get(), &output, &input);
                // An error page served as the file fails before anything is decoded.
                if (ZSTD_isError(pending))
                    return std::string(produced == 0 && output.pos == 0
                                           ? "The server did not send a puzzle archive."
                                           : "The puzzle archive is damaged; download it again.");
                produced += output.pos;
                // The limit is checked before writing, so the piece that crosses it never reaches
                // the file.
                if (produced > d_.max_output_bytes)
                    return fmt::format("The puzzle file would exceed {} bytes; decompression stopped.",
                                       d_.max_output_bytes);
                if (std::fwrite(outbuf.data(), 1, output.pos, csv.get()) != output.pos)
                    return fmt::format("Error writing file {}: {}", d_.csv_path.string(),
                                       std::strerror(errno));
            }
        }
        // An empty archive never entered the loop body.
        if (!any_input) return std::string("The server did not send a puzzle archive.");
        // The input ran out in the middle of a frame.
        if (pending != 0) return std::string("The puzzle archive ends too early; download it again.");
        // Closed explicitly so that a failed flush of buffered data is reported. release() keeps
        // File from closing the handle a second time.
        if (std::fclose(csv.release()) != 0)
            return fmt::format("Error writing file {}: {}", d_.csv_path.string(), std::strerror(errno));
        return std::nullopt;
    }

    std::optional<std::string> install() {
        std::error_code ec;
        // Only a fully decoded file gets the puzzle file's name.
        fs::rename(csv_part_, d_.csv_path, ec);
        if (ec) return fmt::format("Error creating file {}: {}", d_.csv_path.string(), ec.message());
        return std::nullopt;
    }

    const PuzzleDbDownload& d_;
    const std::stop_token& stop_;
    const runtime::Sink<Message>& out_;
    const std::string csv_part_;
    File archive_;
};

}  // namespace

PuzzleDbDownload puzzle_db_download_state(std::string_view host) {
    PuzzleDbDownload d;
    // For a host "H" the URL becomes "H/lichess_db_puzzle.csv.zst".
    d.url = fmt::format("{}/lichess_db_puzzle.csv.zst", host);
    d.archive_path = runtime::data_file_path("lichess_db_puzzle.csv.zst");
    d.csv_path = settings().puzzle_db_location;
    return d;
}

void download_puzzle_db(const PuzzleDbDownload& download, std::stop_token stop,
                        const runtime::Sink<Message>& out) {
    // The temporary lives until run() returns, then its destructor cleans up the files.
    PuzzleDbTransfer(download, stop, out).run();
}

runtime::Subscription<Message> puzzle_db_download_worker() {
    return runtime::worker<Message>("puzzle-db-download",
                                    [](std::stop_token stop, const runtime::Sink<Message>& out) {
                                        // Each worker run builds a fresh download state from the
                                        // default host and the current settings.
                                        download_puzzle_db(puzzle_db_download_state(), stop, out);
                                    });
}

}  // namespace velmora
