/*
 * Checks the reference-database panel and the game browser at three levels: plain functions
 * (opening-code guess, share parsing, file names, lower-casing), the element trees that
 * reference_db_panel and game_browser build from an App, and pictures rendered into a Qt harness
 * at every checked window size. View tests fill a few App fields, build the view and then look up
 * buttons, texts or the virtual list of game rows, comparing the messages they would send.
 * On-screen tests boot an app in a sandbox, pick a page, render it and measure painted text
 * against its widget so that nothing is clipped, wrapped or misaligned. The helpers above the
 * tests are shared by both kinds.
 */
#include "games/db_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/update.h"
#include "games/screen_fixture.h"
#include "openings/explorer_client.h"
#include "ui/ui.h"

namespace velmora {
namespace {

using Element = ui::Element<Message>;

// Builds a minimal PgnGame from four header values and a move list that defaults to the single
// move e4.
PgnGame game(std::string white, std::string black, std::string result, std::string date,
             std::vector<std::string> moves = {"e4"}) {
    PgnGame g;
    g.white = std::move(white);
    g.black = std::move(black);
    g.result = std::move(result);
    g.date = std::move(date);
    g.moves = std::move(moves);
    // One zero hash per move keeps position_hashes as long as moves, so two moves give {0, 0}.
    g.position_hashes.assign(g.moves.size(), 0);
    return g;
}

// Gives the current UTC year as decimal text, which the explorer toggle's label ends with.
std::string this_year() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm_year counts years since 1900, so 1900 is added back before formatting.
    return std::to_string(utc.tm_year + 1900);
}

// The message the first button reading `label` sends.
std::optional<Message> press(const Element& view, std::string_view label) {
    const auto* b = ui::find_button(view, label);
    // A missing button records a failure but lets the test go on; returning nullopt then makes the
    // caller's message comparison fail rather than dereference null.
    EXPECT_NE(b, nullptr) << label;
    return b ? b->on_press : std::nullopt;
}

// The browser's list of games; its rows are built on demand.
const ui::widget::VirtualList<Message>* game_rows(const Element& view) {
    // Takes the first VirtualList in the tree and gives nullptr when the view has none.
    const auto lists = ui::find_widgets<ui::widget::VirtualList<Message>>(view);
    return lists.empty() ? nullptr : lists.front();
}

// The numbers of the browser's rows, as shown in the "#" column.
std::vector<std::string> row_numbers(const Element& view) {
    std::vector<std::string> out;
    const auto* list = game_rows(view);
    if (!list) return out;
    // props.count is the number of rows after filtering; each row is built with row_at and its
    // first text is the "#" cell.
    for (std::size_t k = 0; k < list->props.count; ++k) out.push_back(ui::texts(list->row_at(k)).front());
    return out;
}

// Each case pairs a move list with the expected code: an empty list gives A00, a second move that
// is not recognised falls back to the first move's code (e4 Nc6 gives B00), a third move is
// ignored, and "c5 " with a trailing space is not taken as c5.
TEST(GuessEco, FromTheFirstTwoMoves) {
    struct Case {
        std::vector<std::string> moves;
        const char* eco;
    };
    const Case cases[] = {
        {{}, "A00"},
        {{"e4"}, "B00"},
        {{"e4", "c5"}, "B20"},
        {{"e4", "e5", "Nf3"}, "C20"},
        {{"e4", "Nc6"}, "B00"},
        {{"d4", "d5"}, "D00"},
        {{"d4", "Nf6"}, "A45"},
        {{"d4", "g6"}, "D00"},
        {{"c4", "Nf6"}, "A15"},
        {{"c4", "g6"}, "A10"},
        {{"Nf3", "d5"}, "A06"},
        {{"Nf3"}, "A04"},
        {{"f4", "d5"}, "A02"},
        {{"b3", "e5"}, "A01"},
        {{"g3"}, "A00"},
        {{"e4", "c5 "}, "B00"},
    };
    // PrintToString names the move list of a failing case.
    for (const auto& c : cases) EXPECT_EQ(guess_eco(c.moves), c.eco) << testing::PrintToString(c.moves);
}

// The cases fix how a share is read: the number after the letter, with an extra colon skipped
// ("W::12%" gives 12), a non-number or an absent letter reading as 0, and a missing percent sign
// still giving the number.
TEST(ReferenceDbPage, SharesReadBackFromTheSummary) {
    struct Case {
        const char* summary;
        float w, d, l;
    };
    const Case cases[] = {
        {"W:67% D:33% L:0%", 67, 33, 0},
        {"W:100% D:0% L:0%", 100, 0, 0},
        {"W::12% D:5.5% L:x%", 12, 5.5f, 0},
        {"no letters here", 0, 0, 0},
        {"W:12", 12, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        // Exact float comparison is sound here because 5.5 and the whole numbers are exactly
        // representable.
        EXPECT_EQ(summary_share(c.summary, 'W'), c.w);
        EXPECT_EQ(summary_share(c.summary, 'D'), c.d);
        EXPECT_EQ(summary_share(c.summary, 'L'), c.l);
    }
}

// With the explorer on and the starting position, no book-marked opening line appears and both
// empty-state lines are shown; the toggle's label carries the globe and this year. With the
// explorer off, the opening label gets the book prefix.
TEST(ReferenceDbPage, EmptyStateAndHeader) {
    App app;
    app.opening_label = "Starting Position";
    app.explorer_on = true;
    Element view = reference_db_panel(app);
    // Looks for the book emoji anywhere in the view's text, not only in a header.
    EXPECT_FALSE(ui::text_of(view).find("📖") != std::string::npos);
    EXPECT_TRUE(ui::has_text(view, "No evaluations loaded in active context."));
    EXPECT_TRUE(ui::has_text(view, "No matches tracked in active memory buffers."));
    EXPECT_EQ(press(view, "🌐 Mega Database " + this_year()), Message(msg::ToggleExplorer{}));

    app.explorer_on = false;
    app.opening_label = "Opening: Sicilian | Variation: Najdorf";
    view = reference_db_panel(app);
    EXPECT_TRUE(ui::has_text(view, "📖 Opening: Sicilian | Variation: Najdorf"));
    EXPECT_NE(ui::find_button(view, "Mega Database " + this_year()), nullptr);
}

// Move rows send PlayMoveText with their move, and game entries send OpenGame with the entry's
// number and flag copied unchanged, as 7/false and 2/true show.
TEST(ReferenceDbPage, RowsBarsAndGames) {
    App app;
    app.explorer_rows = {{"e4", 12, "W:100% D:0% L:0%"}, {"d4", 3, "W:33% D:33% L:33%"}};
    app.explorer_game_list = {{"A vs B (1-0) [2020]", 7, false}, {"Carlsen vs So (1-0) [2019]", 2, true}};
    const Element view = reference_db_panel(app);
    EXPECT_EQ(press(view, "e4"), Message(msg::PlayMoveText{"e4"}));
    EXPECT_TRUE(ui::has_text(view, "12"));
    EXPECT_EQ(press(view, "A vs B (1-0) [2020]"), Message(msg::OpenGame{7, false}));
    EXPECT_EQ(press(view, "Carlsen vs So (1-0) [2019]"), Message(msg::OpenGame{2, true}));

    // The first row's bar: 240, 22 and 32 pixels.
    std::vector<float> widths;
    for (const char* label : {"W:100%", "D:0%", "L:0%"}) {
        const auto* seg = ui::find_element(
            view, [&](const Element& e) { return e.get<ui::node::Container>() && ui::text_of(e) == label; });
        ASSERT_NE(seg, nullptr) << label;
        const auto& width = seg->get<ui::node::Container>()->props.width;
        widths.push_back(width.value);
    }
    // Shares of 0% still get segments of their own, here 22 and 32 pixels wide beside the 240 of
    // the full share.
    EXPECT_EQ(widths, (std::vector<float>{240, 22, 32}));
}

// An empty collection shows its own empty line for any search, never the no-match line, and the
// card reports zero games and no file.
TEST(GameBrowser, EmptyCollectionWhateverTheSearch) {
    App app;
    for (const char* search : {"", "carlsen"}) {
        app.game_search_text = search;
        const Element view = game_browser(app);
        EXPECT_TRUE(ui::has_text(view, "No entries loaded in local schema.")) << search;
        EXPECT_FALSE(ui::has_text(view, "No matching games found."));
        EXPECT_TRUE(ui::has_text(view, "📊 Loaded Games: 0"));
        EXPECT_TRUE(ui::has_text(view, "📂 File Name: No file loaded"));
    }
}

// The search matches case-insensitively within the shown fields: "2019" finds a date and a White
// name, "1-0" finds results. The guessed code in the row's last cell is not searched, so "D00"
// finds nothing, nor does page text such as "Game Browser".
TEST(GameBrowser, SearchesFourFieldsAndKeepsListNumbers) {
    App app;
    app.loaded_games = {
        game("Carlsen, Magnus", "So, Wesley", "1-0", "2019"),
        game("Ding, Liren", "Giri, Anish", "0-1", "2021"),
        game("Player2019", "Nakamura", "1/2-1/2", "2020"),
        game("Caruana", "Firouzja", "1-0", "2022", {"d4", "d5"}),
    };
    struct Case {
        const char* search;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"", {"1.", "2.", "3.", "4."}},
        {"2019", {"1.", "3."}},
        {"1-0", {"1.", "4."}},
        {"CARLSEN", {"1."}},
        {"giri", {"2."}},
        {"D00", {}},
        {"Game Browser", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        app.game_search_text = c.search;
        const Element view = game_browser(app);
        EXPECT_EQ(row_numbers(view), c.numbers);
        // The no-match line appears exactly when a search leaves no rows.
        EXPECT_EQ(ui::has_text(view, "No matching games found."), c.numbers.empty());
    }
    app.game_search_text = "firouzja";
    const Element view = game_browser(app);
    ASSERT_NE(game_rows(view), nullptr);
    const Element only = game_rows(view)->row_at(0);
    // Cells run number, date, White, result, Black, code; D00 is the code guess_eco gives for d4
    // d5.
    EXPECT_EQ(ui::texts(only), (std::vector<std::string>{"4.", "2022", "Caruana", "1-0", "Firouzja", "D00"}));
    // The label is one-based ("4.") while OpenGame carries the zero-based index 3 into
    // loaded_games.
    EXPECT_EQ(press(only, "4."), Message(msg::OpenGame{3, false}));
    EXPECT_EQ(press(view, "📁 Open File"), Message(msg::OpenPgnFile{}));
    EXPECT_EQ(press(view, "📋 Paste & Analyze"), Message(msg::LoadPgnPath{}));
    const auto* search = ui::find_text_input(view, "🔍 Search by Player, Event, Result, or Eco...");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(*search->props.value, "firouzja");
    // input() gives the message typing would send; the search text itself changes only when update
    // handles it.
    EXPECT_EQ(search->input("x"), Message(msg::GameSearchChanged{"x"}));
}

// database_file_name gives the last path component; a trailing slash yields the folder's name,
// while the root, "a/.." and an empty path yield an empty string.
TEST(GameBrowser, CardNamesTheDatabaseFile) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {{"/home/u/games/twic.pgn", "twic.pgn"},
                          {"twic.pgn", "twic.pgn"},
                          {"/home/u/games/", "games"},
                          {"/", ""},
                          {"a/..", ""},
                          {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(database_file_name(c.path), c.name) << c.path;

    App app;
    app.settings.pgn_database_path = "/data/masters.pgn";  // in force; the settings page may differ
    app.loaded_games = {game("A", "B", "*", "????")};
    const Element view = game_browser(app);
    EXPECT_TRUE(ui::has_text(view, "📂 File Name: masters.pgn"));
    EXPECT_TRUE(ui::has_text(view, "📊 Loaded Games: 1"));
}

// With 3000 games the list still reports every row, and row 1499 is built on demand, shows "1500."
// and sends index 1499.
TEST(GameBrowser, RowOf3000GamesSendsItsListPosition) {
    App app;
    for (int i = 0; i < 3000; ++i)
        app.loaded_games.edit().push_back(game(fmt::format("W{}", i), "B", "*", "2020"));
    const Element view = game_browser(app);
    const auto* list = game_rows(view);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->props.count, 3000u);
    EXPECT_EQ(press(list->row_at(1499), "1500."), Message(msg::OpenGame{1499, false}));
}

// Letters outside ASCII are lowered across Latin, Greek and Cyrillic, while the title-case digraph
// is left as it is.
TEST(GameBrowser, LowerCaseBeyondAscii) {
    EXPECT_EQ(lower_text("ÉCOLE Ñandú ŁÓDŹ ŸES ΣΩ ДЖЁ ǅ"), "école ñandú łódź ÿes σω джё ǅ");
    EXPECT_EQ(lower_text("MÜLLER"), "müller");
    // A byte that is not UTF-8 stays as it is, and takes nothing after it along.
    const std::string bad = std::string("\xC3") + "A" + "\xC0\x80" + "B" + "\xE2\x82";
    // Each invalid byte sequence is kept byte for byte, and the ASCII letters after it are still
    // lowered.
    EXPECT_EQ(lower_text(bad), std::string("\xC3") + "a" + "\xC0\x80" + "b" + "\xE2\x82");
}

// The shown texts of the widget with `id`, left to right.
std::vector<const ui::qt::TextView*> row_texts(const ui::test::Harness<Message>& h, const std::string& id) {
    const QWidget* row = h.find(id);
    EXPECT_NE(row, nullptr) << id;
    if (!row) return {};
    auto texts = test::shown_texts(row);
    std::sort(texts.begin(), texts.end(), [](const auto* a, const auto* b) {
        return test::window_rect(a).x() < test::window_rect(b).x();
    });
    return texts;
}

// Rows with long names keep each text on one line inside its cell, in the same columns as rows with
// short ones, and a four-digit number stands apart from the date.
TEST(GameBrowserOnScreen, NamesOnOneLineInLinedUpColumns) {
    // Each size boots its own app; 1600 filler games share one date, and entries 0, 7 and 1582 are
    // replaced so the search keeps exactly those three rows, with long and short names.
    test::Sandbox sandbox;
    for (const test::WindowSize size : test::kCheckedSizes) {
        SCOPED_TRACE(test::size_name(size));
        App app = test::booted_app(sandbox, size);
        app.page = Page::Explorer;
        for (int i = 0; i < 1600; ++i)
            app.loaded_games.edit().push_back(game(fmt::format("W{}", i), "B", "1-0", "2016.03.04"));
        app.loaded_games.edit()[0] =
            game("kingscrusher-youtub3 (1884)", "Hikaru Nakamura (2736)", "1-0", "2016.03.04");
        app.loaded_games.edit()[7] = game("kingscrusher", "So", "1-0", "2016.03.04");
        app.loaded_games.edit()[1582] =
            game("Magnus Carlsen (2882)", "kingscrusher-youtub3 (1884)", "1-0", "2016.03.04");
        app.game_search_text = "kingscrusher";
        ui::test::Harness<Message> h(size.width, size.height);
        test::render_screen(h, app, "game-browser-" + test::size_name(size));

        // The card above the list keeps its lines whole; a low window scrolls the page instead.
        int card_lines = 0;
        for (const auto* t : test::shown_texts(h.window())) {
            // Only the two card lines are measured; other shown texts are skipped.
            if (t->text() != "📋 Event: Game Browser Library" && t->text() != "📊 Loaded Games: 1600") continue;
            ++card_lines;
            // Half a pixel of tolerance absorbs rounding between widget height and painted size.
            EXPECT_GE(t->height() + 0.5, t->painted_size().height()) << t->text().toStdString();
        }
        EXPECT_EQ(card_lines, 2);
        std::vector<std::vector<int>> columns;
        for (const char* id : {"game-0", "game-7", "game-1582"}) {
            SCOPED_TRACE(id);
            const auto texts = row_texts(h, id);
            // Six cells per row: number, date, White, result, Black and code.
            ASSERT_EQ(texts.size(), 6u);
            std::vector<int> lefts;
            for (const auto* t : texts) {
                const QSizeF painted = t->painted_size();
                EXPECT_LE(painted.height(), t->height() + 0.5) << t->text().toStdString();
                EXPECT_LE(painted.width(), t->width() + 0.5) << t->text().toStdString();
                // Painted height under two lines of size-12 text means the name did not wrap.
                EXPECT_LT(painted.height(), 2 * 12.0) << t->text().toStdString();  // one line of size 12
                lefts.push_back(test::window_rect(t).x());
            }
            // The cells right of the White name start where the other rows' do.
            columns.push_back({lefts.begin() + 3, lefts.end()});
            const qreal number_end = test::window_rect(texts[0]).x() + texts[0]->painted_size().width();
            // The last row shows "1583.", a four-digit number, whose painted end must sit at least
            // 6 pixels left of the date.
            EXPECT_GE(test::window_rect(texts[1]).x() - number_end, 6) << texts[0]->text().toStdString();
        }
        EXPECT_EQ(columns[0], columns[1]);
        EXPECT_EQ(columns[0], columns[2]);
    }
}

// What "📁 Open File" tells (a file without games, a collection cut at its limit) stands whole in view
// right under the buttons, at both window sizes.
TEST(GameBrowserOnScreen, OpenFileTellsWhatTheFileGave) {
    test::Sandbox sandbox;
    std::string collection;
    // Writes 4798 games, each with its own tags and one short move list, and a JSON file whose
    // games array is empty.
    for (int i = 1; i <= 4798; ++i)
        collection +=
            fmt::format("[Event \"Game {}\"]\n[White \"W{}\"]\n[Black \"B\"]\n\n1. e4 e5 *\n\n", i, i);
    const auto l2016 = sandbox.path() / "l2016.pgn";
    const auto month = sandbox.path() / "month.json";
    std::ofstream(l2016) << collection;
    std::ofstream(month) << R"({"games": []})";
    struct Case {
        std::filesystem::path file;
        const char* status;
        std::size_t games;
    };
    const Case cases[] = {
        {l2016, "Loaded 3,000 of the 4,798 games in l2016.pgn.", 3000},
        {month, "No games in month.json.", 3000},  // the collection opened before stays
    };
    for (const test::WindowSize size : test::kCheckedSizes) {
        SCOPED_TRACE(test::size_name(size));
        App app = test::booted_app(sandbox, size);
        app.page = Page::Explorer;
        app.explorer_on = false;
        ui::test::Harness<Message> h(size.width, size.height);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.status);
            // Choosing a file gives a Job task; its work runs here synchronously and its result
            // goes back through update, as the event loop would do.
            Task task = update(app, msg::PgnFileChosen{c.file.string()});
            auto* job = std::get_if<Task::Job>(&task.kind());
            ASSERT_NE(job, nullptr);
            update(app, job->work({}));
            EXPECT_EQ(app.loaded_games.size(), c.games);
            test::render_screen(
                h, app, fmt::format("open-file-{}-{}", c.file.stem().string(), test::size_name(size)));
            const ui::qt::TextView* status = nullptr;
            for (const auto* t : test::shown_texts(h.window()))
                if (t->text() == QString::fromUtf8(c.status)) status = t;
            ASSERT_NE(status, nullptr);
            // The whole status rectangle must lie in the visible area, not scrolled off or cut by
            // the window.
            EXPECT_TRUE(test::visible_area(status).contains(test::window_rect(status)));
            EXPECT_LE(status->painted_size().width(), status->width() + 0.5);
            EXPECT_LE(status->painted_size().height(), status->height() + 0.5);
        }
    }
}

// A win-draw-loss label wider than its segment is not drawn, neither inside nor below the bar;
// its segment's tooltip gives it. Labels that fit are drawn whole.
TEST(ReferenceDbOnScreen, ALabelTooWideForItsSegmentIsLeftOut) {
    // With shares 48/4/48, the 4% segment is too narrow for its label, which paints nothing; every
    // segment's parent carries the label as its tooltip.
    test::Sandbox sandbox;
    for (const test::WindowSize size : test::kCheckedSizes) {
        SCOPED_TRACE(test::size_name(size));
        App app = test::booted_app(sandbox, size);
        app.page = Page::ReferenceDb;
        app.explorer_rows = {{"e4", 1000, "W:48% D:4% L:48%"}, {"d4", 500, "W:33% D:34% L:33%"}};
        ui::test::Harness<Message> h(size.width, size.height);
        test::render_screen(h, app, "reference-db-" + test::size_name(size));

        struct Case {
            const char* label;
            bool drawn;
        };
        for (const Case c : {Case{"W:48%", true}, Case{"D:4%", false}, Case{"L:48%", true},
                             Case{"W:33%", true}, Case{"D:34%", true}}) {
            SCOPED_TRACE(c.label);
            const ui::qt::TextView* label = nullptr;
            for (const auto* t : test::shown_texts(h.window()))
                if (t->text() == c.label) label = t;
            ASSERT_NE(label, nullptr);
            const QSizeF painted = label->painted_size();
            if (c.drawn) {
                // One pixel below the size hint is allowed; anything less would mean the label was
                // elided.
                EXPECT_GE(painted.width(), label->sizeHint().width() - 1);  // whole, not shortened
            } else {
                EXPECT_EQ(painted.width(), 0);
            }
            EXPECT_LE(painted.width(), label->width() + 0.5);
            EXPECT_LE(painted.height(), label->height() + 0.5);
            // The label's segment lies inside the bar's row, not below it.
            const QWidget* segment = label->parentWidget();
            // The segment's parent is the tooltip holder and its grandparent the bar's row, so the
            // segment is checked against that row's rectangle.
            const QWidget* bar = segment->parentWidget()->parentWidget();
            EXPECT_TRUE(QRect(QPoint(0, 0), bar->size())
                            .contains(QRect(segment->mapTo(bar, QPoint(0, 0)), segment->size())));
            const QWidget* tip = segment->parentWidget();
            EXPECT_EQ(tip->toolTip(), c.label);
        }
    }
}

// What the masters explorer did for the board's position, in one line above the rows: a failed
// request (the local rows standing in), or the request still out. Drawn whole at every size.
TEST(ReferenceDbOnScreen, TheExplorersFailureAndItsWaitAreTold) {
    test::Sandbox sandbox;
    for (const test::WindowSize size : test::kCheckedSizes) {
        SCOPED_TRACE(test::size_name(size));
        App app = test::booted_app(sandbox, size);
        app.page = Page::ReferenceDb;
        app.mode = BoardMode::Analysis;
        app.explorer_rows = {{"e4", 12, "W:50% D:25% L:25%"}, {"d4", 3, "W:33% D:34% L:33%"}};
        struct Case {
            const char* picture;
            const char* line;
        };
        for (const Case c : {Case{"explorer-limited", "Masters explorer: HTTP 429, trying again at 14:02"},
                             Case{"explorer-asking", "⏳ Asking the masters explorer..."}}) {
            SCOPED_TRACE(c.picture);
            // Requests are reset per case, so only one of failure or wanted is set when rendering.
            app.explorer_requests = {};
            if (c.picture == std::string("explorer-limited")) {
                app.explorer_requests.failure = c.line;
            } else {
                // Marking the current board's position as wanted puts the request in flight, which
                // shows the waiting line.
                app.explorer_requests.wanted = explorer_fen(app.game.board);
            }
            ui::test::Harness<Message> h(size.width, size.height);
            test::render_screen(h, app, fmt::format("reference-db-{}-{}", c.picture, test::size_name(size)));
            const ui::qt::TextView* shown = nullptr;
            for (const auto* t : test::shown_texts(h.window()))
                if (t->text().toStdString() == c.line) shown = t;
            ASSERT_NE(shown, nullptr);
            const QSizeF painted = shown->painted_size();
            EXPECT_GE(painted.width(), shown->sizeHint().width() - 1) << "whole, not shortened";
            // Under two lines of 13-pixel text means the line stayed on one line.
            EXPECT_LT(painted.height(), 2 * 13.0) << "one line";
            EXPECT_TRUE(test::visible_area(shown).contains(test::window_rect(shown)));
        }
    }
}

}  // namespace
}  // namespace velmora
