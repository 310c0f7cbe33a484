/*
 * Headless tests of the board view and its handlers. A HeadlessRunner holds the App; Board
 * rebuilds the view from an App and renders the board canvas into a Frame of draw commands, which
 * the tests inspect alongside the element tree and the state after messages. Pointer feeds canvas
 * events to the canvas of the current view, keeping the canvas state between events and sending
 * each returned message to the runner, so press, move and release follow the renderer's path.
 * Board::zones builds the drop zones a window would report, offset by kOrigin, and tests that drag
 * install them in the runner's host first. square_fill and svgs_at search a frame for fills and
 * images at a square's exact rectangle.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "board/board_view.h"
#include "board/overlay.h"
#include "chess/pgn.h"
#include "chess/position.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/squares.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using chess::Color;
using chess::Piece;
using chess::PieceType;
using chess::Position;
using Runner = runtime::HeadlessRunner<App, Message>;
using Canvas = ui::widget::Canvas<Message>;
using Kind = ui::CanvasEvent::Kind;
using ui::MouseButton;

using namespace test::squares;

Position fen(const char* text) {
    // On a parse failure the FEN and its error are recorded against the running test, and the
    // start position is returned so the test can go on.
    auto r = Position::from_fen(text);
    EXPECT_TRUE(r) << text << ": " << r.error;
    return r.position.value_or(Position::startpos());
}

// Where the test puts the board's top-left corner in the window.
constexpr ui::Point kOrigin{30, 140};

// The board as one view pass shows it.
struct Board {
    ui::Element<Message> root;
    // Points into root, so it is valid only while this Board's root lives.
    const Canvas* canvas = nullptr;
    float d = 0;
    bool white_at_bottom = true;

    // white_at_bottom is fixed at construction from board_flipped. If the view has no element with
    // id "board-canvas", canvas stays null and d stays zero; Pointer::at asserts on that.
    explicit Board(const App& app) : root(view(app)), white_at_bottom(!board_flipped(app)) {
        if (const auto* e = ui::find_by_id(root, "board-canvas")) canvas = e->get<Canvas>();
        // d is the canvas's declared width over eight. Frames are rendered at eight d square, so
        // frame coordinates match square_center.
        if (canvas) d = canvas->props.width.value / 8;
    }

    // This overload renders with a state built by a Pointer, such as a drag in progress; the other
    // renders without one.
    ui::Frame frame(const std::any& state) const { return canvas->render({8 * d, 8 * d}, state); }
    ui::Frame frame() const { return canvas->render({8 * d, 8 * d}); }
    ui::Point center(int square) const { return square_center(square, d, white_at_bottom); }
    // The d by d square centred on center(square). square_fill and svgs_at compare draw commands
    // with it exactly, so it must match how the canvas lays out squares.
    ui::Rectangle rect(int square) const {
        const ui::Point c = center(square);
        return {c.x - d / 2, c.y - d / 2, d, d};
    }

    // The named square cells under the canvas, placed in screen order from kOrigin.
    std::vector<runtime::DropZone> zones() const {
        // The board is the Stack with two children whose second child is the canvas. Its first
        // child holds the rows from top to bottom, each with its cells from left to right.
        const auto* board = ui::find_element(root, [](const ui::Element<Message>& e) {
            return e.get<ui::node::Stack>() && e.children().size() == 2 &&
                   e.children()[1].id() == "board-canvas";
        });
        std::vector<runtime::DropZone> out;
        if (!board) return out;
        const auto& rows = board->children()[0].children();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].children();
            for (std::size_t c = 0; c < cells.size(); ++c) {
                // Each cell keeps its own id, which is the square number in these tests, so
                // flipping changes which ids come first and not the rectangles. For example, row
                // 1, column 2 is placed at (30 + 2d, 140 + d).
                out.push_back({cells[c].id(), runtime::Rect{kOrigin.x + c * d, kOrigin.y + r * d, d, d}});
            }
        }
        return out;
    }
};

// The pointer over the board canvas: events go through the canvas program of the current view, with
// its state kept between passes as the renderer keeps it, and the messages it sends are handled.
class Pointer {
  public:
    explicit Pointer(Runner& r) : r_(r) {}

    void press(int square, MouseButton b = MouseButton::Left) {
        // Each call builds a fresh Board from the runner's current state, because a message
        // handled earlier may have changed the view.
        at(Board(r_.state()).center(square), Kind::Pressed, b);
    }
    void release(int square, MouseButton b = MouseButton::Left) {
        at(Board(r_.state()).center(square), Kind::Released, b);
    }
    void move_to(int square, MouseButton b = MouseButton::Left) {
        at(Board(r_.state()).center(square), Kind::Moved, b);
    }
    // Moves relative to the last position sent, always with the left button.
    void nudge(float dx, float dy) { at({last_.x + dx, last_.y + dy}, Kind::Moved, MouseButton::Left); }
    void click(int square) {
        press(square);
        release(square);
    }
    void drag(int from, int to) {
        press(from);
        // The extra move onto the start square and the 10-pixel nudge take the pointer off its
        // press point before it travels to the target, so the release ends a drag rather than a
        // click.
        move_to(from);  // still on the square
        nudge(10, 0);
        move_to(to);
        release(to);
    }
    void right_drag(int from, int to) {
        press(from, MouseButton::Right);
        move_to(to, MouseButton::Right);
        release(to, MouseButton::Right);
    }

    void at(ui::Point p, Kind kind, MouseButton b) {
        const Board board(r_.state());
        ASSERT_NE(board.canvas, nullptr);
        // The canvas state is made once, on the first event, and then carried between events as
        // the renderer carries it. A fresh state per event would forget the press before its
        // release.
        if (!state_.has_value()) state_ = board.canvas->initial_state();
        ui::CanvasEvent e;
        e.kind = kind;
        e.button = b;
        e.position = p;
        // window_position adds kOrigin, the same offset zones() uses, so drop queries from this
        // event land on the zone of the square under the pointer.
        e.window_position = {kOrigin.x + p.x, kOrigin.y + p.y};
        e.size = {8 * board.d, 8 * board.d};
        last_ = p;
        // A returned message is recorded in sent and handled by the runner at once, so the next
        // event already sees the updated App.
        if (auto m = board.canvas->handle(state_, e)) {
            sent.push_back(*m);
            r_.send(*m);
        }
    }

    const std::any& state() const { return state_; }
    std::vector<Message> sent;

  private:
    Runner& r_;
    std::any state_;
    ui::Point last_;
};

template <class M>
int count_of(const std::vector<Message>& sent) {
    int n = 0;
    // holds_alternative gives 0 or 1 per message, so n counts the messages holding M.
    for (const auto& m : sent) n += std::holds_alternative<M>(m);
    return n;
}

// The colour of the rectangle the canvas fills at a square.
std::optional<ui::Color> square_fill(const ui::Frame& f, const ui::Rectangle& r) {
    // Returns the colour of the first FillRect whose rectangle equals r exactly, or nullopt. Later
    // fills at the same rectangle are ignored.
    for (const auto& c : f.commands()) {
        if (const auto* fill = std::get_if<ui::draw::FillRect>(&c); fill && fill->rect == r)
            return fill->color;
    }
    return std::nullopt;
}

std::vector<std::string> svgs_at(const ui::Frame& f, const ui::Rectangle& r) {
    // Collects, in draw order, the image path of every Svg command whose bounds equal r.
    std::vector<std::string> out;
    for (const auto& c : f.commands()) {
        if (const auto* s = std::get_if<ui::draw::Svg>(&c); s && s->bounds == r)
            out.push_back(s->handle.path);
    }
    return out;
}

class BoardView : public ::testing::Test {
  protected:
    App booted(BoardMode mode = BoardMode::Analysis) {
        TessaroConfig config = default_settings();
        // Sound is off for every booted app, and the mode is set on the App after booting.
        config.play_sound = false;
        App app = test::booted_app(sandbox, config);
        app.mode = mode;
        return app;
    }

    static std::unique_ptr<Runner> runner(App app) { return test::headless(std::move(app)); }

    test::Sandbox sandbox;
};

// The positions after each move of kFoolsMateMoves in turn; the last one is checkmate of White.
const char* const kFoolsMate[] = {
    "rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq e6 0 2",
    "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
};
constexpr std::pair<int, int> kFoolsMateMoves[] = {{f2, f3}, {e7, e5}, {g2, g4}, {d8, h4}};

void expect_mated_white_king(const Board& board) {
    // The checkmate mark on e1.
    const auto commands = board.frame().commands();
    const bool marked = std::any_of(commands.begin(), commands.end(), [&](const ui::draw::Command& c) {
        // The mark is a circle of radius 0.45 d centred on square 4, e1, filled in translucent
        // red.
        const auto* f = std::get_if<ui::draw::Fill>(&c);
        return f && f->color == ui::rgba(1, 0, 0, 0.6f) &&
               f->path == ui::Path::make_circle(board.center(4), 0.45f * board.d);
    });
    EXPECT_TRUE(marked);
}

TEST_F(BoardView, WholeGameByClicks) {
    auto r = runner(booted());
    Pointer pointer(*r);
    for (std::size_t i = 0; i < std::size(kFoolsMate); ++i) {
        SCOPED_TRACE(i);
        const auto [from, to] = kFoolsMateMoves[i];
        // Each pair of clicks selects the from square, then plays the move and clears the
        // selection. The FEN and the last-move squares are checked after every move.
        pointer.click(from);
        EXPECT_EQ(r->state().selected_square, from);
        pointer.click(to);
        EXPECT_EQ(r->state().selected_square, std::nullopt);
        EXPECT_EQ(r->state().game.board.to_fen(), kFoolsMate[i]);
        EXPECT_EQ(r->state().last_move_from, from);
        EXPECT_EQ(r->state().last_move_to, to);
    }
    EXPECT_EQ(r->state().game.english_moves.size(), 4u);
    EXPECT_TRUE(r->state().game.board.is_checkmate());
    expect_mated_white_king(Board(r->state()));
    // Clicks alone never produce a drop message.
    EXPECT_EQ(count_of<msg::PieceDropped>(pointer.sent), 0);
}

TEST_F(BoardView, WholeGameByDrags) {
    auto r = runner(booted());
    // Zones are installed before the drags, because each drop is resolved by asking the host which
    // zone lies under its window position.
    r->host().zones = Board(r->state()).zones();
    Pointer pointer(*r);
    for (std::size_t i = 0; i < std::size(kFoolsMate); ++i) {
        SCOPED_TRACE(i);
        const auto [from, to] = kFoolsMateMoves[i];
        pointer.drag(from, to);
        EXPECT_EQ(r->state().game.board.to_fen(), kFoolsMate[i]);
        EXPECT_EQ(r->state().selected_square, std::nullopt);
    }
    // Each of the four drags sends one drop, and the host is queried once per drop.
    EXPECT_EQ(count_of<msg::PieceDropped>(pointer.sent), 4);
    ASSERT_EQ(r->host().drop_zone_queries.size(), 4u);
    // The last drop landed on the centre of h4, in window coordinates.
    const ui::Point h4_center = Board(r->state()).center(h4);
    EXPECT_EQ(r->host().drop_zone_queries.back(),
              std::make_pair(kOrigin.x + h4_center.x, kOrigin.y + h4_center.y));
    EXPECT_TRUE(r->state().game.board.is_checkmate());
}

TEST_F(BoardView, DraggedPieceFollowsThePointerAndLeavesItsSquare) {
    auto r = runner(booted());
    Pointer pointer(*r);
    pointer.press(e2);
    pointer.move_to(e4);
    const Board board(r->state());
    // Rendering with the pointer's state shows the drag in progress: the pawn image leaves e2 and
    // is drawn at e4's rectangle, under the pointer.
    const ui::Frame f = board.frame(pointer.state());
    EXPECT_TRUE(svgs_at(f, board.rect(e2)).empty());
    EXPECT_EQ(svgs_at(f, board.rect(e4)), std::vector<std::string>{"pieces/tamsel/wP.svg"});
}

TEST_F(BoardView, PressAndReleaseOnOneSquareIsAClickNotADrop) {
    auto r = runner(booted());
    r->host().zones = Board(r->state()).zones();
    Pointer pointer(*r);

    pointer.press(e2);
    pointer.nudge(2, 1);  // a tremble is no drag
    pointer.release(e2);
    // A press and release on e2 with only a 2 by 1 shift selects e2.
    EXPECT_EQ(r->state().selected_square, e2);

    // Dragged away and brought back: still no drop, the piece stays selected.
    pointer.press(e2);
    pointer.move_to(e4);
    pointer.move_to(e2);
    pointer.release(e2);
    EXPECT_EQ(r->state().selected_square, e2);
    EXPECT_EQ(count_of<msg::PieceDropped>(pointer.sent), 0);
    // No drop means the host was never asked for zones.
    EXPECT_TRUE(r->host().drop_zone_queries.empty());
    EXPECT_EQ(r->state().game.board, Position::startpos());

    // The second click goes to another square: the move is made.
    pointer.click(e4);
    EXPECT_EQ(r->state().game.board.piece_at(chess::Square::E4), Piece::WhitePawn);
}

TEST_F(BoardView, ClicksSelectOnlyWhatTheModeAllows) {
    struct Case {
        const char* name;
        BoardMode mode;
        PuzzleStatus status;
        PlaySide side;
        Color user;
        const char* fen;
        int square;
        std::optional<int> before;  // selection before the click
        std::optional<int> expected;
    };
    const char* start = Position::kStartFen.data();
    // The position after 1. e4, so Black is to move and e7 holds a black pawn.
    const char* black_to_move = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    const Case cases[] = {
        {"own piece", BoardMode::Analysis, PuzzleStatus::NoMorePuzzles, PlaySide::BothSides, Color::White,
         start, e2, std::nullopt, e2},
        {"piece of the side not to move", BoardMode::Analysis, PuzzleStatus::NoMorePuzzles,
         PlaySide::BothSides, Color::White, start, e7, std::nullopt, std::nullopt},
        {"empty square", BoardMode::Analysis, PuzzleStatus::NoMorePuzzles, PlaySide::BothSides, Color::White,
         start, e4, std::nullopt, std::nullopt},
        {"analysis ignores the user's colour", BoardMode::Analysis, PuzzleStatus::NoMorePuzzles,
         PlaySide::White, Color::Black, start, e2, std::nullopt, e2},
        {"engine game, not the user's turn", BoardMode::VsEngine, PuzzleStatus::NoMorePuzzles,
         PlaySide::White, Color::White, black_to_move, e7, std::nullopt, std::nullopt},
        {"engine game, both sides", BoardMode::VsEngine, PuzzleStatus::NoMorePuzzles, PlaySide::BothSides,
         Color::White, black_to_move, e7, std::nullopt, e7},
        {"solved puzzle selects nothing", BoardMode::Puzzle, PuzzleStatus::Solved, PlaySide::BothSides,
         Color::White, start, e2, std::nullopt, std::nullopt},
        {"puzzle being solved", BoardMode::Puzzle, PuzzleStatus::Solving, PlaySide::Black, Color::Black,
         start, e2, std::nullopt, e2},
        {"same square again keeps it", BoardMode::Analysis, PuzzleStatus::NoMorePuzzles, PlaySide::BothSides,
         Color::White, start, e2, e2, e2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted(c.mode);
        app.puzzle_status = c.status;
        app.play_side = c.side;
        app.user_color = c.user;
        app.game.board = app.puzzle_board = fen(c.fen);
        app.game.position_history = {app.game.board};
        app.selected_square = c.before;
        // A hint square and a user arrow are set so that each case also checks that the click
        // clears arrows, and that a new selection clears the hint.
        app.hint_square = 3;
        app.user_arrows = {{a1, h1}};
        // The handler is expected to return no command in every case, whether or not it selects.
        EXPECT_TRUE(on_square_clicked(app, c.square).is_none());
        EXPECT_EQ(app.selected_square, c.expected);
        EXPECT_TRUE(app.user_arrows.empty());
        if (c.expected && !c.before) {
            EXPECT_EQ(app.hint_square, std::nullopt);
        }
    }
}

TEST_F(BoardView, SelectionHighlightsItsSquareAndShowsItsMoves) {
    auto r = runner(booted());
    // Black has just played d7-d5 next to the white pawn on e5: exd6 en passant is on.
    r->state().game.board = fen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    r->state().game.position_history = {r->state().game.board};
    Pointer pointer(*r);
    const ColorScheme scheme = theme_palette(r->state().settings.board_theme);

    Board before(r->state());
    // Before the click, e5 has the theme's dark fill; after the selection it takes the selection
    // fill.
    EXPECT_EQ(square_fill(before.frame(), before.rect(e5)), scheme.dark_square);
    pointer.click(e5);
    ASSERT_EQ(r->state().selected_square, e5);

    const Board board(r->state());
    const ui::Frame f = board.frame();
    EXPECT_EQ(square_fill(f, board.rect(e5)), ui::hex("#aaa23a"));  // e5 is dark
    EXPECT_EQ(square_fill(f, board.rect(e2)), scheme.light_square);

    // From e5 the pawn can push to e6, square 44, shown as a dot. It can also take on d6, square
    // 43, en passant, shown as a ring although d6 is empty.
    const SelectionMoves moves = selection_moves(r->state().game.board, e5);
    EXPECT_EQ(moves.dots, std::vector<int>{44});   // e6
    EXPECT_EQ(moves.rings, std::vector<int>{43});  // d6, empty but taken en passant
    // Counts fills and stroked paths drawn in one colour, so the dot and the ring each appear
    // exactly once in the frame.
    auto drawn = [&](ui::Color color) {
        int n = 0;
        for (const auto& c : f.commands()) {
            if (const auto* fill = std::get_if<ui::draw::Fill>(&c)) n += fill->color == color;
            if (const auto* s = std::get_if<ui::draw::StrokePath>(&c)) n += s->stroke.color == color;
        }
        return n;
    };
    EXPECT_EQ(drawn(ui::rgba(0.1f, 0.8f, 0.1f, 0.5f)), 1);  // one dot
    EXPECT_EQ(drawn(ui::rgba(0, 0, 0, 0.25f)), 1);          // one ring
}

// Each mode's handlers talk to the player through the line under the board, so it is drawn in
// every mode, not only for puzzles.
TEST_F(BoardView, FeedbackLineIsDrawnInEveryMode) {
    struct Case {
        const char* name;
        BoardMode mode;
        std::vector<Message> messages;
        const char* said;
    };
    const Case cases[] = {
        {"a review of nothing, in analysis",
         BoardMode::Analysis,
         {msg::ReviewGame{}},
         "Not enough moves to review!"},
        {"a review of nothing, against the engine",
         BoardMode::VsEngine,
         {msg::ReviewGame{}},
         "Not enough moves to review!"},
        {"a move the stored games never played",
         BoardMode::PlayAlongPgn,
         {msg::SquareClicked{e2}, msg::SquareClicked{e4}},
         "Move not in PGN database!"},
        {"a move outside the book",
         BoardMode::OpeningTrainer,
         {msg::SquareClicked{e2}, msg::SquareClicked{e4}},
         "Not in Book!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted(c.mode);
        // update returns jobs, and run_jobs carries them out so the status text is set before the
        // view is built.
        for (const Message& m : c.messages) test::run_jobs(update(app, m));
        ASSERT_EQ(app.game.status_text, c.said);
        const auto root = view(app);
        const auto* line = ui::find_by_id(root, "status-text");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->get<ui::node::Text>()->props.content, c.said);
    }
}

TEST_F(BoardView, LastMoveMarksInPuzzleModeOnlyWhileSolving) {
    for (PuzzleStatus status : {PuzzleStatus::Solving, PuzzleStatus::Solved}) {
        SCOPED_TRACE(static_cast<int>(status));
        App app = booted(BoardMode::Puzzle);
        app.puzzle_status = status;
        app.last_move_from = e2;
        app.hint_square = g2;
        const Board board(app);
        // While solving, both the last-move square and the hint square get the last-move colour;
        // once solved, neither does.
        const bool lit = status == PuzzleStatus::Solving;
        EXPECT_EQ(square_fill(board.frame(), board.rect(e2)) == ui::hex("#cdd26a"), lit);
        EXPECT_EQ(square_fill(board.frame(), board.rect(g2)) == ui::hex("#cdd26a"), lit);
    }
}

// The squares the board draws in its highlight colours, and whether a badge (the only text the
// canvas draws with piece images) is on it.
struct Marks {
    // Square numbers in ascending order, since drawn_marks scans 0 to 63.
    std::vector<int> lit;
    bool badge = false;
};

Marks drawn_marks(const App& app) {
    const Board board(app);
    const ui::Frame f = board.frame();
    Marks m;
    // Each of the 64 squares is checked against both highlight colours the tests use.
    for (int sq = 0; sq < 64; ++sq) {
        const auto fill = square_fill(f, board.rect(sq));
        if (fill == ui::hex("#cdd26a") || fill == ui::hex("#aaa23a")) m.lit.push_back(sq);
    }
    // Any Text command sets the badge flag.
    for (const auto& c : f.commands()) m.badge = m.badge || std::holds_alternative<ui::draw::Text>(c);
    return m;
}

// The puzzle's last-move mark is its own: a game played, opened or loaded meanwhile leaves no mark
// or badge on the puzzle board.
TEST_F(BoardView, APuzzleKeepsItsOwnLastMoveMark) {
    const std::string pgn = "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 2. c4 c6 3. Nc3 Nf6 *\n";
    struct Case {
        const char* name;
        void (*meanwhile)(App&, const std::string&);
    };
    // Each case changes the app in a different way while the puzzle is open, then returns to
    // Puzzle mode or stays in it.
    const Case cases[] = {
        {"a game from the puzzle's position",
         [](App& a, const std::string&) {
             update(a, msg::SetMode{BoardMode::Analysis});
             update(a, msg::PlayMoveText{"Nf3"});
             update(a, msg::PlayMoveText{"Nc6"});
             update(a, msg::SetMode{BoardMode::Puzzle});
         }},
        {"a stored game with book labels",
         [](App& a, const std::string& text) {
             update(a, msg::GamesLoaded{parse_pgn_games(text)});
             update(a, msg::OpenGame{0, false});
             update(a, msg::StepForward{});
             update(a, msg::StepForward{});
             update(a, msg::SetMode{BoardMode::Puzzle});
         }},
        {"a collection loaded while solving",
         [](App& a, const std::string& text) { update(a, msg::GamesLoaded{parse_pgn_games(text)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted(BoardMode::Puzzle);
        app.puzzles = std::vector<Puzzle>{test::kWhiteSolves};
        // RedoPuzzle starts the fixture's puzzle, which lights e5 and e7 before anything else
        // happens.
        update(app, msg::RedoPuzzle{});
        ASSERT_EQ(app.puzzle_status, PuzzleStatus::Solving);
        ASSERT_EQ(drawn_marks(app).lit, (std::vector<int>{e5, e7}));

        c.meanwhile(app, pgn);
        ASSERT_EQ(app.mode, BoardMode::Puzzle);
        const Marks marks = drawn_marks(app);
        EXPECT_EQ(marks.lit, (std::vector<int>{e5, e7}));
        EXPECT_FALSE(marks.badge);
    }
}

TEST_F(BoardView, FlippedBoardPutsA8AtTheBottomRight) {
    struct Case {
        const char* name;
        bool flip;
        Color puzzle_side;
        bool flipped;
    };
    // The flip setting and a puzzle for Black each flip the board; together they cancel out.
    const Case cases[] = {
        {"plain", false, Color::White, false},
        {"flip setting", true, Color::White, true},
        {"puzzle for Black", false, Color::Black, true},
        {"both undo each other", true, Color::Black, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        app.settings.flip_board = c.flip;
        app.puzzle_side = c.puzzle_side;
        app.settings.show_coordinates = true;
        auto r = runner(std::move(app));
        const Board board(r->state());
        // h1 is square 7 and a8 square 56. zones() lists cells in screen order, so its last cell
        // is the bottom-right one and its id names the square drawn there.
        const int bottom_right = c.flipped ? a8 : h1;
        EXPECT_EQ(board.white_at_bottom, !c.flipped);
        EXPECT_EQ(board.zones().back().widget_id, std::to_string(bottom_right));
        EXPECT_EQ(board.zones().front().widget_id, std::to_string(c.flipped ? h1 : a8));
        // The bottom-right cell in frame coordinates starts at (7d, 7d). When flipped, it holds
        // a8's black rook.
        const ui::Rectangle corner{7 * board.d, 7 * board.d, board.d, board.d};
        EXPECT_EQ(svgs_at(board.frame(), corner),
                  std::vector<std::string>{c.flipped ? "pieces/tamsel/bR.svg" : "pieces/tamsel/wR.svg"});
        const auto texts = ui::texts(board.root);
        const auto file_a = std::find(texts.begin(), texts.end(), "a");
        ASSERT_NE(file_a, texts.end());
        // Unflipped, the labels read a to h in view order, so h comes seven after a; flipped, h
        // comes seven before a.
        EXPECT_EQ(*(c.flipped ? file_a - 7 : file_a + 7), "h");  // h..a when flipped

        Pointer pointer(*r);
        // A press at (7.5d, 7.5d), the centre of the bottom-right cell, must send the click for
        // the square drawn there.
        pointer.at({7.5f * board.d, 7.5f * board.d}, Kind::Pressed, MouseButton::Left);
        ASSERT_EQ(pointer.sent.size(), 1u);
        EXPECT_EQ(pointer.sent[0], Message(msg::SquareClicked{bottom_right}));
    }
}

TEST_F(BoardView, RightDragDrawsAndRemovesAnArrow) {
    auto r = runner(booted());
    Pointer pointer(*r);
    pointer.press(e2, MouseButton::Right);
    // Moves to e3 and then e4 send two hovers, and the release adds the arrow from e2 to e4.
    pointer.move_to(e3, MouseButton::Right);
    pointer.move_to(e4, MouseButton::Right);
    EXPECT_TRUE(r->state().drawing_arrow);
    EXPECT_EQ(r->state().arrow_end, e4);
    pointer.release(e4, MouseButton::Right);
    EXPECT_FALSE(r->state().drawing_arrow);
    EXPECT_EQ(r->state().user_arrows, (std::vector<SquarePair>{{e2, e4}}));
    EXPECT_EQ(count_of<msg::ArrowHover>(pointer.sent), 2);

    // White at the bottom: the arrow runs up the screen, its shaft between the two centres.
    const Board board(r->state());
    const ui::Frame f = board.frame();
    const auto& commands = f.commands();
    // The shaft is found by its orange stroke colour.
    const auto shaft = std::find_if(commands.begin(), commands.end(), [](const ui::draw::Command& c) {
        const auto* s = std::get_if<ui::draw::StrokePath>(&c);
        return s && s->stroke.color == ui::rgba(1, 0.55f, 0, 0.85f);
    });
    ASSERT_NE(shaft, commands.end());
    EXPECT_EQ(std::get<ui::draw::StrokePath>(*shaft).path,
              ui::Path::make_line(board.center(e2), board.center(e4)));

    // Drawing the same arrow again removes it.
    pointer.right_drag(e2, e4);
    EXPECT_TRUE(r->state().user_arrows.empty());

    // On one square it marks the square; a left click clears the user's arrows.
    pointer.right_drag(g2, g2);
    EXPECT_EQ(r->state().user_arrows, (std::vector<SquarePair>{{g2, g2}}));
    pointer.click(e4);
    EXPECT_TRUE(r->state().user_arrows.empty());
}

TEST(Arrows, HandlersFollowTheDrawing) {
    App app;
    app.user_arrows = {{a1, h1}, {e2, e4}, {g2, g4}};
    // With no arrow started, hover and end leave arrow_end at 0 and the list unchanged.
    on_arrow_hover(app, e3);
    on_arrow_end(app, e4);
    EXPECT_EQ(app.arrow_end, 0);
    EXPECT_EQ(app.user_arrows.size(), 3u);  // nothing without a start

    on_arrow_start(app, e2);
    on_arrow_hover(app, e3);
    EXPECT_EQ(app.arrow_end, e3);
    // An arrow from e2 ending on e4 matches the existing e2-e4 arrow, so it is removed and the
    // others keep their order. Drawing it again appends it at the end.
    on_arrow_end(app, e4);
    EXPECT_EQ(app.user_arrows, (std::vector<SquarePair>{{a1, h1}, {g2, g4}}));  // removed, order kept
    on_arrow_start(app, e2);
    on_arrow_end(app, e4);
    EXPECT_EQ(app.user_arrows.back(), SquarePair(e2, e4));
}

TEST(Overlay, ArrowsPointFromCentreToCentre) {
    // Black at the bottom: e2 is near the top, so the arrow to e4 points down the screen.
    const float d = 50;
    ui::Frame f({8 * d, 8 * d});
    // With d = 50 and Black at the bottom, e2 (file 4, rank 1) has its centre at x = (7 - 4) * 50
    // + 25 = 175 and y = 1 * 50 + 25 = 75. e4 lies at y = 175, so the shaft runs down the screen.
    draw_arrow(d, false, f, e2, e4, ui::rgba(1, 0.55f, 0, 0.85f));
    ASSERT_EQ(f.commands().size(), 2u);
    const auto& shaft = std::get<ui::draw::StrokePath>(f.commands()[0]);
    EXPECT_EQ(shaft.path, ui::Path::make_line({175, 75}, {175, 175}));
    EXPECT_FLOAT_EQ(shaft.stroke.width, 6);
    const auto& head = std::get<ui::draw::Fill>(f.commands()[1]).path.ops();
    ASSERT_EQ(head.size(), 4u);
    EXPECT_EQ(head[0].a, (ui::Point{175, 175}));
    // The head's side points sit 0.28 d = 14 back from the tip at 30 degrees: 14 cos 30 = 7 sqrt 3
    // along the shaft and 14 sin 30 = 7 across it.
    EXPECT_NEAR(head[1].a.y, 175 - 7 * std::sqrt(3.0f), 1e-3);  // 0.28d back along the shaft, 30 degrees out
    EXPECT_NEAR(std::abs(head[1].a.x - 175), 7, 1e-3);

    ui::Frame same({8 * d, 8 * d});
    // From g2 to g2 with White at the bottom, the arrow becomes one filled square. g2 starts at x
    // = 6 * 50 = 300 and y = (7 - 1) * 50 = 300.
    draw_arrow(d, true, same, g2, g2, ui::rgba(0, 0, 1, 1));
    ASSERT_EQ(same.commands().size(), 1u);
    const auto& square = std::get<ui::draw::FillRect>(same.commands()[0]);
    EXPECT_EQ(square.rect, (ui::Rectangle{300, 300, 50, 50}));
    EXPECT_EQ(square.color, ui::rgba(0.9f, 0.2f, 0.1f, 0.65f));
}

TEST(Overlay, TinyCanvasDrawsNothing) {
    BoardOverlay o;
    // A square size of 40 makes a 320-wide frame exactly the board. A frame only 0.5 wide gets no
    // commands at all.
    o.square_size = 40;
    o.user_arrows = {{e2, e4}};
    ui::Frame f({320, 320});
    board_overlay_draw(o, f);
    EXPECT_EQ(f.commands().size(), 2u);  // shaft and head

    ui::Frame tiny({0.5f, 320});
    board_overlay_draw(o, tiny);
    EXPECT_TRUE(tiny.commands().empty());
}

TEST_F(BoardView, EngineArrowsFollowTheHintSwitchAndFeedback) {
    struct Case {
        const char* name;
        bool hints;
        const char* status;  // the puzzle's feedback
        int expected_arrows;
    };
    const Case cases[] = {
        {"hints on", true, "white_to_move", 3},
        {"hints off", false, "white_to_move", 1},
        {"after a wrong move", true, "wrong_move_white_play", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted(BoardMode::Puzzle);
        app.hints_on = c.hints;
        // The status key picks the puzzle's feedback. Counting stroked paths from the hint,
        // best-move and line arrows set below gives 3, 1 and 2 shafts in the three cases.
        app.status_text = StatusLine::key(c.status);
        app.hint_arrow = SquarePair{g2, g4};
        app.best_move_arrow = SquarePair{e2, e4};
        app.pv_arrows[0] = SquarePair{d2, d8};
        app.engine_fen = analysis_fen(app.game.board);  // the engine's output is of this position
        const Board board(app);
        int shafts = 0;
        const ui::Frame f = board.frame();
        for (const auto& cmd : f.commands()) shafts += std::holds_alternative<ui::draw::StrokePath>(cmd);
        EXPECT_EQ(shafts, c.expected_arrows);
    }
}

// A reviewed move shows its class twice: as a badge in the top-right corner of its square on the
// board, and as its label, in the class's colour, in the notation list.
TEST_F(BoardView, ReviewLabelsShowAsBadgeAndColouredLabel) {
    struct Case {
        const char* label;
        const char* glyph;
        ui::Color disc;
        ui::Color text;
    };
    const Case cases[] = {
        {"Best Move", "★", ui::rgba(0.5f, 0.75f, 0.2f, 1), ui::rgb(0.1f, 0.7f, 0.1f)},
        {"Good Move", "✓", ui::rgba(0.4f, 0.6f, 0.4f, 1), ui::rgb(0.4f, 0.6f, 0.4f)},
        {"Excellent", "✓", ui::rgba(0.4f, 0.6f, 0.4f, 1), ui::rgb(0.2f, 0.7f, 0.2f)},
        {"Blunder", "??", ui::rgba(0.9f, 0.15f, 0.15f, 1), ui::rgb(0.8f, 0.1f, 0.1f)},
        {"Inaccuracy", "?!", ui::rgba(0.9f, 0.8f, 0.2f, 1), ui::rgb(0.8f, 0.7f, 0.1f)},
        {"something else", "✓", ui::rgba(0.4f, 0.6f, 0.4f, 1), ui::rgb(0.4f, 0.4f, 0.4f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        App app = booted();
        update(app, msg::SquareClicked{e2});
        update(app, msg::SquareClicked{e4});
        ASSERT_EQ(app.game.english_moves, std::vector<std::string>{"e4"});
        // The label is keyed 0, the index of e4, the only move played.
        app.game.review_labels = {{0, c.label}};

        const Board board(app);
        // The badge is a disc of radius 0.22 d centred 0.35 d to the right of and above e4's
        // centre, and the class glyph is drawn at that same point.
        const ui::Point corner{board.center(e4).x + 0.35f * board.d, board.center(e4).y - 0.35f * board.d};
        const ui::Frame f = board.frame();
        const auto& commands = f.commands();
        EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [&](const ui::draw::Command& cmd) {
            const auto* fill = std::get_if<ui::draw::Fill>(&cmd);
            return fill && fill->color == c.disc &&
                   fill->path == ui::Path::make_circle(corner, 0.22f * board.d);
        })) << "no disc in the class's colour";
        std::vector<std::string> glyphs;
        for (const auto& cmd : commands) {
            if (const auto* t = std::get_if<ui::draw::Text>(&cmd); t && t->text.position == corner)
                glyphs.push_back(t->text.content);
        }
        EXPECT_EQ(glyphs, std::vector<std::string>{c.glyph});

        app.page = Page::Notation;
        const auto root =
            ui::with_all_rows(view(app));  // the move list builds its rows as they come into view
        const auto* label = ui::find_text(root, c.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->props.color, c.text);
    }
}

TEST(EvalBarDrawing, WhiteShareFromItsSide) {
    // An evaluation of 0 gives White half the bar, 2.5 gives about 0.731, and 100 gives nearly all
    // of it.
    EXPECT_NEAR(white_share(2.5f), 0.731f, 1e-3);
    EXPECT_FLOAT_EQ(white_share(0), 0.5f);
    EXPECT_GT(white_share(100), 0.9999f);

    ui::Frame f({15, 400});
    eval_bar_draw(EvalBar{0, false, true}, f);
    ASSERT_EQ(f.commands().size(), 2u);
    // At evaluation 0, the second fill covers the top half of the 400-high bar, 200 pixels.
    EXPECT_EQ(std::get<ui::draw::FillRect>(f.commands()[1]).rect,
              (ui::Rectangle{0, 0, 15, 200}));  // at the top

    ui::Frame off({15, 400});
    eval_bar_draw(EvalBar{3, true, false}, off);
    // These values draw a single grey fill and no share.
    ASSERT_EQ(off.commands().size(), 1u);
    EXPECT_EQ(std::get<ui::draw::FillRect>(off.commands()[0]).color, ui::rgb(0.5f, 0.5f, 0.5f));
}

TEST_F(BoardView, SquareSizeFromTheOfferedSpace) {
    struct Case {
        const char* name;
        float width, height;
        bool coordinates, eval_bar, panel;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 1010 by 680 the square size is 68, 66 with coordinates and 58 with the side panel. A NaN
    // width gives the same 68 as a real width, while a NaN height and the narrow window both come
    // out at 25.
    const Case cases[] = {
        {"height limits", 1010, 680, false, true, false, 68},
        {"coordinates", 1010, 680, true, true, false, 66},
        {"width limits", 600, 1000, false, false, false, 50},
        {"panel beside the board", 1010, 680, false, true, true, 58},
        {"narrow window", 380, 680, false, true, true, 25},
        {"width not a number", nan, 680, false, true, false, 68},
        {"height not a number", 1010, nan, false, true, false, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        app.settings.show_coordinates = c.coordinates;
        app.eval_bar_on = c.eval_bar;
        app.panel_on = c.panel;
        EXPECT_EQ(board_square_size(app, c.width, c.height), c.expected);
    }
}

TEST_F(BoardView, PlayerBarsNameTheSidesAndTheirCaptures) {
    struct Case {
        const char* name;
        BoardMode mode;
        bool flip;
        Color user;
        const char* top;
        const char* bottom;
    };
    const Case cases[] = {
        {"puzzle", BoardMode::Puzzle, false, Color::White, "Puzzle (Tactics)", "You"},
        {"analysis", BoardMode::Analysis, false, Color::White, "Magnus", "Hikaru"},
        {"analysis flipped", BoardMode::Analysis, true, Color::White, "Hikaru", "Magnus"},
        {"engine, user White", BoardMode::VsEngine, false, Color::White, "Stockfish (3200)", "You"},
        {"engine, user White, flipped", BoardMode::VsEngine, true, Color::White, "You", "Stockfish (3200)"},
        {"engine, user Black, flipped", BoardMode::VsEngine, true, Color::Black, "Stockfish (3200)", "You"},
        {"stored games", BoardMode::PlayAlongPgn, false, Color::White, "Masters DB", "You"},
        {"trainer", BoardMode::OpeningTrainer, false, Color::Black, "You", "Theory (GM)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted(c.mode);
        app.game.white_player = "Hikaru";
        app.game.black_player = "Magnus";
        app.settings.flip_board = c.flip;
        app.user_color = c.user;
        // ui::texts lists texts in view order, so the top bar's label must come before the bottom
        // bar's. Flipping the board or changing the user's colour swaps them.
        const auto texts = ui::texts(view(app));
        const auto top = std::find(texts.begin(), texts.end(), c.top);
        const auto bottom = std::find(texts.begin(), texts.end(), c.bottom);
        ASSERT_NE(top, texts.end());
        ASSERT_NE(bottom, texts.end());
        EXPECT_LT(top, bottom);
    }
}

TEST_F(BoardView, CapturedPiecesAndMaterialLead) {
    // White has lost a knight and two pawns, Black its queen; White promoted to a second queen.
    const Position pos = fen("4k3/1Q6/8/8/8/8/PPPPP1P1/R1BQKBNR w - - 0 1");
    EXPECT_EQ(captured_pieces(pos, Color::White),
              (std::vector<PieceType>{PieceType::Knight, PieceType::Pawn, PieceType::Pawn}));
    EXPECT_EQ(captured_pieces(pos, Color::Black),
              (std::vector<PieceType>{PieceType::Queen, PieceType::Rook, PieceType::Rook, PieceType::Bishop,
                                      PieceType::Bishop, PieceType::Knight, PieceType::Knight,
                                      PieceType::Pawn, PieceType::Pawn, PieceType::Pawn, PieceType::Pawn,
                                      PieceType::Pawn, PieceType::Pawn, PieceType::Pawn, PieceType::Pawn}));
    // White has two queens (9 + 9), two rooks (10), two bishops (6), one knight (3) and six pawns
    // (6), 43 in all. Since Black has only its king, the lead reads " +43".
    EXPECT_EQ(material(pos, Color::White), 9 + 9 + 10 + 6 + 3 + 6);
    EXPECT_EQ(material(pos, Color::Black), 0);

    App app = booted();
    app.game.board = pos;
    app.page = Page::CurrentPuzzle;  // a side page without images of its own
    const auto root = view(app);
    EXPECT_TRUE(ui::has_text(root, " +43"));
    // The images a bar's row draws when it has room for all of them.
    auto drawn = [&](const char* id) {
        const auto* row = ui::find_element(root, [&](const ui::Element<Message>& e) { return e.id() == id; });
        std::vector<ui::draw::Svg> out;
        if (!row || !row->get<ui::widget::Canvas<Message>>()) return out;
        // Each row is rendered 400 wide and 16 high, enough room for all of its images.
        const ui::Frame frame = row->get<ui::widget::Canvas<Message>>()->render({400, 16});
        for (const auto& c : frame.commands())
            if (const auto* svg = std::get_if<ui::draw::Svg>(&c)) out.push_back(*svg);
        return out;
    };
    // The top bar (Black) shows White's losses; the bottom bar Black's fifteen, queen first, 16 pixels each.
    const auto top = drawn("captured-top"), bottom = drawn("captured-bottom");
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].handle.path, "pieces/tamsel/wN.svg");
    ASSERT_EQ(bottom.size(), 15u);
    EXPECT_EQ(bottom[0].handle.path, "pieces/tamsel/bQ.svg");
    EXPECT_EQ(bottom[14].handle.path, "pieces/tamsel/bP.svg");
    EXPECT_EQ(bottom[0].bounds.width, 16);
}

// Every piece is drawn with its own image, and in the chess font with its own glyph, in the case of
// its square's colour; an empty square shows the font's dark-square mark or nothing.
TEST_F(BoardView, EachPieceIsDrawnAsItself) {
    struct Case {
        const char* name;
        int square;
        const char* image;
        const char* glyph;  // none: nothing drawn
    };
    const Case cases[] = {
        {"white rook, dark square", a1, "pieces/tamsel/wR.svg", "R"},
        {"white knight, light square", 1, "pieces/tamsel/wN.svg", "h"},
        {"white bishop, dark square", 2, "pieces/tamsel/wB.svg", "B"},
        {"white queen, light square", 3, "pieces/tamsel/wQ.svg", "q"},
        {"white king, dark square", 4, "pieces/tamsel/wK.svg", "K"},
        {"white pawn, light square", 8, "pieces/tamsel/wP.svg", "p"},
        {"black pawn, dark square", 48, "pieces/tamsel/bP.svg", "O"},
        {"black rook, light square", 56, "pieces/tamsel/bR.svg", "t"},
        {"black knight, dark square", 57, "pieces/tamsel/bN.svg", "J"},
        {"black bishop, light square", 58, "pieces/tamsel/bB.svg", "n"},
        {"black queen, dark square", 59, "pieces/tamsel/bQ.svg", "W"},
        {"black king, light square", e8, "pieces/tamsel/bK.svg", "l"},
        {"empty dark square", 16, nullptr, "+"},
        {"empty light square", 17, nullptr, nullptr},
    };
    App images = booted();
    // The start position is rendered twice, once with the image set and once in the font theme.
    // glyphs maps each square to the text drawn at its centre.
    const Board drawn(images);
    const ui::Frame picture = drawn.frame();

    App font = booted();
    font.settings.piece_theme = PieceTheme::FontAlpha;
    font.piece_images = std::vector<std::string>(12);
    const Board typed(font);
    std::map<int, std::string> glyphs;
    const ui::Frame text = typed.frame();
    for (const auto& c : text.commands()) {
        if (const auto* t = std::get_if<ui::draw::Text>(&c)) {
            for (int s = 0; s < 64; ++s) {
                // A text counts for a square only when its position equals that square's centre
                // exactly.
                if (typed.center(s) == t->text.position) glyphs[s] = t->text.content;
            }
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(svgs_at(picture, drawn.rect(c.square)),
                  c.image ? std::vector<std::string>{c.image} : std::vector<std::string>{});
        if (c.glyph) {
            EXPECT_EQ(glyphs[c.square], c.glyph);
        } else {
            // When no glyph is expected, the square must be absent from the map, not merely mapped
            // to an empty string.
            EXPECT_EQ(glyphs.count(c.square), 0u);
        }
    }
}

TEST_F(BoardView, GlyphSetDrawsEverySquareInTheChessFont) {
    App app = booted();
    app.settings.piece_theme = PieceTheme::FontAlpha;
    app.piece_images = std::vector<std::string>(12);
    // Only a knight on b1 and the two kings remain, so a1 is an empty dark square and h1 an empty
    // light one.
    app.game.board = fen("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
    const Board board(app);
    std::map<int, std::string> glyphs;
    const ui::Frame f = board.frame();
    for (const auto& c : f.commands()) {
        if (const auto* t = std::get_if<ui::draw::Text>(&c)) {
            // Every glyph uses the chess font family at a size of one square.
            EXPECT_EQ(t->text.font.family, kGlyphFontFamily);
            EXPECT_EQ(t->text.size, board.d);
            const auto sq = [&] {
                for (int s = 0; s < 64; ++s) {
                    if (board.center(s) == t->text.position) return s;
                }
                // -1 when the text stands at no square centre.
                return -1;
            }();
            glyphs[sq] = t->text.content;
        }
    }
    EXPECT_EQ(glyphs[a1], "+");
    EXPECT_EQ(glyphs.count(h1), 0u);  // an empty light square draws nothing
    EXPECT_EQ(glyphs[1], "h");        // knight on b1, a light square
    EXPECT_EQ(glyphs[4], "K");        // king on e1, dark
    EXPECT_EQ(glyphs[e8], "l");
    // In the font theme a1, a dark square, still gets this light fill; the "+" glyph marks it
    // instead.
    EXPECT_EQ(square_fill(board.frame(), board.rect(a1)), ui::rgb8(245, 245, 245));
}

TEST_F(BoardView, DropsOutsideTheBoardOrOnFinishedPuzzlesDoNothing) {
    auto r = runner(booted(BoardMode::Puzzle));
    r->state().puzzle_status = PuzzleStatus::Solved;
    // A drop on a solved puzzle is ignored before the host is ever asked for zones.
    r->send(msg::PieceDropped{e2, 100, 100, {}});
    EXPECT_TRUE(r->host().drop_zone_queries.empty());

    // The first zone under the point is no square, or there is none: no move, the selection stays.
    r->state().mode = BoardMode::Analysis;
    r->state().selected_square = e2;
    // Both zones cover the drop point, with the toolbar listed first.
    r->host().zones = {{"toolbar", {0, 0, 1000, 1000}}, {"28", {0, 0, 1000, 1000}}};
    r->send(msg::PieceDropped{e2, 100, 100, {}});
    EXPECT_EQ(r->host().drop_zone_queries.size(), 1u);
    // An empty DropZonesFound reply is sent directly; after it the board is unchanged and e2 stays
    // selected.
    r->send(msg::DropZonesFound{e2, {}});
    EXPECT_EQ(r->state().game.board, Position::startpos());
    EXPECT_EQ(r->state().selected_square, e2);
}

TEST_F(BoardView, PuzzleSolvedByDragOnTheBoardSeenFromBlack) {
    auto r = runner(booted());
    const Puzzle fool = test::make_puzzle(
        "fool", "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2", "g2g4 d8h4");
    // SearchFinished with one puzzle loads it. The puzzle board then equals the position after
    // g2g4 with Black to move, and the board turns so that Black is at the bottom.
    r->send(msg::SearchFinished{std::vector{fool}});
    ASSERT_EQ(r->state().puzzle_board, fen(kFoolsMate[2]));
    const Board board(r->state());
    EXPECT_FALSE(board.white_at_bottom);
    EXPECT_EQ(svgs_at(board.frame(), board.rect(d8)), std::vector<std::string>{"pieces/tamsel/bQ.svg"});
    r->host().zones = board.zones();

    Pointer pointer(*r);
    // Dragging d8 to h4 plays the puzzle's answer, dropped on zones taken from the flipped board.
    pointer.drag(d8, h4);
    EXPECT_NE(r->state().puzzle_status, PuzzleStatus::Solving);
    EXPECT_TRUE(r->state().puzzle_board.is_checkmate());
}

TEST_F(BoardView, SidePanelPagesAndModeButtons) {
    App app = booted();
    app.page = Page::AboutApp;
    auto r = runner(std::move(app));
    auto root = view(r->state());
    const auto* selector = ui::find_pick_list(root, "About App");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->props.options,
              (std::vector<std::string>{"Search & Puzzles", "Settings", "Current Puzzle", "Download Games",
                                        "Notation", "Reference DB", "Explorer", "About App"}));
    EXPECT_EQ(selector->selected_label(), "About App");
    EXPECT_TRUE(ui::has_text(root, "Velmora v4.5.0"));

    // select returns the message the pick list sends for that option.
    r->send(*selector->select("Notation"));
    EXPECT_EQ(r->state().page, Page::Notation);
    EXPECT_FALSE(ui::has_text(view(r->state()), "Velmora v4.5.0"));

    root = view(r->state());
    const char* labels[] = {"Puzzle", "Classroom", "Engine", "Training", "Course"};
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        SCOPED_TRACE(labels[i]);
        const auto* radio = ui::find_radio(root, labels[i]);
        ASSERT_NE(radio, nullptr);
        // The radios follow BoardMode order, so label i sends SetMode with mode i, and only index
        // 1 is checked for this Analysis app.
        EXPECT_EQ(radio->props.checked, i == 1);  // Analysis
        EXPECT_EQ(radio->on_select, Message(msg::SetMode{static_cast<BoardMode>(i)}));
    }

    // The page selector is absent in OpeningTrainer mode and when the panel is off, while the
    // board canvas stays.
    r->state().mode = BoardMode::OpeningTrainer;
    EXPECT_EQ(ui::find_pick_list(view(r->state()), "About App"), nullptr);
    r->state().mode = BoardMode::Analysis;
    r->state().panel_on = false;
    EXPECT_EQ(ui::find_pick_list(view(r->state()), "About App"), nullptr);
    EXPECT_NE(ui::find_by_id(view(r->state()), "board-canvas"), nullptr);
}

}  // namespace
}  // namespace velmora
