/*
 * Tests the puzzle pages through the element tree that view(app) returns, with no Qt widgets
 * involved. A test boots an App, finds widgets in the tree by text, id or type, and takes the
 * message a widget would send (select, change, input, on_press). It applies that message with
 * update and reads the tree again. shown stores each new tree in the fixture's root, so pointers
 * into a tree obtained from shown stay valid only until the next shown or after. CurrentPuzzlePage
 * instead drives a HeadlessRunner with update and subscription, and reads its host clipboard and
 * the links handed to xdg-open.
 */
#include "puzzles/puzzle_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "l10n/lang.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Runner = runtime::HeadlessRunner<App, Message>;
using Slider = ui::widget::Slider<Message>;
using Button = ui::widget::Button<Message>;
using PickList = ui::widget::PickList<Message>;

// One puzzle used across the tests. Its FEN has black to move, and the first move in moves is
// played before the solver's position, which is why the shown FEN differs from this one.
Puzzle sample_puzzle() {
    Puzzle p;
    p.puzzle_id = "00008";
    p.fen = "r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24";
    p.moves = "f2g3 e6e7 b2b1 b3c1 b1c1 h6c1";
    p.rating = 1807;
    p.rd = 75;
    p.popularity = 95;
    p.nb_plays = 8585;
    p.themes = "crushing hangingPiece long middlegame";
    p.game_url = "https://lichess.org/787zsVup/black#48";
    return p;
}

class PuzzlePages : public ::testing::Test {
  protected:
    // Creates the engine file that booted points every config at.
    PuzzlePages() { std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n"; }

    // A config passed in keeps all its fields except the engine path, which is always the sandbox
    // file.
    App booted(TessaroConfig config = default_settings()) {
        config.engine_path = (sandbox.path() / "engine").string();
        return boot(true, config);
    }

    // What the root view shows of `app`, kept alive for the widgets a test reads from it.
    const ui::Element<Message>& shown(const App& app) { return root = view(app); }

    // Sends the message a widget would send and gives the new view.
    const ui::Element<Message>& after(App& app, const std::optional<Message>& message) {
        // A widget that sends nothing fails the test. The update is then skipped, but the view is
        // still taken again. The message argument is worked out before shown replaces root, so it
        // may come from the tree about to be replaced.
        EXPECT_TRUE(message);
        if (message) update(app, *message);
        return shown(app);
    }

    // A promotion button is any Button whose subtree holds an Svg. The buttons are returned in the
    // order the visit meets them.
    static std::vector<const Button*> promotion_buttons(const ui::Element<Message>& root) {
        std::vector<const Button*> out;
        ui::visit(root, [&](const ui::Element<Message>& e) {
            const auto* b = e.get<Button>();
            if (b && !ui::find_widgets<ui::node::Svg>(e).empty()) out.push_back(b);
            return false;
        });
        return out;
    }

    test::Sandbox sandbox;
    ui::Element<Message> root;
};

TEST_F(PuzzlePages, SearchPageShowsEveryFilter) {
    App app = booted();
    const ui::Element<Message> page = shown(app);
    // Section titles, slider labels and texts of the default search page, including the range ends
    // 0 ELO, 4500 ELO and 0%.
    for (const char* text :
         {"Database Source Selection", "Performance & ELO Thresholds", "Tactical Context Filters",
          "Minimum rating", "Maximum rating", "Minimum popularity", "0 ELO", "4500 ELO", "0%",
          "Tactical theme", "In the opening", "Promotion piece"})
        EXPECT_TRUE(ui::has_text(page, text)) << text;
    EXPECT_NE(ui::find_radio(page, "🌐 Puzzles DB"), nullptr);
    const auto* theme = ui::find_pick_list(page, "All themes");
    ASSERT_NE(theme, nullptr);
    // 70 theme entries, with "All themes" at index 0 and chosen at first, and Checkmate at index
    // 33.
    EXPECT_EQ(theme->props.options.size(), 70u);
    EXPECT_EQ(theme->props.options[33], "Checkmate");
    EXPECT_EQ(theme->props.selected, 0u);
    const auto* opening = ui::find_pick_list(page, "Any opening");
    ASSERT_NE(opening, nullptr);
    // 57 opening entries, with Sicilian Defense at index 1 right after "Any opening".
    EXPECT_EQ(opening->props.options.size(), 57u);
    EXPECT_EQ(opening->props.options[1], "Sicilian Defense");
    // No variation or side without a family.
    EXPECT_FALSE(ui::has_text(page, "Variation"));
    EXPECT_EQ(ui::find_radio(page, "Any"), nullptr);

    const auto* search = ui::find_button(page, "🔍 Search");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->on_press, Message(msg::SearchTab{search_tab_msg::Search{}}));

    // Choosing by label records the theme together with the language it was chosen in, and the
    // list then shows index 33 as chosen.
    const auto& mate = after(app, theme->select("Checkmate"));
    EXPECT_EQ(app.search_tab.theme_choice, (ThemeChoice{Language::English, PuzzleTheme::Mate}));
    EXPECT_EQ(ui::find_pick_list(mate, "All themes")->props.selected, 33u);
}

TEST_F(PuzzlePages, RatingSlidersClampWhileTheTextShowsTheValue) {
    TessaroConfig config = default_settings();
    // Stored values outside the slider ranges: 3500 is above the 3000 rating maximum and -150 is
    // below the -100 popularity minimum.
    config.last_min_rating = 3500;
    config.last_min_popularity = -150;
    App app = booted(config);
    const auto& page = shown(app);
    const auto sliders = ui::find_widgets<Slider>(page);
    ASSERT_EQ(sliders.size(), 3u);
    EXPECT_EQ(sliders[0]->props.min, 0);
    EXPECT_EQ(sliders[0]->props.max, 3000);
    // The slider is clamped to its range, while the text below keeps the stored number.
    EXPECT_EQ(sliders[0]->props.value, 3000);  // 3500 stored
    EXPECT_EQ(sliders[1]->props.max, 3000);
    EXPECT_EQ(sliders[1]->props.value, 3000);  // 4500 stored
    EXPECT_EQ(sliders[2]->props.min, -100);
    EXPECT_EQ(sliders[2]->props.max, 100);
    EXPECT_EQ(sliders[2]->props.value, -100);
    EXPECT_TRUE(ui::has_text(page, "3500 ELO"));
    EXPECT_TRUE(ui::has_text(page, "4500 ELO"));
    EXPECT_TRUE(ui::has_text(page, "-150%"));

    // Moving the second slider sets the maximum rating. The label follows it, so the 4500 text
    // becomes 1800 ELO.
    const auto& moved = after(app, sliders[1]->change(1800));
    EXPECT_EQ(app.search_tab.max_rating, 1800);
    EXPECT_TRUE(ui::has_text(moved, "1800 ELO"));
    // The popularity slider is taken from the new tree, since moved replaced the old one.
    after(app, ui::find_widgets<Slider>(moved)[2]->change(-42));
    EXPECT_EQ(app.search_tab.min_popularity, -42);
}

TEST_F(PuzzlePages, FamilyBringsVariationAndSide) {
    App app = booted();
    const auto* opening = ui::find_pick_list(shown(app), "Any opening");
    ASSERT_NE(opening, nullptr);
    // Choosing a family by label makes the variation list and the side radios appear.
    const auto& page = after(app, opening->select("Sicilian Defense"));
    EXPECT_EQ(app.search_tab.opening_choice.family, OpeningFamily::Sicilian);

    const auto* variation = ui::find_pick_list(page, "Sicilian Defense: Najdorf Variation");
    ASSERT_NE(variation, nullptr);
    // 31 entries, with "Any variation" first.
    EXPECT_EQ(variation->props.options.size(), 31u);
    // The whole family is in force: its "Any variation" entry is shown as chosen.
    EXPECT_EQ(variation->props.selected, 0u);
    EXPECT_EQ(variation->selected_label(), "Any variation");
    for (const char* side : {"Any", "White", "Black"}) EXPECT_NE(ui::find_radio(page, side), nullptr) << side;

    // Black is side 2. The radio is read back from the new tree to check that it shows as chosen.
    const auto& chosen = after(app, ui::find_radio(page, "Black")->on_select);
    EXPECT_EQ(app.search_tab.side, 2);
    EXPECT_TRUE(ui::find_radio(chosen, "Black")->props.checked);
    const auto& najdorf =
        after(app, ui::find_pick_list(chosen, "Sicilian Defense: Najdorf Variation")->select(4));
    EXPECT_EQ(app.search_tab.variation_choice.variation.name, "Sicilian_Defense_Najdorf_Variation");
    EXPECT_EQ(ui::find_pick_list(najdorf, "Sicilian Defense: Najdorf Variation")->props.selected, 4u);

    // Going back to "Any opening" removes the side radios and resets the variation, while the side
    // number stays stored.
    const auto& any = after(app, ui::find_pick_list(najdorf, "Any opening")->select(0));
    EXPECT_EQ(ui::find_radio(any, "Black"), nullptr);
    EXPECT_EQ(app.search_tab.side, 2);  // kept, but not applied
    EXPECT_EQ(app.search_tab.variation_choice, VariationChoice{});
}

// The variation list shows the variation the search will use, whatever family or language it was
// stored with.
TEST_F(PuzzlePages, VariationListShowsTheVariationInForce) {
    TessaroConfig config = default_settings();
    // The stored family and the stored variation disagree: the variation belongs to the French
    // family.
    config.last_opening = OpeningFamily::Sicilian;
    config.last_variation = {"French_Defense_Advance_Variation", OpeningFamily::French};
    App app = booted(config);
    const auto* other_family = ui::find_pick_list(shown(app), "Sicilian Defense: Najdorf Variation");
    ASSERT_NE(other_family, nullptr);
    // selected is empty because the French variation is not among the Sicilian's entries. The
    // label still shows its translated name.
    EXPECT_FALSE(other_family->props.selected);  // not one of the Sicilian's entries
    EXPECT_EQ(other_family->selected_label(),
              translate(Language::English, "French_Defense_Advance_Variation"));

    // A language change relabels the chosen variation with the rest of the tab.
    config.last_variation = {"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian};
    app = booted(config);
    // After the language switch, the list holds the Spanish name at the same index 4.
    update(app, msg::SettingsTab{settings_msg::SetLanguage{{Language::Spanish, Language::Spanish}}});
    const std::string najdorf = translate(Language::Spanish, "Sicilian_Defense_Najdorf_Variation");
    const auto* relabelled = ui::find_pick_list(shown(app), najdorf);
    ASSERT_NE(relabelled, nullptr);
    EXPECT_EQ(relabelled->props.selected, 4u);
    EXPECT_EQ(relabelled->selected_label(), najdorf);
}

TEST_F(PuzzlePages, PromotionButtonsHighlightTheChosenPiece) {
    App app = booted();
    const auto& page = shown(app);
    auto buttons = promotion_buttons(page);
    ASSERT_EQ(buttons.size(), 4u);
    const std::uint8_t order[] = {4, 1, 3, 2};  // queen, knight, rook, bishop
    const ui::Theme theme = ui::Theme::light();
    // Compares each button's background in the light theme's Active style. The chosen piece's
    // background is the one that differs.
    auto background = [&](const Button* b) { return b->style(theme, ui::Status::Active).background; };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->on_press,
                  Message(msg::SearchTab{search_tab_msg::PromotionPieceSelected{order[i]}}));
        // Only the queen, at index 0, is chosen at first, so every other button's background
        // differs from button 0's.
        EXPECT_EQ(background(buttons[i]) == background(buttons[0]), i == 0) << i;
    }
    const auto svgs = ui::find_widgets<ui::node::Svg>(page);
    ASSERT_GE(svgs.size(), 4u);
    // The first two icons come from the tamsel set's white queen and knight.
    EXPECT_EQ(svgs[0]->props.handle.path, "pieces/tamsel/wQ.svg");
    EXPECT_EQ(svgs[1]->props.handle.path, "pieces/tamsel/wN.svg");

    // Pressing the knight makes it the chosen piece, so it now differs from the queen, and the
    // queen and rook match.
    buttons = promotion_buttons(after(app, buttons[1]->on_press));
    EXPECT_EQ(app.search_tab.promotion_piece, 1);
    EXPECT_NE(background(buttons[0]), background(buttons[1]));
    EXPECT_EQ(background(buttons[0]), background(buttons[2]));
}

TEST_F(PuzzlePages, RunningSearchShowsItsProgressInsteadOfTheFilters) {
    App app = booted();
    // Searching is set directly, so no search job runs and all the counts stay at zero.
    app.search_tab.searching = true;
    const auto& started = shown(app);
    EXPECT_TRUE(ui::has_text(started, "🔍 Database Analytics Active"));
    EXPECT_TRUE(ui::has_text(started, "Scanned: 0 Bytes / 0 Bytes"));
    EXPECT_TRUE(ui::has_text(started, "Matched: 0 Puzzles"));
    EXPECT_TRUE(ui::has_text(
        started, "Background query execution running safely. You can browse other features concurrently."));
    EXPECT_EQ(ui::find_button(started, "🔍 Search"), nullptr);
    EXPECT_TRUE(ui::find_widgets<Slider>(started).empty());

    // 512 of 2048 bytes is 25 on the bar. 2048 bytes shows as 2.0 KB, while 512 stays in bytes.
    update(app, msg::SearchProgress{512, 2048, 7});
    const auto& running = shown(app);
    EXPECT_TRUE(ui::has_text(running, "Scanned: 512 Bytes / 2.0 KB"));
    EXPECT_TRUE(ui::has_text(running, "Matched: 7 Puzzles"));
    const auto bars = ui::find_widgets<ui::node::ProgressBar>(running);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back()->props.value, 25);

    // The counts are bytes of the file: both read as sizes, never as bare byte counts that read like
    // numbers of puzzles.
    update(app, msg::SearchProgress{388099359, 969793359, 12});
    const auto& far = shown(app);
    EXPECT_TRUE(ui::has_text(far, "Scanned: 370.12 MB / 924.87 MB")) << ui::text_of(far);
    EXPECT_EQ(ui::text_of(far).find("388099359"), std::string::npos);

    app.search_tab.searching = false;
    // With searching cleared, progress messages are ignored, so the earlier scanned count stays.
    update(app, msg::SearchProgress{1024, 2048, 9});  // a late one changes nothing
    EXPECT_EQ(app.search_tab.scanned_count, 388099359u);
}

TEST_F(PuzzlePages, SettingsPageControlsEditThePage) {
    App app = booted();
    update(app, msg::SelectPage{Page::Settings});
    const auto& page = shown(app);
    for (const char* text : {"Directories, Engines & APIs", "Board Appearance", "General Preferences",
                             "Engine path", "PGN database path", "Lichess Personal API Token", "Piece set",
                             "Board theme", "Language", "Number of PDF pages", "Get the first", "puzzles"})
        EXPECT_TRUE(ui::has_text(page, text)) << text;

    // Typing into a field changes the settings page's text, not the stored settings.
    after(app, ui::find_text_input(page, "Path to chess engine...")->input("/usr/games/stockfish"));
    EXPECT_EQ(app.settings_page.engine_path_text, "/usr/games/stockfish");
    const auto* token = ui::find_text_input(shown(app), "lip_...");
    ASSERT_NE(token, nullptr);
    // The token field hides what is typed in it.
    EXPECT_TRUE(token->props.secure);
    after(app, token->input("lip_secret"));
    EXPECT_EQ(app.settings_page.token_text, "lip_secret");
    const auto& typed =
        after(app, ui::find_text_input(shown(app), "Path to master database...")->input("/x.pgn"));
    const auto inputs = ui::find_widgets<ui::widget::TextInput<Message>>(typed);
    // The PDF pages box is found by holding the page's own pdf_pages_text, and it is 100 wide.
    const auto pdf = std::find_if(inputs.begin(), inputs.end(), [&](auto* i) {
        return i->props.value == app.settings_page.pdf_pages_text;
    });
    ASSERT_NE(pdf, inputs.end());
    EXPECT_EQ((*pdf)->props.width, ui::Length(100));

    // The lists are found by the entry they show now: 13 piece sets and 16 board themes.
    const auto* pieces = ui::find_pick_list(typed, "alpha");
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->props.options.size(), 13u);
    const auto* boards = ui::find_pick_list(typed, "Blue");
    ASSERT_NE(boards, nullptr);
    EXPECT_EQ(boards->props.options.size(), 16u);
    after(app, pieces->select("alpha"));
    EXPECT_EQ(app.settings.piece_theme, PieceTheme::Alpha);

    const auto* languages = ui::find_pick_list(shown(app), "English");
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->props.options.size(), 6u);
    // Index 3 of the six language entries is French, and choosing it changes the setting straight
    // away.
    after(app, languages->select(3));
    EXPECT_EQ(app.settings.lang, Language::French);
    // The page and its language list now speak French.
    const auto& french = shown(app);
    // The language list shows French by its own name.
    EXPECT_NE(ui::find_pick_list(french, "Fran\u00e7ais"), nullptr);
    EXPECT_TRUE(ui::has_text(french, translate(Language::French, "engine_path")));

    const auto* save = ui::find_button(french, translate(Language::French, "save"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->on_press, Message(msg::SettingsTab{settings_msg::SaveSettings{}}));
    EXPECT_EQ(ui::find_button(french, translate(Language::French, "select"))->on_press,
              Message(msg::SettingsTab{settings_msg::SelectEngineFile{}}));
}

// A stand-in xdg-open first on PATH that writes its argument to a file.
class FakeOpener {
  public:
    // folder_ is declared before path_, so it exists when this initializer reads its path. The
    // fake opener's folder comes first on PATH, ahead of the system folders.
    FakeOpener() : path_("PATH", (folder_.path().string() + ":/usr/bin:/bin")) {
        const fs::path script = folder_.path() / "xdg-open";
        // The script appends its first argument and a newline to the record file. chmod makes it
        // executable so it can run from PATH.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record().string() << "'\n";
        ::chmod(script.c_str(), 0755);
    }
    fs::path record() const { return folder_.path() / "record"; }
    // Reads the record up to 200 times, 10 ms apart, until it equals expected. It returns the last
    // text read, so a mismatch shows in the caller's check.
    std::string opened(const std::string& expected) const {
        std::string text;
        for (int i = 0; i < 200 && text != expected; ++i) {
            text = test::read_file(record());
            if (text != expected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

  private:
    // Must stay declared before path_, since path_'s value is built from this folder.
    test::TempFolder folder_;
    test::ScopedEnv path_;
};

TEST_F(PuzzlePages, CurrentPuzzlePage) {
    App app = booted();
    update(app, msg::SelectPage{Page::CurrentPuzzle});
    EXPECT_TRUE(ui::has_text(shown(app), "No puzzle loaded."));

    // The runner takes the App. From here on, state is read through r.state().
    Runner r(std::move(app), Runner::Functions{update, subscription});
    r.send(msg::SearchFinished{std::vector<Puzzle>{sample_puzzle()}});
    const auto& page = shown(r.state());
    for (const char* text :
         {"Puzzle link", "FEN", "Rating: 1807", "Rating deviation: 75", "Popularity: 95",
          "Times played: 8585", "Themes", "crushing hangingPiece long middlegame", "Game link"})
        EXPECT_TRUE(ui::has_text(page, text)) << text;

    const auto inputs = ui::find_widgets<ui::widget::TextInput<Message>>(page);
    std::vector<std::string> values;
    for (const auto* input : inputs) values.push_back(input->props.value);
    const std::string link = "https://lichess.org/training/00008";
    const std::string fen = r.state().puzzle_fen;  // the solver's position, after the first move
    EXPECT_NE(fen, sample_puzzle().fen);
    // The link, the solver's FEN and the game address each appear as the value of some field.
    for (const std::string& v : {link, fen, sample_puzzle().game_url})
        EXPECT_NE(std::find(values.begin(), values.end(), v), values.end()) << v;

    // Edits change nothing; copy buttons fill the clipboard.
    const auto* field =
        *std::find_if(inputs.begin(), inputs.end(), [&](auto* i) { return i->props.value == link; });
    // An edit in the link field sends a message that leaves the whole state equal to before.
    const App before = r.state();
    r.send(*field->input("https://elsewhere.example"));
    EXPECT_EQ(r.state(), before);
    // Presses every Copy button in tree order, so the clipboard fills with link, FEN and game
    // address in that order.
    ui::visit(page, [&](const ui::Element<Message>& e) {
        if (const auto* b = e.get<Button>(); b && ui::text_of(e) == "Copy") r.send(*b->on_press);
        return false;
    });
    EXPECT_EQ(r.host().clipboard, (std::vector<std::string>{link, fen, sample_puzzle().game_url}));

    for (const char* text : {"Screenshot", "Export PDF", "Export PGN"})
        EXPECT_NE(ui::find_button(page, text), nullptr) << text;

    // Created after the page is read, so PATH points at the fake opener only for the opens that
    // follow.
    FakeOpener opener;
    const auto* open = ui::find_button(page, "Open");
    ASSERT_NE(open, nullptr);
    r.send(*open->on_press);
    EXPECT_EQ(opener.opened(link + "\n"), link + "\n");
    // Two links that are not web addresses. After 200 ms the record still holds only the first
    // link, so neither was passed to xdg-open.
    r.send(msg::CurrentPuzzleTab{puzzle_tab_msg::OpenLink{"javascript:alert(1)"}});
    r.send(msg::CurrentPuzzleTab{puzzle_tab_msg::OpenLink{"file:///etc/passwd"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(opener.opened(link + "\n"), link + "\n");
}

TEST_F(PuzzlePages, ToolbarPuzzleRowFollowsTheStatus) {
    struct Case {
        const char* name;
        PuzzleStatus status;
        std::size_t index;
        bool previous, next, redo, fav, hint, go;
    };
    // Each row lists which toolbar buttons are enabled at that status and index among three
    // puzzles.
    const Case cases[] = {
        {"solving the first", PuzzleStatus::Solving, 0, false, true, true, true, true, true},
        {"solving the middle", PuzzleStatus::Solving, 1, true, true, true, true, true, true},
        {"solved the last", PuzzleStatus::Solved, 2, true, false, true, true, false, false},
        {"no more puzzles", PuzzleStatus::NoMorePuzzles, 2, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        update(app, msg::SearchFinished{std::vector<Puzzle>(3, sample_puzzle())});
        // NextPuzzle moves the index forward. The status is set afterwards so that navigation
        // cannot overwrite it.
        for (std::size_t i = 0; i < c.index; ++i) update(app, msg::NextPuzzle{});
        app.puzzle_status = c.status;
        const auto& bar = shown(app);
        auto enabled = [&](const char* label) {
            const auto* b = ui::find_button(bar, label);
            EXPECT_NE(b, nullptr) << label;
            return b && b->enabled();
        };
        EXPECT_EQ(enabled("⏮ Prev"), c.previous);
        EXPECT_EQ(enabled("⏭ Next"), c.next);
        EXPECT_EQ(enabled("🔁 Redo"), c.redo);
        EXPECT_EQ(enabled("☆ Fav"), c.fav);
        EXPECT_EQ(enabled("💡 Hint"), c.hint);
        EXPECT_EQ(enabled("Go"), c.go);
        // The counter shows the total of three puzzles.
        EXPECT_TRUE(ui::has_text(bar, " of 3"));

        // Clicking through the row reaches the solving flow.
        if (c.previous) {
            update(app, *ui::find_button(bar, "⏮ Prev")->on_press);
            EXPECT_EQ(app.puzzle_index, c.index - 1);
            EXPECT_EQ(app.puzzle_number_text, std::to_string(c.index));
        } else if (c.hint) {
            update(app, *ui::find_button(bar, "💡 Hint")->on_press);
            EXPECT_EQ(app.hint_square, 44);  // e6, the solver's first move
        }
    }
}

TEST_F(PuzzlePages, ToolbarNumberBoxAndGo) {
    App app = booted();
    update(app, msg::SearchFinished{std::vector<Puzzle>(5, sample_puzzle())});
    const auto* box = ui::find_by_id(shown(app), "puzzle-number");
    ASSERT_NE(box, nullptr);
    // Typing 4 stores only the box text. Go then turns the 1-based number into index 3 and starts
    // solving.
    const auto& typed = after(app, box->get<ui::widget::TextInput<Message>>()->input("4"));
    EXPECT_EQ(app.puzzle_number_text, "4");
    after(app, ui::find_button(typed, "Go")->on_press);
    EXPECT_EQ(app.puzzle_index, 3u);
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
}

}  // namespace
}  // namespace velmora
