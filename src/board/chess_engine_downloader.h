#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include "runtime/task.h"

namespace velmora {

struct App;
struct Message;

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

// "{} Bytes" up to 1,024, "{:.1} KB" up to 1,048,576, "{:.2} MB" above.
std::string format_byte_size(std::uint64_t bytes);

// Where the engine comes from and goes to. The same host publishes the executable's SHA-256 beside
// it, at `url` followed by ".sha256" (the digest first, as sha256sum writes it).
struct EngineDownloadRequest {
    std::string url;
    std::filesystem::path target;            // bin/sf18.exe
    std::chrono::seconds stall_timeout{60};  // a transfer silent this long is abandoned
};

// bin/sf18.exe from the maker's download server.
EngineDownloadRequest engine_download_request(std::string_view host);

// The download as a stream of events, the last one Finished, Failed or AlreadyPresent; `emit`
// returns false once nobody listens. The body goes to the target followed by ".part"; only a file
// whose length and digest check out replaces the target (mode 0755), so a failure leaves an earlier
// file as it was. An existing target of the announced size whose digest matches is kept as it is.
void download_engine(const EngineDownloadRequest& request, std::stop_token stop,
                     const std::function<bool(EngineDownloadEvent)>& emit);

// The engine dialog's install button and the download's events.
runtime::Task<Message> on_engine_install(App& app, EngineDownloadEvent event);

}  // namespace velmora
