/*
 * Tests the HTTP client against a loopback server that the fixture starts once and shares among
 * its tests. It covers statuses and bodies, which request headers are sent, redirect rules, body
 * size limits, streamed bodies with progress and cancellation, and the failure messages shown to
 * the player. Tests outside the fixture start their own servers for refused connections and TLS,
 * using an openssl self-signed certificate or a test certificate authority. Cancellation is driven
 * by callbacks returning false, by a stop_token stopped from another thread, and by shutting down
 * a headless runner's loop.
 */
#include "runtime/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "runtime/headless.h"
#include "runtime/process.h"
#include "support.h"
#include "support/loopback_server.h"
#include "support/test_ca.h"

namespace velmora::runtime::http {
namespace {

using namespace std::chrono_literals;

using Server = test::LoopbackServer;

// server_ is static and made in SetUpTestSuite, so every TEST_F shares one process. SetUp asserts
// that it runs, so a failed start shows as one clear message instead of connection errors.
class Http : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<Server>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { ASSERT_TRUE(server_->running()) << "the loopback server did not start"; }
    static std::string url(const std::string& path) { return server_->url(path); }

    static std::unique_ptr<Server> server_;
};
std::unique_ptr<Server> Http::server_;

TEST_F(Http, GivesStatusAndBodyOfEveryResponse) {
    for (int status : {200, 404, 500}) {
        SCOPED_TRACE(status);
        auto r = get(url("/status/" + std::to_string(status)));
        // ok() holds for 404 and 500 too: it means an answer arrived, not that the status was 2xx.
        EXPECT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, "status " + std::to_string(status));
        EXPECT_EQ(r.header("Content-Type"), "text/plain");
    }
}

TEST_F(Http, SendsTheGivenHeadersAndNoAcceptOrAgentOfItsOwn) {
    struct Case {
        const char* name;
        Headers headers;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each expected line ends in a newline so that a longer value would not match. An empty value
    // means no such header is sent at all.
    const Case cases[] = {
        {"none given", {}, {}, {"Accept:", "User-Agent:"}},
        {"agent and accept",
         {{"User-Agent", "Velmora/1.0"}, {"Accept", "application/x-chess-pgn"}},
         {"User-Agent: Velmora/1.0\n", "Accept: application/x-chess-pgn\n"},
         {}},
        {"token", {{"Authorization", "Bearer lip_abc"}}, {"Authorization: Bearer lip_abc\n"}, {"Accept:"}},
        {"empty value suppresses", {{"Accept", ""}}, {}, {"Accept:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = get(url("/headers"), c.headers);
        ASSERT_EQ(r.status, 200) << r.error;
        for (const auto& p : c.present)
            EXPECT_NE(r.body.find(p), std::string::npos) << p << " in\n" << r.body;
        for (const auto& a : c.absent) EXPECT_EQ(r.body.find(a), std::string::npos) << a << " in\n" << r.body;
    }
}

TEST_F(Http, RefusesHeadersThatCouldForgeOthers) {
    // A value with CR LF would start a new header line, so the request is refused before sending,
    // with status 0 and "invalid header".
    auto r = get(url("/headers"), {{"X-Name", "a\r\nX-Forged: 1"}});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "invalid header");
}

TEST_F(Http, FollowsRedirectsOnlyToWebSchemes) {
    auto r = get(url("/redirect"));
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.body, "status 200");
    EXPECT_EQ(r.header("location"), std::nullopt);  // headers of the last response only

    // A redirect to a non-web scheme must fail, and the check for "root:" shows no local file's
    // text came back as the body.
    auto to_file = get(url("/redirect-file"));
    EXPECT_FALSE(to_file.ok());
    EXPECT_EQ(to_file.body.find("root:"), std::string::npos);
}

TEST_F(Http, BodiesAreReadOnlyUpToTheLimit) {
    struct Case {
        const char* name;
        std::string path;
        std::size_t limit;
        bool whole;
    };
    const std::size_t mib = std::size_t{1} << 20;
    // 1048576 bytes is exactly 1 MiB and passes, while one byte more fails whether or not a length
    // is announced. The default kTextBodyLimit case reports a 4 MB limit.
    const Case cases[] = {
        {"announced within the limit", "/huge?bytes=1048576", mib, true},
        {"announced over the limit", "/huge?bytes=1048577", mib, false},
        {"unannounced within the limit", "/huge?bytes=1048576&length=0", mib, true},
        {"unannounced over the limit", "/huge?bytes=1048577&length=0", mib, false},
        {"a few MB by default", "/huge?bytes=" + std::to_string(5 * mib) + "&length=0", kTextBodyLimit,
         false},
        {"far over the limit", "/huge?bytes=3000000000", kTextBodyLimit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = get(url(c.path), {}, {}, c.limit);
        if (c.whole) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.body.size(), mib);
            continue;
        }
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.failure, Failure::TooLarge);
        EXPECT_FALSE(r.cancelled);
        // Even on failure, the body kept never exceeds the limit.
        EXPECT_LE(r.body.size(), c.limit);
        EXPECT_EQ(r.error, c.limit == kTextBodyLimit ? "The server's answer is larger than 4 MB."
                                                     : "The server's answer is larger than 1 MB.");
    }
}

TEST_F(Http, TransfersThatEndEarlySayHowInThePlayersWords) {
    test::FileServer web;
    ASSERT_TRUE(web.server.running());
    // 400 KiB are served; the cut-short case's message names the missing 200 KB, and a 1-second
    // stall_timeout gives the "stalled for 1 second" text.
    test::write_file(web.files / "body", std::string(400 * 1024, 'b'));
    struct Case {
        const char* name;
        std::string url;
        Failure failure;
        std::string error;
    };
    const Case cases[] = {
        {"cut short", web.server.url("/short/files/body"), Failure::CutShort,
         "The connection closed before the end (200 KB missing)."},
        {"silent", url("/stall"), Failure::Stalled, "The download stalled for 1 second."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamOptions options;
        options.stall_timeout = 1s;
        const auto r = get_stream(
            c.url, {}, [](std::string_view) { return true; }, {}, {}, options);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(HttpSchemes, OnlyHttpAndHttpsAreFetched) {
    for (const char* u :
         {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        SCOPED_TRACE(u);
        // These schemes are refused without any answer: status 0 and an empty body.
        auto r = get(u);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(Http, HeadGivesStatusAndHeadersWithoutBody) {
    auto r = head(url("/status/200"));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
    // The length 10 is that of "status 200", the body a GET would return, and header names are
    // matched regardless of case.
    EXPECT_EQ(r.header("content-length"), "10");
}

TEST_F(Http, StreamsTheBodyInChunks) {
    std::string joined;
    int calls = 0;
    auto r = get_stream(url("/stream?n=5"), {}, [&](std::string_view chunk) {
        joined.append(chunk);
        ++calls;
        return true;
    });
    // A streamed body goes only to the callback, so r.body stays empty; the number of calls
    // depends on how the bytes arrive.
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(joined, "chunk 0\nchunk 1\nchunk 2\nchunk 3\nchunk 4\n");
    EXPECT_GE(calls, 1);
}

TEST_F(Http, ReportsProgressAgainstTheAnnouncedSize) {
    std::uint64_t bytes = 0;
    Progress last;
    auto r = get_stream(
        url("/big"), {},
        [&](std::string_view chunk) {
            bytes += chunk.size();
            return true;
        },
        [&](const Progress& p) {
            last = p;
            return true;
        });
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(bytes, 1u << 20);
    // total comes from the announced length and ends equal to received, 1 MiB.
    EXPECT_EQ(last.total, 1u << 20);
    EXPECT_EQ(last.received, 1u << 20);
}

TEST_F(Http, StreamStopsWhenACallbackSaysSo) {
    struct Case {
        const char* name;
        bool stop_in_chunk;
    };
    const std::string whole = "chunk 0\nchunk 1\nchunk 2\nchunk 3\nchunk 4\nchunk 5\nchunk 6\nchunk 7\n";
    // In the "chunk" case the chunk callback returns false after the first chunk. In the
    // "progress" case the progress callback returns true only while nothing has been received, so
    // it stops at the first report after bytes arrive. Either way, what arrived is a prefix of the
    // full body.
    for (const Case c : {Case{"chunk", true}, Case{"progress", false}}) {
        SCOPED_TRACE(c.name);
        std::string received;
        auto r = get_stream(
            url("/stream?n=8"), {},
            [&](std::string_view chunk) {
                received.append(chunk);
                return !c.stop_in_chunk;
            },
            [&](const Progress& p) { return c.stop_in_chunk || p.received == 0; });
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.error, "cancelled");
        EXPECT_LT(received.size(), whole.size());
        EXPECT_EQ(received, whole.substr(0, received.size()));
    }
}

TEST_F(Http, StopRequestEndsATransferThatWaitsForBytes) {
    // On the heap: GCC 12 at -Og misreads a local stop_source's constructor as reading itself.
    const auto stop = std::make_unique<std::stop_source>();
    const std::stop_token token = stop->get_token();
    std::atomic<bool> arrived{false};
    // The stopper waits for the first chunk, so the stop hits a transfer blocked waiting for more
    // bytes; the 30-second wait caps the thread if none come.
    std::thread stopper([&] {
        testing::poll_until([&] { return arrived.load(); }, 30s);
        stop->request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    auto r = get_stream(
        url("/stall"), {},
        [&](std::string_view) {
            arrived = true;
            return true;
        },
        {}, token);
    stopper.join();
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.error, "cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);  // the server stays silent for a minute

    auto never = get(url("/status/200"), {}, token);  // already stopped: nothing is fetched
    EXPECT_TRUE(never.cancelled);
    EXPECT_EQ(never.status, 0);
}

TEST_F(Http, ClosingTheLoopEndsAJobBlockedInARead) {
    struct Quiet {};
    std::atomic<bool> reading{false};
    std::atomic<bool> cancelled{false};
    HeadlessRunner<Quiet, std::string> runner(
        Quiet{}, {[](Quiet&, std::string) { return Task<std::string>::none(); }, {}});
    runner.loop().start(Task<std::string>::blocking(
        [&, u = url("/stall")](std::stop_token stop) {
            auto r = get_stream(
                u, {},
                [&](std::string_view) {
                    reading = true;
                    return true;
                },
                {}, stop);
            cancelled = r.cancelled;
            return std::string("fetched");
        },
        "fetch failed"));
    // Waiting until bytes have arrived makes the shutdown hit a read in progress rather than a
    // connect.
    ASSERT_TRUE(testing::poll_until([&] { return reading.load(); }));
    const auto started = std::chrono::steady_clock::now();
    runner.loop().shutdown();
    // cancelled is checked right after shutdown returns, so shutdown must have waited for the job
    // to end.
    EXPECT_TRUE(cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(HttpErrors, RefusedConnectionGivesAnError) {
    // A port that was free a moment ago and has nobody listening.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so bind takes a free port chosen by the system, which getsockname then
    // reads back. Closing the socket leaves that port with no listener.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);

    auto r = get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.cancelled);
    // "onnect" matches both "Connect" and "connect" in the error text.
    EXPECT_NE(r.error.find("onnect"), std::string::npos) << r.error;
}

TEST(HttpTls, UntrustedCertificateIsRefused) {
    if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "openssl is not installed";
    test::TempFolder dir;
    const auto cert = (dir / "cert.pem").string();
    const auto key = (dir / "key.pem").string();
    auto made = spawn("/usr/bin/openssl",
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(made.child) << made.error;
    ASSERT_TRUE(testing::poll_until([&] { return !made.child->is_running(); }));
    ASSERT_EQ(made.child->exit_code(), 0);

    Server tls({"--tls", cert, key});
    ASSERT_TRUE(tls.running());
    auto r = get(tls.url("/status/200", "https"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpTls, RedirectsNeverLeaveHttps) {
    test::TestCa ca;
    ASSERT_TRUE(ca.made()) << ca.error();
    // --log-all makes the plain server record requests, which take_requests hands over and clears.
    Server plain({"--log-all"});
    Server tls(ca.server_args());
    ASSERT_TRUE(plain.running() && tls.running());
    const auto redirect_to = [&](const std::string& target) {
        return tls.url("/redirect-to?url=" + target, "https");
    };
    struct Case {
        const char* name;
        std::string url;
        long status;         // of the answer that came
        Failure failure;     // None: it came
        bool reaches_plain;  // the plain server saw the request
    };
    // status is that of the last answer received: for an insecure redirect it is the 302 that
    // asked for it. Only the case that starts on plain http reaches the plain server.
    const Case cases[] = {
        {"https itself", tls.url("/status/200", "https"), 200, Failure::None, false},
        {"https to https", redirect_to(tls.url("/status/201", "https")), 201, Failure::None, false},
        {"https to http", redirect_to(plain.url("/status/200")), 302, Failure::InsecureRedirect, false},
        {"https to HTTP in capitals", redirect_to("HTTP://127.0.0.1:" + plain.port() + "/status/200"), 302,
         Failure::InsecureRedirect, false},
        {"https to https to http",
         redirect_to(tls.url("/redirect-to?url=" + plain.url("/status/200"), "https")), 302,
         Failure::InsecureRedirect, false},
        {"http to https", plain.url("/redirect-to?url=" + tls.url("/status/200", "https")), 200,
         Failure::None, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plain.take_requests();
        for (const bool streamed : {false, true}) {
            // Each case is run through both get and get_stream, since both must apply the same
            // redirect rule.
            const auto r = streamed ? get_stream(c.url, {}, {}) : get(c.url);
            EXPECT_EQ(r.status, c.status) << r.error;
            EXPECT_EQ(r.failure, c.failure) << r.error;
            if (c.failure == Failure::InsecureRedirect) {
                EXPECT_EQ(r.error, "The server redirected to an insecure address.");
            }
        }
        EXPECT_EQ(!plain.take_requests().empty(), c.reaches_plain);
    }
    // A HEAD request follows the same rule.
    const auto probe = head(redirect_to(plain.url("/status/200")));
    EXPECT_EQ(probe.failure, Failure::InsecureRedirect);
}

}  // namespace
}  // namespace velmora::runtime::http
