/*
 * Exercises the opening trainer end to end. A headless runner feeds messages through `update` and
 * `subscription`, and the tests read back both the `App` state and the view it renders. Each book
 * is built in memory as key-sorted Polyglot entries, written into a per-test sandbox and named in
 * a settings file that is saved before boot. The `Trainer` fixture boots, picks a side and enters
 * the trainer, then clicks moves, book choices and dialogs. It checks which replies are played,
 * which user moves are accepted, what the panel and board draw, and what reaches settings.json.
 * The `TrainerPanel` tests skip the runner and render only the panel from a hand-filled `App`.
 */
#include "openings/opening_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/history.h"
#include "chess/polyglot.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/polyglot_books.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using chess::Color;
using chess::Position;
using Runner = runtime::HeadlessRunner<App, Message>;
using Button = ui::widget::Button<Message>;

// Squares count from a1 = 0 as rank * 8 + file, so e4 is 3 * 8 + 4 = 28 and g1 is 0 * 8 + 6 = 6.
constexpr int e2 = 12, e4 = 28, e5 = 36, e7 = 52, e8 = 60, g1 = 6, f3 = 21, d7 = 51, d5 = 35;

using test::read_file;

// One book entry: a position, the move as UCI text (castling as the king taking its rook) and a weight.
struct Line {
    Position pos;
    const char* move;
    // Stored as the entry's weight; the trainer weighs candidates against each other by it, not
    // against illegal entries.
    std::uint16_t weight;
};

// The bytes of a book holding the lines, sorted by key as books are; equal keys keep their order.
std::string book_of(const std::vector<Line>& lines) {
    std::vector<PolyglotEntry> entries;
    for (const Line& l : lines) {
        const std::string_view move = l.move;
        // Only a five-character move gets a promotion code, from its last letter's place in "nbrq"
        // plus one: "e7e8n" gives 1 and "e7e8q" gives 4; four-character moves give 0.
        const int promotion = move.size() == 5 ? int(std::string_view("nbrq").find(move[4])) + 1 : 0;
        // The key comes from the position alone, so every line for the same position lands on the
        // same key.
        entries.push_back({chess::polyglot_key(l.pos), test::move_bits(move, promotion), l.weight, 0});
    }
    // A stable sort keeps equal keys in list order, which is what makes ties between equal weights
    // fall to the earlier line, as in small_book where d2d4 comes before c2c4.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    return test::book_bytes(entries);
}

// Every line for the initial position shares this value and therefore its key.
const Position kStart = Position::startpos();

// 1. e4 (or d4) e5 2. Nf3, and nothing after 2. Nf3.
std::vector<Line> small_book() {
    // The start has three candidates: d4 and c4 tie at 30, and e4 trails at 10. Each later
    // position has exactly one book move.
    return {{kStart, "e2e4", 10},
            {kStart, "d2d4", 30},
            {kStart, "c2c4", 30},
            {test::after_san({"e4"}), "e7e5", 5},
            {test::after_san({"d4"}), "d7d5", 5},
            {test::after_san({"e4", "e5"}), "g1f3", 4}};
}

// Each test gets a fresh sandbox; relative book paths such as "bin/small.bin" are resolved against
// it.
class Trainer : public ::testing::Test {
  protected:
    Trainer() {
        // A stub script at the path that `booted` puts into engine_path.
        std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n";
        // Written books go here, and the trainer's book list draws its entries from this folder.
        fs::create_directories(sandbox.path() / "bin");
    }

    void write_book(const std::string& relative, const std::string& bytes) {
        test::write_file(sandbox.path() / relative, bytes);
    }

    // The state at start with the book path in settings.json, which also keeps a key of its own.
    App booted(std::optional<std::string> book_path) {
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        // A setting unrelated to books, used later to show that writing the book path back keeps
        // the other keys.
        config.engine_limit = "depth 12";
        config.trainer_book_path = std::move(book_path);
        // Saved before booting so settings.json already holds these values, and later writes can
        // be compared against them.
        save_settings(config);
        return boot(true, config);
    }

    std::unique_ptr<Runner> runner(App app) {
        auto r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
        // Lets any work queued at boot finish before the test clicks anything.
        r->settle();
        return r;
    }

    // Booted with `small_book` as bin/small.bin, the user playing `side`, in the trainer.
    std::unique_ptr<Runner> training(PlaySide side, const std::vector<Line>& lines = small_book()) {
        // Each call overwrites the same file, so a second `training` in one test replaces the
        // first book.
        write_book("bin/small.bin", book_of(lines));
        auto r = runner(booted("bin/small.bin"));
        // The side is set before the mode, so that entering the trainer as Black finds the trainer
        // to move and lets it open.
        r->click(msg::SetPlaySide{side});
        r->click(msg::SetMode{BoardMode::OpeningTrainer});
        return r;
    }

    // The feedback line under the board.
    static std::string drawn_status(const App& app) {
        const auto root = view(app);
        const auto* line = ui::find_by_id(root, "status-text");
        EXPECT_NE(line, nullptr);
        // Returns an empty string when the line is missing, after the EXPECT above has already
        // recorded a failure.
        return line ? line->get<ui::node::Text>()->props.content : std::string();
    }

    // The label the trainer panel's book list shows.
    static std::optional<std::string> shown_book(const App& app) {
        const auto root = view(app);
        const auto* list = ui::find_by_id(root, "book-list");
        EXPECT_NE(list, nullptr);
        // Gives nullopt both when the list is missing and, via selected_label, when nothing is
        // selected in it.
        if (!list) return std::nullopt;
        return list->get<ui::widget::PickList<Message>>()->selected_label();
    }

    static void user_move(Runner& r, int from, int to) {
        // A move is two clicks, first the from square and then the to square.
        r.click(msg::SquareClicked{from});
        r.click(msg::SquareClicked{to});
    }

    TessaroConfig saved_settings() const {
        // Reads the file on disk rather than the state, so it shows what the next start would
        // load.
        const ParsedSettings parsed = parse_settings(read_file(sandbox.data_folder() / "settings.json"));
        EXPECT_FALSE(parsed.damaged);
        return parsed.config;
    }

    test::Sandbox sandbox;
};

TEST_F(Trainer, EnteringTheModeAsBlackPlaysTheHeaviestMove) {
    auto r = training(PlaySide::Black);
    const App& app = r->state();
    // d2d4 and c2c4 weigh the same; d2d4 stands first in the book.
    EXPECT_EQ(app.game.board, test::after_san({"d4"}));
    // The trainer's opening move is recorded like any other: one SAN move in the notation.
    EXPECT_EQ(app.game.english_moves, (std::vector<std::string>{"d4"}));
    // Two entries, one more than the moves played.
    EXPECT_EQ(app.game.evals, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(app.trainer_book_moves, (std::vector<BookMove>{{"d7d5", 5}})) << "the book follows the move";
    // Entering the trainer switches the page to the notation.
    EXPECT_EQ(app.page, Page::Notation);
    EXPECT_TRUE(test::history_consistent(app));

    // White waits for the user: nothing is played, the candidates are White's.
    auto white = training(PlaySide::White);
    EXPECT_EQ(white->state().game.board, kStart);
    // Candidates are listed heaviest first, and the tie keeps the book's order: d4, then c4, then
    // e4.
    EXPECT_EQ(white->state().trainer_book_moves,
              (std::vector<BookMove>{{"d2d4", 30}, {"c2c4", 30}, {"e2e4", 10}}));
}

TEST_F(Trainer, TheReplyIsDrawnWithoutRegardToTheWeights) {
    // Weights of 1 and 65535 would make c5 nearly certain if weights counted; the loop checks that
    // both replies come up often.
    auto r = training(PlaySide::White, {{kStart, "e2e4", 1},
                                        {test::after_san({"e4"}), "e7e5", 1},
                                        {test::after_san({"e4"}), "c7c5", 65535}});
    std::map<std::string, int> replies;
    constexpr int kRounds = 200;
    for (int i = 0; i < kRounds; ++i) {
        // Each round starts again from the initial position, so each reply is a fresh draw after
        // 1. e4.
        r->click(msg::ResetGame{});
        user_move(*r, e2, e4);
        // ASSERT stops the loop on the first failure instead of logging 200 of them.
        ASSERT_EQ(r->state().game.status_text, "Correct Book Move!");
        ASSERT_EQ(r->state().game.english_moves.size(), 2u);
        ++replies[r->state().game.english_moves.back()];
    }
    EXPECT_EQ(replies.size(), 2u);
    // Each has one chance in two: fewer than 60 of 200 happens about once in 10^8 runs.
    EXPECT_GT(replies["e5"], 60);
    EXPECT_GT(replies["c5"], 60);
}

TEST_F(Trainer, UserMovesAreHeldToTheBook) {
    auto r = training(PlaySide::White);
    const App& app = r->state();

    // Nf3 is not a book move at the start (only e4, d4 and c4 are), so it is refused.
    user_move(*r, g1, f3);
    EXPECT_EQ(app.game.status_text, "Not in Book!");
    EXPECT_EQ(drawn_status(app), "Not in Book!");  // said on the board, in the trainer too
    // A refused move leaves the board untouched and clears the selection.
    EXPECT_EQ(app.game.board, kStart);
    EXPECT_FALSE(app.selected_square);

    // The reply comes at once, and the candidates are those after it.
    user_move(*r, e2, e4);
    EXPECT_EQ(app.game.status_text, "Correct Book Move!");
    EXPECT_EQ(drawn_status(app), "Correct Book Move!");
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5"}));
    EXPECT_EQ(app.game.english_moves, (std::vector<std::string>{"e4", "e5"}));
    // The last-move highlight belongs to the trainer's reply e7-e5, not to the user's e2-e4.
    EXPECT_EQ(app.last_move_from, e7);
    EXPECT_EQ(app.last_move_to, e5);
    EXPECT_EQ(app.trainer_book_moves, (std::vector<BookMove>{{"g1f3", 4}}));
    EXPECT_TRUE(test::history_consistent(app));

    // The line's last book move: no reply, the end of theory, and every further move refused.
    user_move(*r, g1, f3);
    // Nf3 is accepted here because it is the book move after 1. e4 e5; the book has nothing after
    // it, so no reply comes.
    EXPECT_EQ(app.game.status_text, "Correct Book Move!");
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5", "Nf3"}));
    EXPECT_TRUE(app.trainer_book_moves.empty());
    EXPECT_TRUE(ui::has_text(view(app), "🏁 End of theory / No moves found."));
    // Once the line has run out, even an ordinary legal move such as d7-d5 is refused.
    user_move(*r, d7, d5);
    EXPECT_EQ(app.game.status_text, "Not in Book!");
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5", "Nf3"}));

    // Taking back looks the book up again.
    r->click(msg::Takeback{});
    // The candidates are back to those after 1. e4 e5, so only Nf3 was taken back.
    EXPECT_EQ(app.trainer_book_moves, (std::vector<BookMove>{{"g1f3", 4}}));
}

// A position set up on the setup page gets its own book moves: the old candidates are neither
// drawn nor accepted.
TEST_F(Trainer, ASetUpPositionGetsItsOwnCandidates) {
    auto r = training(PlaySide::BothSides);
    // Collects the uci strings of every panel button that sends a PlayUciMove, which is how
    // candidate rows are recognised.
    const auto candidates = [&] {
        std::vector<std::string> rows;
        const auto root = view(r->state());
        if (const auto* panel = ui::find_by_id(root, "trainer-panel"))
            for (const Button* b : ui::find_widgets<Button>(*panel))
                if (b->on_press && std::holds_alternative<msg::PlayUciMove>(*b->on_press))
                    rows.push_back(std::get<msg::PlayUciMove>(*b->on_press).uci);
        return rows;
    };
    std::vector<std::string> at_start = candidates();
    // The rows are sorted only so the comparison ignores their display order.
    std::sort(at_start.begin(), at_start.end());
    ASSERT_EQ(at_start, (std::vector<std::string>{"c2c4", "d2d4", "e2e4"}));

    // 1. e4 set up by hand: the pawn lifted from e2 and put on e4, Black to move.
    namespace sm = setup_msg;
    r->click(msg::OpenSetup{});
    // The eraser with a pawn selected, clicked on e2, empties that square.
    r->click(msg::SetupPage{sm::PaletteSelected{chess::PieceType::Pawn, kEraser}});
    r->click(msg::SetupPage{sm::EditorSquareClicked{e2}});
    // The pawn is selected again with 0, and the check below confirms that clicking e4 puts a
    // white pawn there.
    r->click(msg::SetupPage{sm::PaletteSelected{chess::PieceType::Pawn, 0}});
    r->click(msg::SetupPage{sm::EditorSquareClicked{e4}});
    // Black to move gives the same key as the position after 1. e4, so the book entry for that
    // position applies.
    r->click(msg::SetupPage{sm::SideToMoveSelected{Color::Black}});
    r->click(msg::SetupPage{sm::Apply{}});
    ASSERT_FALSE(r->state().setup_open);
    ASSERT_EQ(r->state().game.board.piece_at(chess::square_at(e4)), chess::Piece::WhitePawn);

    // The set-up position finds the entry keyed to it, and the three start candidates are gone.
    EXPECT_EQ(candidates(), std::vector<std::string>{"e7e5"});
    EXPECT_TRUE(ui::has_text(view(r->state()), "Total variations loaded: 1"));
    // Refused because only e7e5 is in the book for this position.
    user_move(*r, d7, d5);
    EXPECT_EQ(r->state().game.status_text, "Not in Book!");
    user_move(*r, e7, e5);
    EXPECT_EQ(r->state().game.status_text, "Correct Book Move!");
}

TEST_F(Trainer, BothSidesNeverGetsAReply) {
    // With both sides the user's, the trainer only checks moves and never plays one.
    auto r = training(PlaySide::BothSides);
    const App& app = r->state();
    user_move(*r, e2, e4);
    EXPECT_EQ(app.game.board, test::after_san({"e4"}));
    // After e4 the candidates are Black's, but Black is the user's too, so nothing is played.
    EXPECT_EQ(app.trainer_book_moves, (std::vector<BookMove>{{"e7e5", 5}}));
    // Picking BothSides again triggers no reply.
    r->click(msg::SetPlaySide{PlaySide::BothSides});
    EXPECT_EQ(app.game.board, test::after_san({"e4"}));

    user_move(*r, e7, e5);
    EXPECT_EQ(app.game.status_text, "Correct Book Move!");
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5"}));

    // Giving the trainer the side to move lets it answer at once.
    r->click(msg::SetPlaySide{PlaySide::Black});
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5", "Nf3"}));
    EXPECT_EQ(app.user_color, Color::Black);
    EXPECT_TRUE(test::history_consistent(app));
}

TEST_F(Trainer, ChangingSidesAtTheStartLetsTheTrainerOpen) {
    auto r = training(PlaySide::White);
    // Only the count and the choice among the three start candidates are checked, because the
    // reply is drawn at random.
    r->click(msg::SetPlaySide{PlaySide::Black});
    const auto& played = r->state().game.english_moves;
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0] == "e4" || played[0] == "d4" || played[0] == "c4") << played[0];
}

TEST_F(Trainer, ABookChosenFromTheListIsTheFileItsLabelNames) {
    // One entry is 16 bytes, and 16 / 1024 rounds to the 0.02 KB shown in the labels below.
    write_book("bin/A.BIN", book_of({{kStart, "e2e4", 1}}));
    write_book("bin/my (old) book.bin", book_of({{kStart, "d2d4", 2}}));
    write_book("bin/my.bin", book_of({{kStart, "c2c4", 3}}));
    App app = booted(std::nullopt);
    // The mode is set on the state before the runner starts, not through SetMode, so no move is
    // played on entry.
    app.mode = BoardMode::OpeningTrainer;
    auto r = runner(std::move(app));
    const auto labels = r->state().book_files;
    ASSERT_EQ(labels.size(), 3u);

    struct Case {
        const char* label;
        const char* path;
        std::vector<BookMove> moves;
    };
    // Each label is the file stem plus its size. The upper-case ".BIN" is listed with the stem
    // "A", and spaces and parentheses in a name are kept.
    const Case cases[] = {
        {"A (0.02 KB)", "bin/A.BIN", {{"e2e4", 1}}},
        {"my (old) book (0.02 KB)", "bin/my (old) book.bin", {{"d2d4", 2}}},
        {"my (0.02 KB)", "bin/my.bin", {{"c2c4", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto root = view(r->state());
        const auto* list = ui::find_pick_list(root, c.label);
        ASSERT_NE(list, nullptr);
        // The list's options are exactly the state's book_files, in the same order.
        EXPECT_EQ(list->props.options, labels);
        // select returns the message the pick list would send for that label, and the click feeds
        // it through update.
        r->click(*list->select(c.label));
        EXPECT_EQ(r->state().selected_book_label, std::optional<std::string>(c.label));
        EXPECT_EQ(r->state().settings.trainer_book_path, std::optional<std::string>(c.path));
        EXPECT_EQ(r->state().trainer_book_moves, c.moves);
        const auto after = view(r->state());
        ASSERT_NE(ui::find_pick_list(after, c.label), nullptr);
        EXPECT_EQ(ui::find_pick_list(after, c.label)->selected_label(), c.label);
        // Every choice is written to settings.json at once.
        EXPECT_EQ(saved_settings().trainer_book_path, std::optional<std::string>(c.path));
        EXPECT_EQ(saved_settings().engine_limit, "depth 12") << "the other keys are kept";
    }
}

TEST_F(Trainer, ALabelWithoutItsFileNamesBinStemDotBin) {
    auto r = training(PlaySide::White);
    // The size part is dropped when a label is mapped to a file, so "gone (1.00 KB)" names
    // bin/gone.bin, and that file does not exist.
    r->click(msg::BookSelected{"gone (1.00 KB)"});
    // The file is not there: the state drops the path, and the list shows no book; the settings keep
    // the path for the next start.
    EXPECT_FALSE(r->state().selected_book_label);
    EXPECT_FALSE(ui::find_by_id(view(r->state()), "book-list")
                     ->get<ui::widget::PickList<Message>>()
                     ->selected_label());
    EXPECT_FALSE(r->state().settings.trainer_book_path);
    EXPECT_TRUE(r->state().trainer_book_moves.empty());
    EXPECT_EQ(saved_settings().trainer_book_path, std::optional<std::string>("bin/gone.bin"));

    // Spaces around the stem are trimmed, so this selects bin/small.bin and its three start
    // candidates.
    r->click(msg::BookSelected{"  small  "});
    EXPECT_EQ(r->state().settings.trainer_book_path, std::optional<std::string>("bin/small.bin"));
    EXPECT_EQ(r->state().trainer_book_moves.size(), 3u);
}

TEST_F(Trainer, LoadFileOffersPolyglotBooksOnly) {
    write_book("elsewhere.bin", book_of({{kStart, "g1f3", 7}}));
    App app = booted(std::nullopt);
    app.mode = BoardMode::OpeningTrainer;
    auto r = runner(std::move(app));
    const auto root = view(r->state());
    const auto* load = ui::find_button(root, "📚 Load File");
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->on_press);

    const App before = r->state();
    // No file answer is queued, so the dialog comes back empty, as a cancel would.
    r->click(*load->on_press);  // cancelled
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    const runtime::FileDialog& dialog = r->host().dialogs[0];
    EXPECT_EQ(dialog.kind, runtime::FileDialog::Kind::Open);
    EXPECT_TRUE(dialog.title.empty());
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].name, "Opening Book");
    EXPECT_EQ(dialog.filters[0].extensions, std::vector<std::string>{"bin"});
    // A cancelled dialog leaves the state exactly as it was and writes nothing.
    EXPECT_EQ(r->state(), before);
    EXPECT_FALSE(saved_settings().trainer_book_path);

    const std::string chosen = (sandbox.path() / "elsewhere.bin").string();
    // The queued answer is what the next dialog returns.
    r->host().file_answers.push_back(chosen);
    r->click(*load->on_press);
    // A chosen file is kept as the absolute path it was given, not rewritten relative to bin.
    EXPECT_EQ(r->state().settings.trainer_book_path, std::optional<std::string>(chosen));
    EXPECT_EQ(r->state().trainer_book_moves, (std::vector<BookMove>{{"g1f3", 7}}));
    EXPECT_EQ(shown_book(r->state()), "elsewhere (0.02 KB)");  // a file outside "bin" is shown too
    EXPECT_EQ(saved_settings().trainer_book_path, std::optional<std::string>(chosen));
    EXPECT_EQ(saved_settings().engine_limit, "depth 12");
}

TEST_F(Trainer, TheBookListShowsTheBookInUseFromTheStart) {
    write_book("bin/small.bin", book_of(small_book()));
    write_book("bin/other.bin", book_of({{kStart, "c2c4", 3}}));
    App app = booted("bin/small.bin");
    app.mode = BoardMode::OpeningTrainer;
    // small_book has six entries, 6 * 16 = 96 bytes, and 96 / 1024 rounds to 0.09 KB.
    EXPECT_EQ(shown_book(app), "small (0.09 KB)");
    const auto root = view(app);
    // The displayed label and the pick list's selected index must name the same option.
    const auto* list = ui::find_by_id(root, "book-list")->get<ui::widget::PickList<Message>>();
    ASSERT_TRUE(list->props.selected);
    EXPECT_EQ(list->props.options[*list->props.selected], "small (0.09 KB)");

    // No book configured: nothing is shown as chosen.
    App none = booted(std::nullopt);
    none.mode = BoardMode::OpeningTrainer;
    EXPECT_EQ(shown_book(none), std::nullopt);
}

TEST_F(Trainer, ADeletedBookResetsThePathInTheStateOnly) {
    write_book("bin/small.bin", book_of(small_book()));
    App app = booted("bin/small.bin");
    // The file is deleted after boot, so the state still holds its path.
    fs::remove(sandbox.path() / "bin" / "small.bin");

    // Outside the trainer nothing is looked up.
    app.trainer_book_moves = {{"e2e4", 1}};
    // Outside the trainer mode the refresh does not look for the file, so the stale path survives.
    refresh_trainer_book(app);
    EXPECT_EQ(app.settings.trainer_book_path, std::optional<std::string>("bin/small.bin"));

    app.mode = BoardMode::OpeningTrainer;
    refresh_trainer_book(app);
    // In the trainer the missing file clears the path and the candidates from the state, while
    // settings.json keeps the path.
    EXPECT_FALSE(app.settings.trainer_book_path);
    EXPECT_TRUE(app.trainer_book_moves.empty());
    EXPECT_EQ(saved_settings().trainer_book_path, std::optional<std::string>("bin/small.bin"));

    // Without a path the list is left as it is.
    app.trainer_book_moves = {{"e2e4", 1}};
    // With no path, the move list is left alone rather than emptied.
    update_trainer_book_moves(app);
    EXPECT_EQ(app.trainer_book_moves, (std::vector<BookMove>{{"e2e4", 1}}));
}

TEST_F(Trainer, ACandidateClickPlaysItAsTheUsersMove) {
    auto r = training(PlaySide::BothSides);
    const auto root = view(r->state());
    const auto* row = ui::find_button(root, "e4");
    ASSERT_NE(row, nullptr);
    // The row is labelled with the SAN move "e4", but the message it sends carries the uci move.
    ASSERT_EQ(row->on_press, Message(msg::PlayUciMove{"e2e4"}));
    r->click(*row->on_press);
    EXPECT_EQ(r->state().game.status_text, "Correct Book Move!");
    EXPECT_EQ(r->state().game.board, test::after_san({"e4"}));
    // Playing from a candidate row leaves no square selected.
    EXPECT_FALSE(r->state().selected_square);

    // A promotion candidate promotes to its own piece, whatever piece the board would take.
    const Position pawn = test::position("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
    // Knight and queen promotions from the same square; the knight is heavier.
    auto p = training(PlaySide::BothSides, {{pawn, "e7e8n", 3}, {pawn, "e7e8q", 1}});
    App& app = p->state();
    // The board is replaced directly, and start_new_game plus refresh_trainer_book make the game
    // and the candidates match it.
    app.game.board = pawn;
    start_new_game(app, pawn);
    refresh_trainer_book(app);
    ASSERT_EQ(app.trainer_book_moves.size(), 2u);
    p->click(msg::PlayUciMove{"e7e8n"});
    EXPECT_EQ(app.game.status_text, "Correct Book Move!");
    EXPECT_EQ(app.game.board.piece_at(chess::square_at(e8)), chess::Piece::WhiteKnight);
    // The promotion piece comes from the uci letter, and the search tab's own promotion setting
    // keeps its value.
    EXPECT_EQ(app.search_tab.promotion_piece, 4) << "the user's choice stays";

    // Malformed uci strings, one too short and one with an impossible square, play nothing, so the
    // move count stays at one.
    p->click(msg::PlayUciMove{"e7"});
    p->click(msg::PlayUciMove{"e7z8"});
    EXPECT_EQ(app.game.english_moves.size(), 1u);
}

// The panel's candidate rows: each with its message, in list order.
std::vector<const ui::Element<Message>*> candidate_rows(const ui::Element<Message>& root) {
    // Rows are buttons that send a PlayUciMove. The result keeps the order in which they appear in
    // the tree.
    return ui::find_all(root, [](const ui::Element<Message>& e) {
        const auto* b = e.get<Button>();
        return b && b->on_press && std::holds_alternative<msg::PlayUciMove>(*b->on_press);
    });
}

std::optional<ui::Color> text_color(const ui::Element<Message>& root, const std::string& content) {
    const auto* t = ui::find_text(root, content);
    EXPECT_NE(t, nullptr) << content;
    // Missing text gives nullopt after the EXPECT above has recorded a failure.
    return t ? t->props.color : std::nullopt;
}

TEST(TrainerPanel, RowsAndShares) {
    // The panel's texts are read through the translation bundles, which the sandbox provides.
    test::Sandbox sandbox;  // the translation bundles
    const ui::Color blue = ui::rgb(0.0f, 0.3f, 0.7f), black = ui::Color::black();
    const ui::Color green = ui::rgb(0.1f, 0.6f, 0.1f), amber = ui::rgb(0.7f, 0.5f, 0.0f),
                    red = ui::rgb(0.7f, 0.2f, 0.2f);
    struct Row {
        const char* text;  // Spanish move text
        const char* weight;
        const char* share;
        ui::Color share_color;
    };
    struct Case {
        const char* name;
        std::vector<BookMove> book;
        std::vector<Row> rows;
    };
    // Shares are each legal weight over the sum of legal weights, to one decimal. In the first
    // case 50 / (50 + 30 + 20) is 50.0%, and the illegal 900 is left out of both the rows and the
    // total.
    const Case cases[] = {
        {"three bands; an illegal entry neither shows nor counts",
         {{"e2e4", 50}, {"d2d4", 30}, {"g1f3", 20}, {"e2e5", 900}},
         {{"e4", "50", "50.0%", green}, {"d4", "30", "30.0%", amber}, {"Cf3", "20", "20.0%", amber}}},
        {"the edges of the bands",
         {{"e2e4", 15}, {"d2d4", 85}},
         {{"e4", "15", "15.0%", amber}, {"d4", "85", "85.0%", green}}},
        {"1 and 65535",
         {{"e2e4", 65535}, {"d2d4", 1}},
         {{"e4", "65535", "100.0%", green}, {"d4", "1", "0.0%", red}}},
        {"all weights 0", {{"e2e4", 0}, {"d2d4", 0}}, {{"e4", "0", "0.0%", red}, {"d4", "0", "0.0%", red}}},
        {"an illegal first entry", {{"e2e5", 9}, {"d2d4", 1}}, {{"d4", "1", "100.0%", green}}},
        {"duplicates",
         {{"e2e4", 2}, {"e2e4", 2}},
         {{"e4", "2", "50.0%", green}, {"e4", "2", "50.0%", green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        app.mode = BoardMode::OpeningTrainer;
        // In Spanish the knight's letter is C, so Nf3 reads "Cf3".
        app.current_language = Language::Spanish;
        // The list is set directly here, so its size, illegal entries included, is what the "Total
        // variations loaded" line counts below.
        app.trainer_book_moves = c.book;
        const auto panel = trainer_panel(app);
        EXPECT_TRUE(ui::has_text(panel, "Total variations loaded: " + std::to_string(c.book.size())));
        EXPECT_FALSE(ui::has_text(panel, "🏁 End of theory / No moves found."));
        const auto rows = candidate_rows(panel);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& want = c.rows[i];
            SCOPED_TRACE(want.text);
            EXPECT_EQ(ui::texts(*rows[i]), (std::vector<std::string>{want.text, want.weight, want.share}));
            // Only the first row's move text is blue; the others are black.
            EXPECT_EQ(text_color(*rows[i], want.text), i == 0 ? blue : black);
            EXPECT_EQ(text_color(*rows[i], want.share), want.share_color);
            const auto uci = std::get<msg::PlayUciMove>(*rows[i]->get<Button>()->on_press).uci;
            // Every row that is drawn holds a move the board allows.
            EXPECT_TRUE(book_move(app.game.board, uci)) << uci;
        }
    }
}

TEST(TrainerPanel, HeadingsLabelAndMovesPlayed) {
    test::Sandbox sandbox;
    App app;
    app.mode = BoardMode::OpeningTrainer;
    auto texts = ui::texts(trainer_panel(app));
    // With no book moves and no label, the panel shows exactly these texts in this order.
    const std::vector<std::string> empty_panel = {"🎯 Opening Trainer",
                                                  "📚 Load File",
                                                  "📂 Active Opening Book",
                                                  "Total variations loaded: 0",
                                                  "🧭 Candidate Moves",
                                                  "Moves",
                                                  "Weight",
                                                  "Play %",
                                                  "🏁 End of theory / No moves found.",
                                                  "📍 Current Position",
                                                  "Start"};
    EXPECT_EQ(texts, empty_panel);

    app.opening_label = "Starting Position";
    // The "Starting Position" label is not shown, so the panel is unchanged.
    EXPECT_EQ(ui::texts(trainer_panel(app)), empty_panel);

    app.opening_label = "Opening: Ruy Lopez";
    app.game.san_moves = {"e4", "e5", "Cf3", "Cc6", "Ab5"};
    const auto panel = trainer_panel(app);
    // Any other label is shown with a book sign, in green.
    EXPECT_EQ(text_color(panel, "📖 Opening: Ruy Lopez"), ui::rgb(0.2f, 0.5f, 0.2f));
    // The SAN moves are numbered in pairs, one number per full move.
    EXPECT_TRUE(ui::has_text(panel, "1. e4 e5 2. Cf3 Cc6 3. Ab5"));
    const auto end = text_color(panel, "🏁 End of theory / No moves found.");  // grey, made readable
    ASSERT_TRUE(end);
    // A grey has equal red, green and blue, so this checks it is grey without fixing the shade.
    EXPECT_TRUE(end->r == end->g && end->g == end->b) << end->r << " " << end->g << " " << end->b;
    EXPECT_EQ(text_color(panel, "🎯 Opening Trainer"), ui::rgb(0.1f, 0.4f, 0.8f));
}

// Strokes of the trainer's arrow colour on the board canvas: one per arrow.
int trainer_arrows(const App& app) {
    const auto root = view(app);
    const auto* e = ui::find_by_id(root, "board-canvas");
    // -1 marks a view with no board canvas, which can never equal a row count.
    if (!e) return -1;
    const auto* canvas = e->get<ui::widget::Canvas<Message>>();
    const float size = canvas->props.width.value;
    int count = 0;
    // The canvas is rendered as a square of its own width, and only its draw commands are
    // inspected.
    const ui::Frame frame = canvas->render({size, size});
    for (const auto& c : frame.commands()) {
        const auto* s = std::get_if<ui::draw::StrokePath>(&c);
        // Only strokes in this colour count, so other paths on the board are ignored.
        if (s && s->stroke.color == ui::rgba(1, 0.8f, 0, 0.45f)) ++count;
    }
    return count;
}

TEST_F(Trainer, DamagedBooksNeverPlayOrShowAnIllegalMove) {
    std::string noise;
    // 4096 + 7 = 4103 bytes, which is 256 entries of 16 bytes plus a 7-byte tail.
    for (int i = 0; i < 4096 + 7; ++i) noise += char((i * 7919 + 13) & 0xFF);
    const std::string whole = book_of(small_book());
    // Marks a count left unchecked, where a cut entry may or may not be dropped.
    constexpr int kAny = -1;
    struct Case {
        const char* name;
        std::string bytes;
        int candidates;  // at the start position
        int legal;
    };
    const Case cases[] = {
        {"random bytes", noise, 0, 0},
        {"a PGN file", "[Event \"?\"]\n\n1. e4 e5 2. Nf3 *\n", 0, 0},
        {"only moves the start position does not allow",
         book_of({{kStart, "e2e5", 9}, {kStart, "e1h1", 8}, {kStart, "e4e5", 7}}), 0, 0},
        {"a legal move below an illegal one", book_of({{kStart, "e2e5", 9}, {kStart, "g1f3", 1}}), 1, 1},
        {"cut inside its last entry", whole.substr(0, whole.size() - 5), kAny, kAny},
        {"entries out of order", whole.substr(whole.size() - 48) + whole.substr(0, whole.size() - 48), 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_book("bin/damaged.bin", c.bytes);
        App app = booted("bin/damaged.bin");
        app.user_color = Color::White;
        // The side is set on the state before the runner starts, so entering the mode as White
        // plays nothing.
        app.play_side = PlaySide::White;
        auto r = runner(std::move(app));
        r->click(msg::SetMode{BoardMode::OpeningTrainer});
        const App& s = r->state();
        EXPECT_EQ(s.game.board, kStart);
        if (c.candidates != kAny) {
            EXPECT_EQ(int(s.trainer_book_moves.size()), c.candidates);
        }

        const auto root = view(s);
        const auto rows = candidate_rows(root);
        for (const auto* row : rows) {
            const auto uci = std::get<msg::PlayUciMove>(*row->get<Button>()->on_press).uci;
            EXPECT_TRUE(book_move(s.game.board, uci)) << uci;
        }
        if (c.legal != kAny) {
            EXPECT_EQ(int(rows.size()), c.legal);
        }
        // Each drawn row gets one arrow on the board, and no arrow is drawn for an entry without a
        // row.
        EXPECT_EQ(trainer_arrows(s), int(rows.size()));

        // e2-e5 appears in some of these books, but the board does not allow it, so it is refused.
        user_move(*r, e2, e5);
        EXPECT_EQ(s.game.board, kStart) << "a book's illegal move stays unplayed";

        // The trainer, now to move, plays a legal move or none.
        r->click(msg::SetPlaySide{PlaySide::Black});
        // At most one move is played, and none at all when no legal row was shown.
        EXPECT_LE(s.game.english_moves.size(), 1u);
        if (rows.empty()) {
            EXPECT_EQ(s.game.board, kStart);
        }
        EXPECT_TRUE(test::history_consistent(s));

        // Entering the mode as Black plays the heaviest entry only when it is a legal move.
        r->click(msg::ResetGame{});
        // Copied, because the reference `s` changes as soon as the next message is handled.
        const std::vector<BookMove> at_start = s.trainer_book_moves;
        // Leaving and re-entering the mode with Black set replays the entry rule: the heaviest
        // entry is played only if it is legal at the start.
        r->click(msg::SetMode{BoardMode::Analysis});
        r->click(msg::SetMode{BoardMode::OpeningTrainer});
        const bool plays = !at_start.empty() && book_move(kStart, at_start.front().uci);
        EXPECT_EQ(s.game.english_moves.size(), plays ? 1u : 0u);
        EXPECT_TRUE(test::history_consistent(s));
    }
}

// The words the trainer panel shows under its candidate heading: the rows, or what stands instead.
std::vector<std::string> candidate_texts(const App& app) {
    std::vector<std::string> out;
    const auto texts = ui::texts(view(app));
    const auto heading = std::find(texts.begin(), texts.end(), "🧭 Candidate Moves");
    const auto end = std::find(texts.begin(), texts.end(), "📍 Current Position");
    // Skips the heading and the three column titles (Moves, Weight, Play %). Nothing is returned
    // if either marker is missing or too few texts lie between them.
    if (heading != texts.end() && heading + 4 <= end) out.assign(heading + 4, end);  // after the header row
    return out;
}

// A book whose entries are not in key order is sorted as it is loaded, when it is small enough to be,
// and refused with its reason when not; either way the trainer never says "End of theory" at move 1
// for a book that holds the position.
TEST_F(Trainer, AnUnsortedBookIsSortedOnLoadOrRefused) {
    std::vector<Line> reversed = small_book();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<PolyglotEntry> entries;
    // The entries are written in reverse order without sorting, so the file's keys do not ascend.
    for (const Line& l : reversed)
        entries.push_back({chess::polyglot_key(l.pos), test::move_bits(l.move), l.weight, 0});
    write_book("bin/unsorted.bin", test::book_bytes(entries));
    App app = booted("bin/unsorted.bin");
    app.user_color = Color::White;
    app.play_side = PlaySide::White;
    auto r = runner(std::move(app));
    r->click(msg::SetMode{BoardMode::OpeningTrainer});
    // Equal weights keep the file's order: c4 stands before d4 in the reversed file.
    EXPECT_EQ(candidate_texts(r->state()),
              (std::vector<std::string>{"c4", "30", "42.9%", "d4", "30", "42.9%", "e4", "10", "14.3%"}));
    EXPECT_TRUE(ui::has_text(view(r->state()),
                             "The book's entries were not in key order; they were sorted on loading."));
    user_move(*r, e2, e4);
    // The reply is found after sorting, just as it would be in a sorted book.
    EXPECT_EQ(r->state().game.english_moves, (std::vector<std::string>{"e4", "e5"}));  // the book's reply

    // Too large to sort: the sampled keys do not ascend (a high key first, zeros after it).
    const fs::path big = sandbox.path() / "bin" / "big.bin";
    {
        // A first key with every bit set, followed only by zero keys, cannot be in ascending
        // order.
        std::vector<PolyglotEntry> first = {{~std::uint64_t{0}, test::move_bits("e2e4"), 1, 0}};
        std::ofstream(big, std::ios::binary) << test::book_bytes(first);
    }
    // The file grows beyond kBookSortLimit, which makes it too large to sort.
    fs::resize_file(big, kBookSortLimit + 1024 * 1024);  // sparse: the rest reads as zeros
    // Shorter than one entry.
    write_book("bin/short.bin", "abc");
    struct Case {
        const char* label;
        std::string told;
    };
    const Case cases[] = {
        {"big",
         "⚠ The book big.bin is not sorted by position key, as a Polyglot book must be, and at 65 MB it is "
         "too large to sort here."},
        {"short", "⚠ The book short.bin holds no moves: it is shorter than one entry of 16 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label's stem names bin/big.bin or bin/short.bin.
        r->click(msg::BookSelected{c.label});
        // The warning stands alone in place of the candidate rows.
        EXPECT_EQ(candidate_texts(r->state()), std::vector<std::string>{c.told});
        // The warning also replaces the end-of-theory line, so the trainer never says it has run
        // out of book.
        EXPECT_FALSE(ui::has_text(view(r->state()), "🏁 End of theory / No moves found."));
    }
}

// Entries whose move the position does not allow take no share of the weights: with a heavy illegal
// entry beside them, the legal moves still share all of it.
TEST_F(Trainer, IllegalEntriesTakeNoShare) {
    // The illegal e2e5 weighs 990 but is dropped on loading. Each legal move gets 10 / (10 + 10) =
    // 50.0%.
    auto r = training(PlaySide::White, {{kStart, "e2e4", 10}, {kStart, "e2e5", 990}, {kStart, "d2d4", 10}});
    EXPECT_EQ(candidate_texts(r->state()),
              (std::vector<std::string>{"e4", "10", "50.0%", "d4", "10", "50.0%"}));
    // The count covers only the two legal entries that remain after loading.
    EXPECT_TRUE(ui::has_text(view(r->state()), "Total variations loaded: 2"));
}

}  // namespace
}  // namespace velmora
