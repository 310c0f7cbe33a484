#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/process.h"
#include "support/temp_folder.h"

namespace velmora::test {

// The loopback server of tests/runtime/http_server.py, killed when it goes.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{std::string(VELMORA_SOURCE_DIR) + "/tests/runtime/http_server.py"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = runtime::spawn("/usr/bin/python3", args);
        if (!r.child) return;
        child_ = std::move(r.child);
        if (auto port = child_->read_line(std::chrono::seconds(10))) port_ = *port;
    }

    bool running() const { return !port_.empty(); }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + port_ + path;
    }

  private:
    std::optional<runtime::Child> child_;
    std::string port_;
};

// A loopback server publishing the files of a fresh folder under /files/.
struct FileServer {
    TempFolder files;
    LoopbackServer server{{"--files", files.path().string()}};
};

}  // namespace velmora::test
