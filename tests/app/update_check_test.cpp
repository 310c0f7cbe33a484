/*
 * Tests the update check from the raw document to the banner. read_version_info yields either a
 * VersionInfo or a reason string, and is_newer_version compares dotted version numbers.
 * check_for_update is a job, run here against a loopback file server, that gives one
 * UpdateCheckFinished message with no info on any failure. update then sets app.update_info only
 * for a newer release, keeps it once set, and leaves the rest of the state untouched.
 */
#include "app/update_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "app/app.h"
#include "app/message.h"
#include "app/update.h"
#include "app/view.h"
#include "support/app_fixtures.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

TEST(VersionDocument, ReadsOnlyWhenEveryKeyIsThereOnce) {
    // Fields in order: the version, the force flag, and four links in the order windows_x64,
    // windows_x86, linux, mac, which is also the order the array form uses.
    const VersionInfo release{
        "4.6.0", true, {"https://x/win64.exe", "https://x/win32.exe", "https://x/linux", "https://x/mac"}};
    struct Case {
        const char* name;
        std::string body;
        std::optional<VersionInfo> expected;
    };
    const std::string downloads =
        R"({"windows_x64": "https://x/win64.exe", "windows_x86": "https://x/win32.exe", "linux": "https://x/linux", "mac": "https://x/mac"})";
    // An object may hold its keys in any order and extra keys, or an array may give the fields by
    // position. A missing, repeated or mistyped key, extra elements, trailing text or a non-JSON
    // body each give an error.
    const Case cases[] = {
        {"objects", R"({"latest_version": "4.6.0", "force_update": true, "downloads": )" + downloads + "}",
         release},
        {"unknown keys are ignored",
         R"({"notes": [1, 2], "latest_version": "4.6.0", "force_update": true, "downloads": )" + downloads +
             "}",
         release},
        {"arrays in field order",
         R"(["4.6.0", true, ["https://x/win64.exe", "https://x/win32.exe", "https://x/linux", "https://x/mac"]])",
         release},
        {"a missing key", R"({"latest_version": "4.6.0", "downloads": )" + downloads + "}", std::nullopt},
        {"a missing download link",
         R"({"latest_version": "4.6.0", "force_update": true, "downloads": {"windows_x64": "a", "linux": "b", "mac": "c"}})",
         std::nullopt},
        {"a key given twice",
         R"({"latest_version": "4.6.0", "latest_version": "9.9.9", "force_update": true, "downloads": )" +
             downloads + "}",
         std::nullopt},
        {"a link given twice",
         R"({"latest_version": "4.6.0", "force_update": true, "downloads": {"windows_x64": "a", "windows_x64": "b", "windows_x86": "c", "linux": "d", "mac": "e"}})",
         std::nullopt},
        {"a version that is a number",
         R"({"latest_version": 4.6, "force_update": true, "downloads": )" + downloads + "}", std::nullopt},
        {"a flag that is text",
         R"({"latest_version": "4.6.0", "force_update": "yes", "downloads": )" + downloads + "}",
         std::nullopt},
        {"an array too long", R"(["4.6.0", true, [], 1])", std::nullopt},
        {"text after the value", R"(["4.6.0", true, ["a", "b", "c", "d"]] x)", std::nullopt},
        {"an error page", "<html>502 Bad Gateway</html>", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_version_info(c.body);
        if (c.expected) {
            // The reason string is streamed only when the assertion fails, which is exactly when
            // the result holds a string.
            ASSERT_TRUE(std::holds_alternative<VersionInfo>(read)) << std::get<std::string>(read);
            EXPECT_EQ(std::get<VersionInfo>(read), *c.expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            EXPECT_FALSE(std::get<std::string>(read).empty());  // the reason is printed with the failure
        }
    }
}

// Parts compare as numbers: "4.10.0" beats "4.5.0" since 10 > 5, and missing parts count as zero,
// so "4.5" equals "4.5.0". An empty part, a prefix, a suffix or trailing space gives false, and a
// 20-digit part still counts as newer.
TEST(VersionCompare, ReadsDottedNumbers) {
    struct Case {
        const char* remote;
        const char* running;
        bool newer;
    };
    const Case cases[] = {
        {"4.10.0", "4.5.0", true},  {"4.5.0.1", "4.5.0", true},     {"5", "4.5.0", true},
        {"4.6.0", "4.5.0", true},   {"4.5.0", "4.5.0", false},      {"4.5", "4.5.0", false},
        {"4.05.0", "4.5.0", false}, {"4.4.9", "4.5.0", false},      {"3.99.99", "4.5.0", false},
        {"", "4.5.0", false},       {"4.5.0-beta", "4.5.0", false}, {"4..0", "4.5.0", false},
        {"v4.6.0", "4.5.0", false}, {"4.6.0 ", "4.5.0", false},     {"99999999999999999999.0", "4.5.0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " against " + c.running);
        EXPECT_EQ(is_newer_version(c.remote, c.running), c.newer);
    }
}

// The start task against the loopback server, which serves version.json from a folder.
class UpdateCheck : public ::testing::Test {
  protected:
    // One server for the whole suite, created before its first test and deleted after its last.
    static void SetUpTestSuite() { web_ = new test::FileServer; }
    static void TearDownTestSuite() { delete web_; }
    // Each test starts only if the server is running.
    void SetUp() override { ASSERT_TRUE(web_->server.running()); }

    static std::optional<VersionInfo> check(const std::string& base) {
        const auto messages = test::run_jobs(check_for_update(web_->server.url(base)));
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
        EXPECT_EQ(messages.size(), 1u);
        const auto* finished =
            messages.empty() ? nullptr : std::get_if<msg::UpdateCheckFinished>(&messages[0]);
        EXPECT_NE(finished, nullptr);
        return finished ? finished->info : std::nullopt;
    }

    static test::FileServer* web_;
};
test::FileServer* UpdateCheck::web_ = nullptr;

TEST_F(UpdateCheck, ABannerOnlyForANewerReleaseAndNothingOnAnyFailure) {
    // Builds a valid document whose only varying field is the version.
    const auto document = [](const std::string& version) {
        return R"({"latest_version": ")" + version +
               R"(", "force_update": false, "downloads": {"windows_x64": "https://x/w64", "windows_x86": "w32", "linux": "l", "mac": "m"}})";
    };
    struct Case {
        const char* name;
        std::optional<std::string> body;  // none: no version.json, the server answers 404
        bool document_read;
        bool banner;
    };
    // document_read tells whether the body was read; banner tells whether the read release counts
    // as newer than the running one. A pre-release text or an empty version is read but gives no
    // banner.
    const Case cases[] = {
        {"a newer release", document("4.10.0"), true, true},
        {"a longer version", document("4.5.0.1"), true, true},
        {"the running release", document("4.5.0"), true, false},
        {"an older release", document("4.4.9"), true, false},
        {"a pre-release text", document("4.6.0-beta"), true, false},
        {"an empty version", document(""), true, false},
        {"a missing key", std::string(R"({"latest_version": "9.0.0", "downloads": {}})"), false, false},
        {"a 404 page", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before every case, so the 404 case finds no file left over from an earlier case.
        std::filesystem::remove(web_->files.path() / "version.json");
        if (c.body) std::ofstream(web_->files.path() / "version.json") << *c.body;
        const auto info = check("/files");
        EXPECT_EQ(info.has_value(), c.document_read);

        App app;
        // A fresh App per case, so no banner carries over.
        update(app, msg::UpdateCheckFinished{info});
        EXPECT_EQ(app.update_info.has_value(), c.banner);
        if (c.banner) {
            EXPECT_EQ(app.update_info->downloads.windows_x64, "https://x/w64");
        }
    }
}

TEST_F(UpdateCheck, ANewerReleaseStaysOnceSeen) {
    App app;
    VersionInfo newer{"4.6.0", false, {"a", "b", "c", "d"}};
    // Once a newer release is stored, neither an empty answer nor an older one replaces it.
    update(app, msg::UpdateCheckFinished{newer});
    update(app, msg::UpdateCheckFinished{std::nullopt});
    update(app, msg::UpdateCheckFinished{VersionInfo{"4.5.0", false, {"e", "f", "g", "h"}}});
    EXPECT_EQ(app.update_info, std::optional<VersionInfo>(newer));
}

// The answer may come long after the start, with a game under way: it touches nothing but the
// banner, and only a newer release puts that up.
TEST_F(UpdateCheck, ALateAnswerChangesOnlyTheBanner) {
    App app;
    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    app.puzzle_db_exists = true;
    app.settings.engine_path = "/bin/sh";  // an engine file: the main layout is drawn
    for (const char* san : {"e4", "c5", "Nf3"}) update(app, msg::PlayMoveText{san});
    app.page = Page::Notation;
    app.game.status_text = "Main Game Restored!";
    // A full copy of the state, compared after each answer with App's equality.
    const App playing = app;

    // Answers that are not newer, including an empty version, leave the whole state equal to the
    // copy.
    for (const char* version : {"4.5.0", "4.4.9", ""}) {
        SCOPED_TRACE(version);
        update(app, msg::UpdateCheckFinished{VersionInfo{version, false, {"w", "x", "l", "m"}}});
        EXPECT_EQ(app, playing);
    }
    update(app, msg::UpdateCheckFinished{std::nullopt});
    EXPECT_EQ(app, playing);
    EXPECT_EQ(choose_screen(app), Screen::MainLayout);
    EXPECT_FALSE(ui::has_text(view(app), "🚀 Update Available!"));

    const VersionInfo newer{"4.6.0", false, {"https://x/w64", "x", "l", "m"}};
    update(app, msg::UpdateCheckFinished{newer});
    // A newer release changes update_info and nothing else.
    App expected = playing;
    expected.update_info = newer;
    EXPECT_EQ(app, expected);
    EXPECT_TRUE(ui::has_text(view(app), "🚀 Update Available!"));
}

TEST(UpdateCheckOffline, NoServerGivesNoDocument) {
    // Port 1 on the loopback address, where no server is expected; the check still gives one
    // message, equal to one with no info.
    const auto messages = test::run_jobs(check_for_update("http://127.0.0.1:1"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Message(msg::UpdateCheckFinished{}));
}

}  // namespace
}  // namespace velmora
