/*
 * Tests the application shell (screen choice, toolbar, engine dialog, window closing, applying
 * saved settings and event routing), mostly through a HeadlessRunner that pairs the App state with
 * update and subscription and records what the window host is asked. The Shell fixture writes a
 * stub engine script into a sandbox, so booted() reaches the main screens. runner() settles once,
 * so the event listener is listed before any event arrives. runner_playing_the_worker drops the
 * engine worker's subscription, so a test can give the app its own command channel through
 * EngineReady. With the engine stopped, a close request closes at once; with it running, the close
 * waits for the worker, sends it EXIT and finishes on the matching StopEngine answer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/eval.h"
#include "board/notation.h"
#include "l10n/lang.h"
#include "runtime/channel.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Runner = runtime::HeadlessRunner<App, Message>;

using test::read_file;

class Shell : public ::testing::Test {
  protected:
    // Runs before each test body, so every engine path that booted() sets names an existing file.
    Shell() { std::ofstream(engine_path()) << "#!/bin/sh\n"; }

    fs::path engine_path() const { return sandbox.path() / "engine"; }

    // The state at start with a usable engine file configured, so the main screens show.
    App booted(bool puzzle_db_exists = true) {
        TessaroConfig config = default_settings();
        config.engine_path = engine_path().string();
        return boot(puzzle_db_exists, config);
    }

    std::unique_ptr<Runner> runner(App app) {
        // The real update and subscription, so messages and events take the same path as in the
        // app.
        auto r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
        r->settle();  // lists the event listener, as the window does before it shows
        return r;
    }

    // For tests that play the engine worker over a queue of their own: the real one is not listed.
    std::unique_ptr<Runner> runner_playing_the_worker(App app) {
        // Removes only the worker source that matches the current engine settings and start count;
        // the event listener and any other sources stay.
        auto without_worker = [](const App& a) {
            auto sources = subscription(a);
            std::erase_if(sources, [&](const auto& s) {
                return s.id == engine_worker_id(a.engine_settings, a.engine_starts);
            });
            return sources;
        };
        auto r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, without_worker});
        r->settle();
        return r;
    }

    TessaroConfig saved_settings() const {
        // Reads the file straight from the sandbox data folder and fails the test if it parses as
        // damaged.
        const ParsedSettings parsed = parse_settings(read_file(sandbox.data_folder() / "settings.json"));
        EXPECT_FALSE(parsed.damaged);
        return parsed.config;
    }

    test::Sandbox sandbox;
};

// Each case changes one or two fields of a working start and checks the screen that choose_screen
// picks; the paired cases show that an update banner wins over setup and report, and setup wins
// over report.
TEST_F(Shell, ChoosesOneScreenInOrder) {
    struct Case {
        const char* name;
        void (*change)(App&);
        Screen expected;
    };
    const Case cases[] = {
        {"all fine", [](App&) {}, Screen::MainLayout},
        {"no engine path", [](App& a) { a.settings.engine_path.reset(); }, Screen::EngineDialog},
        {"engine file missing", [](App& a) { a.settings.engine_path = "/no/such/engine"; },
         Screen::EngineDialog},
        {"engine download running", [](App& a) { a.engine_download.downloading = true; },
         Screen::EngineDialog},
        {"update announced", [](App& a) { a.update_info = VersionInfo{}; }, Screen::UpdateBanner},
        {"update hides setup and report",
         [](App& a) {
             a.update_info = VersionInfo{};
             a.setup_open = a.report_open = true;
         },
         Screen::UpdateBanner},
        {"setup before report", [](App& a) { a.setup_open = a.report_open = true; }, Screen::Setup},
        {"report", [](App& a) { a.report_open = true; }, Screen::Report},
        {"no puzzle file", [](App& a) { a.puzzle_db_exists = false; }, Screen::PuzzleDbDialog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        c.change(app);
        EXPECT_EQ(choose_screen(app), c.expected);
    }
}

TEST_F(Shell, FirstStartShowsTheEngineDialogWithoutToolbar) {
    // Default settings have no engine path, so the engine dialog shows and the toolbar's Setup
    // button does not.
    const App app = boot(true, default_settings());
    const auto root = view(app);
    EXPECT_TRUE(ui::has_text(root, "🚀 Stockfish Engine Structural Integrity Core"));
    EXPECT_NE(ui::find_button(root, "🔍 Repair Integrity & Install Engine"), nullptr);
    EXPECT_EQ(ui::find_button(root, "⚙ Setup"), nullptr);
}

TEST_F(Shell, ChoosingAnEngineFileOnTheDialogLeavesIt) {
    auto r = runner(boot(true, default_settings()));
    // The queued answer has surrounding whitespace, which the test expects to be trimmed before
    // the path is stored.
    r->host().file_answers.push_back("  " + engine_path().string() + "\t");

    const auto root = view(r->state());
    const auto* choose = ui::find_button(root, "📂 Choose Engine File");
    ASSERT_NE(choose, nullptr);
    ASSERT_TRUE(choose->on_press);
    r->send(*choose->on_press);

    // Exactly one file dialog was asked of the host.
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    EXPECT_EQ(r->state().settings_page.engine_path_text, engine_path().string());
    EXPECT_EQ(r->state().engine_settings.engine_path, engine_path().string());
    // The choice is written to the settings file at once, without the settings page's Save.
    EXPECT_EQ(saved_settings().engine_path, engine_path().string());
    EXPECT_EQ(choose_screen(r->state()), Screen::MainLayout);
}

TEST_F(Shell, EngineFileThatIsMissingIsKeptWithAWarning) {
    auto r = runner(boot(true, default_settings()));
    // A missing file is still saved as the engine path, but it sets the error text shown on the
    // dialog.
    r->send(msg::EngineFileChosen{"/no/such/engine"});
    EXPECT_EQ(saved_settings().engine_path, "/no/such/engine");
    EXPECT_EQ(r->state().engine_download.error_text,
              "Selected manual engine file is un-resolvable or missing from system paths.");
    EXPECT_TRUE(
        ui::has_text(view(r->state()),
                     "❌ Verification failure: Selected manual engine file is un-resolvable or missing "
                     "from system paths."));

    // A cancelled dialog (nullopt) leaves the previous path in the page's text box.
    r->send(msg::EngineFileChosen{std::nullopt});
    EXPECT_EQ(r->state().settings_page.engine_path_text, "/no/such/engine");
}

TEST_F(Shell, ClosingWithoutEngineSavesTheLastSizeAndClosesTheWindow) {
    auto r = runner(booted());
    // The resize size is what gets saved; maximized is set on the host only afterwards and still
    // ends up saved.
    r->event(runtime::event::Resized{800, 600});
    r->host().maximized = true;
    r->event(runtime::event::CloseRequested{});

    EXPECT_TRUE(r->host().closed);
    const TessaroConfig saved = saved_settings();
    EXPECT_EQ(saved.window_width, 800.0f);
    EXPECT_EQ(saved.window_height, 600.0f);
    EXPECT_TRUE(saved.maximized);
}

// A settings file that does not read: the player is told once, above whichever screen shows, and
// the close keeps what it can. As at a real start, the state comes from the file as it reads.
TEST_F(Shell, ASettingsFileThatDoesNotReadIsToldOnceAndSurvivesTheClose) {
    TessaroConfig player = default_settings();
    player.engine_path = engine_path().string();
    player.lang = Language::French;
    player.lichess_api_token = "lip_secret";
    const fs::path file = sandbox.data_folder() / "settings.json";
    const fs::path bad = sandbox.data_folder() / "settings.json.bad";
    // Serialises the player's settings and adds one extra closing brace, so the file no longer
    // parses cleanly.
    const std::string damaged = settings_json(player) + "\n}";  // a brace too many
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* key;
        std::function<void()> after_close;
    };
    const Case cases[] = {
        {"damaged", [&] { std::ofstream(file) << damaged; }, "settings_file_kept_bad",
         [&] {
             EXPECT_EQ(read_file(bad), damaged);
             TessaroConfig expected = player;
             expected.window_width = 800;
             expected.window_height = 600;
             EXPECT_EQ(saved_settings(), expected);
         }},
        {"unreadable", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "settings_file_unreadable",
         [&] {
             EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo);
             EXPECT_FALSE(fs::exists(bad));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data folder, so files from the other case cannot
        // interfere.
        fs::remove_all(sandbox.data_folder());
        fs::create_directories(sandbox.data_folder());
        c.arrange();
        // The state is booted from load_settings, as at a real start, so the notice comes from
        // what the file actually yields.
        auto r = runner(boot(true, load_settings()));
        const Language lang = r->state().current_language;
        const std::string notice = translate(lang, c.key);
        // The notice must be a real translation, not the key echoed back.
        ASSERT_NE(notice, c.key);
        const auto shown = view(r->state());
        EXPECT_TRUE(ui::has_text(shown, notice));
        const auto* dismiss = ui::find_button(shown, "✕");
        ASSERT_NE(dismiss, nullptr);
        ASSERT_TRUE(dismiss->on_press);
        // Dismissing with ✕ removes the notice from the view.
        r->click(*dismiss->on_press);
        EXPECT_FALSE(ui::has_text(view(r->state()), notice));

        r->event(runtime::event::Resized{800, 600});
        r->event(runtime::event::CloseRequested{});
        EXPECT_TRUE(r->host().closed);
        c.after_close();
    }
}

TEST_F(Shell, ClosingWithEngineWaitsForTheWorkerToStop) {
    auto r = runner_playing_the_worker(booted());
    // The test keeps the receiving end and plays the worker; a capacity of 100 leaves room for
    // every command sent.
    auto [sender, commands] = runtime::make_channel<std::string>(100);
    // Marks the engine as running, so a close must go through the worker.
    r->state().engine_stopped = false;

    // Before the worker has answered its handshake there is nobody to tell: the close waits for it.
    r->event(runtime::event::Resized{900, 700});
    // The engine is running but no sender is known yet, so the close is recorded as pending
    // instead of closing.
    r->event(runtime::event::CloseRequested{});
    EXPECT_FALSE(r->host().closed);
    EXPECT_TRUE(r->state().close_pending);

    // An older start's worker is not the one to tell.
    auto [old_sender, old_commands] = runtime::make_channel<std::string>(100);
    // The app is now on start 1, so a ready message tagged 0 comes from an older worker and gets
    // no command.
    r->state().engine_starts = 1;
    r->send(msg::EngineReady{old_sender, 0});
    EXPECT_FALSE(old_commands.try_recv());

    // The current worker's ready message finds the pending close and sends EXIT exactly once.
    r->send(msg::EngineReady{sender, 1});
    EXPECT_EQ(commands.try_recv(), "EXIT");
    EXPECT_FALSE(commands.try_recv());
    EXPECT_FALSE(r->host().closed);

    // The worker answers once its engine has gone.
    r->send(msg::StopEngine{true, 1});
    EXPECT_TRUE(r->host().closed);
    EXPECT_TRUE(r->state().engine_stopped);
    // Handling StopEngine also queues STOP after the EXIT.
    EXPECT_EQ(commands.try_recv(), "STOP");
    // 900 comes from the resize before the close; the host was never maximized.
    EXPECT_EQ(saved_settings().window_width, 900.0f);
    EXPECT_FALSE(saved_settings().maximized);
}

TEST_F(Shell, StoppingTheEngineKeepsTheWindowOpen) {
    auto r = runner_playing_the_worker(booted());
    auto [sender, commands] = runtime::make_channel<std::string>(100);
    r->state().engine_stopped = false;
    r->send(msg::EngineReady{sender, 0});
    r->state().engine_eval_text = "0.35";
    // Stop on the toolbar sends STOP and clears the evaluation text, but the window stays open.
    r->send(msg::Toolbar{toolbar_msg::StopEngine{}});
    EXPECT_EQ(commands.try_recv(), "STOP");
    EXPECT_TRUE(r->state().engine_stopped);
    EXPECT_TRUE(r->state().engine_eval_text.empty());
    EXPECT_FALSE(r->host().closed);
}

TEST_F(Shell, WindowIdRestoresTheSavedMaximizedState) {
    App app = booted();
    app.settings.maximized = true;
    auto r = runner(std::move(app));
    // Receiving a window id makes one maximize call with the saved maximized value.
    r->send(msg::WindowIdReceived{7});
    EXPECT_EQ(r->state().window_id, 7u);
    EXPECT_EQ(r->host().maximize_calls, std::vector<bool>{true});

    // A missing id makes no further maximize call.
    r->send(msg::WindowIdReceived{std::nullopt});
    EXPECT_EQ(r->host().maximize_calls.size(), 1u);
}

TEST_F(Shell, EventsTakenByAWidgetNeverReachUpdate) {
    App app = booted();
    app.mode = BoardMode::Analysis;
    auto r = runner(std::move(app));
    // A captured event is filtered out before update, so the width keeps the booted 1010 until the
    // uncaptured resize sets 640.
    r->event(runtime::event::Resized{640, 480}, runtime::Capture::Captured);
    EXPECT_EQ(r->state().settings.window_width, 1010.0f);
    r->event(runtime::event::Resized{640, 480});
    EXPECT_EQ(r->state().settings.window_width, 640.0f);
}

TEST_F(Shell, SettingsSavedAppliesTheSettingsInForce) {
    App app = booted();
    app.settings.piece_theme = PieceTheme::Merida;
    app.settings.engine_path = "/opt/engine";
    app.settings.lang = Language::Dutch;
    auto r = runner(std::move(app));

    const TessaroConfig record = r->state().settings;
    // One SettingsSaved spreads the config to every part that keeps its own copy: the languages,
    // the search tab, the engine settings and the piece images.
    r->send(msg::SettingsSaved{record});

    const App& s = r->state();
    EXPECT_EQ(s.current_language, Language::Dutch);
    EXPECT_EQ(s.language_copy, Language::Dutch);
    EXPECT_EQ(s.search_tab.language, Language::Dutch);
    EXPECT_EQ(s.engine_settings.engine_path, "/opt/engine");
    EXPECT_EQ(s.search_tab.piece_theme, PieceTheme::Merida);
    EXPECT_EQ(s.piece_images.front(), "pieces/merida/wP.svg");
    EXPECT_EQ(s.settings, record);

    const App before = r->state();
    // A SettingsSaved without a config leaves the whole state equal to what it was.
    r->send(msg::SettingsSaved{std::nullopt});
    EXPECT_EQ(r->state(), before);
}

TEST_F(Shell, ShellTogglesAndTexts) {
    auto r = runner(booted());
    // At boot panel_on is on: the first send turns it off and the second turns it back on, both
    // with the value true.
    r->send(msg::Toolbar{toolbar_msg::Panel{true}});
    EXPECT_FALSE(r->state().panel_on);  // the switch's value is dropped; the flag flips
    r->send(msg::Toolbar{toolbar_msg::Panel{true}});
    EXPECT_TRUE(r->state().panel_on);
    r->send(msg::ToggleViewOption{});
    EXPECT_FALSE(r->state().view_option);
    r->send(msg::SelectPage{Page::AboutApp});
    EXPECT_EQ(r->state().page, Page::AboutApp);
    r->send(msg::GameSearchChanged{"Carlsen"});
    EXPECT_EQ(r->state().game_search_text, "Carlsen");
}

TEST_F(Shell, ToolbarFollowsTheState) {
    struct Case {
        const char* name;
        void (*change)(App&);
        const char* label;
        bool present;
        bool enabled;
    };
    // Present means the label is drawn; enabled means it has an on_press. With no history,
    // Takeback is absent in analysis and disabled in a game; once a position is pushed, it is
    // enabled.
    const Case cases[] = {
        {"no move in a game", [](App& a) { a.mode = BoardMode::VsEngine; }, "⬅ Takeback", true, false},
        {"no move in analysis", [](App& a) { a.mode = BoardMode::Analysis; }, "⬅ Takeback", false, false},
        {"a move in analysis",
         [](App& a) {
             a.mode = BoardMode::Analysis;
             // edit() gives a writable history; pushing the current board makes one move to take
             // back.
             a.game.position_history.edit().push_back(a.game.board);
         },
         "⬅ Takeback", true, true},
        {"empty list", [](App&) {}, "⏮ Prev", true, false},
        {"empty list, favourite", [](App&) {}, "☆ Fav", true, false},
        {"no more puzzles", [](App&) {}, "💡 Hint", true, false},
        {"solved", [](App& a) { a.puzzle_status = PuzzleStatus::Solved; }, "🔁 Redo", true, true},
        {"solved, no hint", [](App& a) { a.puzzle_status = PuzzleStatus::Solved; }, "💡 Hint", true, false},
        {"engine on", [](App& a) { a.engine_stopped = false; }, "⏹ Stop Engine", true, true},
        {"reviewing",
         [](App& a) {
             a.mode = BoardMode::Analysis;
             a.reviewing = true;
         },
         "⏳ Analyzing...", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        c.change(app);
        const auto root = view(app);
        const auto* found = ui::find_button(root, c.label);
        ASSERT_EQ(found != nullptr, c.present);
        if (found) {
            EXPECT_EQ(found->on_press.has_value(), c.enabled);
        }
    }
}

TEST_F(Shell, ToolbarMessagesBecomeApplicationMessages) {
    App app = booted();
    app.mode = BoardMode::Analysis;
    const auto root = view(app);
    const auto* review = ui::find_button(root, "🤖 Review Game");
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->on_press);
    // The button's message is the toolbar message wrapped in Message, so update receives it as the
    // Toolbar variant.
    EXPECT_EQ(*review->on_press, Message(msg::Toolbar{toolbar_msg::Review{}}));
}

TEST_F(Shell, PuzzleDatabaseDialogInTheChosenLanguage) {
    App app = booted(false);
    app.current_language = Language::Spanish;
    const auto root = view(app);
    // Buttons are found by their translated label, so the dialog must be drawn in
    // current_language.
    const auto* download = ui::find_button(root, translate(Language::Spanish, "download_btn"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->on_press, Message(msg::StartPuzzleDbDownload{}));

    app.puzzle_db_downloading = true;
    app.download_status_text = "12%";
    const auto busy = view(app);
    // While downloading, the button shows the downloading label without an on_press, so the
    // download cannot be started twice.
    const auto* inactive = ui::find_button(busy, translate(Language::Spanish, "downloading"));
    ASSERT_NE(inactive, nullptr);
    EXPECT_FALSE(inactive->on_press);
    EXPECT_TRUE(ui::has_text(busy, "12%"));
}

TEST_F(Shell, UpdateBannerOpensTheDownloadLink) {
    App app = booted();
    VersionInfo info;
    info.latest_version = "4.6.0";
    info.downloads.windows_x64 = "https://velmora.example/download";
    app.update_info = info;
    const auto root = view(app);
    EXPECT_TRUE(ui::has_text(root, "Version 4.6.0 is now available for download."));
    const auto* download = ui::find_button(root, "Download Update Now");
    ASSERT_NE(download, nullptr);
    // The link opened is windows_x64, the only download entry set here.
    EXPECT_EQ(download->on_press, Message(msg::OpenUrl{"https://velmora.example/download"}));
}

TEST_F(Shell, ToolbarSwitchesWorkThroughUpdate) {
    auto r = runner(booted());
    r->send(msg::Toolbar{toolbar_msg::Flip{true}});
    EXPECT_TRUE(r->state().settings.flip_board);
    r->send(msg::Toolbar{toolbar_msg::Sound{false}});
    EXPECT_FALSE(r->state().settings.play_sound);
    // toolbar_props follows the settings in force, so the toolbar shows the switch's new value.
    EXPECT_FALSE(toolbar_props(r->state()).play_sound);
    r->send(msg::Toolbar{toolbar_msg::Coordinates{true}});
    EXPECT_TRUE(r->state().settings.show_coordinates);
    for (auto m : {Message(msg::Toolbar{toolbar_msg::EvalBar{false}}),
                   Message(msg::Toolbar{toolbar_msg::Hints{false}}),
                   Message(msg::Toolbar{toolbar_msg::Training{false}}),
                   Message(msg::Toolbar{toolbar_msg::Course{false}})}) {
        r->send(m);
    }
    const App& s = r->state();
    EXPECT_FALSE(s.eval_bar_on || s.hints_on || s.training_on || s.course_on);
    // Nothing of this is saved until the settings page saves.
    EXPECT_FALSE(load_settings().flip_board);
}

TEST_F(Shell, SettingsNumberBoxesKeepOnlyNumbers) {
    struct Case {
        const char* typed;
        const char* pages;
        const char* count;
    };
    // Pages and count start as 50 and 5000, and refused text leaves them as they were. For
    // example, -5 is kept for pages but leaves count at 5000; 2147483648 is refused for pages but
    // taken for count; -2147483648 is taken for pages only; +007 stays as typed for pages, while
    // count becomes 7. Empty text becomes 0 in both.
    const Case cases[] = {
        {"", "0", "0"},
        {"12", "12", "12"},
        {"+007", "+007", "7"},
        {"-5", "-5", "5000"},
        {"12a", "50", "5000"},
        {"2147483648", "50", "2147483648"},
        {"-2147483648", "-2147483648", "5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        App app = booted();
        update(app, msg::SettingsTab{settings_msg::PdfPagesChanged{c.typed}});
        update(app, msg::SettingsTab{settings_msg::PuzzleCountChanged{c.typed}});
        EXPECT_EQ(app.settings_page.pdf_pages_text, c.pages);
        EXPECT_EQ(app.settings_page.puzzle_count_text, c.count);
    }
}

// The whole road with a real worker: the mode starts the engine, the close request ends it.
TEST_F(Shell, ClosingAfterChoosingTheEngineModeClosesTheWindow) {
    const fs::path log = sandbox.path() / "engine.log";
    // A small UCI engine script that logs the commands it receives, so the test can check that
    // stop and then quit arrived.
    test::write_script(engine_path(), test::uci_engine_body(log));
    App app = booted();
    app.mode = BoardMode::Analysis;
    auto r = runner(std::move(app));
    const auto root = view(r->state());
    const auto* engine = ui::find_radio(root, "Engine");
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->on_select);
    // Choosing the Engine radio switches the mode to VsEngine and starts a real worker, whose
    // sender must arrive within 60 seconds.
    r->click(*engine->on_select);
    ASSERT_EQ(r->state().mode, BoardMode::VsEngine);
    EXPECT_FALSE(r->state().engine_stopped);
    ASSERT_TRUE(
        r->wait_until([](const App& a) { return a.engine_sender.has_value(); }, std::chrono::seconds(60)));

    r->event(runtime::event::CloseRequested{});
    EXPECT_TRUE(r->wait_until([&] { return r->host().closed; }, std::chrono::seconds(60)));
    EXPECT_TRUE(fs::exists(sandbox.data_folder() / "settings.json"));
    // No child process is left, so the engine process ended along with the close.
    EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    EXPECT_NE(test::read_file(log).find("stop\nquit\n"), std::string::npos);
}

TEST_F(Shell, ClosingWhenTheEngineWorkerHasGoneClosesAsWithoutEngine) {
    auto r = runner_playing_the_worker(booted());
    {
        // The receiving end is dropped at the end of this block, while the app keeps its sender
        // copy.
        auto [sender, commands] = runtime::make_channel<std::string>(100);
        r->state().engine_stopped = false;
        r->send(msg::EngineReady{sender, 0});
    }  // the worker ended by itself and dropped its queue
    ::testing::internal::CaptureStderr();
    // EXIT cannot be delivered once the receiver is gone; the app prints the error to stderr and
    // closes as if there were no engine.
    r->event(runtime::event::CloseRequested{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error stopping engine.\n");
    EXPECT_TRUE(r->host().closed);
}

TEST_F(Shell, PointerMovementReachesUpdateOnlyWhileAScreenFollowsIt) {
    struct Case {
        const char* name;
        void (*change)(App&);
        bool heard;
    };
    const Case cases[] = {
        {"main layout", [](App&) {}, false},
        {"setup page", [](App& a) { a.setup_open = true; }, true},
        {"arrow being drawn", [](App& a) { a.drawing_arrow = true; }, true},
    };
    // Only the first source, the event listener, is checked: pointer movement passes only on the
    // setup page or while an arrow is drawn, while a close request passes in every case.
    const runtime::Event moved = runtime::event::PointerMoved{10, 20};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        c.change(app);
        const auto sources = subscription(app);
        ASSERT_FALSE(sources.empty());
        ASSERT_TRUE(sources.front().on_event);
        const auto heard = sources.front().on_event(moved, runtime::Capture::Ignored);
        EXPECT_EQ(heard.has_value(), c.heard);
        if (heard) {
            EXPECT_EQ(*heard, Message(msg::EventOccurred{moved}));
        }
        EXPECT_TRUE(sources.front().on_event(runtime::event::CloseRequested{}, runtime::Capture::Ignored));
    }
}

TEST_F(Shell, EventsThatChangeNothingSkipTheViewPass) {
    int views = 0;
    App app = booted();
    app.setup_open = true;  // pointer movement is listened to
    // The third argument runs on each view pass, so views counts them.
    Runner r(std::move(app), Runner::Functions{update, subscription}, [&](const App& a) {
        view(a);
        ++views;
    });
    r.settle();
    // The count starts after settle, so only the events below are measured.
    const int at_start = views;
    r.event(runtime::event::PointerMoved{5, 5});
    r.event(runtime::event::KeyReleased{runtime::event::Key::Left});
    r.event(runtime::event::Focused{});
    // Pointer movement, a key release and focus change nothing here, so no view pass runs.
    EXPECT_EQ(views, at_start);
    r.event(runtime::event::Resized{700, 500});
    EXPECT_EQ(views, at_start + 1);
    // A resize to the size already held changes nothing, so there is still only one pass.
    r.event(runtime::event::Resized{700, 500});  // the same size again
    EXPECT_EQ(views, at_start + 1);
}

TEST_F(Shell, EngineCommandsOfConsecutiveUpdatesArriveInOrder) {
    App app = booted();
    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    auto r = runner_playing_the_worker(std::move(app));
    auto [sender, commands] = runtime::make_channel<std::string>(100);
    r->state().engine_stopped = false;
    r->send(msg::EngineReady{sender, 0});
    r->send(msg::PlayMoveText{"e4"});
    r->send(msg::PlayMoveText{"e5"});
    // Drains the commands from the two moves, so the cases start with an empty queue.
    while (commands.try_recv()) {
    }
    // The expected strings go through fix_fen_en_passant, so they compare with the positions sent
    // to the worker.
    const std::string after_e4 = fix_fen_en_passant(test::after_san({"e4"}).to_fen());
    const std::string after_e5 = fix_fen_en_passant(test::after_san({"e4", "e5"}).to_fen());

    // Every pool thread is busy with a long computation, as during a search.
    std::atomic<bool> release{false};
    std::atomic<std::size_t> busy{0};
    // Fills every pool thread with a job that waits, so the cases must get their commands, in
    // order, while no pool thread is free.
    for (std::size_t i = 0; i < r->loop().pool_size(); ++i) {
        r->loop().start(Task::job(
            [&](std::stop_token stop) -> Message {
                ++busy;
                // Each job returns once release is set or the loop asks it to stop.
                while (!release && !stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return msg::EngineCommandSent{};
            },
            msg::EngineCommandSent{}));
    }
    // Waits until every job has started, so the pool is full before the cases run.
    ASSERT_TRUE(r->wait_until([&] { return busy == r->loop().pool_size(); }));

    struct Case {
        const char* name;
        Message first, second;
        std::vector<std::string> sent;  // direct sends and position tasks alike
    };
    // Going back from e5 sends the position after e4 twice, and stepping forward sends the
    // position after e5 twice, giving four strings in that order.
    const Case cases[] = {
        {"plies chosen in the notation", msg::GoToPly{1}, msg::GoToPly{2}, {after_e4, after_e5}},
        {"back and forward", msg::Takeback{}, msg::StepForward{}, {after_e4, after_e4, after_e5, after_e5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten trials, so that a reordering between the two updates has repeated chances to show.
        for (int trial = 0; trial < 10; ++trial) {
            // Queues the two messages back to back on the loop, as two consecutive updates.
            r->loop().post(c.first);
            r->loop().post(c.second);
            std::vector<std::string> got;
            r->wait_until(
                [&, &commands = commands] {
                    while (auto fen = commands.try_recv()) got.push_back(*fen);
                    return got.size() >= c.sent.size();
                },
                std::chrono::seconds(10));
            ASSERT_EQ(got, c.sent);
        }
    }
    // Lets the waiting jobs finish, so settle can run the loop to rest.
    release = true;
    EXPECT_TRUE(r->settle());
}

}  // namespace
}  // namespace velmora
