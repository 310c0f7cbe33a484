#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/boot.h"
#include "app/theme.h"
#include "app/view.h"
#include "settings/config.h"
#include "settings/enums.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/query.h"
#include "ui/style.h"

namespace velmora {
namespace {

using ui::Status;

// What a mark, a handle or a thin sign needs against its background to be seen.
constexpr float kNonText = 3.0f;

std::vector<ui::Color> text_colors(const ui::Element<Message>& root, const std::string& content) {
    std::vector<ui::Color> out;
    for (const auto* e : ui::find_all(root, [&](const ui::Element<Message>& x) {
             auto t = x.get<ui::node::Text>();
             return t && t->props.content == content;
         })) {
        if (const auto& color = e->get<ui::node::Text>()->props.color) out.push_back(*color);
    }
    return out;
}

class ThemeContrast : public ::testing::Test {
  protected:
    // The main layout in Analysis mode, White a pawn up, in the board theme.
    App themed(BoardTheme board_theme) const {
        TessaroConfig config = default_settings();
        config.engine_path = test::write_script(sandbox.path() / "engine", "");
        App app = boot(true, config);
        app.mode = BoardMode::Analysis;
        app.settings.board_theme = board_theme;
        app.game.board = test::after_san({"e4", "d5", "exd5"});
        return app;
    }

    test::Sandbox sandbox;
};

TEST_F(ThemeContrast, MarksAndSignsStandOutOnEveryBoardTheme) {
    for (BoardTheme board_theme : all_board_themes()) {
        SCOPED_TRACE(std::string(display_text(board_theme)));
        const App app = themed(board_theme);
        const ui::Theme t = theme(app);
        const ui::Color background = t.palette().background;
        for (Status s : {Status::Active, Status::Hovered, Status::Disabled}) {
            const ui::CheckStyle radio = ui::defaults::radio(t, s);
            EXPECT_GE(ui::contrast(radio.checked_mark, radio.checked_background), kNonText) << "radio mark";
            EXPECT_GE(ui::contrast(radio.checked_mark, background), kNonText) << "radio mark";
            EXPECT_GE(ui::contrast(radio.border.color, background), kNonText) << "radio ring";
        }
        for (Status s : {Status::Active, Status::Hovered, Status::Pressed}) {
            EXPECT_GE(ui::contrast(ui::defaults::slider(t, s).handle, background), kNonText)
                << "slider handle";
        }
        // The toolbar box and the board column both lie on the theme's background.
        const auto root = view(app);
        const auto separators = text_colors(root, " | ");
        ASSERT_FALSE(separators.empty());
        for (ui::Color c : separators) EXPECT_GE(ui::contrast(c, background), kNonText) << "separator";
        const auto leads = text_colors(root, " +1");
        ASSERT_EQ(leads.size(), 1u);
        EXPECT_GE(ui::contrast(leads[0], background), kNonText) << "material lead";
    }
}

}  // namespace
}  // namespace velmora
