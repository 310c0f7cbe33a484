/*
 * Checks that every control which opens a link tells, beside itself, when the link was not opened,
 * and that such failures and other status texts are drawn where they can be read. The `Opener`
 * fixture sets PATH so that the app finds either a scripted `xdg-open` or none. Each test boots an
 * `App`, renders it with `view`, finds a control by caption, id or the message it sends, and feeds
 * that message through `press`. It then inspects the next view. The screen tests render through a
 * Qt harness at every checked size and compare widget rectangles with the window or the visible
 * area.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "app/boot.h"
#include "app/update.h"
#include "app/view.h"
#include "games/screen_fixture.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"
#include "ui/qt/text_view.h"
#include "ui/query.h"
#include "ui/support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The first test expects the failure for the Download button to name this address, and the screen
// test stores it as the failed link.
constexpr const char* kDownload = "https://velmora.example/download";
// The text expected when no opener exists; it ends by naming the link that was pressed, here
// `kDownload`.
constexpr const char* kNoOpener =
    "The link could not be opened: no program for opening links (xdg-open) was found. Open "
    "https://velmora.example/download in your browser.";

// Setting `latest_version` is what makes the update banner appear in these tests.
VersionInfo newer_release() {
    VersionInfo info;
    info.latest_version = "4.6.0";
    info.downloads.windows_x64 = kDownload;
    return info;
}

// The system opener as the test makes it: a script first on PATH, or none at all.
class Opener {
  public:
    // An empty script leaves PATH holding only the empty temp folder, so no `xdg-open` is found
    // anywhere, not even in /usr/bin.
    explicit Opener(const std::string& script) {
        if (script.empty()) {
            path_.emplace("PATH", dir_.path().string());
            return;
        }
        // The script becomes the whole body of the opener, so `exit 3` makes the app see exit code
        // 3.
        test::write_file(dir_ / "xdg-open", "#!/bin/sh\n" + script + "\n");
        ::chmod((dir_ / "xdg-open").c_str(), 0755);
        // The temp folder comes first, so this script wins over any system `xdg-open`, while
        // /usr/bin and /bin still provide `sh`.
        path_.emplace("PATH", dir_.path().string() + ":/usr/bin:/bin");
    }

  private:
    // Declared before `path_`, so it exists when the constructor reads its path and is destroyed
    // only after `path_` is gone.
    test::TempFolder dir_;
    std::optional<test::ScopedEnv> path_;
};

class Links : public ::testing::Test {
  protected:
    // Every test in this fixture boots at 1010×680 unless it picks a size itself.
    App booted() const { return test::booted_app(sandbox, {1010, 680}); }

    // Presses the control that sends `press` and applies what comes of it.
    static void press(App& app, const Message& press) {
        // Only two rounds run: update's jobs yield messages, each is applied and its jobs run, and
        // messages from that second round are dropped.
        for (auto& m : test::run_jobs(update(app, Message(press)))) test::run_jobs(update(app, std::move(m)));
    }

    test::Sandbox sandbox;
};

TEST_F(Links, TheUpdateBannerTellsALinkNotOpenedAndClosesForTheRun) {
    // With no opener, pressing Download must yield the `kNoOpener` text.
    const Opener none("");
    App app = booted();
    app.update_info = newer_release();
    const auto banner = view(app);
    const auto* download = ui::find_button(banner, "Download Update Now");
    ASSERT_NE(download, nullptr);
    press(app, *download->on_press);
    const auto told = view(app);
    EXPECT_TRUE(ui::has_text(told, kNoOpener));

    // The close button is looked up in the view that shows the failure, so it must still be there
    // alongside it.
    const auto* close = ui::find_button(told, "✕");
    ASSERT_NE(close, nullptr);
    press(app, *close->on_press);
    EXPECT_EQ(choose_screen(app), Screen::MainLayout);
    const auto after = view(app);
    EXPECT_FALSE(ui::has_text(after, "🚀 Update Available!"));
    // Closing the banner also removes its failure, because the failure belongs to the banner's
    // link.
    EXPECT_FALSE(ui::has_text(after, kNoOpener)) << "the failure belongs to the banner's link";

    // The setup page and the report, which the banner hid, are there again.
    app.setup_open = true;
    // Once the banner is closed, `setup_open` again decides the screen.
    EXPECT_EQ(choose_screen(app), Screen::Setup);
}

// Each control that opens a link says, beside itself, when its link was not opened, and only its own.
TEST_F(Links, EveryLinkNotOpenedIsToldBesideItsControl) {
    struct Case {
        const char* name;
        std::string opener;  // the script; empty: no opener on the machine
        Page page;
        std::string link;     // the link pressed
        std::string failure;  // empty: opened
    };
    const std::string channel = "https://www.youtube.com/@velmora-chess";
    const Case cases[] = {
        {"About, no opener", "", Page::AboutApp, channel,
         "The link could not be opened: no program for opening links (xdg-open) was found. Open " + channel +
             " in your browser."},
        {"About, an opener that fails", "exit 3", Page::AboutApp, channel,
         "The link could not be opened: xdg-open ended with code 3. Open " + channel + " in your browser."},
        {"About, opened", "exit 0", Page::AboutApp, channel, ""},
        {"a puzzle's game link that is no web address", "exit 0", Page::CurrentPuzzle, "javascript:alert(1)",
         "This link was not opened: only http and https addresses are opened."},
        {"a puzzle's training link, no opener", "", Page::CurrentPuzzle, "https://lichess.org/training/W",
         "The link could not be opened: no program for opening links (xdg-open) was found. Open "
         "https://lichess.org/training/W in your browser."},
    };
    // Each case builds its own `Opener`, so PATH is set for that case alone and reset when the
    // iteration ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opener opener(c.opener);
        App app = booted();
        Puzzle puzzle = test::kWhiteSolves;
        // The game link is deliberately not a web address, so the case that presses it gets the
        // scheme failure, and the training-link case presses the other field.
        puzzle.game_url = "javascript:alert(1)";
        app.puzzles = std::vector<Puzzle>{puzzle};
        app.puzzle_index = 0;
        app.page = c.page;
        const auto before = view(app);
        // About sends `OpenUrl` while the puzzle page wraps `OpenLink` in a tab message, so either
        // form counts as the control for `c.link`.
        const auto* control =
            ui::detail::find_widget<ui::widget::Button<Message>>(before, [&](const auto&, const auto& b) {
                return b.on_press &&
                       (*b.on_press == Message(msg::OpenUrl{c.link}) ||
                        *b.on_press == Message(msg::CurrentPuzzleTab{puzzle_tab_msg::OpenLink{c.link}}));
            });
        ASSERT_NE(control, nullptr) << "no control opens " << c.link;
        press(app, *control->on_press);
        const auto after = view(app);
        // A successful open must leave no `link-failure` element at all.
        if (c.failure.empty()) {
            EXPECT_EQ(ui::find_by_id(after, "link-failure"), nullptr);
            continue;
        }
        EXPECT_TRUE(ui::has_text(after, c.failure)) << app.link_failure;
        // Under the field of the link pressed, not under the other one.
        if (c.page == Page::CurrentPuzzle) {
            // For example, `javascript:alert(1)` equals `game_url`, so its failure must sit under
            // the game field and nowhere under the training link.
            const bool game = c.link == puzzle.game_url;
            EXPECT_NE(ui::find_by_id(after, game ? "game-url-failure" : "puzzle-link-failure"), nullptr);
            EXPECT_EQ(ui::find_by_id(after, game ? "puzzle-link-failure" : "game-url-failure"), nullptr);
        }
    }
}

TEST_F(Links, ALinkThatOpensClearsTheFailure) {
    App app = booted();
    app.page = Page::AboutApp;
    const std::string channel = "https://www.youtube.com/@velmora-chess";
    {
        const Opener none("");
        press(app, msg::OpenUrl{channel});
    }
    EXPECT_NE(ui::find_by_id(view(app), "link-failure"), nullptr);
    const Opener working("exit 0");
    press(app, msg::OpenUrl{channel});
    EXPECT_EQ(ui::find_by_id(view(app), "link-failure"), nullptr);
}

// The banner drawn: its caption on one line, the close button and a failure inside the card.
TEST_F(Links, TheUpdateBannerOnScreen) {
    for (const test::WindowSize size : test::kCheckedSizes) {
        for (const bool failed : {false, true}) {
            SCOPED_TRACE(test::size_name(size) + (failed ? ", link not opened" : ""));
            App app = test::booted_app(sandbox, size);
            app.update_info = newer_release();
            if (failed) {
                // The failure is set directly rather than by pressing, so both states of the
                // banner are drawn at every size.
                app.failed_link = kDownload;
                app.link_failure = kNoOpener;
            }
            ui::test::Harness<Message> h(size.width, size.height);
            test::render_screen(
                h, app, "update-banner-" + test::size_name(size) + (failed ? "-link-not-opened" : ""));
            const QWidget* button = h.find("download-update");
            ASSERT_NE(button, nullptr);
            const auto captions = button->findChildren<ui::qt::TextView*>();
            ASSERT_EQ(captions.size(), 1);
            const ui::qt::TextView* caption = captions.front();
            // Painted height divided by line height, rounded, must be 1; for example 40 px at a 20
            // px line gives 2 and fails.
            EXPECT_EQ(std::lround(caption->painted_size().height() / caption->line_height()), 1)
                << "the caption takes " << caption->painted_size().height() << " px";
            // Half a pixel allows for fractional text widths.
            EXPECT_LE(caption->painted_size().width(), caption->width() + 0.5);
            for (const char* id : {"close-update-banner", "download-update"}) {
                const QWidget* w = h.find(id);
                ASSERT_NE(w, nullptr) << id;
                // Both banner controls must lie fully inside the window rectangle.
                EXPECT_TRUE(h.window()->rect().contains(test::window_rect(w))) << id;
            }
            if (failed) {
                const QWidget* line = h.find("link-failure");
                ASSERT_NE(line, nullptr);
                EXPECT_TRUE(h.window()->rect().contains(test::window_rect(line)));
            }
        }
    }
}

// The text drawn as `content`, or null.
const ui::qt::TextView* drawn_text(const QWidget* window, const std::string& content) {
    // Only an exact match of the whole text counts, and the first match found is returned.
    for (const auto* t : test::shown_texts(window))
        if (t->text().toStdString() == content) return t;
    return nullptr;
}

// Each failure these changes tell, drawn where it can be read at both window sizes.
TEST_F(Links, FailuresOnScreenAreInView) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*set)(App&);
        std::string shown;
    };
    const Case cases[] = {
        {"engine download of no size",
         [](App& a) {
             a.settings.engine_path.reset();
             a.engine_download.downloading = true;
             // 11397939 bytes is 10.8699 MiB, which shows as "10.87 MB"; with a speed of 0 and no
             // known size, only the amount is told.
             a.engine_download.written_bytes = 11397939;
             a.engine_download.speed_mib_s = 0.0f;
         },
         "📥 Data: 10.87 MB"},
        {"puzzle archive failure",
         [](App& a) {
             // With no puzzle database, the status text is shown in its place.
             a.puzzle_db_exists = false;
             a.download_status_text = "The server did not send a puzzle archive.";
         },
         "The server did not send a puzzle archive."},
        {"Lichess user unknown",
         [](App& a) {
             a.page = Page::DownloadGames;
             a.lichess_status = "No Lichess user thibault.";
             a.lichess_status_failed = true;
         },
         "No Lichess user thibault."},
        {"About link not opened",
         [](App& a) {
             a.page = Page::AboutApp;
             a.failed_link = "https://www.youtube.com/@velmora-chess";
             a.link_failure =
                 "The link could not be opened: xdg-open ended with code 3. Open "
                 "https://www.youtube.com/@velmora-chess in your browser.";
         },
         "The link could not be opened: xdg-open ended with code 3. Open "
         "https://www.youtube.com/@velmora-chess "
         "in your browser."},
        {"puzzle training link not opened",
         [](App& a) {
             a.puzzles = std::vector<Puzzle>{test::kWhiteSolves};
             a.puzzle_index = 0;
             a.page = Page::CurrentPuzzle;
             a.failed_link = "https://lichess.org/training/W";
             a.link_failure = "This link was not opened: only http and https addresses are opened.";
         },
         "This link was not opened: only http and https addresses are opened."},
        {"player_ids.txt with three ids",
         [](App& a) {
             // The report must be open for its status line to be drawn.
             a.report_open = true;
             a.report_status =
                 "player_ids.txt holds 3 ids where two were expected; the first two were loaded.";
         },
         "player_ids.txt holds 3 ids where two were expected; the first two were loaded."},
    };
    for (const test::WindowSize size : test::kCheckedSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + test::size_name(size));
            App app = test::booted_app(sandbox, size);
            c.set(app);
            ui::test::Harness<Message> h(size.width, size.height);
            std::string picture = std::string(c.name) + "-" + test::size_name(size);
            // Spaces become dashes, so "Lichess user unknown" plus the size name gives a picture
            // name without spaces.
            std::replace(picture.begin(), picture.end(), ' ', '-');
            test::render_screen(h, app, picture);
            const auto* shown = drawn_text(h.window(), c.shown);
            ASSERT_NE(shown, nullptr) << "not drawn";
            // The text must fit inside the visible area, not just the window, so it cannot sit
            // below where the view can show it.
            EXPECT_TRUE(test::visible_area(shown).contains(test::window_rect(shown)))
                << "drawn out of view at " << test::window_rect(shown).y();
        }
    }
}

}  // namespace
}  // namespace velmora
