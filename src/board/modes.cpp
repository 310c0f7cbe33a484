/*
 * Moves the board between its modes and decides which side the user may move. set_mode first
 * clears the arrows, marks and last-move squares and opens the mode's entry page. Switching into
 * Puzzle resumes the puzzle as it was left. Any other mode continues from the puzzle board when
 * leaving a puzzle, stops a running engine, and then starts the new mode: it turns the engine on
 * if its file exists, or plays the trainer's entry move. set_play_side sets the user's colour and
 * lets the engine or the trainer react.
 */
#include "board/modes.h"

#include <filesystem>
#include <string>

#include "app/app.h"
#include "board/history.h"
#include "board/notation.h"
#include "board/vs_engine_controller.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "puzzles/puzzle_controller.h"

namespace velmora {

namespace {

// The puzzle and play-along modes open their own search pages; every other mode opens the notation
// page.
Page entry_page(BoardMode mode) {
    switch (mode) {
        case BoardMode::Puzzle:
            return Page::SearchPuzzles;
        case BoardMode::PlayAlongPgn:
            return Page::ReferenceDb;
        case BoardMode::Analysis:
        case BoardMode::VsEngine:
        case BoardMode::OpeningTrainer:
            break;
    }
    return Page::Notation;
}

void continue_from_puzzle(App& app) {
    // The new game starts from the puzzle's current board, and the puzzle's engine output is
    // dropped.
    start_new_game(app, app.puzzle_board);
    app.engine_eval_text.clear();
    app.engine_lines.clear();
    app.engine_best_move.clear();
    app.eval_score = 0.0f;
}

// Never waits: a full queue drops the "STOP", and the worker ends anyway once `engine_stopped` is set.
void stop_running_engine(App& app) {
    // An engine already stopped gets no second "STOP".
    if (app.engine_stopped) return;
    if (app.engine_sender) app.engine_sender->try_send("STOP");
    app.engine_stopped = true;
    app.engine_lines.clear();
    app.pv_arrows = {};
}

bool engine_file_exists(const App& app) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    return std::filesystem::exists(app.engine_settings.engine_path, ec);
}

// The trainer opens with its heaviest book move when the user does not move first. Like every new
// move it ends whatever was taken back, or stepping forward would replay a foreign line.
void play_trainer_entry_move(App& app) {
    // Nothing happens when the user is to move or the book has no move.
    if (app.user_color == app.game.board.side_to_move() || app.trainer_book_moves.empty()) return;
    if (play_book_move(app, app.trainer_book_moves.front().uci))
        app.game.evals.edit().push_back(app.eval_score);
}

}  // namespace

bool user_may_move(const App& app, chess::Color side) {
    switch (app.mode) {
        case BoardMode::Puzzle:
        case BoardMode::Analysis:
        case BoardMode::OpeningTrainer:
            return true;
        case BoardMode::VsEngine:
        case BoardMode::PlayAlongPgn:
            break;
    }
    // In VsEngine and PlayAlongPgn the user moves only their own colour, unless they play both
    // sides.
    return app.play_side == PlaySide::BothSides || side == app.user_color;
}

void set_mode(App& app, BoardMode mode) {
    const BoardMode old_mode = app.mode;
    app.mode = mode;
    app.user_arrows.clear();
    app.drawing_arrow = false;
    app.hint_arrow.reset();
    app.best_move_arrow.reset();
    app.engine_best_move.clear();
    app.last_move_from.reset();
    app.last_move_to.reset();
    app.page = entry_page(mode);

    // The puzzle is shown as it was left, its own marks included, and a running engine keeps running
    // (its output is ignored).
    if (mode == BoardMode::Puzzle) {
        // The puzzle is resumed only when coming from another mode; choosing Puzzle again keeps
        // its state.
        if (old_mode != BoardMode::Puzzle) {
            resume_puzzle_game(app);
            mark_puzzle_last_move(app);
        }
        refresh_last_move_and_opening(app);
        return;
    }

    if (old_mode == BoardMode::Puzzle) continue_from_puzzle(app);
    refresh_last_move_and_opening(app);
    // The engine is stopped on every switch to a non-puzzle mode; VsEngine turns it on again below
    // when the engine file exists.
    stop_running_engine(app);

    app.user_arrows.clear();
    app.explorer_arrows.clear();
    app.best_move_arrow.reset();
    app.engine_eval_text.clear();
    app.game.status_text.clear();
    app.selected_square.reset();
    app.drawing_arrow = false;

    switch (mode) {
        case BoardMode::VsEngine:
            if (engine_file_exists(app)) {
                turn_engine_on(app);
                return;
            }
            refresh_last_move_and_opening(app);
            return;
        case BoardMode::OpeningTrainer:
            refresh_trainer_book(app);
            play_trainer_entry_move(app);
            refresh_last_move_and_opening(app);
            return;
        case BoardMode::Analysis:
            refresh_last_move_and_opening(app);
            return;
        case BoardMode::Puzzle:
        case BoardMode::PlayAlongPgn:
            return;
    }
}

// BothSides leaves `user_color` as it was. The result is true only in PlayAlongPgn mode.
bool set_play_side(App& app, PlaySide side) {
    app.play_side = side;
    if (side == PlaySide::White) app.user_color = chess::Color::White;
    if (side == PlaySide::Black) app.user_color = chess::Color::Black;

    if (app.mode == BoardMode::VsEngine && !app.engine_stopped && app.engine_sender)
        app.engine_sender->try_send(fix_fen_en_passant(app.game.board.to_fen()));
    if (app.mode == BoardMode::OpeningTrainer) trainer_auto_reply(app);
    if (app.mode == BoardMode::PlayAlongPgn) return true;
    if (side == PlaySide::BothSides) {
        app.best_move_arrow.reset();
        app.engine_best_move.clear();
    }
    return false;
}

}  // namespace velmora
