/*
 * Drives the board setup editor headlessly, sending SetupPage messages through a runner built from
 * update and subscription. Each test reads back the editor's FEN, notation and error, or the game
 * state after Apply or Cancel. The fixture boots with a stub engine and sound off. Its helpers
 * wrap clicks, palette placement and fake drop-zone answers on the runner's host. The tests cover
 * castling rights derived from the board, erasing and flipping, loading opening lines into redo
 * history, drags and drops, refused positions, view text and canvas pointer events. The last tests
 * compare every built-in line's final position with pgn-extract's output when that tool is
 * installed.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/history.h"
#include "board/setup_editor.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/squares.h"
#include "support/temp_folder.h"
#include "text/text.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
namespace sm = setup_msg;
using chess::Color;
using chess::PieceType;
using Runner = runtime::HeadlessRunner<App, Message>;

using namespace test::squares;
// Start FEN that the game is expected to hold after a reset and Apply, or while nothing has
// changed it.
constexpr std::string_view kStart = chess::Position::kStartFen;

class SetupPage : public ::testing::Test {
  protected:
    void SetUp() override {
        // An engine file, so the root view shows the page rather than the engine dialog.
        std::ofstream(sandbox_.path() / "engine") << "#!/bin/sh\n";
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox_.path() / "engine").string();
        config.play_sound = false;
        // A new runner for each test, so editor and game state never carry over between tests.
        runner_ = std::make_unique<Runner>(boot(true, config), Runner::Functions{update, subscription});
    }

    void click(SetupPageMessage m) { runner_->click(msg::SetupPage{std::move(m)}); }
    // The piece is selected in the palette first, then the square is clicked; the editor places
    // whatever is selected at click time.
    void place(PieceType kind, Color color, int square) {
        click(sm::PaletteSelected{kind, static_cast<std::uint8_t>(color)});
        click(sm::EditorSquareClicked{square});
    }
    App& app() { return runner_->state(); }
    const BoardEditor& editor() { return app().board_editor; }
    // fen reads the editor's board through editor_fen, while game_fen reads the live game, so a
    // test can tell an edit from an applied position.
    std::string fen() { return editor_fen(editor()); }
    std::string game_fen() { return app().game.board.to_fen(); }

    // The drop-zone query answers with the editor square's container, or nothing off the board.
    void answer_drops_on(std::optional<int> square) {
        // Earlier answers are cleared, so each drop sees only the latest zone. The square's id
        // with rectangle 0,0,1000,1000 covers drop points such as 10,10 but not 2000,2000, which
        // therefore count as off the board.
        runner_->host().zones.clear();
        if (square)
            runner_->host().zones.push_back(
                {editor().square_ids[static_cast<std::size_t>(*square)], {0, 0, 1000, 1000}});
    }

    test::Sandbox sandbox_;
    std::unique_ptr<Runner> runner_;
};

// ClearBoard then ResetBoard restores the start position. Apply closes the page, leaves one
// history entry and no redo, and leaves no notation.
TEST_F(SetupPage, ResetThenApplyGivesTheStartPosition) {
    runner_->click(msg::OpenSetup{});
    EXPECT_TRUE(app().setup_open);
    click(sm::ClearBoard{});
    click(sm::ResetBoard{});
    click(sm::Apply{});
    EXPECT_FALSE(app().setup_open);
    EXPECT_EQ(game_fen(), kStart);
    EXPECT_EQ(app().game.position_history.size(), 1u);
    EXPECT_TRUE(app().game.redo_positions.empty());
    EXPECT_TRUE(editor().notation.empty());
}

TEST_F(SetupPage, TheFenFollowsTheEditedBoard) {
    struct Piece {
        PieceType kind;
        Color color;
        int square;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        Color side;
        std::string fen;
    };
    // Castling rights follow from kings and rooks on their home squares. In the first case, the
    // white king on e1 and rook on h1 give K, and the black king on e8 and rook on a8 give q. In
    // the third case, a black rook on h1 gives no right. The move counters are always 0 and 1.
    const Case cases[] = {
        {"kings at home, rooks on h1 and a8",
         {{PieceType::King, Color::White, e1},
          {PieceType::King, Color::Black, e8},
          {PieceType::Rook, Color::White, h1},
          {PieceType::Rook, Color::Black, a8}},
         Color::White,
         "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
        {"all four rights, Black to move",
         {{PieceType::King, Color::White, e1},
          {PieceType::King, Color::Black, e8},
          {PieceType::Rook, Color::White, h1},
          {PieceType::Rook, Color::White, a1},
          {PieceType::Rook, Color::Black, a8},
          {PieceType::Rook, Color::Black, h8}},
         Color::Black,
         "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"},
        {"a rook of the other colour gives no right",
         {{PieceType::King, Color::White, e1},
          {PieceType::King, Color::Black, e8},
          {PieceType::Rook, Color::Black, h1},
          {PieceType::Queen, Color::White, d5}},
         Color::White,
         "4k3/8/8/3Q4/8/8/8/4K2r w - - 0 1"},
    };
    // Each case starts with ClearBoard because the editor's board carries over from the previous
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(sm::ClearBoard{});
        for (const auto& p : c.pieces) place(p.kind, p.color, p.square);
        click(sm::SideToMoveSelected{c.side});
        EXPECT_EQ(fen(), c.fen);
        click(sm::Apply{});
        EXPECT_EQ(game_fen(), c.fen);
    }
}

// Without OpenSetup, the editor starts at the initial position. Erasing e2 removes only that pawn,
// and flipping leaves the FEN unchanged.
TEST_F(SetupPage, TheEraserAndTheFlipEditWithoutMoving) {
    click(sm::PaletteSelected{PieceType::Pawn, kEraser});
    click(sm::EditorSquareClicked{e2});
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    click(sm::ToggleOption{});
    EXPECT_TRUE(editor().flipped);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(SetupPage, ANamedVariationLoadsItsLineAndApplyMakesItTheGame) {
    click(sm::SystemSelected{OpeningFamily::Sicilian});
    click(sm::VariationSelected{"Najdorf"});
    click(sm::LoadOpeningLine{});
    // The loaded line is stored as numbered notation, and the editor board shows the position
    // after its last move.
    EXPECT_EQ(editor().notation, "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6");
    EXPECT_EQ(fen(), "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 1");

    // Apply sets the game to the start position and queues the line's 10 plies as redo, with the
    // last ply at the front: english_redo's front is a6 and its back is e4.
    click(sm::Apply{});
    EXPECT_FALSE(app().setup_open);
    EXPECT_EQ(game_fen(), kStart);
    EXPECT_EQ(app().game.position_history.size(), 1u);
    EXPECT_EQ(app().game.redo_positions.size(), 10u);
    EXPECT_EQ(app().game.san_redo.size(), 10u);
    EXPECT_EQ(app().game.english_redo.back(), "e4");
    EXPECT_EQ(app().game.english_redo.front(), "a6");
    EXPECT_EQ(app().mode, BoardMode::Analysis);
    // The editor's FEN ends in "0 1", but the redo position carries the real counters ("0 6"),
    // since it comes from playing the moves.
    EXPECT_EQ(app().game.redo_positions.front().to_fen(),
              "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6");
    // The line also becomes the reference list.
    ASSERT_EQ(app().loaded_games.size(), 1u);
    EXPECT_EQ(app().loaded_games[0].moves.size(), 10u);
    // Comparing get() checks that both names refer to one shared list, not two equal copies.
    EXPECT_EQ(app().loaded_games.get(), app().pgn_db_games.get());
    EXPECT_TRUE(test::history_consistent(app()));
    // Ten StepForward clicks consume the whole redo list and reach the line's final position.
    for (int i = 0; i < 10; ++i) runner_->click(msg::StepForward{});
    EXPECT_EQ(game_fen(), "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6");
    EXPECT_TRUE(test::history_consistent(app()));
}

// SystemSelected resets variation_name to "Any". The cases check these results: Dutch falls back
// to its default line; Queen's Indian and Any give no notation and the start position; an unknown
// French variation falls back to the French default; and a named variation under Any is still
// found.
TEST_F(SetupPage, FamiliesWithoutAVariationUseTheirDefaultLine) {
    struct Case {
        OpeningFamily family;
        const char* variation;
        std::string notation;
        std::string fen;
    };
    const Case cases[] = {
        {OpeningFamily::Dutch, "Any", "1. d4 f5",
         "rnbqkbnr/ppppp1pp/8/5p2/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1"},
        {OpeningFamily::QueensIndianDefense, "Any", "", std::string(kStart)},
        {OpeningFamily::Any, "Any", "", std::string(kStart)},
        {OpeningFamily::French, "NoSuchLine", "1. e4 e6",
         "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
        {OpeningFamily::Any, "KGDeclined", "1. e4 e5 2. f4 Bc5",
         "rnbqk1nr/pppp1ppp/8/2b1p3/4PP2/8/PPPP2PP/RNBQKBNR w KQkq - 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variation);
        click(sm::SystemSelected{c.family});
        EXPECT_EQ(editor().variation_name, "Any");
        click(sm::VariationSelected{c.variation});
        click(sm::LoadOpeningLine{});
        EXPECT_EQ(editor().notation, c.notation);
        EXPECT_EQ(fen(), c.fen);
    }
}

// Any edit after loading clears the notation, so Apply then sets only the edited position, with no
// redo moves.
TEST_F(SetupPage, AnEditAfterLoadingALineAppliesOnlyThePosition) {
    click(sm::SystemSelected{OpeningFamily::Dutch});
    click(sm::LoadOpeningLine{});
    ASSERT_FALSE(editor().notation.empty());
    place(PieceType::Queen, Color::White, e4);
    EXPECT_TRUE(editor().notation.empty());
    click(sm::Apply{});
    EXPECT_TRUE(app().game.redo_positions.empty());
    EXPECT_EQ(game_fen(), "rnbqkbnr/ppppp1pp/8/5p2/3PQ3/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(SetupPage, DraggingMovesOrRemovesAndThePaletteDropsPlace) {
    const EditorPiece white_king{PieceType::King, Color::White};
    // Dragging the white king from e1 onto e8 replaces the black king. With no kings on their home
    // squares, the castling field becomes "-". The drop makes exactly one drop-zone query.
    answer_drops_on(e8);  // onto the black king: it is replaced
    click(sm::BoardPieceDropped{e1, white_king, 10, 10, {}});
    EXPECT_EQ(fen(), "rnbqKbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1");
    EXPECT_EQ(runner_->host().drop_zone_queries.size(), 1u);

    answer_drops_on(std::nullopt);  // off the board: removed
    // The drop point 2000,2000 is outside the zone, so the rook leaves a1 and is not placed
    // anywhere.
    click(sm::BoardPieceDropped{a1, {PieceType::Rook, Color::White}, 2000, 2000, {}});
    EXPECT_EQ(fen(), "rnbqKbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQ1BNR w - - 0 1");

    const EditorPiece black_queen{PieceType::Queen, Color::Black};
    answer_drops_on(std::nullopt);  // a palette piece dropped off the board is not placed, but chosen
    click(sm::PalettePieceDropped{black_queen, 2000, 2000, {}});
    EXPECT_EQ(fen(), "rnbqKbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQ1BNR w - - 0 1");
    // A palette drop off the board only selects the piece; black is stored as selected_color 1.
    EXPECT_EQ(editor().selected_kind, PieceType::Queen);
    EXPECT_EQ(editor().selected_color, 1);

    answer_drops_on(d5);
    click(sm::PalettePieceDropped{black_queen, 10, 10, {}});
    EXPECT_EQ(fen(), "rnbqKbnr/pppppppp/8/3q4/8/8/PPPPPPPP/1NBQ1BNR w - - 0 1");
}

// After 1. e4 in analysis, opening the page copies the game position into the editor. Cancel
// discards the cleared board and keeps both history entries.
TEST_F(SetupPage, CancelKeepsTheGame) {
    runner_->click(msg::SetMode{BoardMode::Analysis});
    runner_->click(msg::PlayMoveText{"e4"});
    const std::string before = game_fen();
    runner_->click(msg::OpenSetup{});
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    click(sm::ClearBoard{});
    click(sm::Cancel{});
    EXPECT_FALSE(app().setup_open);
    EXPECT_EQ(game_fen(), before);
    EXPECT_EQ(app().game.position_history.size(), 2u);
}

// A lone white king is refused. The page stays open, the game is untouched and the reason is in
// the view. Placing the black king clears the error, and the next Apply is accepted.
TEST_F(SetupPage, ARefusedPositionKeepsThePageOpenWithTheReason) {
    runner_->click(msg::OpenSetup{});
    click(sm::ClearBoard{});
    place(PieceType::King, Color::White, e1);
    click(sm::Apply{});
    EXPECT_TRUE(app().setup_open);
    EXPECT_FALSE(editor().apply_error.empty());
    EXPECT_EQ(game_fen(), kStart);
    EXPECT_TRUE(ui::has_text(view(app()), editor().apply_error));
    place(PieceType::King, Color::Black, e8);
    EXPECT_TRUE(editor().apply_error.empty());
    click(sm::Apply{});
    EXPECT_FALSE(app().setup_open);
    EXPECT_EQ(game_fen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

TEST_F(SetupPage, TheViewShowsTheNotationOnlyWhenALineIsLoaded) {
    runner_->click(msg::OpenSetup{});
    // Each call re-renders the view from the current app state, so every check sees the latest
    // messages.
    const auto has_text = [&](std::string_view content) { return ui::has_text(view(app()), content); };
    EXPECT_TRUE(has_text("Classroom Board Setup Editor"));
    EXPECT_FALSE(has_text("📜 Loaded Notation:"));
    click(sm::SystemSelected{OpeningFamily::Dutch});
    click(sm::LoadOpeningLine{});
    EXPECT_TRUE(has_text("📜 Loaded Notation:"));
    EXPECT_TRUE(has_text("1. d4 f5"));
}

// Pointer events through the editor board's canvas of the current view; the messages it sends are
// handled, the drop-zone query answering with the square under the release point.
TEST_F(SetupPage, TheEditorBoardTurnsClicksAndDragsIntoItsMessages) {
    // The page must be open for the view to contain the element with id "editor-canvas".
    runner_->click(msg::OpenSetup{});
    using Canvas = ui::widget::Canvas<Message>;
    using Kind = ui::CanvasEvent::Kind;
    // Canvas state persists across every pointer event, as a press, moves and release form one
    // gesture; it is taken from initial_state on first use.
    std::any state;
    std::vector<Message> sent;
    const auto at = [&](int square, Kind kind, float dx = 0) {
        const auto root = view(app());
        const auto* element = ui::find_by_id(root, "editor-canvas");
        ASSERT_NE(element, nullptr);
        const Canvas* canvas = element->get<Canvas>();
        ASSERT_NE(canvas, nullptr);
        if (!state.has_value()) state = canvas->initial_state();
        const bool flipped = editor().flipped;
        // Maps a square index to a column and a row drawn from the top. Square 28 gives column 4
        // and row 4 unflipped; flipped, it gives column 3 and row 3.
        const int col = flipped ? 7 - square % 8 : square % 8, row = flipped ? square / 8 : 7 - square / 8;
        ui::CanvasEvent e;
        e.kind = kind;
        const float side = canvas->props.width.value / 8;  // one square
        // The event lands at the centre of the square, shifted right by dx; window_position equals
        // position and size spans the whole board.
        e.position = {col * side + side / 2 + dx, row * side + side / 2};
        e.window_position = e.position;
        e.size = {8 * side, 8 * side};
        // handle returns a message only for a completed gesture. That message is recorded and then
        // sent through the runner so the app state changes.
        if (auto m = canvas->handle(state, e)) {
            sent.push_back(*m);
            runner_->send(*m);
        }
    };
    // A click puts the palette's piece on the square.
    click(sm::PaletteSelected{PieceType::Knight, 1});
    // A press and release on the same square make one click message, placing the selected piece;
    // colour 1 gives a black knight (lowercase n).
    at(e4, Kind::Pressed);
    at(e4, Kind::Released);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4n3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

    // A drag of a piece asks for the drop zones at the release point and moves it there.
    answer_drops_on(d5);
    // The press, a 10-pixel move, a move onto d5 and the release together send one message. That
    // message queries the drop zones and moves the pawn from e2 to d5.
    at(e2, Kind::Pressed);
    at(e2, Kind::Moved, 10);
    at(d5, Kind::Moved);
    at(d5, Kind::Released);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<msg::SetupPage>(sent[1]));
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/3P4/4n3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");

    // Flipped, each square is found where the flipped board draws it.
    click(sm::ToggleOption{});
    click(sm::PaletteSelected{PieceType::Pawn, kEraser});
    at(d5, Kind::Pressed);
    at(d5, Kind::Released);
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4n3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
}

// The final FEN of each game, as pgn-extract writes it after the last move.
std::vector<std::string> pgn_extract_final_fens(const fs::path& pgn) {
    // The whole output is read through popen. If popen fails, out stays empty and no FENs are
    // returned.
    const std::string command = "/usr/games/pgn-extract -s -F --nofauxep '" + pgn.string() + "'";
    // pclose is the unique_ptr's deleter, so the pipe is closed on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (pipe) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    }
    std::vector<std::string> fens;
    // Each FEN is the text between a `{ "` marker and the next quote; the +3 skips the marker's
    // three characters.
    for (std::size_t at = out.find("{ \""); at != std::string::npos; at = out.find("{ \"", at + 1)) {
        const std::size_t end = out.find('"', at + 3);
        fens.push_back(out.substr(at + 3, end - at - 3));
    }
    return fens;
}

TEST(SetupLines, EveryLinePlaysWithoutASkippedMoveToPgnExtractsPosition) {
    // Skipped, not failed, where the tool is absent.
    if (!fs::exists("/usr/games/pgn-extract")) GTEST_SKIP() << "pgn-extract is not installed";
    test::TempFolder folder;
    const auto lines = all_setup_lines();
    ASSERT_FALSE(lines.empty());
    {
        std::ofstream pgn(folder.path() / "lines.pgn");
        // Each line is written as its own game, so the i-th FEN returned lines up with lines[i].
        for (const auto& [name, moves] : lines)
            pgn << "[Event \"" << name << "\"]\n[Result \"*\"]\n\n" << numbered_moves(moves) << " *\n\n";
    }
    const auto expected = pgn_extract_final_fens(folder.path() / "lines.pgn");
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].first);
        // Any move that play_setup_line could not play is listed in skipped and reported in the
        // failure message.
        const PlayedLine played = play_setup_line(lines[i].second);
        EXPECT_TRUE(played.skipped.empty()) << text::join(played.skipped, " ");
        const std::string our_fen = played.position.to_fen();
        const auto ours = text::split_whitespace(our_fen);
        const auto theirs = text::split_whitespace(expected[i]);
        ASSERT_EQ(ours.size(), 6u);
        ASSERT_EQ(theirs.size(), 6u);
        // Field 3, the en passant square, is left out of the comparison.
        for (std::size_t field : {0u, 1u, 2u, 4u, 5u})
            EXPECT_EQ(ours[field], theirs[field]) << "field " << field;
    }
}

TEST(SetupLines, KalashnikovAndPelikanAreDifferentLines) {
    EXPECT_NE(setup_line(OpeningFamily::Sicilian, "Pelikan"),
              setup_line(OpeningFamily::Sicilian, "Kalashnikov"));
    EXPECT_EQ(setup_line(OpeningFamily::Sicilian, "Pelikan"), "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 Nf6 Nc3 e5");
    // Under the Any family, a variation name resolves to the same line as under its own family.
    EXPECT_EQ(setup_line(OpeningFamily::Any, "Pelikan"), setup_line(OpeningFamily::Sicilian, "Pelikan"));
}

}  // namespace
}  // namespace velmora
