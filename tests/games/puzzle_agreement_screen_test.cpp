// The toolbar's "Puzzle N of M", the Current Puzzle page and the board name one puzzle, whatever
// happened meanwhile in the Classroom or in the number field.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "games/fresh_screens_fixture.h"
#include "puzzles/puzzles.h"
#include "support/app_fixtures.h"

namespace velmora {
namespace puzzle_agreement_screen {

using test::ScreenRunner;

// Only the id, FEN and moves are set; the rest of the Puzzle keeps its defaults.
Puzzle puzzle(const char* id, const char* fen, const char* moves) {
    Puzzle p;
    p.puzzle_id = id;
    p.fen = fen;
    p.moves = moves;
    return p;
}

// Three puzzles, so " of 3" should show whichever one is current. In each move list, the first
// move is played before the solver's turn, as the expected boards below show.
const std::vector<Puzzle> kPuzzles = {
    puzzle("P1", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e7e5 g1f3 b8c6 f1b5"),
    puzzle("P2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4 d7d5 c2c4 e7e6"),
    puzzle("P3", "4k3/8/8/8/8/8/8/R6K b - - 0 1", "e8d7 a1a7 d7e6 h1g2"),
};

// The board expected after playing the given UCI moves from the FEN.
chess::Position after(const char* fen, const std::vector<const char*>& moves) {
    return test::after_uci(moves, fen);
}

struct Shown {
    std::string number;  // the toolbar's field
    bool of_three;       // " of 3" beside it
    std::string link;    // the Current Puzzle page's
    test::Placement board;
};

// The toolbar and board are read on the current page first; the link is read only after switching
// to the Current Puzzle page.
Shown shown(ScreenRunner& r) {
    Shown s;
    const test::Screen root = view(r.state());
    s.number = test::field_value(root, "puzzle-number");
    s.of_three = ui::has_text(root, " of 3");
    s.board = test::drawn_placement(r.state());
    r.click(msg::SelectPage{Page::CurrentPuzzle});
    s.link = test::field_value(view(r.state()), "puzzle-link");
    return s;
}

TEST(PuzzleAgreementOnScreen, ToolbarPageAndBoardNameTheSamePuzzle) {
    struct Case {
        const char* name;
        std::function<void(ScreenRunner&)> meanwhile;
        const char* number;
        const char* id;
        chess::Position board;
    };
    // Playing d7d5 in puzzle 2 leaves its board after d2d4 d7d5 c2c4, the reply included, and the
    // Classroom cases expect exactly that to survive.
    const Case cases[] = {
        {"Reset in the Classroom",
         [](ScreenRunner& r) {
             test::choose_mode(r, "Classroom");
             test::press(r, "🔄 Reset");
             test::choose_mode(r, "Puzzle");
         },
         "2", "P2", after(kPuzzles[1].fen.c_str(), {"d2d4", "d7d5", "c2c4"})},
        {"a game played in the Classroom",
         [](ScreenRunner& r) {
             test::choose_mode(r, "Classroom");
             test::play_on_board(r, "e7", "e5");
             test::choose_mode(r, "Puzzle");
         },
         "2", "P2", after(kPuzzles[1].fen.c_str(), {"d2d4", "d7d5", "c2c4"})},
        {"a number that names no puzzle",
         [](ScreenRunner& r) {
             // 9 lies past the three puzzles: puzzle 2 stays, but its board goes back to the
             // position after its first move.
             test::type_into(r, "puzzle-number", "9");
             test::press(r, "Go");
         },
         "2", "P2", after(kPuzzles[1].fen.c_str(), {"d2d4"})},
        {"a number gone to",
         [](ScreenRunner& r) {
             // Going to 3 opens P3 with its first move, e8d7, already played.
             test::type_into(r, "puzzle-number", "3");
             test::press(r, "Go");
         },
         "3", "P3", after(kPuzzles[2].fen.c_str(), {"e8d7"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sandbox and program for each case, so no case sees another case's moves.
        test::Sandbox sandbox;
        auto r = test::start_program(sandbox);
        // Delivers the three puzzles as a finished search; Next then moves from the first puzzle
        // to the second.
        r->send(msg::SearchFinished{kPuzzles});
        test::press(*r, "⏭ Next");
        test::play_on_board(*r, "d7", "d5");  // the second puzzle half solved
        c.meanwhile(*r);

        const Shown s = shown(*r);
        EXPECT_EQ(s.number, c.number);
        EXPECT_TRUE(s.of_three);
        EXPECT_EQ(s.link, std::string("https://lichess.org/training/") + c.id);
        EXPECT_EQ(s.board, test::placement_of(c.board));
        // Pictures are kept for the reset case only.
        if (std::string_view(c.name) == "Reset in the Classroom")
            test::keep_pictures(r->state(), "puzzle-after-reset");
    }
}

}  // namespace puzzle_agreement_screen
}  // namespace velmora
