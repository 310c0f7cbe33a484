#include "board/vs_engine_controller.h"

#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/sound.h"
#include "board/eval.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/types.h"
#include "openings/opening_names.h"

namespace velmora {

namespace {

// More than any UCI move: what an engine's answer is cut to when it is shown.
constexpr std::size_t kLongestMoveText = 16;

// The legal moves of `board` from the UCI text's first square to its second, whatever promotion.
std::optional<SquarePair> legal_squares(const chess::Position& board, std::string_view uci) {
    if (uci.size() <= 3) return std::nullopt;
    const auto from = chess::parse_square(uci.substr(0, 2));
    const auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to) return std::nullopt;
    for (chess::Move m : board.legal_moves()) {
        if (m.from() == *from && m.to() == *to) return SquarePair{chess::index(*from), chess::index(*to)};
    }
    return std::nullopt;
}

bool engine_to_move(const App& app) {
    return app.mode == BoardMode::VsEngine && app.game.board.side_to_move() != app.user_color &&
           app.play_side != PlaySide::BothSides;
}

// Plays the engine's move; none when the game refuses it (a promotion it does not name, say).
std::optional<Task> play_engine_move(App& app, const std::string& uci, SquarePair squares) {
    const chess::PieceType promotion = uci_promotion_role(uci).value_or(chess::PieceType::None);
    std::optional<chess::Move> move;
    for (chess::Move m : app.game.board.legal_moves()) {
        if (chess::index(m.from()) == squares.first && chess::index(m.to()) == squares.second &&
            m.promotion() == promotion)
            move = m;
    }
    if (!move) return std::nullopt;

    // The engine's move has no text yet: its capture is judged on the board it was made on.
    const SoundEffect sound = move_sound(app.game.board, *move);
    record_move(app, *move, uci_texts(app, uci));
    app.game.redo_evals.clear();
    app.game.evals.edit().push_back(app.eval_score);
    refresh_last_move_and_opening(app);
    play_sound(app, sound);
    send_position_to_engine(app);
    // Nothing of the old position stays on screen while the engine thinks about the new one.
    app.best_move_arrow.reset();
    app.pv_arrows = {};
    app.engine_eval_text.clear();
    app.engine_lines.clear();
    return opening_name_for_game(app);
}

Task start_engine(App& app) {
    std::error_code ec;
    if (app.engine_stopped && std::filesystem::exists(app.engine_settings.engine_path, ec))
        turn_engine_on(app);
    return Task::none();
}

}  // namespace

void turn_engine_on(App& app) {
    app.engine_failure.clear();
    app.engine_settings.start_fen = fix_fen_en_passant(app.game.board.to_fen());
    app.engine_stopped = false;
    ++app.engine_starts;
    // Commands go to the new worker only: the old queue may still be read by a worker on its way out.
    app.engine_sender.reset();
}

bool from_current_engine(const App& app, std::optional<std::uint64_t> worker) {
    return !worker || *worker == app.engine_starts;
}

void stop_engine_game(App& app) {
    if (app.engine_sender) app.engine_sender->send("STOP");
    app.engine_stopped = true;
    app.engine_eval_text.clear();
    app.engine_best_move.clear();
    app.engine_lines.clear();
    app.best_move_arrow.reset();
    app.pv_arrows = {};
    app.eval_score = 0.0f;
}

Task handle_engine_output(App& app, const EngineAnalysis& analysis) {
    if (app.mode == BoardMode::Puzzle || app.engine_stopped) return Task::none();
    // Output of an earlier position, still on its way, is dropped.
    if (analysis.fen != analysis_fen(app.game.board)) return Task::none();
    if (analysis.fen != app.engine_fen) {
        app.engine_fen = analysis.fen;
        app.engine_eval_text.clear();
        app.engine_best_move.clear();
        app.best_move_arrow.reset();
    }
    app.engine_lines = analysis.pv_lines;
    if (analysis.eval_text) {
        app.engine_eval_text = *analysis.eval_text;
        app.eval_score = evaluation_score(*analysis.eval_text);
    }
    // Lines of the position before a change name no legal move of this one: they draw nothing.
    app.pv_arrows = {};
    for (std::size_t i = 0; i < app.pv_arrows.size() && i < analysis.pv_lines.size(); ++i)
        app.pv_arrows[i] = legal_squares(app.game.board, line_first_move(analysis.pv_lines[i]));

    if (analysis.best_move) {
        const std::string& best = *analysis.best_move;
        if (const auto squares = legal_squares(app.game.board, best)) {
            app.best_move_arrow = squares;
            if (engine_to_move(app)) {
                if (auto task = play_engine_move(app, best, *squares)) return std::move(*task);
            }
            app.engine_best_move = best;
        }
    }
    // The engine's answer ends its search: on its turn it is played, or refused when it is no move
    // of the position, so the game never waits for a move that cannot come.
    if (analysis.final_move && engine_to_move(app) && !app.game.board.legal_moves().empty()) {
        const std::string& answer = *analysis.final_move;
        if (const auto squares = legal_squares(app.game.board, answer)) {
            if (auto task = play_engine_move(app, answer, *squares)) return std::move(*task);
        }
        stop_engine_game(app);
        app.engine_failure = fmt::format(
            "The engine answered the illegal move {}: it was not played, and the engine was stopped.",
            answer.substr(0, kLongestMoveText));
    }
    return Task::none();
}

Task on(App& app, msg::StartEngine) {
    return start_engine(app);
}

Task on(App& app, msg::EngineOutput m) {
    if (!from_current_engine(app, m.worker)) return Task::none();
    return handle_engine_output(app, m.analysis);
}

}  // namespace velmora
