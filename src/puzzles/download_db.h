#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "runtime/hosts.h"
#include "runtime/subscription.h"
#include "runtime/task.h"

namespace velmora {

// What the puzzle-database worker fetches and where it puts it.
struct PuzzleDbDownload {
    std::string url;
    std::filesystem::path archive_path;  // the zstd archive, deleted once decompressed
    std::filesystem::path csv_path;      // the puzzle file the search reads
    std::uint64_t max_output_bytes = std::uint64_t{4} << 30;
    std::chrono::seconds stall_timeout{60};  // a transfer silent this long is abandoned
};

// The archive from `host` into the data folder, the puzzle file at the settings' location.
PuzzleDbDownload puzzle_db_download_state(std::string_view host = runtime::hosts::kLichessDatabase);

// The worker: downloads the archive, sending " 12.34%" texts as it goes, decompresses it into a
// temporary file beside the puzzle file and renames that into place only when the archive reached
// its announced length and ended at a frame end; then PuzzleDbDownloaded. Any failure sends its text
// as a failed PuzzleDbDownloadProgress and leaves neither a puzzle file nor the archive behind, as a
// stop does.
void download_puzzle_db(const PuzzleDbDownload& download, std::stop_token stop,
                        const runtime::Sink<Message>& out);

// The subscription entry listed while a download runs.
runtime::Subscription<Message> puzzle_db_download_worker();

}  // namespace velmora
