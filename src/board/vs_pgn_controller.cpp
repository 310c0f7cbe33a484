#include "board/vs_pgn_controller.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/sound.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/pgn.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "games/game_collection.h"
#include "openings/explorer_controller.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "text/text.h"

namespace velmora {

namespace {

constexpr std::string_view kBookLabel = "📖 Book";
constexpr std::size_t kBookPlies = 10;

// Puts the game's moves onto the redo stacks, the first move on top, with the start position shown.
// Moves that do not read on the position are skipped.
// The game starts anew: the record of the one before is replaced, its result and tags are the PGN's.
void replay_onto_redo_stacks(App& app, const PgnGame& game) {
    start_new_game(app, chess::Position::startpos());
    app.game.game_result = game.result;
    app.game.pgn_tags = game.tags;
    for (const std::string& san : game.moves) {
        const auto move = chess::parse_san(app.game.board, san);
        if (!move || !app.game.board.is_legal(*move)) continue;
        // The whole UCI text: a promotion keeps its piece in the move list.
        const std::string uci = chess::to_uci(*move);
        MoveTexts texts{uci_move_text(app.game.board, uci, app.current_language).value_or(san),
                        uci_move_text(app.game.board, uci, Language::English).value_or(san)};
        record_move(app, *move, std::move(texts));
        app.game.evals.edit().push_back(0.0f);
    }
    app.game.board = chess::Position::startpos();
    while (take_back_step(app)) {
    }
    app.game.board = app.game.position_history.back();
}

// A PGN game keys its comments and side lines by the moves before them; the move list shows each on
// the move it follows (a side line is that move's alternative). A text before the first move follows
// no move.
PlyTexts on_their_moves(const PlyTexts& after_moves) {
    PlyTexts by_ply;
    for (const auto& [moves_before, text] : after_moves)
        if (moves_before > 0) by_ply.emplace(moves_before - 1, text);
    return by_ply;
}

void clear_marks(App& app) {
    app.user_arrows.clear();
    app.drawing_arrow = false;
    app.hint_arrow.reset();
    app.best_move_arrow.reset();
}

// The engine's first position is the start; a running engine is sent it too.
void restart_engine_position(App& app) {
    app.engine_settings.start_fen = fix_fen_en_passant(app.game.board.to_fen());
    send_position_to_engine(app);
}

bool programs_turn(const App& app) {
    return app.mode == BoardMode::PlayAlongPgn && app.play_side != PlaySide::BothSides &&
           app.game.board.side_to_move() != app.user_color;
}

struct PlayerTags {
    std::string white = "White Player";
    std::string black = "Black Player";
    std::string white_elo;
    std::string black_elo;
};

// The tag's value: the line without the prefix and without `"]`, trimmed.
std::string tag_value(std::string_view line, std::string_view prefix) {
    std::string value(line);
    for (const std::string_view cut : {prefix, std::string_view("\"]")}) {
        for (std::size_t at; (at = value.find(cut)) != std::string::npos;) value.erase(at, cut.size());
    }
    return std::string(text::trim(value));
}

// The players of the text's first game: its tag lines, up to its moves.
PlayerTags player_tags(std::string_view pgn) {
    PlayerTags tags;
    const std::array<std::pair<std::string_view, std::string*>, 4> kinds = {{
        {"[White \"", &tags.white},
        {"[Black \"", &tags.black},
        {"[WhiteElo \"", &tags.white_elo},
        {"[BlackElo \"", &tags.black_elo},
    }};
    for (const std::string_view line : text::split(pgn, '\n')) {
        const std::string_view trimmed = text::trim(line);
        if (!trimmed.empty() && trimmed.front() != '[') break;
        for (const auto& [prefix, field] : kinds) {
            if (line.starts_with(prefix)) *field = tag_value(line, prefix);
        }
    }
    return tags;
}

std::string with_elo(const std::string& name, const std::string& elo) {
    return elo.empty() ? name : fmt::format("{} ({})", name, elo);
}

}  // namespace

bool load_game_from_pgn_text(App& app, std::string_view pgn) {
    std::vector<PgnGame> games = parse_pgn_games(pgn);
    if (games.empty()) return false;
    app.mode = BoardMode::Analysis;
    app.page = Page::Notation;
    clear_marks(app);
    replay_onto_redo_stacks(app, games.front());
    restart_engine_position(app);
    refresh_last_move_and_opening(app);
    return true;
}

void open_game_from_list(App& app, std::size_t index) {
    if (index >= app.loaded_games.size()) return;
    const PgnGame game = app.loaded_games[index];
    open_pgn_game(app, game);
}

void open_pgn_game(App& app, const PgnGame& game) {
    app.mode = BoardMode::Analysis;
    app.page = Page::Notation;
    clear_marks(app);
    app.last_move_from.reset();
    app.last_move_to.reset();
    replay_onto_redo_stacks(app, game);
    app.game.white_player = game.white;
    app.game.black_player = game.black;
    app.game.review_labels = on_their_moves(game.comments);
    app.game.side_lines = on_their_moves(game.variations);
    if (app.game.review_labels.empty()) {
        for (std::size_t k = 0; k < std::min(kBookPlies, app.game.san_redo.size()); ++k)
            app.game.review_labels.edit()[k] = std::string(kBookLabel);
    }
    app.engine_eval_text.clear();
    app.engine_best_move.clear();
    restart_engine_position(app);
    refresh_last_move_and_opening(app);
}

bool load_pasted_pgn(App& app) {
    if (app.pasted_pgn_text.empty()) return false;
    std::vector<PgnGame> games = parse_pgn_games(*app.pasted_pgn_text);
    if (games.empty()) return false;
    app.mode = BoardMode::Analysis;
    app.training_on = false;
    app.course_on = false;
    app.trainer_book_moves.clear();
    app.explorer_arrows.clear();
    replay_onto_redo_stacks(app, games.front());
    refresh_trainer_book(app);
    // The pasted games become the reference list.
    set_pgn_games(app, std::move(games));
    return true;
}

Task check_and_make_pgn_move(App& app) {
    std::printf("CHECK_AND_MAKE_PGN_MOVE CALLED\n");
    if (!programs_turn(app) || app.explorer_best_move.empty()) return Task::none();
    const std::string san = app.explorer_best_move;
    const auto move = chess::parse_san(app.game.board, san);
    if (!move || !app.game.board.is_legal(*move)) return Task::none();
    const std::string uci = chess::to_uci(*move);
    MoveTexts texts{uci_move_text(app.game.board, uci, app.current_language).value_or(san), san};
    record_move(app, *move, std::move(texts));
    app.best_move_arrow.reset();
    app.user_arrows.clear();
    app.game.evals.edit().push_back(app.eval_score);
    app.engine_settings.start_fen = fix_fen_en_passant(app.game.board.to_fen());
    play_sound(app, SoundEffect::OnePiece);
    refresh_last_move_and_opening(app);
    send_position_to_engine(app);
    return opening_name_for_game(app);
}

Task on_load_pgn_text(App& app) {
    if (!load_pasted_pgn(app)) return Task::none();
    // The names of the game on the board, not of a later game of the paste.
    const PlayerTags tags = player_tags(*app.pasted_pgn_text);
    app.game.white_player = with_elo(tags.white, tags.white_elo);
    app.game.black_player = with_elo(tags.black, tags.black_elo);
    return opening_name_for_game(app);
}

Task on_master_game_fetched(App& app, msg::MasterGameFetched fetched) {
    // The player has moved on from the list it was opened from: their game stays.
    if (fetched.generation != app.game.generation || fetched.mode != app.mode ||
        fetched.fen != explorer_fen(app.game.board)) {
        if (app.game.status_text == kDownloadingMasterGame) app.game.status_text.clear();
        return Task::none();
    }
    if (!fetched.pgn) {
        app.game.status_text = "Failed to download master game. Check internet.";
        return Task::none();
    }
    if (!load_game_from_pgn_text(app, *fetched.pgn)) {
        app.game.status_text = "The master game could not be read: its PGN holds no game.";
        return Task::none();
    }
    app.game.white_player = std::move(fetched.white_player);
    app.game.black_player = std::move(fetched.black_player);
    return opening_name_for_game(app);
}

Task on_pgn_auto_move(App& app) {
    return programs_turn(app) ? check_and_make_pgn_move(app) : Task::none();
}

}  // namespace velmora
