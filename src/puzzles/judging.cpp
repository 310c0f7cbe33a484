/*
 * Turns a drag between two board square indices (0–63) into a move, handled according to the board
 * mode. Puzzle moves are judged against the puzzle's whitespace-separated UCI line. Free play
 * applies in analysis and engine games, play-along checks the move against the explorer arrows,
 * and the opening trainer checks it against the book moves. In a puzzle, judge_puzzle_move accepts
 * the listed move at next_move_index, or any mating move, plays it, then plays the opponent's
 * listed reply. The reply comes either at once or through a PuzzleReplyDue timer, which
 * play_puzzle_reply re-checks against the game generation, move index, UCI text and FEN before
 * playing. next_move_index advances once for each move played from the line.
 */
#include "puzzles/judging.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sound.h"
#include "board/history.h"
#include "board/modes.h"
#include "board/notation.h"
#include "l10n/lang.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "puzzles/puzzle_controller.h"
#include "text/text.h"

namespace velmora {

namespace {

using chess::Color;
using chess::Move;
using chess::PieceType;
using chess::Position;
using chess::Square;

// A move as a UCI text names it: two squares and the promotion of a fifth character.
struct MoveSquares {
    Square from;
    Square to;
    std::optional<PieceType> promotion;

    // Promotion is part of the comparison, so "e7e8q" and "e7e8n" differ.
    bool operator==(const MoveSquares&) const = default;
};

// Anything shorter than two squares is rejected; characters after the fourth go to
// uci_promotion_role.
std::optional<MoveSquares> read_squares(std::string_view uci) {
    if (uci.size() < 4) return std::nullopt;
    const auto from = chess::parse_square(uci.substr(0, 2));
    const auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to) return std::nullopt;
    return MoveSquares{*from, *to, uci_promotion_role(uci)};
}

std::optional<Move> legal_move(const Position& pos, const MoveSquares& squares) {
    // A missing promotion must match a move with no promotion, so "e7e8" never matches a promoting
    // pawn move.
    const PieceType promotion = squares.promotion.value_or(PieceType::None);
    // A linear scan; the first legal move with equal squares and promotion wins.
    for (Move m : pos.legal_moves())
        if (m.from() == squares.from && m.to() == squares.to && m.promotion() == promotion) return m;
    return std::nullopt;
}

}  // namespace

// nullopt both for unreadable text and for a move that is illegal in `pos`.
std::optional<Move> puzzle_move(const Position& pos, std::string_view uci) {
    const auto squares = read_squares(uci);
    return squares ? legal_move(pos, *squares) : std::nullopt;
}

// Only the squares are read; legality is not checked here.
std::optional<SquarePair> uci_move_squares(std::string_view uci) {
    const auto squares = read_squares(uci);
    if (!squares) return std::nullopt;
    return SquarePair{chess::index(squares->from), chess::index(squares->to)};
}

namespace {

// The king dropped on its own rook in a corner castles to that side; any other pair stays as given.
int castling_destination(const Position& pos, int from, int to) {
    const chess::Piece king = pos.piece_at(chess::square_at(from));
    const chess::Piece rook = pos.piece_at(chess::square_at(to));
    // Empty squares leave the target unchanged.
    if (king == chess::Piece::None || rook == chess::Piece::None) return to;
    if (chess::type_of(king) != PieceType::King || chess::type_of(rook) != PieceType::Rook ||
        chess::color_of(king) != chess::color_of(rook))
        return to;
    struct Castle {
        int king_from, rook_on, king_to;
    };
    // Each entry gives a king's start square, its corner rook's square and the king's landing
    // square. Whether castling is allowed is left to the legal-move lookup that follows.
    static constexpr Castle kCastles[] = {{60, 56, 58}, {60, 63, 62}, {4, 0, 2}, {4, 7, 6}};
    for (const Castle& c : kCastles)
        if (from == c.king_from && to == c.rook_on) return c.king_to;
    return to;
}

std::string uci_of(const App& app, const Position& pos, int from, int to) {
    // Pawn moves to the last rank take the promotion piece preselected in the search tab.
    return move_to_uci(pos, app.search_tab.promotion_piece, from, to);
}

}  // namespace

void play_puzzle_move(App& app, Move move, std::string_view uci) {
    // `before` refers to the live board, so both move texts must be made before make_move changes
    // it.
    const Position& before = app.puzzle_board;
    // Falls back to the raw UCI text when no notation can be produced.
    std::string san = uci_move_text(before, uci, app.current_language).value_or(std::string(uci));
    std::string english = uci_move_text(before, uci, Language::English).value_or(std::string(uci));
    app.puzzle_board.make_move(move);
    app.game.position_history.edit().push_back(app.puzzle_board);
    app.game.san_moves.edit().push_back(std::move(san));
    app.game.english_moves.edit().push_back(std::move(english));
}

namespace {

// Puzzle moves.

constexpr std::chrono::milliseconds kReplyPause{250};

// The opponent's reply: marked as the last move, played, its sound, and the prompt to go on.
void play_reply(App& app, Move reply, std::string_view uci) {
    // The last-move marks are set from the reply's squares before the board changes.
    app.last_move_from = chess::index(reply.from());
    app.last_move_to = chess::index(reply.to());
    play_puzzle_move(app, reply, uci);
    play_sound(app, short_move_sound(app.puzzle_board, app.game.english_moves.back()));
    // After the reply, the index points at the solver's next expected move.
    ++app.next_move_index;
    app.status_text = StatusLine::key("correct_move");
}

// The solver has moved and the opponent's timed reply has not come yet.
bool reply_pending(const App& app) {
    // The solver's side is no longer to move once the solver has moved, until the reply is played.
    return app.puzzle_board.side_to_move() != app.puzzle_side;
}

Task finish_puzzle(App& app) {
    const bool auto_load_next = app.settings.auto_load_next;
    // The current puzzle is the last one in the list.
    if (app.puzzle_index + 1 >= app.puzzles.size()) {
        if (auto_load_next) {
            // With auto-load on and no puzzle left, play continues as a new game from the final
            // position.
            start_new_game(app, app.puzzle_board);
            app.next_move_index = 1;
            app.puzzle_status = PuzzleStatus::NoMorePuzzles;
        } else {
            app.puzzle_status = PuzzleStatus::Solved;
        }
        app.last_move_from.reset();
        app.last_move_to.reset();
        app.status_text = StatusLine::key("all_puzzles_done");
        return Task::none();
    }
    // The next puzzle starts in this same update, so the solver sees its position and prompt at once.
    if (auto_load_next) return on(app, msg::NextPuzzle{});
    app.puzzle_status = PuzzleStatus::Solved;
    app.status_text = StatusLine::key("correct_puzzle");
    return Task::none();
}

// Clears engine output and arrows, so nothing hints at the refused move. The prompt names the side
// still to move.
void refuse_puzzle_move(App& app) {
    app.best_move_arrow.reset();
    app.engine_eval_text.clear();
    app.engine_lines.clear();
    app.engine_best_move.clear();
    app.user_arrows.clear();
    app.drawing_arrow = false;
    const bool black = app.puzzle_board.side_to_move() == Color::Black;
    app.status_text = StatusLine::key(black ? "wrong_move_black_play" : "wrong_move_white_play");
}

Task judge_puzzle_move(App& app, int from, int to) {
    // Moves are ignored unless solving is under way, a puzzle is loaded and no reply is still due.
    if (app.puzzle_status != PuzzleStatus::Solving || app.puzzle_index >= app.puzzles.size() ||
        reply_pending(app))
        return Task::none();
    // The line's views point into this local copy, not into the puzzle list entry.
    const std::string moves = app.puzzles[app.puzzle_index].moves;
    const std::vector<std::string_view> line = text::split_whitespace(moves);
    if (app.next_move_index >= line.size()) return Task::none();
    const auto expected = read_squares(line[app.next_move_index]);
    // An unreadable expected entry ignores the drag without refusing it.
    if (!expected) return Task::none();

    const std::string uci = uci_of(app, app.puzzle_board, from, to);
    const auto move = puzzle_move(app.puzzle_board, uci);
    // Any mating move counts as correct, even one that differs from the listed move.
    const bool mates = move && app.puzzle_board.play(*move).is_checkmate();
    // Otherwise the squares and promotion must equal the listed move. For example, a listed
    // "e7e8q" refuses a knight promotion "e7e8n" unless that move mates.
    if (!mates && !(move && read_squares(uci) == expected)) {
        refuse_puzzle_move(app);
        play_sound(app, SoundEffect::Illegal);
        return Task::none();
    }

    play_puzzle_move(app, *move, uci);
    ++app.next_move_index;
    // No reply when the line has ended or its next entry is illegal here; either case finishes the
    // puzzle.
    const std::optional<Move> reply = app.next_move_index < line.size()
                                          ? puzzle_move(app.puzzle_board, line[app.next_move_index])
                                          : std::nullopt;
    // The puzzle's last move gets the full move sound; mid-line moves get the short one.
    if (mates || !reply) {
        play_sound(app, move_sound(app.puzzle_board, app.game.english_moves.back()));
        return finish_puzzle(app);
    }
    play_sound(app, short_move_sound(app.puzzle_board, app.game.english_moves.back()));

    // The pause only keeps the two sounds apart; without sounds the reply comes at once. With them
    // the solver's move is drawn now and the reply comes from a timer.
    if (!sounds_play(app)) {
        play_reply(app, *reply, line[app.next_move_index]);
        return Task::none();
    }
    // The timer carries enough to recognise it as stale if the game, index, line or position has
    // changed by the time it fires.
    msg::PuzzleReplyDue due{app.game.generation, app.next_move_index, app.puzzle_board.to_fen(),
                            std::string(line[app.next_move_index])};
    return runtime::timer<Message>(kReplyPause, std::move(due));
}

}  // namespace

Task play_puzzle_reply(App& app, const msg::PuzzleReplyDue& due) {
    // The board must still be waiting for the reply in puzzle mode.
    if (app.mode != BoardMode::Puzzle || app.puzzle_status != PuzzleStatus::Solving ||
        app.puzzle_index >= app.puzzles.size() || !reply_pending(app))
        return Task::none();
    const std::vector<std::string_view> line = text::split_whitespace(app.puzzles[app.puzzle_index].moves);
    // Any mismatch drops the timer silently, e.g. after a new game raised the generation.
    if (due.generation != app.game.generation || due.move_index != app.next_move_index ||
        due.move_index >= line.size() || line[due.move_index] != due.uci ||
        due.fen != app.puzzle_board.to_fen())
        return Task::none();
    // An illegal reply leaves the board unchanged.
    if (const auto reply = puzzle_move(app.puzzle_board, due.uci)) play_reply(app, *reply, due.uci);
    return Task::none();
}

namespace {

// Game moves.

// The legal move of `board` from `from` to `to`, a pawn promoting to the preselected piece.
std::optional<Move> game_move(const App& app, int from, int to) {
    return puzzle_move(app.game.board, uci_of(app, app.game.board, from, to));
}

Task play_game_move(App& app, int from, int to) {
    // Explorer arrows are cleared even when the move is then refused.
    if (app.mode == BoardMode::Analysis) app.explorer_arrows.clear();
    if (!user_may_move(app, app.game.board.side_to_move())) return Task::none();
    to = castling_destination(app.game.board, from, to);
    const auto move = game_move(app, from, to);
    if (!move) return Task::none();
    // A move that follows the recorded line hands control to follow_recorded_line, without sound
    // or opening refresh here.
    switch (push_move(app, *move)) {
        case PushOutcome::Illegal:
            return Task::none();
        case PushOutcome::FollowsRecord:
            app.selected_square.reset();
            return follow_recorded_line();
        case PushOutcome::Recorded:
            break;
    }
    play_sound(app, move_sound(app.game.board, app.game.english_moves.back()));
    refresh_last_move_and_opening(app);
    return opening_name_for_game(app);
}

Task play_along_move(App& app, int from, int to) {
    if (!user_may_move(app, app.game.board.side_to_move())) return Task::none();
    to = castling_destination(app.game.board, from, to);
    app.selected_square.reset();
    // The drag must match an explorer arrow exactly, after the castling rewrite.
    if (std::find(app.explorer_arrows.begin(), app.explorer_arrows.end(), SquarePair{from, to}) ==
        app.explorer_arrows.end()) {
        app.game.status_text = "Move not in PGN database!";
        play_sound(app, SoundEffect::TwoPieces);
        return Task::none();
    }
    const auto move = game_move(app, from, to);
    if (!move) return Task::none();
    record_move(app, *move, move_texts(app, *move));
    app.user_arrows.clear();
    app.best_move_arrow.reset();
    app.game.status_text = "Correct!";
    play_sound(app, SoundEffect::OnePiece);
    refresh_last_move_and_opening(app);
    return opening_name_for_game(app);
}

Task trainer_move(App& app, int from, int to) {
    to = castling_destination(app.game.board, from, to);
    const std::string uci = uci_of(app, app.game.board, from, to);
    // The book is matched on exact UCI text, promotion letter included.
    const bool in_book = std::any_of(app.trainer_book_moves.begin(), app.trainer_book_moves.end(),
                                     [&](const BookMove& book) { return book.uci == uci; });
    if (!in_book) {
        app.game.status_text = "Not in Book!";
        app.selected_square.reset();
        app.drawing_arrow = false;
        play_sound(app, SoundEffect::TwoPieces);
        return Task::none();
    }
    if (const auto move = puzzle_move(app.game.board, uci)) {
        record_move(app, *move, uci_texts(app, uci));
        app.game.status_text = "Correct Book Move!";
        // Kept before the trainer's reply appends its own move text.
        const std::string user_text = app.game.english_moves.back();
        refresh_trainer_book(app);
        // The trainer replies only when the refreshed book still offers moves.
        if (!app.trainer_book_moves.empty()) trainer_auto_reply(app);
        // Judged on the position the trainer's reply leaves, with the user's own move text.
        play_sound(app, move_sound(app.game.board, user_text));
    }
    refresh_last_move_and_opening(app);
    return opening_name_for_game(app);
}

}  // namespace

Task handle_puzzle_move(App& app, int from, int to) {
    // Arrows are cleared even for drags that are rejected by the range check.
    app.user_arrows.clear();
    app.drawing_arrow = false;
    app.hint_arrow.reset();
    app.best_move_arrow.reset();
    if (from < 0 || from > 63 || to < 0 || to > 63) return Task::none();

    switch (app.mode) {
        case BoardMode::Puzzle:
            return judge_puzzle_move(app, from, to);
        case BoardMode::Analysis:
        case BoardMode::VsEngine:
            return play_game_move(app, from, to);
        case BoardMode::PlayAlongPgn:
            return play_along_move(app, from, to);
        case BoardMode::OpeningTrainer:
            return trainer_move(app, from, to);
    }
    // Reached only for a mode value outside the listed cases.
    return Task::none();
}

}  // namespace velmora
