#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace velmora {

// Progress of the engine download, as the engine dialog shows it.
struct EngineDownloadState {
    bool downloading = false;
    std::uint64_t written_bytes = 0;
    std::uint64_t total_bytes = 0;
    float percent = 0.0f;      // 0 to 100
    float speed_mib_s = 0.0f;  // units of 1,048,576 bytes a second
    std::optional<std::string> error_text;

    bool operator==(const EngineDownloadState&) const = default;
};

namespace engine_download_msg {

struct StartRequested {
    bool operator==(const StartRequested&) const = default;
};
struct Progress {
    std::uint64_t written_bytes = 0;
    std::uint64_t total_bytes = 0;
    float percent = 0.0f;
    float speed_mib_s = 0.0f;
    bool operator==(const Progress&) const = default;
};
struct Finished {
    std::string path;
    bool operator==(const Finished&) const = default;
};
struct Failed {
    std::string error;
    bool operator==(const Failed&) const = default;
};
struct AlreadyPresent {
    std::string path;
    bool operator==(const AlreadyPresent&) const = default;
};

}  // namespace engine_download_msg

// The engine-repair dialog's button and the items of the download stream.
using EngineDownloadEvent = std::variant<engine_download_msg::StartRequested, engine_download_msg::Progress,
                                         engine_download_msg::Finished, engine_download_msg::Failed,
                                         engine_download_msg::AlreadyPresent>;

}  // namespace velmora
