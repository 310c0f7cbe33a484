#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QWidget>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "games/player_report.h"
#include "l10n/lang.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/temp_folder.h"
#include "ui/qt/convert.h"
#include "ui/qt/views.h"
#include "ui/support.h"

namespace velmora {
namespace {

using ui::qt::CheckView;
using ui::qt::PickListView;
using ui::qt::TextView;

// Half a pixel of slack for the rounding between layout and painting.
constexpr qreal kSlack = 0.5;

bool fits(QSizeF inner, QSizeF outer) {
    return inner.width() <= outer.width() + kSlack && inner.height() <= outer.height() + kSlack;
}

std::string describe(const QWidget* w) {
    if (auto t = dynamic_cast<const TextView*>(w)) return "text \"" + t->text().toStdString() + "\"";
    if (auto c = dynamic_cast<const CheckView*>(w)) return "switch \"" + c->label().toStdString() + "\"";
    if (auto p = dynamic_cast<const PickListView*>(w))
        return "pick list \"" + p->shown_text().toStdString() + "\"";
    return w->metaObject()->className();
}

// What the widget paints of its text goes beyond its own bounds.
bool clips_its_text(const QWidget* w) {
    if (auto t = dynamic_cast<const TextView*>(w)) return !fits(t->painted_size(), QSizeF(t->size()));
    if (auto c = dynamic_cast<const CheckView*>(w)) return !fits(c->label_size(), c->label_rect().size());
    if (auto p = dynamic_cast<const PickListView*>(w)) {
        const qreal width = ui::qt::text_width(p->shown_text(), p->font());
        return width > p->text_rect().width() + kSlack;
    }
    return false;
}

// Some ancestor cuts the widget off (scrolled content excepted), or it got less room than it needs.
bool cut_off(const QWidget* w) {
    if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height()) return true;
    QRect r = w->rect();
    for (const QWidget* c = w; c->parentWidget(); c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())) return false;
        r.translate(c->pos());
        if (!parent->rect().contains(r)) return true;
    }
    return false;
}

// Every visible control, text and box of the window that is drawn wrongly, one line each.
std::vector<std::string> faults(const QWidget* window) {
    std::vector<std::string> out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->size().isEmpty()) continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        auto where = [&] {
            return " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                   std::to_string(at.width()) + "x" + std::to_string(at.height());
        };
        if (clips_its_text(w)) out.push_back(describe(w) + " is clipped" + where());
        const bool leaf = dynamic_cast<const TextView*>(w) || dynamic_cast<const CheckView*>(w) ||
                          dynamic_cast<const PickListView*>(w) || dynamic_cast<const QAbstractButton*>(w) ||
                          dynamic_cast<const ui::qt::CanvasView*>(w) || dynamic_cast<const QLineEdit*>(w);
        if (leaf && cut_off(w)) out.push_back(describe(w) + " is cut off" + where());
    }
    return out;
}

struct Scene {
    const char* name;
    BoardMode mode;
    void (*prepare)(App&);
};

void nothing(App&) {}

// Moves made (a capture, so the bars show a lead), a review running, a side line and the engine on.
void busy_game(App& app) {
    app.board = test::after_san({"e4", "d5", "exd5"});
    app.position_history = {chess::Position(), test::after_san({"e4"}), test::after_san({"e4", "d5"}),
                            app.board};
    app.san_moves = app.english_moves = {"e4", "d5", "exd5"};
    app.main_line_snapshot = MainLine{app.position_history, app.san_moves, {"e4", "d5", "Nc3"}, {}, {}};
    app.reviewing = true;
    app.engine_stopped = false;
    app.settings_page.flip_board = true;
}

// A puzzle with nearly every piece taken: both player bars list many captured pieces.
void bare_puzzle(App& app) {
    Puzzle p;
    p.puzzle_id = "00sHx";
    p.fen = "k7/6pp/8/8/8/8/PP6/K7 w - - 0 1";
    p.moves = "a2a3 g7g6";
    p.rating = 1500;
    p.themes = "endgame";
    update(app, msg::SearchFinished{std::vector<Puzzle>{p}});
}

// The trainer panel with a long list of candidates and an opening named.
void book_line(App& app) {
    app.board = test::after_san({"e4"});
    app.position_history = {chess::Position(), app.board};
    app.san_moves = app.english_moves = {"e4"};
    app.opening_label = "Opening: King's Pawn Game";
    app.book_files = {"gnuchess (2818.09 KB)", "my (old) book (1.25 MB)"};
    app.selected_book_label = app.book_files[1];
    app.trainer_book_moves = {{"c7c5", 65535}, {"e7e5", 12000}, {"e7e6", 900}, {"c7c6", 800},
                              {"d7d6", 300},   {"g8f6", 200},   {"d7d5", 100}, {"g7g6", 50},
                              {"b8c6", 40},    {"b7b6", 30},    {"a7a6", 20},  {"h7h6", 10}};
}

void no_puzzle_file(App& app) {
    app.puzzle_db_exists = false;
}

void downloading_puzzles(App& app) {
    app.puzzle_db_exists = false;
    app.puzzle_db_downloading = true;
    app.download_status_text = "42.0 / 250.0 MB";
}

// The download failed: its reason, the button again and where a puzzle file can be put by hand.
void puzzle_download_failed(App& app) {
    app.puzzle_db_exists = false;
    app.download_status_text = "Download failed: Could not resolve host: database.lichess.org";
    app.settings_page.puzzle_db_path_text =
        "/home/a-rather-long-user-name/.local/share/Velmora/lichess_db_puzzle.csv";
}

// A failed Save's status line under the button.
void settings_not_saved(App& app) {
    app.page = Page::Settings;
    app.settings_page.settings_status = translate(app.settings_page.language, "error_reading_config");
    app.settings_page.settings_status_failed = true;
}

// The trainer's refusal on the line under the board.
void course_refusal(App& app) {
    book_line(app);
    app.status_text = "Not in Book!";
}

// Both download cards with their status lines, one of them waiting.
void download_page(App& app) {
    app.page = Page::DownloadGames;
    app.lichess_username = "DrNykterstein";
    app.lichess_status = "Failed to fetch. Check username or internet connection.";
    app.chesscom_fetching = true;
    app.chesscom_status = "Chess.com games loaded!";
}

// A failed "➕ Update" told under its button, with a long path and the system's reason.
void append_failed(App& app) {
    app.page = Page::Notation;
    app.pgn_append_status =
        "Unable to append to PGN file: /home/a-rather-long-user-name/Documents/chess/games-2024.pgn: No "
        "space "
        "left on device";
    app.pgn_append_failed = true;
}

// The dashboard with two full reports.
void report_dashboard(App& app) {
    app.report_open = true;
    app.report_status = "Analysis Complete!";
    PlayerReport r = no_games_report("Lichess");
    r.period_start = "2025.01.02";
    r.period_end = "2026.03.04";
    r.total_games = r.wins = 1234;
    r.current_streak = -12;
    r.max_win_streak = 15;
    r.avg_opponent_rating = r.performance_rating = 2345;
    r.best_opening = "Sicilian Defense | Najdorf Variation, English Attack (63% Win)";
    r.opening_insights = {"Your Sicilian Defense | Najdorf Variation is deadly!",
                          "Struggling against Caro Kann."};
    for (int i = 0; i < 30; ++i)
        r.monthly.push_back({fmt::format("2024.{:02}", i % 12 + 1), 100, 100.0f, 50.5f, 99});
    app.lichess_report = r;
    r.source = "Chess.com";
    app.chesscom_report = r;
}

void no_engine(App& app) {
    app.settings_page.engine_path_text.clear();
}

// A puzzle on the board and its page open, with a long theme list.
void current_puzzle(App& app) {
    Puzzle p;
    p.puzzle_id = "0009B";
    p.fen = "r2qr1k1/b1p2ppp/pp4n1/P1P1p3/4P1n1/B2P2Pb/3NBP1P/RN1QR1K1 b - - 1 16";
    p.moves = "b6c5 e2g4 h3g4 d1g4";
    p.rating = 1112;
    p.rd = 74;
    p.popularity = -83;
    p.nb_plays = 569;
    p.themes = "advantage middlegame short discoveredAttack hangingPiece";
    p.game_url = "https://lichess.org/4MWQCxQ6/black#31";
    update(app, msg::SearchFinished{std::vector<Puzzle>{p}});
    app.page = Page::CurrentPuzzle;
}

void settings_page(App& app) {
    app.page = Page::Settings;
}

// A family with its variation list and side buttons, the longest variation chosen.
void opening_chosen(App& app) {
    app.search_tab.opening_choice = {app.search_tab.language, OpeningFamily::Sicilian};
    app.search_tab.variation_choice = {
        {"Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack", OpeningFamily::Sicilian},
        app.search_tab.language};
}

void searching(App& app) {
    app.search_tab.searching = true;
    app.search_tab.scanned_count = 969767714;
    app.search_tab.total_count = 969767714;
    app.search_tab.matched_count = 4500000;
}

// The setup page with a line loaded, its notation shown, and a refused Apply's reason.
void setup_with_line(App& app) {
    app.setup_open = true;
    update(app, msg::SetupPage{setup_msg::SystemSelected{OpeningFamily::ViennaGame}});
    update(app, msg::SetupPage{setup_msg::VariationSelected{"FrankensteinDracula"}});
    update(app, msg::SetupPage{setup_msg::LoadOpeningLine{}});
    app.board_editor.apply_error = "the side not to move is in check";
}

void setup_page(App& app) {
    app.setup_open = true;
}

const Scene kScenes[] = {
    {"setup page", BoardMode::Analysis, setup_page},
    {"setup page with a line", BoardMode::Analysis, setup_with_line},
    {"puzzle", BoardMode::Puzzle, nothing},
    {"puzzle solving, its page open", BoardMode::Puzzle, current_puzzle},
    {"puzzle with nearly every piece taken", BoardMode::Puzzle, bare_puzzle},
    {"settings page", BoardMode::Puzzle, settings_page},
    {"opening family chosen", BoardMode::Puzzle, opening_chosen},
    {"search running", BoardMode::Puzzle, searching},
    {"analysis", BoardMode::Analysis, nothing},
    {"analysis under way", BoardMode::Analysis, busy_game},
    {"against the engine", BoardMode::VsEngine, busy_game},
    {"along a stored game", BoardMode::PlayAlongPgn, nothing},
    {"course", BoardMode::OpeningTrainer, busy_game},
    {"course with candidates", BoardMode::OpeningTrainer, book_line},
    {"puzzle file missing", BoardMode::Puzzle, no_puzzle_file},
    {"puzzle file downloading", BoardMode::Puzzle, downloading_puzzles},
    {"puzzle file download failed", BoardMode::Puzzle, puzzle_download_failed},
    {"settings not saved", BoardMode::Puzzle, settings_not_saved},
    {"course refusal", BoardMode::OpeningTrainer, course_refusal},
    {"engine dialog", BoardMode::Puzzle, no_engine},
    {"game downloads", BoardMode::Analysis, download_page},
    {"append failed", BoardMode::Analysis, append_failed},
    {"report dashboard", BoardMode::Analysis, report_dashboard},
};

class LabelsQt : public ::testing::Test {
  protected:
    LabelsQt() { std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n"; }

    App scene_app(const Scene& scene, Language language, float width, float height) const {
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        config.lang = language;
        config.show_coordinates = true;
        config.window_width = width;
        config.window_height = height;
        App app = boot(true, config);
        app.mode = scene.mode;
        app.eval_bar_on = true;
        scene.prepare(app);
        return app;
    }

    // Renders every scene in every language in a window of the size; the faults found.
    std::vector<std::string> check_window(float width, float height) {
        ui::test::Harness<Message> h(width, height);
        std::vector<std::string> out;
        for (Language language : all_languages()) {
            for (const Scene& scene : kScenes) {
                const App app = scene_app(scene, language, width, height);
                h.theme = theme(app);
                h.render(view(app));
                for (const auto& fault : faults(h.window())) {
                    out.push_back(std::string(stored_name(language)) + ", " + scene.name + ": " + fault);
                }
            }
        }
        return out;
    }

    test::Sandbox sandbox;
};

TEST_F(LabelsQt, EveryTextFitsItsWidgetAtTheDefaultWindowSize) {
    const auto found = check_window(1010, 680);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST_F(LabelsQt, EveryControlShowsWholeAtTheSmallestWindowSize) {
    const auto found = check_window(kMinimumWindowWidth, kMinimumWindowHeight);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST_F(LabelsQt, TheToolbarFitsItsRowsAtTheDefaultWindowSize) {
    ui::test::Harness<Message> h(1010, 680);
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        const App app = scene_app(scene, Language::English, 1010, 680);
        if (choose_screen(app) == Screen::EngineDialog) continue;  // the one screen without a toolbar
        h.theme = theme(app);
        h.render(view(app));
        const QWidget* toolbar = h.find("toolbar");
        ASSERT_NE(toolbar, nullptr);
        EXPECT_GE(toolbar->width(), toolbar->sizeHint().width());
        EXPECT_LE(toolbar->mapTo(h.window(), QPoint(toolbar->width(), 0)).x(), h.window()->width());
        // Nothing in it wrapped: one line of its texts (14 pixels at most) stays below 20 pixels.
        for (const QWidget* w : toolbar->findChildren<QWidget*>()) {
            const auto* t = dynamic_cast<const TextView*>(w);
            if (!t || !t->isVisibleTo(h.window())) continue;
            EXPECT_LE(t->painted_size().height(), 20) << describe(t);
        }
    }
}

// A download's status line stands beside the fetch button the player pressed, and at the default
// window size it is on screen without scrolling.
TEST_F(LabelsQt, DownloadStatusLinesAreInView) {
    struct Case {
        const char* id;
        const char* fetch_id;
        void (*answer)(App&);
    };
    const Case cases[] = {
        {"chesscom-username-status", "chesscom-username-fetch",
         [](App& a) {
             a.chesscom_status = "Failed to fetch Chess.com games.";
             a.chesscom_status_failed = true;
         }},
        {"lichess-username-status", "lichess-username-fetch",
         [](App& a) {
             a.lichess_status = "Failed to fetch. Check username or internet connection.";
             a.lichess_status_failed = true;
         }},
    };
    for (const auto& [width, height] : {std::pair{1010.0f, 680.0f}, std::pair{1000.0f, 430.0f}}) {
        ui::test::Harness<Message> h(width, height);
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", c.id, width, height));
            App app = scene_app({"downloads", BoardMode::Analysis, download_page}, Language::English, width,
                                height);
            app.lichess_status.clear();
            app.chesscom_status.clear();
            app.chesscom_fetching = false;
            c.answer(app);
            h.theme = theme(app);
            h.render(view(app));
            const QWidget* status = h.find(c.id);
            ASSERT_NE(status, nullptr);
            ASSERT_TRUE(status->isVisibleTo(h.window()));
            const QRect shown(status->mapTo(h.window(), QPoint(0, 0)), status->size());
            const QWidget* fetch = h.find(c.fetch_id);
            ASSERT_NE(fetch, nullptr);
            const QRect button(fetch->mapTo(h.window(), QPoint(0, 0)), fetch->size());
            EXPECT_TRUE(shown.top() <= button.bottom() && button.top() <= shown.bottom());
            if (height < 680) continue;
            const QAbstractScrollArea* area = nullptr;
            for (const QWidget* p = status->parentWidget(); p && !area; p = p->parentWidget())
                area = qobject_cast<const QAbstractScrollArea*>(p);
            ASSERT_NE(area, nullptr);
            const QRect viewport(area->viewport()->mapTo(h.window(), QPoint(0, 0)), area->viewport()->size());
            EXPECT_TRUE(viewport.contains(shown))
                << shown.y() << "+" << shown.height() << " beyond " << viewport.bottom();
        }
    }
}

// The outcome of "➕ Update" is drawn under its button, on screen without scrolling at the default
// window size.
TEST_F(LabelsQt, TheAppendStatusIsUnderItsButton) {
    for (const auto& [width, height] : {std::pair{1010.0f, 680.0f}, std::pair{1000.0f, 430.0f}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        ui::test::Harness<Message> h(width, height);
        const App app = scene_app({"append failed", BoardMode::Analysis, append_failed}, Language::English,
                                  width, height);
        h.theme = theme(app);
        h.render(view(app));
        const QWidget* status = h.find("pgn-append-status");
        const QWidget* button = h.find("pgn-append");
        ASSERT_TRUE(status && button);
        ASSERT_TRUE(status->isVisibleTo(h.window()));
        const QRect shown(status->mapTo(h.window(), QPoint(0, 0)), status->size());
        const QRect under(button->mapTo(h.window(), QPoint(0, 0)), button->size());
        EXPECT_GE(shown.top(), under.bottom());
        if (height < 680) continue;
        EXPECT_TRUE(QRect(QPoint(0, 0), h.window()->size()).contains(shown));
        const QAbstractScrollArea* area = nullptr;
        for (const QWidget* p = status->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<const QAbstractScrollArea*>(p);
        if (!area) continue;
        const QRect viewport(area->viewport()->mapTo(h.window(), QPoint(0, 0)), area->viewport()->size());
        EXPECT_TRUE(viewport.contains(shown))
            << shown.y() << "+" << shown.height() << " beyond " << viewport.bottom();
    }
}

}  // namespace
}  // namespace velmora
