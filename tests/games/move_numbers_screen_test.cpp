// A game that starts with Black to move, numbered as PGN numbers it wherever its moves are drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/fresh_screens_fixture.h"
#include "puzzles/puzzles.h"
#include "ui/query.h"

namespace velmora {
namespace move_numbers_screen {

using Strings = std::vector<std::string>;
using test::ScreenRunner;

// Black's king on e8, White's rook on a1 and king on h1; Black to move.
void set_up_black_to_move(ScreenRunner& r) {
    namespace sm = setup_msg;
    // Opening the setup and clearing the board first leaves only the three pieces placed below.
    r.click(msg::OpenSetup{});
    r.click(msg::SetupPage{sm::ClearBoard{}});
    const auto place = [&](chess::PieceType kind, chess::Color color, const char* square) {
        // The palette takes the color as a byte cast from chess::Color, while the piece kind stays
        // in its enum.
        r.click(msg::SetupPage{sm::PaletteSelected{kind, static_cast<std::uint8_t>(color)}});
        // The square index is rank times eight plus file, with a1 as 0: "e8" gives (8-1)*8 + 4 =
        // 60 and "h1" gives 7.
        r.click(msg::SetupPage{sm::EditorSquareClicked{(square[1] - '1') * 8 + (square[0] - 'a')}});
    };
    place(chess::PieceType::King, chess::Color::Black, "e8");
    place(chess::PieceType::Rook, chess::Color::White, "a1");
    place(chess::PieceType::King, chess::Color::White, "h1");
    // The side to move is chosen before Apply, so the applied position starts on Black's move and
    // its first move is numbered "1...".
    r.click(msg::SetupPage{sm::SideToMoveSelected{chess::Color::Black}});
    test::press(r, "✅ Apply");
}

// The move list: row by row, its number and its moves.
std::vector<Strings> move_rows(const App& app) {
    const test::Screen root = ui::with_all_rows(view(app));
    std::vector<Strings> rows;
    // Rows are looked up from move-row-1 upward, and the count stops at the first id that is not
    // drawn, so a gap in the numbering ends the list.
    for (int n = 1; ui::find_by_id(root, "move-row-" + std::to_string(n)); ++n)
        rows.push_back(test::texts_of(root, "move-row-" + std::to_string(n)));
    return rows;
}

TEST(MoveNumbersOnScreen, AGameFromBlacksMoveOpensWithOneDots) {
    test::Sandbox sandbox;
    auto r = test::start_program(sandbox);
    test::choose_mode(*r, "Classroom");
    set_up_black_to_move(*r);
    test::play_on_board(*r, "e8", "d7");
    test::play_on_board(*r, "a1", "a7");
    r->click(msg::SelectPage{Page::Notation});
    // Black's opening move stands alone on row 1 as "1...". White's reply opens row 2, and Ra7
    // gives check to the king on d7 along the seventh rank.
    EXPECT_EQ(move_rows(r->state()), (std::vector<Strings>{{"1...", "Kd7"}, {"2.", "Ra7+"}}));
    test::keep_pictures(r->state(), "black-first-move-list");

    test::choose_mode(*r, "Course");
    const test::Screen trainer = view(r->state());
    // The Course screen draws the same game as one line of text with the same numbering.
    EXPECT_TRUE(ui::has_text(trainer, "1... Kd7 2. Ra7+")) << ui::text_of(trainer);
    test::keep_pictures(r->state(), "black-first-course-line");
}

TEST(MoveNumbersOnScreen, APuzzleFromBlacksMoveOpensWithOneDots) {
    test::Sandbox sandbox;
    auto r = test::start_program(sandbox);
    Puzzle puzzle;
    puzzle.puzzle_id = "K1";
    puzzle.fen = "4k3/8/8/8/8/8/8/R6K b - - 0 1";
    // The first UCI move, e8d7, is already on the list when the puzzle opens. The player's first
    // move is therefore a1a7, and the reply d7e6 joins it on row 2.
    puzzle.moves = "e8d7 a1a7 d7e6 h1g2";
    r->send(msg::SearchFinished{std::vector<Puzzle>{puzzle}});
    r->click(msg::SelectPage{Page::Notation});
    EXPECT_EQ(move_rows(r->state()), (std::vector<Strings>{{"1...", "Kd7"}}));

    test::play_on_board(*r, "a1", "a7");
    EXPECT_EQ(move_rows(r->state()), (std::vector<Strings>{{"1...", "Kd7"}, {"2.", "Ra7+", "Ke6"}}));
    test::keep_pictures(r->state(), "black-first-puzzle-moves");
}

}  // namespace move_numbers_screen
}  // namespace velmora
