/*
 * Tests Save on the settings tab through a small Tab wrapper, which holds a SettingsPage draft and
 * the settings in force and reaches them only through settings_update and settings_page_view. Each
 * test runs in its own sandbox data folder, and filled_tab gives a draft with unusual and
 * out-of-range text. A successful save writes the page's fields over the settings file, keeps the
 * fields the page does not edit as the file has them, and emits SettingsSaved. In every failure
 * case (a broken folder, a read-only mount or a full device) Save returns no task, shows a red
 * status under Save and leaves the settings in force as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/message.h"
#include "app/settings_page.h"
#include "app/settings_tab.h"
#include "l10n/lang.h"
#include "puzzles/puzzle_pages.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/small_mounts.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The settings tab: its draft and the settings in force it edits.
struct Tab {
    // The draft: the text boxes as typed, plus the status that Save writes.
    SettingsPage page;
    TessaroConfig settings = default_settings();

    // Hands both the draft and the settings in force to settings_update, which may change either;
    // the returned task carries any follow-up messages.
    Task send(SettingsMessage m) { return settings_update(page, settings, std::move(m)); }
    ui::Element<SettingsMessage> view() const { return settings_page_view(page, settings); }
    // Translates settings_status into the tab's language, the same text the page draws.
    std::string status() const { return shown(page.settings_status, settings.lang); }
};

// Uses Spanish, so statuses are compared in a language other than English; last_min_rating differs
// from the file's value, which shows that Save neither writes nor adopts it.
Tab filled_tab() {
    Tab tab;
    tab.settings.lang = Language::Spanish;
    tab.settings.play_sound = false;
    tab.settings.last_min_rating = 1234;
    tab.page.engine_path_text = "bin/sf18.exe";
    tab.page.puzzle_count_text = "99999999999999999999999";  // out of range: the fallback
    // A negative page count, which the save keeps as -3.
    tab.page.pdf_pages_text = "-3";
    tab.page.token_text = "lip_x";
    return tab;
}

// The page shows `status` right after its Save button, red for a failure, else green.
void expect_status_under_save(const Tab& tab, const std::string& status, bool failure) {
    const auto drawn = tab.view();
    const auto texts = ui::texts(drawn);
    // Finds Save by its translated label, so the check works in any language.
    const auto save = std::find(texts.begin(), texts.end(), translate(tab.settings.lang, "save"));
    ASSERT_NE(save, texts.end());
    ASSERT_NE(save + 1, texts.end()) << "nothing under Save";
    EXPECT_EQ(*(save + 1), status);
    const auto* line = ui::find_text(drawn, status);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->props.color);
    // Red above green means failure, so a green success needs g to be at least r.
    EXPECT_EQ(line->props.color->r > line->props.color->g, failure);
}

TEST(SaveSettings, WritesWhatThePageShowsOverTheFileAndSaysSo) {
    test::Sandbox sandbox;
    // Another writer's values since the tab's settings were taken.
    change_settings([](TessaroConfig& config) {
        config.trainer_book_path = "bin/gm2600.bin";
        config.last_min_rating = 1800;
        config.window_width = 1200.0f;
    });
    Tab tab = filled_tab();
    // run_jobs runs the returned task to the end and collects its messages.
    const auto messages = test::run_jobs(tab.send(settings_msg::SaveSettings{}));
    EXPECT_EQ(tab.status(), translate(Language::Spanish, "settings_saved"));
    expect_status_under_save(tab, translate(Language::Spanish, "settings_saved"), false);

    const TessaroConfig saved = load_settings();
    EXPECT_EQ(saved.engine_path, std::optional<std::string>("bin/sf18.exe"));
    // The overflowing count text falls back to 300 in the saved file.
    EXPECT_EQ(saved.search_results_limit, 300u);
    EXPECT_EQ(saved.export_pgs, -3);
    EXPECT_EQ(saved.lichess_api_token, tab.page.token_text);
    EXPECT_FALSE(saved.play_sound);
    EXPECT_EQ(saved.lang, Language::Spanish);
    // Not on the page: as the file had them.
    EXPECT_EQ(saved.trainer_book_path, std::optional<std::string>("bin/gm2600.bin"));
    EXPECT_EQ(saved.last_min_rating, 1800);
    EXPECT_EQ(saved.window_width, 1200.0f);
    // The tab's values are in force; the rest of the settings in force is not the file's business.
    EXPECT_EQ(tab.settings.engine_path, saved.engine_path);
    EXPECT_EQ(tab.settings.search_results_limit, 300u);
    EXPECT_EQ(tab.settings.export_pgs, -3);
    // 1234 stays in force even though the file now holds 1800: Save leaves fields it does not edit
    // alone on both sides.
    EXPECT_EQ(tab.settings.last_min_rating, 1234);
    ASSERT_EQ(messages.size(), 1u);
    // The single message carries the config exactly as written.
    EXPECT_EQ(messages[0], Message(msg::SettingsSaved{saved}));
}

TEST(SaveSettings, FileFailuresShowTheirStatusAndChangeNothingElse) {
    struct Case {
        const char* name;
        void (*break_folder)(const fs::path& data_folder);
        const char* key;
    };
    const Case cases[] = {
        {"the file cannot be created: a file where the folder belongs",
         [](const fs::path& data) {
             // Replaces the data folder with a regular file at the same path, so no settings file
             // can be created inside it.
             fs::remove_all(data);
             fs::create_directories(data.parent_path());
             std::ofstream(data) << "a file where the folder belongs";
         },
         "folder_missing"},
        {"a folder in the file's place: it cannot be read, so it is never replaced",
         [](const fs::path& data) { fs::create_directories(data / "settings.json" / "inside"); },
         "settings_file_unreadable"},
        {"a damaged file that cannot be kept aside",
         [](const fs::path& data) {
             // A folder takes the backup's name, so the damaged file cannot be moved aside; the
             // truncated JSON is what makes the file damaged.
             fs::create_directories(data / "settings.json.bad" / "inside");
             std::ofstream(data / "settings.json") << "{\"lang\": \"Spanish\",";
         },
         "settings_file_unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox sandbox;
        c.break_folder(sandbox.data_folder());
        Tab tab = filled_tab();
        const TessaroConfig before = tab.settings;
        // A failed save returns no task, so no SettingsSaved reaches the app.
        EXPECT_TRUE(tab.send(settings_msg::SaveSettings{}).is_none());
        // The message names the data folder through its folder placeholder.
        const std::string told =
            translate(Language::Spanish, c.key, {{"folder", sandbox.data_folder().string()}});
        EXPECT_EQ(tab.status(), told);
        expect_status_under_save(tab, told, true);
        // The settings in force still equal the copy taken before Save.
        EXPECT_EQ(tab.settings, before);
    }
}

// A data folder that takes no writes and a device that is full: Save names the cause, in the page's
// language, and the settings file stays as it was.
TEST(SaveSettings, AReadOnlyFolderOrAFullDeviceIsNamed) {
    struct Case {
        const char* name;
        bool read_only;  // else full
        const char* key;
    };
    const Case cases[] = {{"read-only", true, "folder_read_only"}, {"full", false, "no_space_left"}};
    test::Sandbox translations;  // the bundles, for the English texts at the end
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox sandbox;
        // A scratch filesystem that the test can make read-only or fill; where none can be made,
        // the test is skipped.
        test::ScratchMount mount;
        if (!mount.ok()) GTEST_SKIP() << mount.why_not();
        // Points the app's data folder at the mount, so the folder becomes the mount path plus
        // Velmora.
        test::ScopedEnv data_home("XDG_DATA_HOME", mount.path().string());
        const fs::path data = mount.path() / "Velmora";
        fs::create_directories(data);
        // The file is written before the mount is broken, and its bytes must be unchanged
        // afterwards.
        const std::string old = settings_json(default_settings());
        test::write_file(data / "settings.json", old);
        ASSERT_TRUE(c.read_only ? mount.make_read_only() : mount.fill());

        Tab tab = filled_tab();
        const TessaroConfig before = tab.settings;
        EXPECT_TRUE(tab.send(settings_msg::SaveSettings{}).is_none());
        const std::string told = translate(Language::Spanish, c.key, {{"folder", data.string()}});
        EXPECT_EQ(tab.status(), told);
        expect_status_under_save(tab, told, true);
        EXPECT_EQ(tab.settings, before);
        EXPECT_EQ(test::read_file(data / "settings.json"), old);
        // Listing the folder shows that the failed save left nothing beside settings.json.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"settings.json"}) << "no temporary file is left";
    }
    // In English, as the page shows it.
    EXPECT_EQ(translate(Language::English, "folder_read_only", {{"folder", "/x/Velmora"}}),
              "The folder /x/Velmora is read-only.");
    EXPECT_EQ(translate(Language::English, "no_space_left"), "No space left on the device.");
}

// The Save status stays while a typed count is refused, and goes away once a count is accepted.
TEST(SaveSettings, TheStatusGoesWithAnAcceptedResultLimit) {
    test::Sandbox sandbox;
    Tab tab = filled_tab();
    tab.send(settings_msg::SaveSettings{});
    ASSERT_FALSE(tab.page.settings_status.empty());
    tab.send(settings_msg::PuzzleCountChanged{"12a"});  // refused: the status stays
    const std::string saved = tab.status();
    EXPECT_TRUE(ui::has_text(tab.view(), saved));
    tab.send(settings_msg::PuzzleCountChanged{"12"});
    // Accepting 12 clears the status from the page.
    EXPECT_FALSE(ui::has_text(tab.view(), saved));
}

}  // namespace
}  // namespace velmora
