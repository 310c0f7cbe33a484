/*
 * Tests download_engine against a loopback file server, and on_engine_install, which carries
 * download events into the app state. The fixture publishes the engine bytes together with a
 * ".sha256" file, and request() targets bin/sf18.exe for a given server path. run() collects every
 * event the downloader reports. The tests check the event sequence (Progress events, then
 * Finished, Failed or AlreadyPresent), that the target changes only when the body matches its
 * published digest, that an earlier file survives each failure, and that no sf18.exe.part is left
 * behind. Path prefixes such as /short, /nolength and /stall pick the server behaviours named by
 * the cases that use them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/view.h"
#include "board/chess_engine_downloader.h"
#include "runtime/sha256.h"
#include "settings/config.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
namespace dl = engine_download_msg;

using test::read_file;
using test::write_file;

// SHA-256 of the bytes as hex text, the form publish() writes into a ".sha256" file.
std::string digest_of(const std::string& bytes) {
    runtime::Sha256 sha;
    sha.update(bytes);
    return sha.hex_digest();
}

// 300 KiB that are not all alike, so a short or mixed-up body has another digest.
std::string engine_bytes() {
    std::string bytes;
    // Appends numbered lines until the size reaches 307200 bytes; the last line can overshoot by
    // less than one line. Each call builds the same bytes, so tests compare against a fresh call.
    for (int i = 0; bytes.size() < 300 * 1024; ++i) bytes += "engine block " + std::to_string(i) + "\n";
    return bytes;
}

// The loopback server publishes the engine "sf" and its digest from a folder of its own.
class EngineDownload : public ::testing::Test {
  protected:
    // One server serves every test in the suite: it is made before the first test and deleted
    // after the last, so files published by one test stay there for later ones.
    static void SetUpTestSuite() { web_ = new test::FileServer; }
    static void TearDownTestSuite() { delete web_; }
    void SetUp() override {
        ASSERT_TRUE(web_->server.running());
        // Republished before every test, so "sf" always carries the real bytes and digest; "bin"
        // is made relative to the current directory, where target() points.
        publish("sf", engine_bytes());
        fs::create_directories("bin");
    }

    // Writes the body and a "<digest>  <name>" line; a given digest replaces the real one, which
    // is how wrong and malformed digests are published.
    static void publish(const std::string& name, const std::string& bytes,
                        std::optional<std::string> digest = std::nullopt) {
        write_file(web_->files.path() / name, bytes);
        write_file(web_->files.path() / (name + ".sha256"),
                   digest.value_or(digest_of(bytes)) + "  " + name + "\n");
    }

    EngineDownloadRequest request(const std::string& path) const {
        return {web_->server.url(path), fs::path("bin") / "sf18.exe", std::chrono::seconds(60)};
    }

    static std::vector<EngineDownloadEvent> run(const EngineDownloadRequest& r) {
        std::vector<EngineDownloadEvent> events;
        // The callback returns true for every event, and all of them are kept in order for the
        // checks.
        download_engine(r, {}, [&](EngineDownloadEvent e) {
            events.push_back(std::move(e));
            return true;
        });
        return events;
    }

    // Gives assertion messages readable text even when the last event is no failure.
    static std::string failure_of(const std::vector<EngineDownloadEvent>& events) {
        if (events.empty()) return "<no event>";
        if (const auto* f = std::get_if<dl::Failed>(&events.back())) return f->error;
        return "<not a failure>";
    }

    static const fs::path target() { return fs::path("bin") / "sf18.exe"; }

    test::Sandbox sandbox_;
    static test::FileServer* web_;
};
test::FileServer* EngineDownload::web_ = nullptr;

TEST_F(EngineDownload, AVerifiedDownloadBecomesAnExecutableTarget) {
    const auto events = run(request("/files/sf"));
    // At least three events: a Progress at 0 bytes, a final Progress at the full size, then
    // Finished.
    ASSERT_GE(events.size(), 3u);
    const auto* first = std::get_if<dl::Progress>(&events.front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->written_bytes, 0u);
    EXPECT_EQ(first->total_bytes, engine_bytes().size());
    const auto* last_progress = std::get_if<dl::Progress>(&events[events.size() - 2]);
    ASSERT_NE(last_progress, nullptr);
    EXPECT_EQ(last_progress->written_bytes, engine_bytes().size());
    EXPECT_FLOAT_EQ(last_progress->percent, 100.0f);
    EXPECT_EQ(events.back(), EngineDownloadEvent(dl::Finished{target().string()}));

    EXPECT_EQ(read_file(target()), engine_bytes());
    // Only the permission bits are compared, and they must be exactly 0755.
    EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_FALSE(fs::exists("bin/sf18.exe.part"));
}

TEST_F(EngineDownload, WhatIsNotThePublishedEngineFailsAndKeepsAnEarlierFile) {
    // A well-formed digest that is not the body's, a body whose digest file is removed (the shared
    // server folder could still hold one) and a digest file holding plain text.
    publish("wrong", engine_bytes(), std::string(64, 'a'));
    write_file(web_->files.path() / "nodigest", engine_bytes());
    fs::remove(web_->files.path() / "nodigest.sha256");
    publish("baddigest", engine_bytes(), std::string("not a digest"));

    struct Case {
        const char* name;
        std::string path;
        std::string failure_contains;
    };
    const Case cases[] = {
        {"a 404 page", "/html404", "HTTP 404"},
        {"a body shorter than its length", "/short/files/sf", ""},
        {"a digest that differs", "/files/wrong", "checksum mismatch"},
        {"no published digest", "/files/nodigest", "checksum unavailable"},
        {"a published text that is no digest", "/files/baddigest", "not a SHA-256 digest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the earlier file, so the read after the run shows the failed download
        // left it as it was.
        write_file(target(), "earlier engine");
        const auto events = run(request(c.path));
        ASSERT_FALSE(events.empty());
        ASSERT_TRUE(std::holds_alternative<dl::Failed>(events.back())) << "the download did not fail";
        EXPECT_NE(failure_of(events).find(c.failure_contains), std::string::npos) << failure_of(events);
        EXPECT_FALSE(failure_of(events).empty());
        // No Finished event may appear anywhere in the sequence, not only at its end.
        for (const auto& e : events) EXPECT_FALSE(std::holds_alternative<dl::Finished>(e));
        EXPECT_EQ(read_file(target()), "earlier engine");
        EXPECT_FALSE(fs::exists("bin/sf18.exe.part"));
    }
}

TEST_F(EngineDownload, ABodyWithoutLengthIsKeptWhenItsDigestMatches) {
    const auto events = run(request("/nolength/files/sf"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), EngineDownloadEvent(dl::Finished{target().string()}));
    EXPECT_EQ(read_file(target()), engine_bytes());
}

// Without a size from the server there is no share of a whole to tell: the dialog shows the bytes so
// far, and no percentage.
TEST_F(EngineDownload, ProgressWithoutALengthTellsTheBytesSoFar) {
    const auto events = run(request("/nolength/files/sf"));
    std::uint64_t last = 0;
    // Without a length every Progress reports a total of 0 and a percent of 0, the byte count
    // never goes down, and the last one equals the full body.
    for (const auto& e : events) {
        const auto* p = std::get_if<dl::Progress>(&e);
        if (!p) continue;
        EXPECT_EQ(p->total_bytes, 0u);
        EXPECT_EQ(p->percent, 0.0f);
        EXPECT_GE(p->written_bytes, last);
        last = p->written_bytes;
    }
    EXPECT_EQ(last, engine_bytes().size());

    struct Case {
        dl::Progress progress;
        std::string data;
        std::string percent;  // empty: none shown
    };
    // Progress fields are written bytes, total, percent and speed. 11397939 / 1048576 is about
    // 10.87, and with a total of 0 there is no "/ total" and no percent; 153600 and 307200 divided
    // by 1024 give 150.0 KB and 300.0 KB.
    const Case cases[] = {
        {{11397939, 0, 0.0f, 2.5f}, "📥 Data: 10.87 MB", ""},
        {{153600, 307200, 50.0f, 2.5f}, "📥 Data: 150.0 KB / 300.0 KB", "50.0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        App app;
        // StartRequested comes first so the app is downloading when the progress arrives, and the
        // view then shows the dialog's texts.
        on_engine_install(app, dl::StartRequested{});
        on_engine_install(app, c.progress);
        const auto screen = view(app);
        EXPECT_TRUE(ui::has_text(screen, c.data));
        EXPECT_TRUE(ui::has_text(screen, "⚡ Speed: 2.50 MB/s"));
        for (const auto& t : ui::texts(screen)) EXPECT_EQ(t.find("Bytes"), std::string::npos) << t;
        if (!c.percent.empty()) {
            EXPECT_TRUE(ui::has_text(screen, c.percent));
        } else {
            for (const auto& t : ui::texts(screen)) EXPECT_FALSE(t.ends_with("%")) << t;
        }
    }
}

// While no byte comes the dialog keeps being told, with a speed that falls to nothing.
TEST_F(EngineDownload, TheSpeedFallsWhileNoByteComes) {
    auto r = request("/stall/files/sf");
    // The stall path sends half the body and then stops; with a 4-second limit the failure names
    // exactly that time.
    r.stall_timeout = std::chrono::seconds(4);
    const auto events = run(r);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(std::holds_alternative<dl::Failed>(events.back())) << failure_of(events);
    EXPECT_EQ(failure_of(events), "The download stalled for 4 seconds.");
    const std::uint64_t half = engine_bytes().size() / 2;
    // Only Progress events sent after the half arrived are kept; there must be at least three, the
    // first above zero, the last exactly zero and none rising.
    std::vector<float> after_the_bytes;  // the speeds told once the half had come
    for (const auto& e : events) {
        const auto* p = std::get_if<dl::Progress>(&e);
        if (p && p->written_bytes == half) after_the_bytes.push_back(p->speed_mib_s);
    }
    ASSERT_GE(after_the_bytes.size(), 3u) << "no progress told while nothing came";
    EXPECT_GT(after_the_bytes.front(), 0.0f);
    EXPECT_EQ(after_the_bytes.back(), 0.0f);
    for (std::size_t i = 1; i < after_the_bytes.size(); ++i)
        EXPECT_LE(after_the_bytes[i], after_the_bytes[i - 1]);
}

TEST_F(EngineDownload, AStalledTransferFailsAfterTheTimeOut) {
    auto r = request("/stall/files/sf");
    r.stall_timeout = std::chrono::seconds(1);
    const auto events = run(r);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(std::holds_alternative<dl::Failed>(events.back())) << failure_of(events);
    // No earlier file existed here, so a failed download leaves neither a target nor a part file.
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists("bin/sf18.exe.part"));
}

TEST_F(EngineDownload, AnExistingFileIsKeptOnlyWhenItsDigestMatches) {
    write_file(target(), engine_bytes());
    auto events = run(request("/files/sf"));
    // A file whose digest matches is reported as present in a single event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], EngineDownloadEvent(dl::AlreadyPresent{target().string()}));

    std::string tampered = engine_bytes();
    // Index 10 keeps the length, so only the digest can tell this file from the published one and
    // it is replaced.
    tampered[10] = '#';  // same size, other bytes
    write_file(target(), tampered);
    events = run(request("/files/sf"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), EngineDownloadEvent(dl::Finished{target().string()}));
    EXPECT_EQ(read_file(target()), engine_bytes());
}

TEST_F(EngineDownload, TheFinishedPathGoesIntoThePageTheEngineAndTheSettingsFile) {
    // Finished and AlreadyPresent are handled alike: no command is returned, the path reaches the
    // settings page, the engine settings and the saved settings, and the download state ends at
    // 100 percent.
    for (const EngineDownloadEvent& end : {EngineDownloadEvent(dl::Finished{"bin/sf18.exe"}),
                                           EngineDownloadEvent(dl::AlreadyPresent{"bin/sf18.exe"})}) {
        App app;
        app.engine_download.downloading = true;
        EXPECT_TRUE(on_engine_install(app, end).is_none());
        EXPECT_EQ(app.settings_page.engine_path_text, "bin/sf18.exe");
        EXPECT_EQ(app.engine_settings.engine_path, "bin/sf18.exe");
        EXPECT_FALSE(app.engine_download.downloading);
        EXPECT_FLOAT_EQ(app.engine_download.percent, 100.0f);
        EXPECT_EQ(load_settings().engine_path, std::optional<std::string>("bin/sf18.exe"));
    }

    App app;
    app.engine_download.downloading = true;
    // A failure ends the download and keeps its message for the dialog.
    on_engine_install(app, dl::Failed{"no route"});
    EXPECT_FALSE(app.engine_download.downloading);
    EXPECT_EQ(app.engine_download.error_text, std::optional<std::string>("no route"));

    // A Progress event still copies all four fields after the failure, even though downloading is
    // false.
    on_engine_install(app, dl::Progress{5, 10, 50.0f, 1.5f});
    EXPECT_EQ(app.engine_download.written_bytes, 5u);
    EXPECT_EQ(app.engine_download.total_bytes, 10u);
    EXPECT_FLOAT_EQ(app.engine_download.percent, 50.0f);
    EXPECT_FLOAT_EQ(app.engine_download.speed_mib_s, 1.5f);
}

}  // namespace
}  // namespace velmora
