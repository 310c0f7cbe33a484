/*
 * Keeps track of which stored puzzle is current and sets up its board, and answers the solving
 * toolbar and the puzzle tabs. start_puzzle is the common path: it clears the board marks and
 * engine texts, sets `next_move_index` to 1 and can step the index. It then builds a PuzzleStart
 * from the record's FEN and move text, and set_up plays the opponent's first move and switches to
 * Puzzle mode. The navigation handlers only change `puzzle_index` and `puzzle_number_text` before
 * calling start_puzzle. resume_puzzle_game and mark_puzzle_last_move rebuild the game and the
 * last-move mark from the record and `next_move_index`. Search-tab messages go on to the tab's own
 * update code.
 */
#include "puzzles/puzzle_controller.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>
#include <variant>

#include "app/links.h"
#include "board/history.h"
#include "board/notation.h"
#include "games/export.h"
#include "games/screenshot.h"
#include "l10n/lang.h"
#include "puzzles/judging.h"
#include "puzzles/search_tab_update.h"
#include "runtime/match.h"
#include "text/text.h"

namespace velmora {

namespace {

// Board marks, analysis texts and the game before it.
void clear_for_new_puzzle(App& app) {
    app.user_arrows.clear();
    app.drawing_arrow = false;
    app.hint_square.reset();
    app.hint_arrow.reset();
    app.best_move_arrow.reset();
    app.engine_eval_text.clear();
    app.engine_best_move.clear();
    app.engine_lines.clear();
    // The new game starts from the board of the puzzle being left; set_up, or the
    // unplayable-puzzle path of start_puzzle, then replaces its history.
    start_new_game(app, app.puzzle_board);
}

// Null when `puzzle_index` is past the end, as with an empty list or after the index was stepped
// beyond the last puzzle; every caller here checks for it.
const Puzzle* current_puzzle(const App& app) {
    return app.puzzle_index < app.puzzles.size() ? &app.puzzles[app.puzzle_index] : nullptr;
}

// The opponent's first move, played by itself; the solver answers from the position after it.
void set_up(App& app, const PuzzleStart& start) {
    const chess::Position& p = start.position;
    app.puzzle_board = p;
    // History restarts at the record's position, before the opponent's move, so that move becomes
    // the game's first entry.
    app.game.board = p;
    app.game.position_history = {p};
    // Never empty here: puzzle_start refuses a move text with no moves.
    const std::string& first = start.moves.front();
    // When the text does not name two squares, the last-move mark is left as it was.
    if (const auto squares = uci_move_squares(first)) {
        app.last_move_from = squares->first;
        app.last_move_to = squares->second;
    }
    // `start.first` was already found legal by puzzle_start, so it can be played without another
    // check.
    play_puzzle_move(app, start.first, first);
    // Taken after the opponent's move, so this is the solver's colour.
    app.puzzle_side = app.puzzle_board.side_to_move();
    app.status_text =
        StatusLine::key(app.puzzle_side == chess::Color::Black ? "black_to_move" : "white_to_move");
    // Read after the first move, so the page and the engine both get the position the solver
    // faces.
    app.puzzle_fen = fix_fen_en_passant(app.puzzle_board.to_fen());
    app.puzzle_status = PuzzleStatus::Solving;
    app.mode = BoardMode::Puzzle;
    if (!app.engine_stopped && app.engine_sender) app.engine_sender->send(app.puzzle_fen);
}

Task show_hint(App& app) {
    const Puzzle* puzzle = current_puzzle(app);
    if (!puzzle) return Task::none();
    const auto line = text::split_whitespace(puzzle->moves);
    // `next_move_index` points into the record's move text at the move the solver is expected to
    // play next. Example: moves "e2e4 e7e5 g1f3" with index 1 hint at "e7e5", marking e7 and the
    // e7-e5 arrow; an index past the end clears both marks.
    const auto squares =
        app.next_move_index < line.size() ? uci_move_squares(line[app.next_move_index]) : std::nullopt;
    if (squares) {
        app.hint_square = squares->first;
        app.hint_arrow = *squares;
    } else {
        app.hint_square.reset();
        app.hint_arrow.reset();
    }
    return Task::none();
}

Task next_puzzle(App& app) {
    // At the last puzzle nothing happens, because index + 1 must still name a puzzle.
    if (app.puzzle_index + 1 < app.puzzles.size()) {
        advance_puzzle_index(app);
        start_puzzle(app, false);
    }
    return Task::none();
}

Task previous_puzzle(App& app) {
    // Ignored outside Puzzle mode and at the first puzzle, so the index never goes below zero.
    if (app.puzzle_index > 0 && app.mode == BoardMode::Puzzle) {
        --app.puzzle_index;
        app.puzzle_number_text = std::to_string(app.puzzle_index + 1);
        start_puzzle(app, false);
    }
    return Task::none();
}

Task go_to_puzzle(App& app) {
    const auto number = read_puzzle_number(app.puzzle_number_text);
    // With 10 puzzles, "7" selects index 6. "0", "12" or "abc" keep the index, but the current
    // puzzle is still restarted below.
    if (number && *number >= 1 && *number <= app.puzzles.size()) app.puzzle_index = *number - 1;
    // The toolbar names the puzzle on the board, also after a number that names none.
    if (!app.puzzles.empty()) app.puzzle_number_text = std::to_string(app.puzzle_index + 1);
    start_puzzle(app, false);
    return Task::none();
}

Task current_puzzle_tab(const App& app, PuzzleTabMessage message) {
    namespace pt = puzzle_tab_msg;
    // runtime::match runs the lambda whose parameter type is the alternative that the message
    // holds.
    return runtime::match(
        std::move(message),
        // The fields show the puzzle's values again at the next view.
        [](pt::LinkEdited) { return Task::none(); },
        [](pt::CopyLink m) { return runtime::write_clipboard<Message>(m.link); },
        // Only http and https addresses reach the system opener; a link not opened is told on the page.
        [](pt::OpenLink m) { return open_link(std::move(m.link)); },
        [&](pt::Screenshot) { return take_board_screenshot(app); },
        [](pt::ExportPdf) { return pick_pdf_path(); }, [](pt::ExportPgn) { return pick_puzzle_pgn_path(); });
}

// "No puzzles found." and "all puzzles done" speak of a search that is over once a new one starts.
void clear_ended_search_status(App& app) {
    // Other statuses, or another mode, keep their status text.
    if (app.mode == BoardMode::Puzzle && app.puzzle_status == PuzzleStatus::NoMorePuzzles)
        app.status_text.clear();
}

}  // namespace

std::optional<PuzzleStart> puzzle_start(std::string_view fen, std::string_view moves) {
    auto read = chess::Position::from_fen(fen);
    if (!read) return std::nullopt;
    std::vector<std::string> line;
    // The moves are copied into owned strings because the PuzzleStart outlives `moves`.
    for (std::string_view move : text::split_whitespace(moves)) line.emplace_back(move);
    if (line.empty()) return std::nullopt;
    // Only the first move is checked here; later moves are judged as the solver plays them.
    const auto first = puzzle_move(*read.position, line.front());
    if (!first) return std::nullopt;
    return PuzzleStart{*read.position, std::move(line), *first};
}

void mark_puzzle_last_move(App& app) {
    app.last_move_from.reset();
    app.last_move_to.reset();
    const Puzzle* puzzle = current_puzzle(app);
    // With `next_move_index` 0 no move has been played yet; while solving it starts at 1, and then
    // the marked move is the opponent's first.
    if (!puzzle || app.puzzle_status != PuzzleStatus::Solving || app.next_move_index == 0) return;
    const auto line = text::split_whitespace(puzzle->moves);
    // Guards `line[next_move_index - 1]` against an index past the move text.
    if (app.next_move_index > line.size()) return;
    if (const auto squares = uci_move_squares(line[app.next_move_index - 1])) {
        app.last_move_from = squares->first;
        app.last_move_to = squares->second;
    }
}

void resume_puzzle_game(App& app) {
    // A copy: start_new_game and the replay below overwrite `puzzle_board`.
    const chess::Position left = app.puzzle_board;
    start_new_game(app, left);
    const Puzzle* puzzle = current_puzzle(app);
    if (!puzzle || app.puzzle_status == PuzzleStatus::NoMorePuzzles) return;
    const auto start = puzzle_start(puzzle->fen, puzzle->moves);
    if (!start) return;
    app.puzzle_board = start->position;
    app.game.position_history = {start->position};
    // Replays the record up to `next_move_index`, stopping early at the end of the text or at a
    // move that is illegal in the replayed position.
    for (std::size_t i = 0; i < app.next_move_index && i < start->moves.size(); ++i) {
        const auto move = puzzle_move(app.puzzle_board, start->moves[i]);
        if (!move) break;
        play_puzzle_move(app, *move, start->moves[i]);
    }
    // The solver may have finished with a mate of its own: then only the board is known.
    if (!(app.puzzle_board == left)) {
        app.puzzle_board = left;
        app.game.position_history = {left};
        app.game.san_moves.clear();
        app.game.english_moves.clear();
    }
    app.game.board = left;
}

void advance_puzzle_index(App& app) {
    ++app.puzzle_index;
    app.puzzle_number_text = std::to_string(app.puzzle_index + 1);
}

void start_puzzle(App& app, bool advance) {
    clear_for_new_puzzle(app);
    // Index 0 is the opponent's first move, which set_up plays, so the solver answers move 1.
    app.next_move_index = 1;
    if (advance) advance_puzzle_index(app);
    const Puzzle* puzzle = current_puzzle(app);
    // Past the last puzzle, only the clearing above takes effect.
    if (!puzzle) return;
    if (const auto start = puzzle_start(puzzle->fen, puzzle->moves)) {
        set_up(app, *start);
        return;
    }
    // The search drops such rows, but a stored puzzle may still be broken: nothing to solve, and
    // Next and Previous still move on. The board keeps the last position, now with no moves before
    // it; the current-puzzle page shows the record's own FEN.
    app.game.position_history = {app.puzzle_board};
    app.puzzle_fen = puzzle->fen;
    app.puzzle_status = PuzzleStatus::NoMorePuzzles;
    app.last_move_from.reset();
    app.last_move_to.reset();
    app.status_text = StatusLine::fixed(fmt::format(
        "Puzzle {} cannot be played: its position or first move is not valid.", puzzle->puzzle_id));
}

std::optional<std::size_t> read_puzzle_number(std::string_view text) {
    // "+12" gives 12. "12a", "-3", "" and values too large for size_t give nothing, because
    // from_chars on an unsigned type takes no sign and has to consume the whole text.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

Task on(App& app, msg::ShowHint) {
    return show_hint(app);
}

Task on(App& app, msg::NextPuzzle) {
    return next_puzzle(app);
}

Task on(App& app, msg::PreviousPuzzle) {
    return previous_puzzle(app);
}

Task on(App& app, msg::RedoPuzzle) {
    start_puzzle(app, false);
    return Task::none();
}

Task on(App& app, msg::PuzzleNumberChanged m) {
    app.puzzle_number_text = std::move(m.text);
    return Task::none();
}

Task on(App& app, msg::GoToPuzzle) {
    return go_to_puzzle(app);
}

Task on(App& app, msg::SearchTab m) {
    // A new search clears an old end-of-search status before the tab starts it.
    if (std::holds_alternative<search_tab_msg::Search>(m.message)) clear_ended_search_status(app);
    return search_tab_update(app.search_tab, app.settings, std::move(m.message));
}

Task on(App& app, msg::SearchProgress m) {
    on_search_progress(app.search_tab, m);
    return Task::none();
}

Task on(App& app, msg::SearchFinished m) {
    return on_search_finished(app, std::move(m));
}

Task on(App& app, msg::CurrentPuzzleTab m) {
    return current_puzzle_tab(app, std::move(m.message));
}

}  // namespace velmora
