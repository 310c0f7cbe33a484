#pragma once

// The whole program through its loop without a window, looked at as its window draws it, and kept as
// pictures of the checked window sizes.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/board_view.h"
#include "board/overlay.h"
#include "chess/position.h"
#include "games/screen_fixture.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/temp_folder.h"
#include "ui/query.h"
#include "ui/ui.h"

namespace velmora::test {

using Screen = ui::Element<Message>;
using ScreenRunner = runtime::HeadlessRunner<App, Message>;

// The program as it boots with an engine file (so that no engine dialog stands in front of the
// pages), without sounds or the online explorer, turned until it rests. The piece images fetch-assets
// staged, when it did, are where the program looks for them, so that the pictures show the pieces.
inline std::unique_ptr<ScreenRunner> start_program(const Sandbox& sandbox,
                                                   TessaroConfig config = default_settings(),
                                                   ScreenRunner::Functions fns = {update, subscription}) {
    const auto staged = std::filesystem::path(VELMORA_SOURCE_DIR) / "build" / "assets" / "pieces";
    std::error_code ec;
    if (std::filesystem::exists(staged) && !std::filesystem::exists(sandbox.path() / "pieces"))
        std::filesystem::create_directory_symlink(staged, sandbox.path() / "pieces", ec);
    const auto engine = sandbox.path() / "engine";
    std::ofstream(engine) << "#!/bin/sh\n";
    config.engine_path = engine.string();
    config.play_sound = false;
    auto r = std::make_unique<ScreenRunner>(boot(true, config), std::move(fns));
    r->state().explorer_on = false;
    r->settle();
    return r;
}

// Clicks the first button reading `label`.
inline void press(ScreenRunner& r, std::string_view label) {
    const Screen root = view(r.state());
    const auto* b = ui::find_button(root, label);
    ASSERT_NE(b, nullptr) << "no button " << label;
    ASSERT_TRUE(b->on_press) << label;
    r.click(*b->on_press);
}

// Picks the board mode whose radio button under the board reads `label` ("Classroom").
inline void choose_mode(ScreenRunner& r, std::string_view label) {
    const Screen root = view(r.state());
    const auto* radio = ui::find_radio(root, label);
    ASSERT_NE(radio, nullptr) << "no mode " << label;
    ASSERT_TRUE(radio->on_select) << label;
    r.click(*radio->on_select);
}

// Types `text` into the text field with `id`.
inline void type_into(ScreenRunner& r, std::string_view id, std::string text) {
    const Screen root = view(r.state());
    const auto* e = ui::find_by_id(root, id);
    ASSERT_NE(e, nullptr) << "no field " << id;
    const auto* field = e->get<ui::widget::TextInput<Message>>();
    ASSERT_NE(field, nullptr) << id;
    auto m = field->input(std::move(text));
    ASSERT_TRUE(m) << id << " is read-only";
    r.click(std::move(*m));
}

// The value shown in the text field with `id`; "(none)" when there is no such field.
inline std::string field_value(const Screen& root, std::string_view id) {
    const auto* e = ui::find_by_id(root, id);
    const auto* field = e ? e->get<ui::widget::TextInput<Message>>() : nullptr;
    return field ? std::string(*field->props.value) : std::string("(none)");
}

// The texts of the element with `id`, in order; empty when it is not drawn.
inline std::vector<std::string> texts_of(const Screen& root, std::string_view id) {
    const auto* e = ui::find_by_id(root, id);
    return e ? ui::texts(*e) : std::vector<std::string>{};
}

// Some text of the screen holds `part`.
inline bool shows(const Screen& root, std::string_view part) {
    for (const auto& t : ui::texts(root))
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Clicks row `index` of the game browser's list.
inline void pick_browser_game(ScreenRunner& r, std::size_t index) {
    const Screen root = view(r.state());
    const auto lists = ui::find_widgets<ui::widget::VirtualList<Message>>(root);
    ASSERT_FALSE(lists.empty()) << "no game list";
    ASSERT_LT(index, lists.front()->props.count);
    const Screen row = lists.front()->row_at(index);
    const auto buttons = ui::find_widgets<ui::widget::Button<Message>>(row);
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(buttons.front()->on_press);
    r.click(*buttons.front()->on_press);
}

// Clicks the board's squares `from` then `to` ("e2", "e4").
inline void play_on_board(ScreenRunner& r, std::string_view from, std::string_view to) {
    const auto square = [](std::string_view name) { return (name[1] - '1') * 8 + (name[0] - 'a'); };
    r.click(msg::SquareClicked{square(from)});
    r.click(msg::SquareClicked{square(to)});
}

using Placement = std::array<chess::Piece, 64>;

inline Placement placement_of(const chess::Position& pos) {
    Placement out{};
    for (int sq = 0; sq < 64; ++sq) out[std::size_t(sq)] = pos.piece_at(chess::square_at(sq));
    return out;
}

// The pieces the board canvas draws, square by square, read back from its drawing: a piece image or
// a piece glyph centred on a square.
inline Placement drawn_placement(const App& app) {
    Placement out;
    out.fill(chess::Piece::None);
    const Screen root = view(app);
    const auto* e = ui::find_by_id(root, "board-canvas");
    const auto* canvas = e ? e->get<ui::widget::Canvas<Message>>() : nullptr;
    EXPECT_NE(canvas, nullptr) << "no board drawn";
    if (!canvas) return out;
    const float d = canvas->props.width.value / 8;
    const bool white_at_bottom = !board_flipped(app);
    const auto square_at_center = [&](ui::Point c) {
        for (int sq = 0; sq < 64; ++sq) {
            const ui::Point p = square_center(sq, d, white_at_bottom);
            if (std::abs(p.x - c.x) < 1 && std::abs(p.y - c.y) < 1) return sq;
        }
        return -1;
    };
    std::vector<chess::Piece> pieces;
    for (auto color : {chess::Color::White, chess::Color::Black})
        for (int k = 0; k < 6; ++k) pieces.push_back(chess::make_piece(color, chess::PieceType(k)));
    const ui::Frame frame = canvas->render({8 * d, 8 * d});
    for (const auto& c : frame.commands()) {
        if (const auto* svg = std::get_if<ui::draw::Svg>(&c)) {
            const int sq = square_at_center(
                {svg->bounds.x + svg->bounds.width / 2, svg->bounds.y + svg->bounds.height / 2});
            for (const chess::Piece p : pieces) {
                const auto i = std::size_t(piece_image_index(chess::type_of(p), chess::color_of(p)));
                if (sq >= 0 && i < app.piece_images.size() && app.piece_images[i] == svg->handle.path)
                    out[std::size_t(sq)] = p;
            }
        } else if (const auto* t = std::get_if<ui::draw::Text>(&c)) {
            const int sq = square_at_center(t->text.position);
            for (const chess::Piece p : pieces) {
                if (sq >= 0 &&
                    (t->text.content == piece_glyph(p, true) || t->text.content == piece_glyph(p, false)))
                    out[std::size_t(sq)] = p;
            }
        }
    }
    return out;
}

// Pictures of the whole window for `app` at both checked sizes, named `name`-WIDTHxHEIGHT; with
// `scrolled_down` every scrolling part shows its end.
inline void keep_pictures(const App& app, const std::string& name, bool scrolled_down = false) {
    for (const WindowSize size : kCheckedSizes) {
        App sized = app;
        sized.settings.window_width = size.width;
        sized.settings.window_height = size.height;
        ui::test::Harness<Message> h(size.width, size.height);
        render_screen(h, sized, name + "-" + size_name(size));
        if (!scrolled_down) continue;
        for (QAbstractScrollArea* area : h.window()->findChildren<QAbstractScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        h.grab().save(QString::fromStdString(
            (std::filesystem::path(VELMORA_SCREENSHOT_DIR) / (name + "-" + size_name(size) + ".png"))
                .string()));
    }
}

}  // namespace velmora::test
