#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/http.h"
#include "runtime/process.h"
#include "support/temp_folder.h"

namespace velmora::test {

// tests/runtime/http_server.py on 127.0.0.1 (its arguments after the script), killed when it goes.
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
    const std::string& port() const { return port_; }
    std::string base_url() const { return base(); }

    // A request as the server saw it.
    struct Request {
        std::string path;   // as sent, percent-encoding kept
        std::string query;  // the text after "?"
        std::map<std::string, std::string> headers;
    };

    // The service requests since the last call, in arrival order.
    std::vector<Request> take_requests() const {
        const auto r = runtime::http::get(base_url() + "/_log");
        runtime::http::get(base_url() + "/_log/clear");
        std::vector<Request> out;
        const auto log = nlohmann::json::parse(r.body, nullptr, false);
        if (!log.is_array()) return out;
        for (const auto& entry : log) {
            Request request{entry.value("path", ""), entry.value("query", ""), {}};
            for (const auto& [name, value] : entry["headers"].items())
                request.headers[name] = value.get<std::string>();
            out.push_back(std::move(request));
        }
        return out;
    }

    std::string base(const std::string& scheme = "http") const { return scheme + "://127.0.0.1:" + port_; }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return base(scheme) + path;
    }

  private:
    std::optional<runtime::Child> child_;
    std::string port_;
};

// A test suite whose tests share one server; each test starts with an empty request log.
class LoopbackTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<LoopbackServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server_->running()) << "the loopback server did not start";
        server_->take_requests();
    }
    static std::string base() { return server_->base_url(); }

    inline static std::unique_ptr<LoopbackServer> server_;
};

// A loopback server publishing the files of a fresh folder under /files/.
struct FileServer {
    TempFolder files;
    LoopbackServer server{{"--files", files.path().string()}};
};

}  // namespace velmora::test
