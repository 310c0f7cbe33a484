/*
 * Qt tests of the notation page: the move list creates widgets only for rows in view and keeps the
 * current move visible, the engine's three lines are shown whole, and a very long pasted PGN loads
 * every ply. Each test builds an App through boot, renders view(app) in a test Harness of a given
 * window size, and finds widgets by object name. Geometry is compared in window coordinates so
 * rectangles from different parents can be checked against each other. The paste test drives real
 * clicks and keys, pumping messages through update and view.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "board/engine.h"
#include "board/history.h"
#include "chess/san.h"
#include "settings/config.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/qt/scroll_views.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora {
namespace {

// Enough plies to fill 60 move rows, more than either window shows at once.
constexpr std::size_t kPlies = 120;  // sixty moves each

// The widget's rectangle mapped into its top-level window, so it can be compared with rectangles
// from other parents.
QRect on_window(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The visible part of the scroll area around `w`, in window coordinates.
QRect scroll_viewport(const QWidget* w) {
    // Walks up the parents to the nearest scroll area and returns its viewport; with none, it
    // returns an empty rectangle, which contains no widget, so the check that uses it fails.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto area = qobject_cast<const QAbstractScrollArea*>(p)) return on_window(area->viewport());
    }
    return {};
}

// The notation page of a sixty-move game in Analysis mode, the engine on with three lines.
class NotationPageQt : public ::testing::Test {
  protected:
    App analysed_game(float width, float height) const {
        TessaroConfig config = default_settings();
        // An empty script is enough to serve as the engine path.
        config.engine_path = test::write_script(sandbox.path() / "engine", "");
        config.window_width = width;
        config.window_height = height;
        App app = boot(true, config);
        app.mode = BoardMode::Analysis;
        app.page = Page::Notation;
        // A game that goes on: each ply the legal move at a varying index that neither mates nor stalemates.
        for (std::size_t ply = 0; ply < kPlies; ++ply) {
            const auto moves = app.game.board.legal_moves();
            for (std::size_t k = 0; k < moves.size(); ++k) {
                const chess::Move m = moves[(ply * 7 + k) % moves.size()];
                chess::Position next = app.game.board;
                next.make_move(m);
                if (next.legal_moves().empty()) continue;
                push_move(app, m);
                break;
            }
        }
        EXPECT_EQ(app.game.san_moves.size(), kPlies);
        app.engine_stopped = false;
        // The engine is marked as running on the board's position, so its lines belong to what is
        // shown.
        app.engine_fen = analysis_fen(app.game.board);
        app.engine_eval_text = "0.35";
        app.engine_best_move = "e2e4";
        for (int i = 0; i < 3; ++i) {
            // Three lines scoring 0.05, 0.15 and 0.25, each with a sixteen-move variation long
            // enough to test wrapping.
            app.engine_lines.push_back(fmt::format(
                "0.{}5 | e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8",
                i));
        }
        return app;
    }

    test::Sandbox sandbox;
};

TEST_F(NotationPageQt, TheMoveListKeepsItsRowsAndTheCurrentMoveInView) {
    // Two window sizes; only the taller one also checks how many rows fit.
    for (const auto& [width, height] : {std::pair{1010.0f, 680.0f}, std::pair{1000.0f, 430.0f}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        ui::test::Harness<Message> h(width, height);
        App app = analysed_game(width, height);
        h.theme = theme(app);
        h.render(view(app));
        auto list_viewport = [&h] {
            const auto* list = dynamic_cast<const QAbstractScrollArea*>(h.find("move-list"));
            return list ? on_window(list->viewport()) : QRect();
        };
        const QRect viewport = list_viewport();
        ASSERT_FALSE(viewport.isEmpty());
        if (height >= 680) {
            // Only the rows in view have widgets.
            int whole_rows = 0;
            // Row k holds full move k, so 120 plies give rows 1 to 60.
            for (std::size_t k = 1; k <= kPlies / 2; ++k) {
                const QWidget* row = h.find(fmt::format("move-row-{}", k));
                if (row && row->isVisible() && viewport.contains(on_window(row))) ++whole_rows;
            }
            EXPECT_GE(whole_rows, 10) << "the list is " << viewport.height() << " pixels high";
        }
        // The last move, then back to an early one, then forward to the middle of the game.
        for (std::size_t ply : {kPlies, std::size_t{3}, kPlies / 2}) {
            SCOPED_TRACE(fmt::format("{} plies played", ply));
            // GoToPly shortens san_moves to the given ply count; when the list already has that
            // many, it is skipped.
            if (ply != app.game.san_moves.size()) update(app, msg::GoToPly{ply});
            ASSERT_EQ(app.game.san_moves.size(), ply);
            h.render(view(app));
            // Ply widgets are numbered from zero, so the move just played after ply plies is ply -
            // 1.
            const QWidget* current = h.find(fmt::format("ply-{}", ply - 1));
            ASSERT_NE(current, nullptr);
            const QRect shown = list_viewport();  // the engine's lines went with the position
            EXPECT_TRUE(shown.contains(on_window(current)))
                << "the move at " << on_window(current).y() << " outside " << shown.top() << "-"
                << shown.bottom();
        }
    }
}

// The texts of a mounted row, left to right.
std::vector<std::string> row_texts(const QWidget* row) {
    // Each visible text view with its x offset in the row; sorting the pairs orders them left to
    // right.
    std::vector<std::pair<int, std::string>> found;
    for (const QWidget* w : row->findChildren<QWidget*>()) {
        const auto* t = dynamic_cast<const ui::qt::TextView*>(w);
        if (t && t->isVisibleTo(row))
            found.emplace_back(t->mapTo(row, QPoint(0, 0)).x(), t->text().toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [x, text] : found) out.push_back(text);
    return out;
}

// A game of 2,000 plies: only the rows in view have widgets, and they show the right moves, at the
// current move and wherever the player scrolls.
TEST_F(NotationPageQt, ALongGameMountsOnlyTheRowsInViewAndTheRightOnes) {
    ui::test::Harness<Message> h(1010, 680);
    TessaroConfig config = default_settings();
    config.engine_path = test::write_script(sandbox.path() / "engine", "");
    App app = boot(true, config);
    app.mode = BoardMode::Analysis;
    app.page = Page::Notation;
    const char* const cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (std::size_t ply = 0; ply < 2000; ++ply) push_move(app, *chess::parse_san(app.game.board, cycle[ply % 4]));
    // After 1001 plies the current move is ply 1000, in row 501, and is Nf3 because 1000 % 4 is 0.
    update(app, msg::GoToPly{1001});
    h.theme = theme(app);
    h.render(view(app));

    auto* list = h.find_as<ui::qt::VirtualListView>("move-list");
    ASSERT_NE(list, nullptr);
    std::size_t mounted = 0;
    for (std::size_t k = 1; k <= 1000; ++k) mounted += h.find(fmt::format("move-row-{}", k)) != nullptr;
    // Far fewer widget rows than the 1,000 the game has.
    EXPECT_LT(mounted, 40u);

    const QWidget* current = h.find("ply-1000");
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(on_window(list->viewport()).contains(on_window(current)));
    const QWidget* row = h.find("move-row-501");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row_texts(row), (std::vector<std::string>{"501.", "Nf3", "Nf6"}));

    list->verticalScrollBar()->setValue(0);
    // Lets the list react to the scroll and mount the newly visible rows before they are looked
    // up.
    ui::test::settle();
    row = h.find("move-row-1");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(on_window(list->viewport()).contains(on_window(row)));
    EXPECT_EQ(row_texts(row), (std::vector<std::string>{"1.", "Nf3", "Nf6"}));
    row = h.find("move-row-2");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row_texts(row), (std::vector<std::string>{"2.", "Ng1", "Ng8"}));

    // The last row.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ui::test::settle();
    row = h.find("move-row-1000");
    ASSERT_NE(row, nullptr);
    // Row 1000 holds plies 1998 and 1999, which are 2 and 3 mod 4: Ng1 and Ng8.
    EXPECT_EQ(row_texts(row), (std::vector<std::string>{"1000.", "Ng1", "Ng8"}));
}

TEST_F(NotationPageQt, ThreeEngineLinesShowWhole) {
    for (const auto& [width, height] : {std::pair{1010.0f, 680.0f}, std::pair{1000.0f, 430.0f}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        ui::test::Harness<Message> h(width, height);
        const App app = analysed_game(width, height);
        h.theme = theme(app);
        h.render(view(app));
        for (int i = 1; i <= 3; ++i) {
            const QWidget* line = h.find(fmt::format("engine-line-{}", i));
            ASSERT_NE(line, nullptr);
            // Each line must lie inside the viewport of the scroll area around it, not cut off at
            // its edge.
            EXPECT_TRUE(scroll_viewport(line).contains(on_window(line))) << "line " << i;
        }
    }
}

// A Lichess-shaped game of `plies` moves, an evaluation and a clock comment on each; no move mates or
// stalemates, so the game goes on.
std::pair<std::string, std::vector<std::string>> commented_game(std::size_t plies) {
    // Seven header tags, then a blank line that ends the header section.
    std::string pgn =
        "[Event \"Rated blitz game\"]\n[Site \"https://lichess.org/abcdefgh\"]\n[White \"Ann\"]\n"
        "[Black \"Bo\"]\n[Result \"*\"]\n[WhiteElo \"1624\"]\n[BlackElo \"1580\"]\n\n";
    std::vector<std::string> sans;
    chess::Position board = chess::Position::startpos();
    for (std::size_t ply = 0; ply < plies; ++ply) {
        const auto moves = board.legal_moves();
        for (std::size_t k = 0; k < moves.size(); ++k) {
            // The same move choice as analysed_game, so the game never ends early.
            const chess::Move m = moves[(ply * 7 + k) % moves.size()];
            chess::Position next = board;
            next.make_move(m);
            if (next.legal_moves().empty()) continue;
            const std::string san = chess::to_san(board, m);
            // Even plies are White's and are written "N. move"; odd plies are Black's and are
            // written "N... move", both numbered from ply / 2 + 1.
            pgn += ply % 2 == 0 ? fmt::format("{}. {}", ply / 2 + 1, san)
                                : fmt::format("{}... {}", ply / 2 + 1, san);
            // Doubled braces print literal braces. At ply 13 this gives "{ [%eval 1.3] [%clk
            // 0:13:13] }".
            pgn += fmt::format(" {{ [%eval {}.{}] [%clk 0:{:02}:{:02}] }}\n", ply % 3, ply % 10, ply % 60,
                               ply % 59);
            sans.push_back(san);
            board = next;
            break;
        }
    }
    // The "*" result closes the movetext; the SAN list lets the test check the last move.
    return {pgn + "*\n", sans};
}

// A game far longer than a line edit's usual 32,767 characters, pasted into the box and analysed,
// loads every ply: its last move is the move list's last entry.
TEST_F(NotationPageQt, ALongPastedGameLoadsWhole) {
    const auto [pgn, sans] = commented_game(1000);
    // At over 40,000 characters the text is longer than the 32,767 the box may usually hold.
    ASSERT_GT(pgn.size(), 40'000u);
    for (const auto& [width, height] : {std::pair{1010.0f, 680.0f}, std::pair{1000.0f, 430.0f}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        ui::test::Harness<Message> h(width, height);
        App app = analysed_game(width, height);
        h.theme = theme(app);
        // Processes pending events and feeds each message through update, then redraws with view.
        const auto drive = [&] {
            h.pump(
                app, [](App& a, const Message& m) { update(a, m); }, view);
        };
        h.render(view(app));

        QGuiApplication::clipboard()->setText(QString::fromStdString(pgn));
        h.click(h.center("pgn-paste"));
        QTest::keyClick(h.qwindow(), Qt::Key_V, Qt::ControlModifier);
        drive();
        // The whole clipboard text must reach the App, not a truncated part.
        EXPECT_TRUE(*app.pasted_pgn_text == pgn) << app.pasted_pgn_text->size() << " of " << pgn.size();

        const auto start = std::chrono::steady_clock::now();
        h.click(h.center("pgn-analyze"));
        drive();
        std::printf(
            "%zu characters, %zu plies: analysed and drawn in %.0f ms\n", pgn.size(), sans.size(),
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Analysis may leave the board before the end, so the plies are counted across the played
        // and redo lists.
        ASSERT_EQ(app.game.san_moves.size() + app.game.san_redo.size(), sans.size());
        // The white player's name is combined with the rating in parentheses from the WhiteElo
        // tag.
        EXPECT_EQ(app.game.white_player, "Ann (1624)");

        // Steps to the last ply so the final move is the current one and is mounted in view.
        update(app, msg::GoToPly{sans.size()});
        h.render(view(app));
        const QWidget* last = h.find(fmt::format("ply-{}", sans.size() - 1));
        ASSERT_NE(last, nullptr);
        QStringList shown;
        for (const QWidget* w : last->findChildren<QWidget*>()) {
            if (const auto* t = dynamic_cast<const ui::qt::TextView*>(w)) shown << t->text();
        }
        EXPECT_TRUE(shown.contains(QString::fromStdString(sans.back()))) << shown.join(" ").toStdString();
        // A screenshot for each window size goes under the build directory for inspection.
        const std::filesystem::path shots = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(shots);
        const auto shot = shots / fmt::format("long-paste-{}x{}.png", width, height);
        EXPECT_TRUE(h.grab().save(QString::fromStdString(shot.string()))) << shot;
    }
}

}  // namespace
}  // namespace velmora
