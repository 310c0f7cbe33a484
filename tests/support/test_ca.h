#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/http.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace velmora::test {

// A certificate authority of the test's own, made with openssl when the test runs, and a server
// certificate it signed for 127.0.0.1. While it lives the HTTP client trusts it alone.
class TestCa {
  public:
    TestCa() {
        // Without openssl nothing is made: made_ stays false and error_ keeps its default message.
        if (!std::filesystem::exists("/usr/bin/openssl")) return;
        write_file(dir_ / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        const std::string key_options = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // The steps depend on each other's files and must run in this order: self-signed
        // authority, then server key and request, then the authority signs the request.
        const std::string steps[] = {
            "/usr/bin/openssl req -x509" + key_options + " -keyout " + quoted(dir_ / "ca.key") + " -out " +
                quoted(ca()) +
                " -days 1 -subj '/CN=Velmora test CA' -addext basicConstraints=critical,CA:TRUE -addext "
                "keyUsage=critical,keyCertSign",
            "/usr/bin/openssl req" + key_options + " -keyout " + quoted(key()) + " -out " +
                quoted(dir_ / "server.csr") + " -subj /CN=127.0.0.1",
            "/usr/bin/openssl x509 -req -in " + quoted(dir_ / "server.csr") + " -CA " + quoted(ca()) +
                " -CAkey " + quoted(dir_ / "ca.key") + " -CAcreateserial -days 1 -out " + quoted(cert()) +
                " -extfile " + quoted(dir_ / "server.ext"),
        };
        for (const std::string& step : steps) {
            const CommandResult r = run_command(step);
            // The first failing step stops the rest, and its combined output becomes the reason
            // reported by error().
            if (r.status != 0) {
                error_ = r.output;
                return;
            }
        }
        made_ = true;
        runtime::http::use_certificate_authorities(ca());
    }
    ~TestCa() {
        // The trust setting is reset with an empty path only if the constructor installed this
        // authority.
        if (made_) runtime::http::use_certificate_authorities({});
    }
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    bool made() const { return made_; }
    const std::string& error() const { return error_; }
    std::filesystem::path ca() const { return dir_ / "ca.pem"; }
    std::filesystem::path cert() const { return dir_ / "server.pem"; }
    std::filesystem::path key() const { return dir_ / "server.key"; }

    // The arguments that make tests/runtime/http_server.py serve https with the signed certificate.
    std::vector<std::string> server_args() const { return {"--tls", cert().string(), key().string()}; }

  private:
    TempFolder dir_;
    bool made_ = false;
    std::string error_ = "openssl is not installed";
};

}  // namespace velmora::test
