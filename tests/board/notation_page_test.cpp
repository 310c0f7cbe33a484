/*
 * Builds the notation page from an App and checks what it draws: each move entry's colour, tint
 * and GoToPly message, review labels and side lines on their rows, the analysis report, the
 * opening line, the PGN paste box and promotions. Each test first shapes the app state through the
 * fixture. It then renders with view or notation_page, using ui::with_all_rows so that every move
 * row is built, and finds widgets by id or text. Move entries carry the ids ply-N and rows carry
 * move-row-N. The report's per-side counts come from count_report, which one test calls directly
 * without rendering anything.
 */
#include "board/notation_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/update.h"
#include "app/view.h"
#include "board/history.h"
#include "chess/san.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "text/text.h"
#include "ui/query.h"

namespace velmora {
namespace {

using Button = ui::widget::Button<Message>;
using Labels = std::map<std::size_t, std::string>;

// Starts every test on the notation page in Analysis mode with an empty move list; the engine path
// points at a script with an empty body written into the sandbox.
class NotationPage : public ::testing::Test {
  protected:
    NotationPage() {
        app.mode = BoardMode::Analysis;
        app.page = Page::Notation;
        app.settings.engine_path = test::write_script(sandbox.path() / "engine", "");
        app.puzzle_db_exists = true;  // the main layout, not the puzzle-database dialog
    }

    // Parses each SAN against the current board and plays it with push_move, stopping the test at
    // the first move that does not parse. It appends one 0.0 eval per move so that the evals grow
    // in step with the moves.
    void play(std::initializer_list<const char*> sans) {
        for (const char* san : sans) {
            const auto move = chess::parse_san(app.game.board, san);
            ASSERT_TRUE(move) << san;
            push_move(app, *move);
            app.game.evals.edit().push_back(0.0f);
        }
    }

    // Finds move entry j by its id ply-j and returns nullptr when no element has that id or when
    // the element is not a button.
    const Button* ply_button(const ui::Element<Message>& root, std::size_t j) {
        const auto* e = ui::find_by_id(root, "ply-" + std::to_string(j));
        return e ? e->get<Button>() : nullptr;
    }

    // Declared before app so that the script it holds exists for the app's whole life, since
    // members are destroyed in reverse order.
    test::Sandbox sandbox;
    App app;
};

// Five moves stay in the list after two takebacks, so entries 0 to 4 exist while the board stands
// after 2. Nf3.
TEST_F(NotationPage, FiveEntriesWithTwoTakenBack) {
    play({"e4", "e5", "Nf3", "Nc6", "Bb5"});
    on_takeback(app);
    on_takeback(app);
    app.game.review_labels = {{0, "📖 Book"}, {3, "Blunder"}};
    app.game.side_lines = {{4, "3. Bc4"}};
    const auto root = ui::with_all_rows(view(app));

    struct Case {
        std::size_t entry;
        ui::Color color;
        bool tinted;
    };
    // Entries 0 and 1 are drawn in black. Entry 2, the move the board stands on, is green with a
    // light green background. The taken-back entries 3 and 4 are drawn in two different greys.
    const Case cases[] = {
        {0, ui::rgb(0, 0, 0), false},          {1, ui::rgb(0, 0, 0), false},
        {2, ui::rgb8(129, 182, 76), true},     {3, ui::rgb(0.5f, 0.5f, 0.5f), false},
        {4, ui::rgb(0.6f, 0.6f, 0.6f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const Button* b = ply_button(root, c.entry);
        ASSERT_NE(b, nullptr);
        const ui::ButtonStyle style = b->style(ui::Theme::light(), ui::Status::Active);
        EXPECT_EQ(style.text_color, c.color);
        EXPECT_EQ(style.background.has_value(), c.tinted);
        if (c.tinted) {
            EXPECT_EQ(*style.background, ui::rgba(0.5f, 0.7f, 0.3f, 0.15f));
        }
        // Entry j asks for ply j + 1, the position after that move: entry 3 (Nc6) sends
        // GoToPly{4}.
        EXPECT_EQ(b->on_press, Message(msg::GoToPly{c.entry + 1}));
    }
    // Only five moves were played, so entry 5 is never built.
    EXPECT_EQ(ply_button(root, 5), nullptr);
    // Row 3 holds the move number, White's Bb5 (entry 4) and the side line keyed to entry 4.
    // Nothing follows Bb5, so the row has three children.
    const auto* third = ui::find_by_id(root, "move-row-3");
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->children().size(), 3u);
    EXPECT_TRUE(ui::has_text(*third, "3."));
    EXPECT_EQ(ui::texts(*third), (std::vector<std::string>{"3.", "Bb5", "↳ 3. Bc4"}));
    EXPECT_TRUE(ui::has_text(root, "📖 Book"));
    // The Blunder label sits on entry 3 and is drawn in red.
    EXPECT_EQ(ui::find_text(root, "Blunder")->props.color, ui::rgb(0.8f, 0.1f, 0.1f));

    // Pressing entry 3 plays up to it.
    update(app, *ply_button(root, 3)->on_press);
    // GoToPly{4} leaves four moves, e4 e5 Nf3 Nc6, and the board after them.
    EXPECT_EQ(app.game.san_moves.size(), 4u);
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5", "Nf3", "Nc6"}));
}

// A label or side line shows on its move's row as one line: line breaks become spaces, and a long
// text (a whole commentary in one comment) is cut at a character and ends in "…", so that its row
// costs what a short one does. The row elides what still does not fit.
TEST_F(NotationPage, LabelsShowOnOneLineALongOneCutShort) {
    // prose repeats a two-line sentence until it reaches a megabyte. accented is an x followed by
    // two-byte é characters until it reaches 1000 bytes, so a cut by byte count could land inside
    // a character.
    std::string prose, accented = "x";
    while (prose.size() < 1'000'000) prose += "A long note on the opening.\nIt goes on; ";
    while (accented.size() < 1'000) accented += "é";
    struct Case {
        const char* name;
        std::string label;
        std::string shown_start;  // what the row's text begins with
        bool cut;
    };
    // In the lines case, \r and \n each become one space, which gives the two spaces in the
    // expected text.
    const Case cases[] = {
        {"short", "Good Move", "Good Move", false},
        {"lines", "Both centre pawns.\r\nA sharp game.", "Both centre pawns.  A sharp game.", false},
        {"a megabyte of lines", prose, "A long note on the opening. It goes on; A long note", true},
        {"two-byte characters", accented, "xéé", true},
    };
    play({"e4", "e5"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label and the side line of entry 1 get the same text, so both shown texts are
        // checked against the same expectation.
        app.game.review_labels = {{1, c.label}};
        app.game.side_lines = {{1, c.label}};
        const auto root = ui::with_all_rows(view(app));
        const auto* black = ui::find_by_id(root, "ply-1");
        ASSERT_NE(black, nullptr);
        const auto texts = ui::texts(*black);
        // Entry 1's element holds the move, its label and its side line, in that order.
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "e5");
        // The side line is drawn after a ↳ prefix, which is stripped before comparing.
        for (const std::string& shown : {texts[1], texts[2].substr(std::string("↳ ").size())}) {
            EXPECT_TRUE(shown.starts_with(c.shown_start)) << shown.substr(0, 80);
            EXPECT_EQ(shown.find_first_of("\r\n"), std::string::npos);
            // A cut that fell between the two bytes of an é would leave invalid UTF-8, so the
            // accented case proves the cut falls on a character boundary.
            EXPECT_TRUE(text::is_utf8(shown));
            EXPECT_EQ(shown.ends_with("…"), c.cut);
            if (c.cut) {
                // Both long inputs end up under 300 bytes once cut, whether the input was 1000
                // bytes or a megabyte.
                EXPECT_LT(shown.size(), 300u);
            }
        }
        // Every text except the move itself is set to elide whatever its row still cannot fit.
        for (const auto* t : ui::find_widgets<ui::node::Text>(*black)) {
            if (t->props.content != "e5") {
                EXPECT_EQ(t->props.overflow, ui::Overflow::Elide);
            }
        }
    }
}

// count_report assigns plies to sides by which colour moved first. With White first, even plies
// are White's and odd plies are Black's.
TEST_F(NotationPage, ReportCountsEachLabelOnceForItsSide) {
    struct Case {
        const char* name;
        Labels labels;
        ReportSide white;
        ReportSide black;
    };
    // From the cases, the fields read in order as: labelled, Best Move, Excellent, good,
    // Inaccuracy, Mistake, Blunder, then accuracy. In the ten-move case, White's labels on plies 0
    // to 18 give 10 labelled, 7 Best Move, 1 Excellent, 1 Inaccuracy and 1 Blunder. Black's lone
    // Mistake on ply 1 gives 1 labelled and 1 mistake. In "the words", each side has three
    // labelled plies, but fewer class counts.
    const Case cases[] = {
        {"empty game", {}, {}, {}},
        {"the words",
         {{0, "Good Move"}, {1, "Best Move"}, {2, "Brilliant"}, {3, "Great"}, {4, "Miss"}, {5, "📖 Book"}},
         {3, 1, 0, 1, 0, 0, 0, 100.0f},
         {3, 2, 1, 0, 0, 0, 0, 100.0f}},
        {"one blunder and one inaccuracy in ten",
         {{0, "Blunder"},
          {2, "Inaccuracy"},
          {4, "Best Move"},
          {6, "Best Move"},
          {8, "Best Move"},
          {10, "Best Move"},
          {12, "Best Move"},
          {14, "Best Move"},
          {16, "Best Move"},
          {18, "Excellent"},
          {1, "Mistake"}},
         {10, 7, 1, 0, 1, 0, 1, 95.2f},
         {1, 0, 0, 0, 0, 1, 0, 80.0f}},
        {"a lone blunder", {{1, "Blunder"}}, {}, {1, 0, 0, 0, 0, 0, 1, 60.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case here is counted with White moving first.
        const NotationReport r = count_report(c.labels, chess::Color::White);
        EXPECT_EQ(r.white, c.white);
        EXPECT_EQ(r.black, c.black);
    }
    // A game that starts with Black: ply 0 is Black's.
    const NotationReport black_first = count_report({{0, "Blunder"}}, chess::Color::Black);
    EXPECT_EQ(black_first.black.blunders, 1u);
    EXPECT_EQ(black_first.white.labelled, 0u);
}

// With no moves played and no review running, Analysis draws the report for both sides at 100%
// accuracy with no blunders, and draws no move rows.
TEST_F(NotationPage, TheReportShowsInAnalysisWhileNoReviewRuns) {
    app.game.game_result = "1-0";
    const std::string title = "📊 Pro Game Analysis Report (1-0)";
    auto root = ui::with_all_rows(view(app));
    EXPECT_TRUE(ui::has_text(root, title));
    EXPECT_TRUE(ui::has_text(root, "▲ Hide Details"));
    const auto all = ui::texts(root);
    EXPECT_EQ(std::count(all.begin(), all.end(), std::string("Accuracy: 100.0%")), 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), std::string("Blunders: 0")), 2);
    EXPECT_FALSE(ui::find_by_id(root, "move-row-1"));
    EXPECT_TRUE(ui::find_text_input(root, "📝 Paste PGN text here to analyze..."));

    const auto* header = ui::find_by_id(root, "report-header");
    ASSERT_NE(header, nullptr);
    // Pressing the header folds the report: the title line turns to View Report and the per-side
    // details, including the word White, disappear.
    update(app, *header->get<Button>()->on_press);
    root = view(app);
    EXPECT_TRUE(ui::has_text(root, "▼ View Report"));
    EXPECT_FALSE(ui::has_text(root, "White"));

    // The report stays hidden in VsEngine mode, and also in Analysis while a review is running.
    for (auto [mode, reviewing] :
         {std::pair{BoardMode::VsEngine, false}, std::pair{BoardMode::Analysis, true}}) {
        app.mode = mode;
        app.reviewing = reviewing;
        EXPECT_FALSE(ui::has_text(view(app), title));
    }
}

// The opening name is drawn in blue unless it is the Starting Position placeholder. The paste box
// and each of its three buttons send their own message.
TEST_F(NotationPage, OpeningLineAndPasteBox) {
    app.opening_label = "Starting Position";
    EXPECT_FALSE(ui::has_text(view(app), "Starting Position"));
    app.opening_label = "Ruy Lopez";
    const auto root = view(app);
    const auto* label = ui::find_text(root, "Ruy Lopez");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->props.color, ui::rgb(0.1f, 0.5f, 0.8f));

    const auto* box = ui::find_text_input(root, "📝 Paste PGN text here to analyze...");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->input("1. e4"), Message(msg::PgnTextChanged{"1. e4"}));
    EXPECT_EQ(ui::find_button(root, "🚀 Analyze")->on_press, Message(msg::LoadPgnText{}));
    EXPECT_EQ(ui::find_button(root, "📥 Save")->on_press, Message(msg::SaveGamePgn{}));
    EXPECT_EQ(ui::find_button(root, "➕ Update")->on_press, Message(msg::AppendGamePgn{}));
}

// A promotion keeps its piece and its check mark in the move list, however it was played.
TEST_F(NotationPage, APromotionIsDrawnWithItsPieceAndCheck) {
    struct Case {
        const char* name;
        BoardMode mode;
        void (*play)(App&);
    };
    // White's pawn on e7 (square 52) promotes on e8 (square 60) to a knight, which checks the
    // black king on f6. Every path must therefore record e8=N+.
    const Case cases[] = {
        {"clicked on the board", BoardMode::Analysis,
         [](App& a) {
             a.search_tab.promotion_piece = 1;  // knight
             update(a, msg::SquareClicked{52});
             update(a, msg::SquareClicked{60});
         }},
        {"played from its text", BoardMode::Analysis, [](App& a) { update(a, msg::PlayMoveText{"e8=N+"}); }},
        {"a reference game's move", BoardMode::PlayAlongPgn,
         [](App& a) {
             a.search_tab.promotion_piece = 1;
             // The reference-game case makes the same two clicks with an explorer arrow set on
             // that move.
             a.explorer_arrows = {{52, 60}};
             update(a, msg::SquareClicked{52});
             update(a, msg::SquareClicked{60});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.mode = c.mode;
        app.page = Page::Notation;
        app.explorer_on = false;
        app.game.board = test::position("8/4P3/5k2/8/8/8/8/4K3 w - - 0 1");
        // Makes the set-up board the start of a new game, so each case begins with no moves.
        start_new_game(app, app.game.board);
        c.play(app);
        ASSERT_EQ(app.game.san_moves.size(), 1u);
        EXPECT_EQ(app.game.english_moves, std::vector<std::string>{"e8=N+"});
        // Renders notation_page on its own rather than the whole view.
        const auto page = ui::with_all_rows(notation_page(app));
        const auto* first = ui::find_by_id(page, "ply-0");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ui::texts(*first), std::vector<std::string>{"e8=N+"});
    }
}

}  // namespace
}  // namespace velmora
