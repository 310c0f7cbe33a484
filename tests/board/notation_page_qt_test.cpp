#include <gtest/gtest.h>

#include <fmt/format.h>
#include <QAbstractScrollArea>
#include <QWidget>
#include <string>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "board/engine.h"
#include "board/history.h"
#include "settings/config.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/support.h"

namespace velmora {
namespace {

constexpr std::size_t kPlies = 120;  // sixty moves each

QRect on_window(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The visible part of the scroll area around `w`, in window coordinates.
QRect scroll_viewport(const QWidget* w) {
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
        app.engine_fen = analysis_fen(app.game.board);
        app.engine_eval_text = "0.35";
        app.engine_best_move = "e2e4";
        for (int i = 0; i < 3; ++i) {
            app.engine_lines.push_back(fmt::format(
                "0.{}5 | e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8",
                i));
        }
        return app;
    }

    test::Sandbox sandbox;
};

TEST_F(NotationPageQt, TheMoveListKeepsItsRowsAndTheCurrentMoveInView) {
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
            int whole_rows = 0;
            for (std::size_t k = 1; k <= kPlies / 2; ++k) {
                const QWidget* row = h.find(fmt::format("move-row-{}", k));
                ASSERT_NE(row, nullptr);
                if (viewport.contains(on_window(row))) ++whole_rows;
            }
            EXPECT_GE(whole_rows, 10) << "the list is " << viewport.height() << " pixels high";
        }
        // The last move, then back to an early one, then forward to the middle of the game.
        for (std::size_t ply : {kPlies, std::size_t{3}, kPlies / 2}) {
            SCOPED_TRACE(fmt::format("{} plies played", ply));
            if (ply != app.game.san_moves.size()) update(app, msg::GoToPly{ply});
            ASSERT_EQ(app.game.san_moves.size(), ply);
            h.render(view(app));
            const QWidget* current = h.find(fmt::format("ply-{}", ply - 1));
            ASSERT_NE(current, nullptr);
            const QRect shown = list_viewport();  // the engine's lines went with the position
            EXPECT_TRUE(shown.contains(on_window(current)))
                << "the move at " << on_window(current).y() << " outside " << shown.top() << "-"
                << shown.bottom();
        }
    }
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
            EXPECT_TRUE(scroll_viewport(line).contains(on_window(line))) << "line " << i;
        }
    }
}

}  // namespace
}  // namespace velmora
