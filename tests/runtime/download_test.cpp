/*
 * Tests download_to_file against a loopback file server. Each FileDownload carries the URL, the
 * target path, the failure texts chosen by the caller and optional callbacks. One server is
 * started for the whole suite and given two files, a fixed body and an empty one, and each test
 * writes into its own temporary folder. The tests check the file contents and reported pieces,
 * reading back the open file, the text for each kind of failure, the body limit, private file
 * permissions with the saved errno, and ticks during a stalled transfer.
 */
#include "runtime/download.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace velmora::runtime {
namespace {

using test::TempFolder;

// Fixed texts let each case match its failure. An empty no_length lets a body without a declared
// length through, as the first test's second round shows. A non-empty one makes a missing length
// fail with that text.
DownloadTexts texts(std::string no_length = {}) {
    return {
        .refused = [](long status) { return fmt::format("refused {}", status); },
        .no_length = std::move(no_length),
        .create_failed = "not created",
        .write_failed = "not written",
        .error_prefix = "failed: ",
        .short_body = [](std::uint64_t got,
                         std::uint64_t length) { return fmt::format("short {} of {}", got, length); },
        .flush_failed = "not flushed",
    };
}

class Download : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Created once and deleted in TearDownTestSuite, so the server outlives every test in the
        // suite.
        web_ = new test::FileServer;
        std::FILE* f = std::fopen((web_->files.path() / "body").c_str(), "wb");
        std::fputs(kBody, f);
        std::fclose(f);
        // Opening with "wb" and closing at once leaves a zero-byte file.
        std::fclose(std::fopen((web_->files.path() / "empty").c_str(), "wb"));
    }
    static void TearDownTestSuite() { delete web_; }
    void SetUp() override { ASSERT_TRUE(web_->server.running()) << "the loopback server did not start"; }
    static std::string url(const std::string& path) { return web_->server.url(path); }

    static constexpr const char* kBody = "the body of a download, long enough to be a body";
    static inline test::FileServer* web_ = nullptr;
    TempFolder dir_;
};

TEST_F(Download, TheWholeBodyLandsInTheFileAndEachPieceIsReported) {
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with a length" : "without a length");
        // The /nolength/ prefix serves the same file without a declared length.
        FileDownload d{.url = url(announced ? "/files/body" : "/nolength/files/body"), .path = dir_ / "out"};
        d.texts = texts();
        // The outer optional records whether on_begin ran, and the inner one holds the length it
        // was given.
        std::optional<std::optional<std::uint64_t>> begun;
        std::string pieces;
        std::uint64_t last_received = 0;
        d.on_begin = [&](std::optional<std::uint64_t> length) {
            begun = length;
            return true;
        };
        d.on_written = [&](std::string_view piece, std::uint64_t received, std::optional<std::uint64_t>) {
            pieces += piece;
            last_received = received;
            return true;
        };
        DownloadResult r = download_to_file(d, {});
        ASSERT_FALSE(r.failure) << *r.failure;
        ASSERT_TRUE(r.file);
        // Closing the returned file flushes it before its contents are read back from disk.
        r.file.reset();
        EXPECT_EQ(test::read_file(dir_ / "out"), kBody);
        EXPECT_EQ(pieces, kBody);
        EXPECT_EQ(r.received, std::string_view(kBody).size());
        EXPECT_EQ(last_received, r.received);
        ASSERT_TRUE(begun);
        // on_begin gets the body's length only when the server announced one.
        EXPECT_EQ(*begun, announced ? std::optional<std::uint64_t>(r.received) : std::nullopt);
    }
}

TEST_F(Download, AFileOpenedToBeReadBackGivesTheBody) {
    FileDownload d{.url = url("/files/body"), .path = dir_ / "out", .read_back = true};
    d.texts = texts();
    DownloadResult r = download_to_file(d, {});
    ASSERT_FALSE(r.failure) << *r.failure;
    // With read_back the file stays open for reading, and rewind moves back to its start after the
    // writes.
    std::rewind(r.file.get());
    std::string back(r.received, '\0');
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), r.file.get()), back.size());
    EXPECT_EQ(back, kBody);
}

TEST_F(Download, EveryFailureGivesItsCallersText) {
    struct Case {
        const char* name;
        std::string path;
        std::string no_length;
        std::string failure;  // a prefix of it
        bool cancel = false;
        const char* target = "out";
    };
    const Case cases[] = {
        {"a status outside 200-299", "/html404", "", "refused 404"},
        {"no length where one is needed", "/nolength/files/body", "no length", "no length"},
        {"an empty body of no length", "/nolength/files/empty", "", "short 0 of 1"},
        {"a body cut short", "/short/files/body", "",
         "The connection closed before the end (24 bytes missing)."},
        {"a refused connection", "http://127.0.0.1:1/files/body", "",
         "The server could not be reached. Check the internet connection."},
        {"a file that cannot be made", "/files/body", "", "not created", false, "missing/out"},
        {"a callback that cancels", "/files/body", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDownload d{.url = c.path.starts_with("http") ? c.path : url(c.path), .path = dir_ / c.target};
        d.texts = texts(c.no_length);
        if (c.cancel) d.on_begin = [](auto) { return false; };
        const DownloadResult r = download_to_file(d, {});
        EXPECT_FALSE(r.file);
        ASSERT_TRUE(r.failure);
        // rfind at 0 checks that the failure starts with the expected text. The next check makes
        // an empty expectation require an empty failure, which is what a cancel gives.
        EXPECT_EQ(r.failure->rfind(c.failure, 0), 0u) << *r.failure;
        EXPECT_EQ(r.failure->empty(), c.failure.empty()) << *r.failure;
    }
}

TEST_F(Download, ABodyOverTheLimitMakesNoFile) {
    // length=1 announces the size up front and 0 does not. Both must stop at the limit.
    for (const char* length : {"1", "0"}) {
        SCOPED_TRACE(*length == '1' ? "announced" : "not announced");
        FileDownload d{.url = url(std::string("/huge?bytes=3000000&length=") + length), .path = dir_ / "big"};
        d.texts = texts();
        // 1 << 20 = 1048576 bytes, the 1 MB in the expected text, while the server offers 3000000.
        d.body_limit = std::uint64_t{1} << 20;
        const DownloadResult r = download_to_file(d, {});
        ASSERT_TRUE(r.failure);
        EXPECT_EQ(*r.failure, "The server's answer is larger than 1 MB.");
        EXPECT_EQ(r.transfer_failure, http::Failure::TooLarge);
        EXPECT_FALSE(r.file);
        // No more than the limit is counted as received before the transfer stops.
        EXPECT_LE(r.received, std::uint64_t{1} << 20);
    }
}

TEST_F(Download, APrivateFileIsTheOwnersAndAFileFailureKeepsItsError) {
    FileDownload d{.url = url("/files/body"), .path = dir_ / "mine", .private_file = true};
    d.texts = texts();
    DownloadResult r = download_to_file(d, {});
    ASSERT_FALSE(r.failure) << *r.failure;
    r.file.reset();
    // Of all the permission bits, only owner read and owner write remain.
    EXPECT_EQ(std::filesystem::status(dir_ / "mine").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    d.path = dir_ / "missing" / "mine";
    r = download_to_file(d, {});
    EXPECT_EQ(r.failure, std::optional<std::string>("not created"));
    // file_error keeps the errno from the failed create: ENOENT, because the parent folder does
    // not exist.
    EXPECT_EQ(r.file_error, ENOENT);
}

TEST_F(Download, TicksComeWhileNoByteDoes) {
    FileDownload d{
        .url = url("/stall/files/body"), .path = dir_ / "out", .stall_timeout = std::chrono::seconds(3)};
    d.texts = texts();
    int ticks_after_the_bytes = 0;
    std::uint64_t written = 0;
    d.on_written = [&](std::string_view, std::uint64_t received, std::optional<std::uint64_t>) {
        written = received;
        return true;
    };
    d.on_tick = [&](std::uint64_t received, std::optional<std::uint64_t> length) {
        // Counts only the ticks after the body has arrived. Each of these reports the received
        // total and the announced length.
        if (written > 0) {
            EXPECT_EQ(received, written);
            EXPECT_EQ(length, std::optional<std::uint64_t>(std::string_view(kBody).size()));
            ++ticks_after_the_bytes;
        }
        // Returning false on the second such tick cancels the download, which gives an empty
        // failure text, as on_begin returning false does.
        return ticks_after_the_bytes < 2;
    };
    const DownloadResult r = download_to_file(d, {});
    EXPECT_EQ(ticks_after_the_bytes, 2);
    EXPECT_EQ(r.failure, std::optional<std::string>(""));  // cancelled by the tick
}

}  // namespace
}  // namespace velmora::runtime
