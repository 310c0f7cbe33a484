#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "board/engine.h"
#include "board/history.h"
#include "chess/pgn.h"
#include "chess/san.h"
#include "l10n/lang.h"
#include "openings/polyglot.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/puzzle_fixtures.h"
#include "support/report_fixtures.h"
#include "support/temp_folder.h"
#include "support/widget_geometry.h"
#include "ui/qt/check_views.h"
#include "ui/qt/convert.h"
#include "ui/qt/pick_list_view.h"
#include "ui/qt/pointer_views.h"
#include "ui/qt/scroll_views.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::scroll_area_of;
using ui::qt::CheckView;
using ui::qt::PickListView;
using ui::qt::TextView;

// Half a pixel of slack for the rounding between layout and painting.
constexpr qreal kSlack = 0.5;

struct WindowSize {
    int width, height;
};
constexpr WindowSize kDefaultSize{1010, 680};
constexpr WindowSize kSmallestSize{static_cast<int>(kMinimumWindowWidth),
                                   static_cast<int>(kMinimumWindowHeight)};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

bool fits(QSizeF inner, QSizeF outer) {
    return inner.width() <= outer.width() + kSlack && inner.height() <= outer.height() + kSlack;
}

std::string describe(const QWidget* w) {
    if (auto t = dynamic_cast<const TextView*>(w)) return "text \"" + t->text().toStdString() + "\"";
    if (auto c = dynamic_cast<const CheckView*>(w)) return "switch \"" + c->label().toStdString() + "\"";
    if (auto p = dynamic_cast<const PickListView*>(w))
        return "pick list \"" + p->shown_text().toStdString() + "\"";
    if (auto b = dynamic_cast<const QAbstractButton*>(w)) {
        for (const QWidget* c : b->findChildren<QWidget*>()) {
            if (auto t = dynamic_cast<const TextView*>(c))
                return "button \"" + t->text().toStdString() + "\"";
        }
    }
    if (auto e = dynamic_cast<const QLineEdit*>(w)) {
        return "text field \"" + (e->text().isEmpty() ? e->placeholderText() : e->text()).toStdString() +
               "\"";
    }
    return w->metaObject()->className();
}

std::string box(QRect r) {
    return fmt::format("{},{} {}x{}", r.x(), r.y(), r.width(), r.height());
}

QRect in_window(const QWidget* w, const QWidget* window) {
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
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

// A caption or a table cell laid out on more lines than its text has: a button's caption, a pick
// list's or a text that shares a row of fixed height with others.
bool wrapped_one_liner(const QWidget* w) {
    const auto* t = dynamic_cast<const TextView*>(w);
    if (!t || t->line_height() <= 0) return false;
    const auto lines = static_cast<int>(std::lround(t->painted_size().height() / t->line_height()));
    if (lines <= t->hard_lines()) return false;
    for (const QWidget* p = t->parentWidget(); p; p = p->parentWidget()) {
        if (dynamic_cast<const QAbstractButton*>(p) || dynamic_cast<const PickListView*>(p)) return true;
        if (qobject_cast<const QAbstractScrollArea*>(p)) break;
    }
    return false;
}

bool is_viewport(const QWidget* w) {
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// The part of a viewport its ancestors show, up to the window or the content of an outer scroll
// area (whose scrolling is checked on its own), in the viewport's coordinates.
QRect shown_part(const QWidget* viewport, const QWidget* window) {
    QRect v = viewport->rect();
    QPoint offset;
    for (const QWidget* c = viewport; c != window && c->parentWidget(); c = c->parentWidget()) {
        if (is_viewport(c->parentWidget())) break;
        offset += c->pos();
        v.translate(c->pos());
        v &= c->parentWidget()->rect();
    }
    return v.translated(-offset);
}

// The scroll in 0..range that brings the span [a, b) wholly into [v0, v1), the span as high as it
// goes; none when no scroll does.
std::optional<int> scroll_to(int a, int b, int v0, int v1, int range) {
    const int least = std::max(0, b - v1), most = std::min(range, a - v0);
    if (b - a > v1 - v0 || least > most) return std::nullopt;
    return most;
}

int scroll_range(Qt::ScrollBarPolicy policy, const QScrollBar* bar) {
    return policy == Qt::ScrollBarAlwaysOff ? 0 : bar->maximum();
}

// Why the player cannot see the whole of `w`: it got less room than it needs, an ancestor or the
// window cuts it, or its scroll area cannot bring it into view. Empty when it shows whole.
std::string out_of_sight(const QWidget* w, const QWidget* window) {
    const QSize least = w->minimumSizeHint();
    if (w->width() < least.width() || w->height() < least.height()) {
        return fmt::format("got {}x{} of the {}x{} it needs", w->width(), w->height(), least.width(),
                           least.height());
    }
    QRect r = w->rect();  // in the coordinates of `c`
    for (const QWidget* c = w; c != window && c->parentWidget();) {
        const QWidget* parent = c->parentWidget();
        if (is_viewport(parent)) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            const QRect v = shown_part(parent, window);
            if (qobject_cast<const QScrollArea*>(area)) {
                // `r` is in the content's coordinates, which start at the viewport's corner unscrolled.
                const int dx = scroll_range(area->horizontalScrollBarPolicy(), area->horizontalScrollBar());
                const int dy = scroll_range(area->verticalScrollBarPolicy(), area->verticalScrollBar());
                const auto sx = scroll_to(r.x(), r.x() + r.width(), v.x(), v.x() + v.width(), dx);
                const auto sy = scroll_to(r.y(), r.y() + r.height(), v.y(), v.y() + v.height(), dy);
                if (!sx || !sy) {
                    return fmt::format(
                        "is out of reach at {} of its scrolled content: {} of the viewport "
                        "shows, which scrolls {} across and {} down",
                        box(r), box(v), dx, dy);
                }
                r.translate(-*sx, -*sy);
            } else {
                // A virtual list's row: every row scrolls into view while the shown part is as tall.
                r.translate(c->pos());
                if (r.x() < v.x() || r.x() + r.width() > v.x() + v.width() || r.height() > v.height())
                    return fmt::format("does not fit the list's shown part {}", box(v));
                r.moveTop(v.y());
            }
            r.translate(parent->pos());
            c = area;
            continue;
        }
        r.translate(c->pos());
        if (!parent->rect().contains(r)) {
            return fmt::format("is cut off by its {} of {} (at {} inside it)",
                               parent->metaObject()->className(), box(in_window(parent, window)), box(r));
        }
        c = parent;
    }
    return {};
}

// The options of a pick list that, once chosen, would not show whole in its field.
std::vector<QString> cut_options(const PickListView* p) {
    std::vector<QString> out;
    for (int i = 0; i < p->count(); ++i) {
        if (ui::qt::text_width(p->itemText(i), p->font()) > p->text_rect().width() + kSlack)
            out.push_back(p->itemText(i));
    }
    return out;
}

// A field's value wider than the room the field gives it: the end of a link or a FEN is hidden.
bool cuts_its_value(const QLineEdit* e) {
    const QMargins m = e->textMargins();
    // QLineEdit keeps two pixels of its own on either side of the text.
    const int room = e->contentsRect().width() - m.left() - m.right() - 4;
    return ui::qt::text_width(e->text(), e->font()) > room + kSlack;
}

// Buttons, fields and lists keep off the window's left and right edges.
constexpr int kEdgeMargin = 4;

bool is_control(const QWidget* w) {
    return dynamic_cast<const QAbstractButton*>(w) || dynamic_cast<const QLineEdit*>(w) ||
           dynamic_cast<const PickListView*>(w);
}

bool is_leaf(const QWidget* w) {
    return dynamic_cast<const TextView*>(w) || dynamic_cast<const CheckView*>(w) ||
           dynamic_cast<const PickListView*>(w) || dynamic_cast<const QAbstractButton*>(w) ||
           dynamic_cast<const ui::qt::CanvasView*>(w) || dynamic_cast<const QLineEdit*>(w) ||
           dynamic_cast<const ui::qt::SliderView*>(w);
}

// Every visible control, text and box of the window that is drawn wrongly, one line each.
std::vector<std::string> faults(const QWidget* window) {
    std::vector<std::string> out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->size().isEmpty()) continue;
        const std::string where = " at " + box(in_window(w, window));
        if (clips_its_text(w)) out.push_back(describe(w) + " is clipped" + where);
        if (wrapped_one_liner(w)) out.push_back(describe(w) + " wrapped" + where);
        if (const auto* p = dynamic_cast<const PickListView*>(w)) {
            for (const QString& option : cut_options(p))
                out.push_back(describe(w) + where + " cuts its option \"" + option.toStdString() + "\"");
        }
        if (const auto* e = dynamic_cast<const QLineEdit*>(w); e && cuts_its_value(e))
            out.push_back(describe(w) + where + " hides the end of its value");
        if (const QRect at = in_window(w, window);
            is_control(w) && (at.x() < kEdgeMargin || at.x() + at.width() > window->width() - kEdgeMargin)) {
            out.push_back(describe(w) + where + " touches the window's edge");
        }
        if (is_leaf(w)) {
            if (const std::string why = out_of_sight(w, window); !why.empty())
                out.push_back(describe(w) + where + " " + why);
        }
        // A page that scrolls down is as wide as its view; a wider one needs sideways scrolling.
        if (const auto* area = qobject_cast<const QScrollArea*>(w);
            area && area->widget() && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
            area->widget()->width() > area->viewport()->width()) {
            out.push_back(fmt::format("scrolled page{} is {} wide in a view {} wide", where,
                                      area->widget()->width(), area->viewport()->width()));
        }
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
    app.game.board = test::after_san({"e4", "d5", "exd5"});
    app.game.position_history = {chess::Position(), test::after_san({"e4"}), test::after_san({"e4", "d5"}),
                                 app.game.board};
    app.game.san_moves = app.game.english_moves = {"e4", "d5", "exd5"};
    app.game.main_line_snapshot =
        MainLine{app.game.position_history, app.game.san_moves, {"e4", "d5", "Nc3"}, {}, {}};
    app.reviewing = true;
    app.engine_stopped = false;
    app.settings.flip_board = true;
}

// A puzzle with nearly every piece taken: both player bars list many captured pieces.
void bare_puzzle(App& app) {
    Puzzle p = test::make_puzzle("00sHx", "k7/6pp/8/8/8/8/PP6/K7 w - - 0 1", "a2a3 g7g6");
    p.rating = 1500;
    p.themes = "endgame";
    update(app, msg::SearchFinished{std::vector<Puzzle>{p}});
}

// The trainer panel with a long list of candidates and an opening named.
void book_line(App& app) {
    app.game.board = test::after_san({"e4"});
    app.game.position_history = {chess::Position(), app.game.board};
    app.game.san_moves = app.game.english_moves = {"e4"};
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
    app.settings.puzzle_db_location =
        "/home/a-rather-long-user-name/.local/share/Velmora/lichess_db_puzzle.csv";
}

// A failed Save's status line under the button: the data folder is read-only.
void settings_not_saved(App& app) {
    app.page = Page::Settings;
    app.settings_page.settings_status =
        StatusLine::fixed(translate(app.settings.lang, "folder_read_only",
                                    {{"folder", "/home/a-rather-long-user-name/.local/share/Velmora"}}));
    app.settings_page.settings_status_failed = true;
}

// The engine could not be started: told beside the board, at the top of the side panel.
void engine_failed(App& app) {
    app.engine_failure =
        "The engine could not be started. The file /home/a-rather-long-user-name/chess/engines/stockfish-17 "
        "is "
        "not executable.";
}

// The same without the side panel: in a column beside the board.
void engine_failed_no_panel(App& app) {
    engine_failed(app);
    app.panel_on = false;
}

// A game against the engine stopped on an illegal answer.
void engine_answer_refused(App& app) {
    busy_game(app);
    app.reviewing = false;
    app.engine_stopped = true;
    app.engine_failure =
        "The engine answered the illegal move e2e5: it was not played, and the engine was stopped.";
}

// A review whose engine ended on its way, on the line under the board.
void review_failed(App& app) {
    busy_game(app);
    app.engine_stopped = true;
    app.reviewing = false;
    app.game.status_text = "Game review failed: engine crashed (SIGSEGV) at move 12.";
}

// A review whose engine kept writing and never answered.
void review_timed_out(App& app) {
    busy_game(app);
    app.engine_stopped = true;
    app.reviewing = false;
    app.game.status_text = "Game review failed: no \"bestmove\" for move 12 in 60 s.";
}

// "☆ Fav" could not write the favourites file, and a favourites search could not read it.
void favourite_not_saved(App& app) {
    update(app, msg::SearchFinished{std::vector<Puzzle>{test::sample_puzzle()}});
    const std::string file = "/home/a-rather-long-user-name/.local/share/Velmora/tzq.db";
    app.favorite_failure = FavoriteToggleFailure{
        test::sample_puzzle().puzzle_id,
        "The favourite was not saved: " + file + " is locked by another program; try again later."};
    app.status_text = StatusLine::key("favorites_locked", {{"file", "tzq.db"}});
}

// An export that left a puzzle out, told under the export buttons.
void puzzle_export_told(App& app) {
    update(app, msg::SearchFinished{std::vector<Puzzle>{test::sample_puzzle()}});
    app.page = Page::CurrentPuzzle;
    app.puzzle_export_status = StatusLine::key(
        "pgn_puzzles_left_out", {{"file", "/home/a-rather-long-user-name/Documents/puzzles.pgn"},
                                 {"written", "49"},
                                 {"total", "50"},
                                 {"puzzles", "17 (0009X)"}});
}

// "📥 Save" on a full device, under its button.
void game_not_saved(App& app) {
    app.page = Page::Notation;
    app.game.file_status.text =
        "The game was not saved to /home/a-rather-long-user-name/Documents/chess/games-2024.pgn. No space "
        "left "
        "on the device.";
    app.game.file_status.failed = true;
}

// A book the trainer refuses, its reason in place of the candidates.
void book_refused(App& app) {
    book_line(app);
    app.trainer_book_moves.clear();
    app.settings.trainer_book_path = "/books/my (old) book.bin";
    BookCheck check;
    check.path = *app.settings.trainer_book_path;
    check.problem =
        "The book my (old) book.bin is not sorted by position key, as a Polyglot book must be, and "
        "at 120 MB it is too large to sort here.";
    app.trainer_book_check = check;
}

// A book sorted on loading: a note under the count.
void book_sorted(App& app) {
    book_line(app);
    app.settings.trainer_book_path = "/books/my (old) book.bin";
    BookCheck check;
    check.path = *app.settings.trainer_book_path;
    check.order = BookCheck::Order::SortedInMemory;
    app.trainer_book_check = check;
}

// The trainer's refusal on the line under the board.
void course_refusal(App& app) {
    book_line(app);
    app.game.status_text = "Not in Book!";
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
    app.game.file_status.text =
        "Unable to append to PGN file: /home/a-rather-long-user-name/Documents/chess/games-2024.pgn: No "
        "space "
        "left on device";
    app.game.file_status.failed = true;
}

// The dashboard with two full reports.
void report_dashboard(App& app) {
    app.report_open = true;
    app.report_status = "Analysis Complete!";
    app.lichess_report = test::full_report("Lichess");
    app.chesscom_report = test::full_report("Chess.com");
}

void no_engine(App& app) {
    app.settings.engine_path.reset();
}

// A puzzle on the board and its page open, with a long theme list.
void current_puzzle(App& app) {
    update(app, msg::SearchFinished{std::vector<Puzzle>{test::sample_puzzle()}});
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

// A refused Apply's reason on the page as it opens.
void setup_error(App& app) {
    app.setup_open = true;
    app.board_editor.apply_error = "the side not to move is in check";
}

// The games of a Lichess export, 1200 of them so that the row numbers take four digits.
std::vector<PgnGame> exported_games() {
    static const std::vector<PgnGame> games = [] {
        const auto file = fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/pgn/lichess_long_names.pgn";
        const std::vector<PgnGame> exported = parse_pgn_games(test::read_file(file));
        std::vector<PgnGame> all;
        while (!exported.empty() && all.size() < 1200)
            all.insert(all.end(), exported.begin(), exported.end());
        all.resize(std::min<std::size_t>(all.size(), 1200));
        return all;
    }();
    return games;
}

void game_browser(App& app) {
    app.page = Page::Explorer;
    app.loaded_games = exported_games();
    app.settings.pgn_database_path =
        "/home/a-rather-long-user-name/Downloads/lichess_kingscrusher-youtub3_2024-03-22.pgn";
}

// The next moves with their bars, one of them with a thin draw share, and the games that reached it.
void reference_db(App& app) {
    app.page = Page::ReferenceDb;
    app.game.board = test::after_san({"e4", "c5"});
    app.game.position_history = {chess::Position(), test::after_san({"e4"}), app.game.board};
    app.game.san_moves = app.game.english_moves = {"e4", "c5"};
    app.opening_label = "Sicilian Defense";
    app.explorer_rows = {{"Nf3", 1873422, "W:48% D:4% L:48%"},
                         {"Nc3", 402211, "W:51% D:9% L:40%"},
                         {"c3", 190012, "W:46% D:28% L:26%"},
                         {"d4", 88123, "W:1% D:98% L:1%"}};
    app.loaded_games = exported_games();
    app.explorer_game_list = {
        {"kingscrusher-youtub3 (1884) vs el_caballero_negro_1987 (1655) 1/2-1/2", 2, false},
        {"CaroKannConnoisseur_1990 (2047) vs kingscrusher-youtub3 (1884) 0-1", 7, false}};
}

// A game of sixty moves, each ply picked from the legal ones by a fixed rule, and the position
// after the last one.
std::vector<chess::Position> sixty_moves(std::vector<std::string>& sans) {
    std::vector<chess::Position> history{chess::Position()};
    for (std::size_t ply = 0; ply < 120; ++ply) {
        const chess::Position& pos = history.back();
        const chess::MoveList moves = pos.legal_moves();
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const chess::Move m = moves[(ply * 7 + 3 + k) % moves.size()];
            chess::Position next = pos;
            next.make_move(m);
            if (next.status() != chess::GameStatus::Ongoing) continue;
            sans.push_back(chess::to_san(pos, m));
            history.push_back(next);
            break;
        }
    }
    return history;
}

// The notation page with a game of sixty moves at its last move, the engine thinking on it.
void long_game_analysed(App& app) {
    app.page = Page::Notation;
    std::vector<std::string> sans;
    app.game.position_history = sixty_moves(sans);
    app.game.board = app.game.position_history.back();
    app.game.san_moves = app.game.english_moves = sans;
    app.opening_label = "Sicilian Defense: Najdorf Variation, English Attack";
    app.engine_stopped = false;
    app.engine_fen = analysis_fen(app.game.board);
    app.engine_eval_text = "0.35";
    app.engine_best_move = "e2e4";
    app.engine_lines = {
        "(Depth 24) +0.35 e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6",
        "(Depth 24) +0.28 d2d4 g8f6 c2c4 e7e6 g1f3 d7d5 b1c3 f8e7 c1f4 e8g8 e2e3 c7c5 d4c5 e7c5",
        "(Depth 24) +0.21 g1f3 d7d5 g2g3 g8f6 f1g2 e7e6 e1g1 f8e7 d2d3 e8g8 b1d2 c7c5 e2e4 b8c6"};
}

// A stored game near its start with labels and side lines, one comment a whole commentary.
void commented_game(App& app) {
    app.page = Page::Notation;
    std::vector<std::string> sans;
    app.game.position_history = sixty_moves(sans);
    app.game.board = app.game.position_history.back();
    app.game.san_moves = app.game.english_moves = sans;
    std::string commentary;
    while (commentary.size() < 1'000'000) commentary += "White keeps the centre closed and waits.\n";
    app.game.review_labels = {{0, "📖 Book"}, {1, commentary}, {2, "Blunder"}, {5, "Excellent Move"}};
    app.game.side_lines = {
        {1, "1...c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7"},
        {4, "3. Bb5  a6 4. Ba4"}};
    update(app, msg::GoToPly{2});
}

// A game of 8,000 plies, stepped back to its middle: the list scrolls to a current move in the
// thousands, with moves to come below it.
void game_of_thousands(App& app) {
    app.page = Page::Notation;
    const char* const cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (std::size_t ply = 0; ply < 8000; ++ply)
        push_move(app, *chess::parse_san(app.game.board, cycle[ply % 4]));
    update(app, msg::GoToPly{5001});
}

const Scene kScenes[] = {
    {"setup page", BoardMode::Analysis, setup_page},
    {"setup page with a line", BoardMode::Analysis, setup_with_line},
    {"setup page with an error", BoardMode::Analysis, setup_error},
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
    {"engine failure", BoardMode::Analysis, engine_failed},
    {"engine failure without the panel", BoardMode::Analysis, engine_failed_no_panel},
    {"engine failure in a puzzle", BoardMode::Puzzle, engine_failed},
    {"engine answer refused", BoardMode::VsEngine, engine_answer_refused},
    {"review failed", BoardMode::Analysis, review_failed},
    {"review timed out", BoardMode::Analysis, review_timed_out},
    {"favourite not saved", BoardMode::Puzzle, favourite_not_saved},
    {"puzzle export told", BoardMode::Puzzle, puzzle_export_told},
    {"game not saved", BoardMode::Analysis, game_not_saved},
    {"book refused", BoardMode::OpeningTrainer, book_refused},
    {"book sorted on loading", BoardMode::OpeningTrainer, book_sorted},
    {"course refusal", BoardMode::OpeningTrainer, course_refusal},
    {"engine dialog", BoardMode::Puzzle, no_engine},
    {"game downloads", BoardMode::Analysis, download_page},
    {"append failed", BoardMode::Analysis, append_failed},
    {"report dashboard", BoardMode::Analysis, report_dashboard},
    {"game browser with long names", BoardMode::Analysis, game_browser},
    {"reference database with a thin draw share", BoardMode::Analysis, reference_db},
    {"notation of a long game with the engine on", BoardMode::Analysis, long_game_analysed},
    {"notation of a commented game", BoardMode::Analysis, commented_game},
    {"notation of a game of thousands of plies", BoardMode::Analysis, game_of_thousands},
};

std::string slug(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    return out;
}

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

    void show(ui::test::Harness<Message>& h, const App& app) {
        h.theme = theme(app);
        h.render(view(app));
    }

    test::Sandbox sandbox;
};

// The widget of the window whose caption starts with `prefix` (a button's or a text's), or null.
const QWidget* button_starting(const QWidget* window, const QString& prefix) {
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const auto* t = dynamic_cast<const TextView*>(w);
        if (!t || !t->isVisibleTo(window) || !t->text().startsWith(prefix)) continue;
        for (const QWidget* p = t->parentWidget(); p; p = p->parentWidget())
            if (dynamic_cast<const QAbstractButton*>(p)) return p;
        return t;
    }
    return nullptr;
}

// Each screen at each window size, in every language: nothing clipped, cut off or out of reach.
class ScreenFits : public LabelsQt,
                   public ::testing::WithParamInterface<std::tuple<std::size_t, WindowSize>> {
  protected:
    static fs::path screenshot_folder() { return fs::path(VELMORA_BINARY_DIR) / "screenshots"; }
};

TEST_P(ScreenFits, NothingIsClippedCutOffOrOutOfReach) {
    const Scene& scene = kScenes[std::get<0>(GetParam())];
    const WindowSize size = std::get<1>(GetParam());
    ui::test::Harness<Message> h(static_cast<float>(size.width), static_cast<float>(size.height));
    fs::create_directories(screenshot_folder());
    std::vector<std::string> found;
    for (Language language : all_languages()) {
        const App app =
            scene_app(scene, language, static_cast<float>(size.width), static_cast<float>(size.height));
        show(h, app);
        const std::string prefix = std::string(stored_name(language)) + ": ";
        for (const auto& fault : faults(h.window())) found.push_back(prefix + fault);
        const auto shot = [&](std::string_view suffix) {
            return screenshot_folder() / fmt::format("{}-{}-{}x{}{}.png", slug(scene.name),
                                                     stored_name(language), size.width, size.height, suffix);
        };
        EXPECT_TRUE(h.grab().save(QString::fromStdString(shot("").string()))) << shot("");
        // Long lists are checked at their end too, where the rows have their longest numbers.
        bool scrolled = false;
        for (QWidget* w : h.window()->findChildren<QWidget*>()) {
            auto* list = dynamic_cast<ui::qt::VirtualListView*>(w);
            if (!list || !list->isVisibleTo(h.window()) || list->verticalScrollBar()->maximum() == 0)
                continue;
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            scrolled = true;
        }
        if (scrolled) {
            ui::test::settle();
            for (const auto& fault : faults(h.window()))
                found.push_back(prefix + "scrolled to the end, " + fault);
            EXPECT_TRUE(h.grab().save(QString::fromStdString(shot("-scrolled").string())))
                << shot("-scrolled");
        }
    }
    EXPECT_TRUE(found.empty()) << found.size() << " faults:\n" << fmt::format("{}", fmt::join(found, "\n"));
}

std::vector<std::size_t> all_scenes() {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < std::size(kScenes); ++i) out.push_back(i);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFits,
                         ::testing::Combine(::testing::ValuesIn(all_scenes()),
                                            ::testing::Values(kDefaultSize, kSmallestSize)),
                         [](const auto& info) {
                             const WindowSize size = std::get<1>(info.param);
                             return fmt::format("{}_{}x{}", slug(kScenes[std::get<0>(info.param)].name),
                                                size.width, size.height);
                         });

// The toolbar of each screen fits its rows at the default window size; one test a screen.
class ToolbarFits : public LabelsQt, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ToolbarFits, AtTheDefaultWindowSize) {
    const Scene& scene = kScenes[GetParam()];
    const App app = scene_app(scene, Language::English, 1010, 680);
    if (choose_screen(app) == Screen::EngineDialog) return;  // the one screen without a toolbar
    ui::test::Harness<Message> h(1010, 680);
    show(h, app);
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

INSTANTIATE_TEST_SUITE_P(Screens, ToolbarFits, ::testing::ValuesIn(all_scenes()),
                         [](const auto& info) { return slug(kScenes[info.param].name); });

// The engine's button keeps its place in the toolbar whether Takeback shows or not.
TEST_F(LabelsQt, StartEngineStaysPutWhenTakebackComesAndGoes) {
    for (const WindowSize size : {kDefaultSize, kSmallestSize}) {
        ui::test::Harness<Message> h(static_cast<float>(size.width), static_cast<float>(size.height));
        for (BoardMode mode : {BoardMode::Analysis, BoardMode::OpeningTrainer, BoardMode::VsEngine}) {
            SCOPED_TRACE(fmt::format("mode {} at {}x{}", static_cast<int>(mode), size.width, size.height));
            std::optional<int> unmoved_x;
            for (bool moved : {false, true}) {
                App app = scene_app({"", mode, nothing}, Language::English, static_cast<float>(size.width),
                                    static_cast<float>(size.height));
                if (moved) {
                    app.game.board = test::after_san({"e4"});
                    app.game.position_history = {chess::Position(), app.game.board};
                    app.game.san_moves = app.game.english_moves = {"e4"};
                }
                show(h, app);
                const QWidget* engine = button_starting(h.window(), QString::fromUtf8("▶"));
                ASSERT_NE(engine, nullptr) << "no Start Engine button";
                if (moved) {
                    ASSERT_NE(button_starting(h.window(), QString::fromUtf8("⬅")), nullptr) << "no Takeback";
                }
                const int x = engine->mapTo(h.window(), QPoint(0, 0)).x();
                if (!unmoved_x) {
                    unmoved_x = x;
                } else {
                    EXPECT_EQ(x, *unmoved_x) << "Start Engine moves when Takeback shows";
                }
            }
        }
    }
}

// On the setup page a refused Apply's reason does not push Apply away from under the pointer.
TEST_F(LabelsQt, ApplyStaysPutWhenItsErrorShows) {
    for (const WindowSize size : {kDefaultSize, kSmallestSize}) {
        for (void (*prepare)(App&) : {setup_page, setup_with_line}) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", prepare == setup_page ? "empty" : "line loaded",
                                     size.width, size.height));
            ui::test::Harness<Message> h(static_cast<float>(size.width), static_cast<float>(size.height));
            std::optional<QPoint> before;
            for (bool error : {false, true}) {
                App app = scene_app({"", BoardMode::Analysis, prepare}, Language::English,
                                    static_cast<float>(size.width), static_cast<float>(size.height));
                app.board_editor.apply_error = error ? "the side not to move is in check" : "";
                show(h, app);
                const QWidget* apply = button_starting(h.window(), QString::fromUtf8("✅"));
                ASSERT_NE(apply, nullptr) << "no Apply button";
                const QPoint at = apply->mapTo(h.window(), QPoint(0, 0));
                if (!before) {
                    before = at;
                } else {
                    EXPECT_EQ(at.y(), before->y()) << "Apply moves when the error shows";
                    EXPECT_EQ(at.x(), before->x());
                }
            }
        }
    }
}

// With the engine on and a long game, the move list keeps ten rows in view at the default size, and
// at every size it shows the current move; the engine's three lines show whole.
TEST_F(LabelsQt, TheMoveListShowsTheCurrentMoveBesideTheEngineLines) {
    for (const WindowSize size : {kDefaultSize, kSmallestSize}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        ui::test::Harness<Message> h(static_cast<float>(size.width), static_cast<float>(size.height));
        const App app = scene_app({"", BoardMode::Analysis, long_game_analysed}, Language::English,
                                  static_cast<float>(size.width), static_cast<float>(size.height));
        show(h, app);
        const QWidget* list = h.find("move-list");
        ASSERT_NE(list, nullptr);
        const auto* area = dynamic_cast<const QAbstractScrollArea*>(list);
        ASSERT_NE(area, nullptr);
        const QRect view = in_window(area->viewport(), h.window()) & h.window()->rect();
        // Only the rows in view have widgets.
        int whole_rows = 0;
        for (std::size_t n = 1; n <= (app.game.san_moves.size() + 1) / 2; ++n) {
            const QWidget* row = h.find(fmt::format("move-row-{}", n));
            if (row && row->isVisible() && view.contains(in_window(row, h.window()))) ++whole_rows;
        }
        if (size.height >= kDefaultSize.height) {
            EXPECT_GE(whole_rows, 10)
                << "the move list shows " << whole_rows << " whole rows in " << box(view);
        }
        const QWidget* current = h.find(fmt::format("ply-{}", app.game.san_moves.size() - 1));
        ASSERT_NE(current, nullptr);
        EXPECT_TRUE(view.contains(in_window(current, h.window())))
            << "the current move at " << box(in_window(current, h.window())) << " is outside the list's view "
            << box(view);
        for (std::size_t i = 1; i <= app.engine_lines.size(); ++i) {
            const QWidget* line = h.find(fmt::format("engine-line-{}", i));
            ASSERT_NE(line, nullptr) << i;
            const QAbstractScrollArea* lines = scroll_area_of(line);
            ASSERT_NE(lines, nullptr);
            const QRect shown = in_window(lines->viewport(), h.window()) & h.window()->rect();
            EXPECT_TRUE(shown.contains(in_window(line, h.window())))
                << "engine line " << i << " at " << box(in_window(line, h.window())) << " is not whole in "
                << box(shown);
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
            show(h, app);
            const QWidget* status = h.find(c.id);
            ASSERT_NE(status, nullptr);
            ASSERT_TRUE(status->isVisibleTo(h.window()));
            const QRect shown(status->mapTo(h.window(), QPoint(0, 0)), status->size());
            const QWidget* fetch = h.find(c.fetch_id);
            ASSERT_NE(fetch, nullptr);
            const QRect button(fetch->mapTo(h.window(), QPoint(0, 0)), fetch->size());
            EXPECT_TRUE(shown.top() <= button.bottom() && button.top() <= shown.bottom());
            if (height < 680) continue;
            const QAbstractScrollArea* area = scroll_area_of(status);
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
