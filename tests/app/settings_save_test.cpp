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

SettingsPage filled_page() {
    SettingsPage page;
    page.language = Language::Spanish;
    page.engine_path_text = "bin/sf18.exe";
    page.puzzle_count_text = "99999999999999999999999";  // out of range: the fallback
    page.pdf_pages_text = "-3";
    page.book_path_text = "";
    page.token_text = "lip_x";
    page.play_sound = false;
    page.working_config.last_min_rating = 1234;
    return page;
}

// The page shows `status` right after its Save button, red for a failure, else green.
void expect_status_under_save(const SettingsPage& page, const std::string& status, bool failure) {
    const auto drawn = settings_page_view(page);
    const auto texts = ui::texts(drawn);
    const auto save = std::find(texts.begin(), texts.end(), translate(page.language, "save"));
    ASSERT_NE(save, texts.end());
    ASSERT_NE(save + 1, texts.end()) << "nothing under Save";
    EXPECT_EQ(*(save + 1), status);
    const auto* line = ui::find_text(drawn, status);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->props.color);
    EXPECT_EQ(line->props.color->r > line->props.color->g, failure);
}

TEST(SaveSettings, WritesThePageAndSaysSo) {
    test::Sandbox sandbox;
    SettingsPage page = filled_page();
    const auto messages = test::run_jobs(settings_update(page, settings_msg::SaveSettings{}));
    EXPECT_EQ(page.settings_status, translate(Language::Spanish, "settings_saved"));
    expect_status_under_save(page, translate(Language::Spanish, "settings_saved"), false);

    const TessaroConfig saved = load_settings();
    EXPECT_EQ(saved.engine_path, std::optional<std::string>("bin/sf18.exe"));
    EXPECT_EQ(saved.search_results_limit, 300u);
    EXPECT_EQ(saved.export_pgs, -3);
    EXPECT_EQ(saved.trainer_book_path, std::optional<std::string>(""));
    EXPECT_EQ(saved.lichess_api_token, page.token_text);
    EXPECT_FALSE(saved.play_sound);
    EXPECT_EQ(saved.last_min_rating, 1234);
    EXPECT_EQ(saved.lang, Language::Spanish);
    EXPECT_EQ(page.working_config, saved);
    ASSERT_EQ(messages.size(), 1u);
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
             fs::create_directories(data / "settings.json.bad" / "inside");
             std::ofstream(data / "settings.json") << "{\"lang\": \"Spanish\",";
         },
         "settings_file_unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox sandbox;
        c.break_folder(sandbox.data_folder());
        SettingsPage page = filled_page();
        const TessaroConfig before = page.working_config;
        EXPECT_TRUE(settings_update(page, settings_msg::SaveSettings{}).is_none());
        const std::string told =
            translate(Language::Spanish, c.key, {{"folder", sandbox.data_folder().string()}});
        EXPECT_EQ(page.settings_status, told);
        expect_status_under_save(page, told, true);
        EXPECT_EQ(page.working_config, before);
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
        test::ScratchMount mount;
        if (!mount.ok()) GTEST_SKIP() << mount.why_not();
        test::ScopedEnv data_home("XDG_DATA_HOME", mount.path().string());
        const fs::path data = mount.path() / "Velmora";
        fs::create_directories(data);
        const std::string old = settings_json(default_settings());
        test::write_file(data / "settings.json", old);
        ASSERT_TRUE(c.read_only ? mount.make_read_only() : mount.fill());

        SettingsPage page = filled_page();
        EXPECT_TRUE(settings_update(page, settings_msg::SaveSettings{}).is_none());
        const std::string told = translate(Language::Spanish, c.key, {{"folder", data.string()}});
        EXPECT_EQ(page.settings_status, told);
        expect_status_under_save(page, told, true);
        EXPECT_EQ(test::read_file(data / "settings.json"), old);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"settings.json"}) << "no temporary file is left";
    }
    // In English, as the page shows it.
    EXPECT_EQ(translate(Language::English, "folder_read_only", {{"folder", "/x/Velmora"}}),
              "The folder /x/Velmora is read-only.");
    EXPECT_EQ(translate(Language::English, "no_space_left"), "No space left on the device.");
}

TEST(SaveSettings, TheStatusGoesWithAnAcceptedResultLimit) {
    test::Sandbox sandbox;
    SettingsPage page = filled_page();
    settings_update(page, settings_msg::SaveSettings{});
    ASSERT_FALSE(page.settings_status.empty());
    settings_update(page, settings_msg::PuzzleCountChanged{"12a"});  // refused: the status stays
    EXPECT_TRUE(ui::has_text(settings_page_view(page), page.settings_status));
    const std::string saved = page.settings_status;
    settings_update(page, settings_msg::PuzzleCountChanged{"12"});
    EXPECT_FALSE(ui::has_text(settings_page_view(page), saved));
}

}  // namespace
}  // namespace velmora
