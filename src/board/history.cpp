/*
 * Keeps the game record as parallel stacks: played positions, move texts in the user's language
 * and in English, and evaluations, each mirrored by a redo stack of taken-back plies with the next
 * ply last. take_back_step and forward_step move one ply between the two sides of every stack
 * together, and whole_game joins them back into one line. record_move appends a move and empties
 * the position and text redo stacks. push_move first asks leave_main_line whether the move only
 * follows the record or abandons it; when it abandons it, the whole game is saved once and the
 * dropped continuation is kept as side-line text. Handlers then set the board to the last
 * position, refresh the book and opening, and return the opening-name task.
 */
#include "board/history.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/app.h"
#include "app/sound.h"
#include "board/notation.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "text/text.h"

namespace velmora {

namespace {

// An empty `from` leaves both stacks untouched, so the evaluation stacks, which record_move never
// fills, are skipped when they run out rather than failing.
template <class T>
void move_last(runtime::Shared<std::vector<T>>& from, runtime::Shared<std::vector<T>>& to) {
    if (from.empty()) return;
    std::vector<T>& source = from.edit();
    // The element is moved out of `back()` before `pop_back`, so it changes stacks instead of
    // being copied.
    to.edit().push_back(std::move(source.back()));
    source.pop_back();
}

// `past` followed by `future` taken from its end (the redo stacks keep the next ply last).
template <class T>
runtime::Shared<std::vector<T>> whole_line(const runtime::Shared<std::vector<T>>& past,
                                           const runtime::Shared<std::vector<T>>& future) {
    // With nothing taken back the shared `past` is returned as it is, without building a new
    // vector.
    if (future.empty()) return past;
    std::vector<T> line = past;
    // The redo stack is read in reverse because its next ply is last: past [p0,p1] and future
    // [p3,p2] give [p0,p1,p2,p3].
    line.insert(line.end(), future->rbegin(), future->rend());
    return line;
}

// "3. Bb5  a6 4. Ba4": the continuation in play order from the game's ply `first_ply`, numbered from
// there; a game from Black's move numbers its first ply "1...".
std::string side_line_text(const App& app, std::size_t first_ply,
                           const std::vector<std::string>& english_redo) {
    std::string line;
    const bool black_first = app.game.position_history.front().side_to_move() == chess::Color::Black;
    // `ply` counts half-moves as if White moved first, so a game from Black's move shifts by one.
    // For example, first_ply 4 in a game from White gives ply 4 (even) "3. Bb5 " and then ply 5 "
    // a6 ", which makes "3. Bb5  a6 ". A game from Black with first_ply 0 starts at ply 1 and
    // writes "1...e5".
    std::size_t ply = first_ply + (black_first ? 1 : 0);
    for (auto it = english_redo.rbegin(); it != english_redo.rend(); ++it, ++ply) {
        if (ply % 2 == 0)
            line += fmt::format("{}. {}", ply / 2 + 1, *it);
        else if (line.empty())
            line += fmt::format("{}...{}", ply / 2 + 1, *it);
        else
            line += fmt::format(" {}", *it);
        line += ' ';
    }
    // Drops the space left after the last move.
    line.resize(text::trim_end(line).size());
    return line;
}

// Removes the arrows, evaluation text and engine lines that described the position before it
// changed.
void clear_analysis_marks(App& app) {
    app.user_arrows.clear();
    app.best_move_arrow.reset();
    app.pv_arrows = {};
    app.engine_eval_text.clear();
    app.engine_lines.clear();
}

// The move sound of the ply that led to the board; a game without moves sounds as an empty move.
void play_last_move_sound(const App& app) {
    play_sound(
        app, move_sound(app.game.board, app.game.english_moves.empty() ? "" : app.game.english_moves.back()));
}

// Plays the explorer's suggested SAN move. Nothing happens when there is no suggestion or it does
// not parse on the current board. Each text falls back to the suggestion itself.
void play_explorer_best_move(App& app) {
    if (app.explorer_best_move.empty()) return;
    const auto move = chess::parse_san(app.game.board, app.explorer_best_move);
    if (!move) return;
    const std::string uci = chess::to_uci(*move);
    MoveTexts texts{uci_move_text(app.game.board, uci, app.current_language).value_or(app.explorer_best_move),
                    uci_move_text(app.game.board, uci, Language::English).value_or(app.explorer_best_move)};
    record_move(app, *move, std::move(texts));
    // record_move leaves `evals` alone, so the current evaluation is appended here to keep pace
    // with the new ply.
    app.game.evals.edit().push_back(app.eval_score);
    refresh_last_move_and_opening(app);
}

void play_first_book_move(App& app) {
    // An evaluation is appended only when the first book move was actually played.
    if (app.trainer_book_moves.empty() || !play_book_move(app, app.trainer_book_moves.front().uci)) return;
    app.game.evals.edit().push_back(app.eval_score);
    refresh_last_move_and_opening(app);
}

// Plies one take-back removes: one, but against the engine all back to the user's last move (the
// engine's reply goes with it), so the engine, which plays only on its turn, waits for the user.
// None when the user has not moved yet.
std::size_t takeback_plies(const App& app) {
    // Outside the engine game, or when the user plays both sides, a take-back is a single ply.
    if (app.mode != BoardMode::VsEngine || app.play_side == PlaySide::BothSides) return 1;
    const auto& history = app.game.position_history;
    // Walks back to the newest earlier position with the user to move. For a user playing White
    // with history [start(W), after e4(B), after e5(W)], n=1 finds Black and n=2 finds White, so 2
    // plies go: e4 and the engine's e5.
    for (std::size_t n = 1; n < history.size(); ++n)
        if (history[history.size() - 1 - n].side_to_move() == app.user_color) return n;
    return 0;
}

// A line of n move texts needs n+1 positions and n English texts. The first rule broken is
// described, naming `what`.
std::optional<std::string> line_fault(const char* what, std::size_t positions, std::size_t san,
                                      std::size_t english) {
    if (positions != san + 1) return fmt::format("{}: {} positions for {} move texts", what, positions, san);
    if (english != san) return fmt::format("{}: {} English texts for {} move texts", what, english, san);
    return std::nullopt;
}

// The move that leads from `before` to `after`.
std::optional<chess::Move> move_between(const chess::Position& before, const chess::Position& after) {
    // Plays each legal move of `before` and returns the first that yields `after`. None when the
    // positions are not one legal move apart.
    for (const chess::Move m : before.legal_moves())
        if (before.play(m) == after) return m;
    return std::nullopt;
}

// The text of the move from `before` to `after` in `language`, in the form `text` has in `was`.
std::string retranslated(const chess::Position& before, const chess::Position& after, const std::string& text,
                         Language was, Language language) {
    const auto move = move_between(before, after);
    if (!move) return text;
    const std::string uci = chess::to_uci(*move);
    // Tries the UCI text cut to four characters (without a promotion letter) and then the whole
    // text. Whichever form gave `text` in `was` is the form used in `language`, so a promotion
    // keeps or drops its piece as before.
    for (const std::string_view form : {std::string_view(uci).substr(0, 4), std::string_view(uci)}) {
        if (uci_move_text(before, form, was) == text)
            return uci_move_text(before, form, language).value_or(text);
    }
    // A text that matches neither form in `was` is returned unchanged.
    return text;
}

// The texts of `positions`' plies in the current language; `texts[k]` is the ply from positions[k].
std::vector<std::string> retranslated_line(const App& app, const std::vector<chess::Position>& positions,
                                           const std::vector<std::string>& texts, Language was) {
    std::vector<std::string> out = texts;
    // Only texts with both of their positions present are retranslated; any further texts are kept
    // as they were.
    for (std::size_t k = 0; k < out.size() && k + 1 < positions.size(); ++k)
        out[k] = retranslated(positions[k], positions[k + 1], texts[k], was, app.current_language);
    return out;
}

}  // namespace

void start_new_game(App& app, const chess::Position& start) {
    BoardGame game;
    game.board = start;
    game.position_history = {start};
    // The new record's generation is one past the old one's; every other field comes default from
    // BoardGame.
    game.generation = app.game.generation + 1;
    app.game = std::move(game);
}

MainLine whole_game(const App& app) {
    // Review labels are copied as they stand, since they have no redo part.
    return {whole_line(app.game.position_history, app.game.redo_positions),
            whole_line(app.game.san_moves, app.game.san_redo),
            whole_line(app.game.english_moves, app.game.english_redo),
            whole_line(app.game.evals, app.game.redo_evals), app.game.review_labels};
}

bool on_side_line(const App& app) {
    const auto& line = app.game.main_line_snapshot;
    // English texts are compared because they do not change with the display language, so a
    // language switch cannot make the line look different.
    return line && whole_line(app.game.english_moves, app.game.english_redo) != line->english_moves;
}

bool take_back_step(App& app) {
    // A single position is the game's start; there is nothing to take back.
    if (app.game.position_history.size() < 2) return false;
    move_last(app.game.position_history, app.game.redo_positions);
    move_last(app.game.san_moves, app.game.san_redo);
    move_last(app.game.english_moves, app.game.english_redo);
    move_last(app.game.evals, app.game.redo_evals);
    return true;
}

bool forward_step(App& app) {
    if (app.game.redo_positions.empty()) return false;
    move_last(app.game.redo_positions, app.game.position_history);
    move_last(app.game.san_redo, app.game.san_moves);
    move_last(app.game.english_redo, app.game.english_moves);
    move_last(app.game.redo_evals, app.game.evals);
    return true;
}

MoveTexts move_texts(const App& app, chess::Move move) {
    return uci_texts(app, chess::to_uci(move));
}

MoveTexts uci_texts(const App& app, std::string_view uci) {
    return {uci_move_text(app.game.board, uci, app.current_language).value_or(std::string(uci)),
            uci_move_text(app.game.board, uci, Language::English).value_or(std::string(uci))};
}

void record_move(App& app, chess::Move move, MoveTexts texts) {
    app.game.board.make_move(move);
    app.game.position_history.edit().push_back(app.game.board);
    app.game.san_moves.edit().push_back(std::move(texts.san));
    app.game.english_moves.edit().push_back(std::move(texts.english));
    app.last_move_from = chess::index(move.from());
    app.last_move_to = chess::index(move.to());
    // A new move ends the taken-back continuation, so stepping forward afterwards cannot replay a
    // line that no longer follows.
    app.game.redo_positions.clear();
    app.game.san_redo.clear();
    app.game.english_redo.clear();
}

PushOutcome leave_main_line(App& app, chess::Move move) {
    // With no recorded continuation there is nothing to leave. An illegal move also reports
    // Recorded here, so callers check legality first.
    if (app.game.redo_positions.empty() || !app.game.board.is_legal(move)) return PushOutcome::Recorded;
    // A move that reaches the recorded next position counts as stepping forward, and the record
    // stays whole.
    if (app.game.board.play(move) == app.game.redo_positions.back()) return PushOutcome::FollowsRecord;
    // The snapshot is taken only on the first departure, so later side lines cannot overwrite the
    // original main line.
    if (!app.game.main_line_snapshot) app.game.main_line_snapshot = whole_game(app);
    // The dropped continuation is keyed by the number of plies played where it branched; an
    // earlier side line at the same ply is replaced.
    app.game.side_lines.edit()[app.game.san_moves.size()] =
        side_line_text(app, app.game.san_moves.size(), app.game.english_redo);
    return PushOutcome::Recorded;
}

PushOutcome push_move(App& app, chess::Move move, MoveTexts texts) {
    // Legality is checked here because leave_main_line answers Recorded for an illegal move too.
    if (!app.game.board.is_legal(move)) return PushOutcome::Illegal;
    if (leave_main_line(app, move) == PushOutcome::FollowsRecord) return PushOutcome::FollowsRecord;
    record_move(app, move, std::move(texts));
    return PushOutcome::Recorded;
}

PushOutcome push_move(App& app, chess::Move move) {
    if (!app.game.board.is_legal(move)) return PushOutcome::Illegal;
    // Checked before move_texts so no texts are built for an illegal move.
    return push_move(app, move, move_texts(app, move));
}

Task follow_recorded_line() {
    return Task::done(msg::StepForward{});
}

void step_forward(App& app) {
    if (forward_step(app)) {
        // forward_step moved the position stacks only, so the board is set from the new last
        // position.
        app.game.board = app.game.position_history.back();
        refresh_last_move_and_opening(app);
        send_position_to_engine(app);
        return;
    }
    // At the end of the record, the mode decides who supplies the next move: the explorer or the
    // trainer's book.
    if (app.mode == BoardMode::PlayAlongPgn) play_explorer_best_move(app);
    if (app.mode == BoardMode::OpeningTrainer) play_first_book_move(app);
}

void retranslate_moves(App& app, Language before) {
    BoardGame& game = app.game;
    const MainLine whole = whole_game(app);
    // The whole line, taken-back plies included, is retranslated together so each text can use the
    // positions on both sides of it.
    const std::vector<std::string> texts = retranslated_line(app, whole.positions, whole.san_moves, before);
    const std::size_t played = game.san_moves.size();
    // Texts are split back only when the counts match. With texts [a,b,c,d] and 2 played,
    // san_moves gets [a,b] and san_redo gets [d,c], keeping the next ply last.
    if (texts.size() == played + game.san_redo.size()) {
        game.san_moves = std::vector<std::string>(texts.begin(), texts.begin() + played);
        game.san_redo = std::vector<std::string>(texts.rbegin(), texts.rend() - played);
    }
    if (game.main_line_snapshot) {
        MainLine& line = *game.main_line_snapshot;
        // The saved main line is retranslated from its own positions. English texts stay as they
        // are in every line.
        line.san_moves = retranslated_line(app, line.positions, line.san_moves, before);
    }
}

void send_position_to_engine(const App& app) {
    // Nothing is sent when the engine is stopped or there is no sender.
    if (app.engine_stopped || !app.engine_sender) return;
    app.engine_sender->send(fix_fen_en_passant(app.game.board.to_fen()));
}

Task on_takeback(App& app) {
    bool moved = false;
    // The call comes before `|| moved`, so every step runs. `moved` records whether any of them
    // took a ply back; with n = 0 nothing runs.
    for (std::size_t n = takeback_plies(app); n > 0; --n) moved = take_back_step(app) || moved;
    // The board is replaced only when a ply actually went back.
    if (moved) app.game.board = app.game.position_history.back();
    refresh_trainer_book(app);
    refresh_last_move_and_opening(app);
    if (moved) send_position_to_engine(app);
    clear_analysis_marks(app);
    play_sound(app, SoundEffect::OnePiece);
    return opening_name_for_game(app);
}

Task on_step_forward(App& app) {
    step_forward(app);
    refresh_trainer_book(app);
    refresh_last_move_and_opening(app);
    clear_analysis_marks(app);
    play_last_move_sound(app);
    return opening_name_for_game(app);
}

Task on_go_to_ply(App& app, std::size_t ply) {
    // `ply` counts moves played. With 5 played, ply 2 takes back three plies; ply 7 steps forward
    // until 7 or until the redo stack runs out.
    const std::size_t length = app.game.san_moves.size();
    if (ply != length) {
        play_sound(app, SoundEffect::OnePiece);
        if (ply < length) {
            for (std::size_t i = ply; i < length; ++i) take_back_step(app);
        } else {
            for (std::size_t i = length; i < ply && forward_step(app); ++i) {
            }
        }
        app.game.board = app.game.position_history.back();
        refresh_trainer_book(app);
        refresh_last_move_and_opening(app);
    }
    play_last_move_sound(app);  // after a real jump the second sound
    return opening_name_for_game(app);
}

// The puzzle being solved is the puzzle mode's own: its board stays as it was left.
Task on_reset_game(App& app) {
    // Only the game record is replaced; the puzzle's board is kept apart.
    start_new_game(app, chess::Position::startpos());

    clear_analysis_marks(app);
    app.drawing_arrow = false;
    app.hint_arrow.reset();
    app.engine_best_move.clear();
    app.eval_score = 0.0f;
    app.last_move_from.reset();
    app.last_move_to.reset();

    refresh_trainer_book(app);
    refresh_last_move_and_opening(app);
    // The start position is sent only when the user plays one side, so the engine can answer if it
    // is its turn.
    if (app.play_side != PlaySide::BothSides && app.engine_sender)
        app.engine_sender->send(fix_fen_en_passant(app.game.board.to_fen()));
    return opening_name_for_game(app);
}

Task on_play_move_text(App& app, std::string_view san) {
    // Puzzle mode ignores typed moves.
    if (app.mode == BoardMode::Puzzle) return Task::none();
    const auto move = chess::parse_san(app.game.board, san);
    if (!move || !app.game.board.is_legal(*move)) return Task::none();

    const std::string uci = chess::to_uci(*move);
    // The English text is the given SAN, and the user-language text falls back to it.
    MoveTexts texts{uci_move_text(app.game.board, uci, app.current_language).value_or(std::string(san)),
                    std::string(san)};
    // Nothing changed in this case. The returned task delivers StepForward, which plays the
    // recorded ply with its own refresh and sound.
    if (push_move(app, *move, std::move(texts)) == PushOutcome::FollowsRecord) return follow_recorded_line();
    app.selected_square.reset();
    play_sound(app, move_sound(app.game.board, san));
    refresh_trainer_book(app);
    refresh_last_move_and_opening(app);
    return opening_name_for_game(app);
}

Task on_restore_main_line(App& app) {
    // A snapshot without positions is refused, because the board is set from its last position.
    if (!app.game.main_line_snapshot || app.game.main_line_snapshot->positions.empty()) return Task::none();
    MainLine line = std::move(*app.game.main_line_snapshot);
    app.game.main_line_snapshot.reset();
    // The generation is raised because the record is replaced wholesale.
    ++app.game.generation;

    app.game.position_history = std::move(line.positions);
    app.game.san_moves = std::move(line.san_moves);
    app.game.english_moves = std::move(line.english_moves);
    app.game.evals = std::move(line.evals);
    app.game.review_labels = std::move(line.review_labels);
    app.game.redo_positions.clear();
    app.game.san_redo.clear();
    app.game.english_redo.clear();
    // Unlike record_move, this also empties `redo_evals`, since the restored line has nothing
    // taken back.
    app.game.redo_evals.clear();
    // Side lines keyed at a ply the restored line does not reach are dropped.
    std::erase_if(app.game.side_lines.edit(),
                  [&](const auto& entry) { return entry.first >= app.game.san_moves.size(); });
    app.game.board = app.game.position_history.back();

    refresh_trainer_book(app);
    refresh_last_move_and_opening(app);
    app.game.status_text = "Main Game Restored!";
    return opening_name_for_game(app);
}

std::optional<std::string> history_fault(const App& app) {
    if (app.game.position_history.empty()) return "no positions";
    if (auto fault = line_fault("played", app.game.position_history.size(), app.game.san_moves.size(),
                                app.game.english_moves.size()))
        return fault;
    // The redo stacks hold as many positions as texts, so one is added to the position count to
    // reuse the n+1 rule.
    if (auto fault = line_fault("taken back", app.game.redo_positions.size() + 1, app.game.san_redo.size(),
                                app.game.english_redo.size()))
        return fault;
    // The board is not checked in Puzzle mode, which keeps its own board.
    if (app.mode != BoardMode::Puzzle && !(app.game.board == app.game.position_history.back()))
        return std::string("the board is not the last position");
    if (const auto& line = app.game.main_line_snapshot) {
        if (line->positions.empty()) return "saved main line: no positions";
        if (auto fault = line_fault("saved main line", line->positions.size(), line->san_moves.size(),
                                    line->english_moves.size()))
            return fault;
    }
    return std::nullopt;
}

}  // namespace velmora
