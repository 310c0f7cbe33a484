// The settings page edits a draft of the settings in force: it opens with them, and its Save writes
// what it shows over settings.json as the file stands.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "games/fresh_screens_fixture.h"
#include "l10n/lang.h"
#include "runtime/event.h"

namespace velmora {
namespace settings_in_force_screen {

namespace fs = std::filesystem;
using test::ScreenRunner;

// Each case changes something after start, then reopens the settings page and checks one field. A
// fresh sandbox and program per case keep the cases apart. The config values 300 and 50 fix the
// expected texts.
TEST(SettingsPageOnScreen, OpensWithTheSettingsInForce) {
    struct Case {
        const char* name;
        std::function<void(ScreenRunner&, const fs::path&)> meanwhile;
        const char* field;
        std::function<std::string(const fs::path&)> shown;
    };
    const Case cases[] = {
        {"an engine chosen in its dialog on another page",
         [](ScreenRunner& r, const fs::path& folder) {
             // The engine file is created first, so the chosen path names a file that exists.
             test::write_file(folder / "stockfish", "#!/bin/sh\n");
             r.click(msg::SelectPage{Page::Notation});
             // Sent as if the engine dialog returned this path while another page is shown. The
             // settings page must show it when reopened.
             r.send(msg::EngineFileChosen{(folder / "stockfish").string()});
         },
         "engine-path", [](const fs::path& folder) { return (folder / "stockfish").string(); }},
        {"a count typed but not saved",
         [](ScreenRunner& r, const fs::path&) {
             r.click(msg::SelectPage{Page::Settings});
             // Typed into the page's draft and left without Save, so reopening shows 300, the
             // value in force, rather than 7.
             test::type_into(r, "puzzle-count", "7");
             r.click(msg::SelectPage{Page::Notation});
         },
         "puzzle-count", [](const fs::path&) { return std::string("300"); }},
        {"a page count typed but not saved",
         [](ScreenRunner& r, const fs::path&) {
             r.click(msg::SelectPage{Page::Settings});
             test::type_into(r, "pdf-pages", "9");
             r.click(msg::SelectPage{Page::Notation});
         },
         "pdf-pages", [](const fs::path&) { return std::string("50"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox sandbox;
        TessaroConfig config = default_settings();
        config.search_results_limit = 300;
        config.export_pgs = 50;
        auto r = test::start_program(sandbox, config);
        // Runs the case's steps on the live program before the page is opened again.
        c.meanwhile(*r, sandbox.path());
        r->click(msg::SelectPage{Page::Settings});
        EXPECT_EQ(test::field_value(view(r->state()), c.field), c.shown(sandbox.path()));
    }
}

// What other writers put in the file since the start (a book, the search filters, the window) stays;
// a window size in force but not yet stored is not the page's to write.
TEST(SettingsPageOnScreen, SaveWritesThePageOverTheFileAsItStands) {
    test::Sandbox sandbox;
    auto r = test::start_program(sandbox);
    // Another writer changes the file after the program started: a book path, a search filter and
    // a window width.
    TessaroConfig meanwhile = read_settings_file().config;
    meanwhile.trainer_book_path = "/books/gm.bin";
    meanwhile.last_min_rating = 1777;
    meanwhile.window_width = 1200;
    ASSERT_EQ(write_settings_file(meanwhile).status, SettingsWriteStatus::Written);
    // Puts a 1300 x 700 window size in force without storing it. The stored width must still be
    // 1200 after Save.
    r->send(msg::EventOccurred{runtime::event::Resized{1300, 700}});

    r->click(msg::SelectPage{Page::Settings});
    test::type_into(*r, "puzzle-count", "7");
    // Save is found by its translated label, as the user sees it.
    test::press(*r, translate(r->state().settings.lang, "save"));
    EXPECT_TRUE(test::shows(view(r->state()), translate(r->state().settings.lang, "settings_saved")));
    test::keep_pictures(r->state(), "settings-saved", true);

    // Read back: the page's count replaced the stored one, and the other writer's values survived.
    const TessaroConfig stored = read_settings_file().config;
    EXPECT_EQ(stored.search_results_limit, 7u);
    EXPECT_EQ(stored.trainer_book_path, "/books/gm.bin");
    EXPECT_EQ(stored.last_min_rating, 1777);
    EXPECT_EQ(stored.window_width, 1200.0f);
    EXPECT_EQ(r->state().settings.search_results_limit, 7u) << "in force at once";
}

}  // namespace settings_in_force_screen
}  // namespace velmora
