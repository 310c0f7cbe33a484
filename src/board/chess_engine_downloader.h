#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include "app/message.h"
#include "board/engine_download.h"
#include "runtime/task.h"

namespace velmora {

struct App;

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
