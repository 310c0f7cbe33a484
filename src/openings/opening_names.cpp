/*
 * Names openings from a table of SAN move lines kept scrambled in the program, in two ways. The
 * first matches the game's English move list, joined as text, against the lines
 * (opening_label_for_moves through match_opening_line). The second replays each line once into a
 * map from FEN prefixes to labels, which opening_name_for_game searches position by position. The
 * map is built once per process by embedded_opening_names and handed to each App by
 * build_opening_names. refresh_last_move_and_opening also sets the last-move mark from the game's
 * position history and empties the explorer lists, then refills them.
 */
#include "openings/opening_names.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "board/engine_commands.h"
#include "board/notation.h"
#include "chess/san.h"
#include "games/reference_db.h"
#include "runtime/scramble.h"
#include "text/text.h"

namespace velmora::embedded {
extern const unsigned char opening_table[];
extern const std::size_t opening_table_size;
}  // namespace velmora::embedded

namespace velmora {

namespace {

template <class F>
void for_each_line(std::string_view table, F&& f) {
    // Lines with fewer than two bar-separated parts are skipped without notice, so blank lines and
    // a trailing newline do no harm.
    for (std::string_view line : text::split(table, '\n'))
        if (auto parsed = parse_opening_line(line)) f(*parsed);
}

// The map label keeps the variation behind a bare " | ", unlike the "Opening:"/"Defense:" label
// built from the move text.
std::string names_label(const OpeningLine& line) {
    std::string label = clean_opening_name(std::string(line.name));
    if (!line.variation.empty()) label += " | " + std::string(line.variation);
    return label;
}

// One move that does not parse in the reached position discards the whole line, so a bad entry
// drops only that opening.
std::optional<chess::Position> play_line(std::string_view moves) {
    chess::Position pos = chess::Position::startpos();
    for (std::string_view san : text::split_whitespace(moves)) {
        const auto move = chess::parse_san(pos, san);
        if (!move) return std::nullopt;
        pos.make_move(*move);
    }
    return pos;
}

// A position's keys in the names table: its first four FEN fields, the first three plus " -", the
// first two. Our FEN writer already names the en-passant target and parts its fields with one space,
// so the keys are prefixes of its text. None for a FEN of fewer than four fields.
std::optional<std::array<std::string, 3>> name_keys(const chess::Position& pos) {
    const std::string fen = pos.to_fen();
    std::size_t ends[4];
    std::size_t at = 0;
    for (std::size_t& end : ends) {
        end = fen.find(' ', at);
        if (end == std::string::npos) end = fen.size();
        at = end + 1;
    }
    // Fewer than three spaces means the fourth field is missing. After 1.e4 the keys are "<board>
    // b KQkq e3", "<board> b KQkq -" and "<board> b". At the start, with "-" already in the fourth
    // field, the first two keys are the same text.
    if (ends[2] == fen.size()) return std::nullopt;
    return std::array<std::string, 3>{fen.substr(0, ends[3]), fen.substr(0, ends[2]) + " -",
                                      fen.substr(0, ends[1])};
}

}  // namespace

std::string_view embedded_opening_table() {
    return {reinterpret_cast<const char*>(embedded::opening_table), embedded::opening_table_size};
}

std::string opening_table_text() {
    return runtime::scramble(embedded_opening_table());
}

std::string clean_opening_name(std::string name) {
    // After an erase the search resumes at the same offset, so "Vienna game" becomes "Vienna" and
    // back-to-back copies are all removed.
    for (std::string_view cut : {" opening", " defence", " defense", " game"}) {
        for (std::size_t at = name.find(cut); at != std::string::npos; at = name.find(cut, at))
            name.erase(at, cut.size());
    }
    return name;
}

std::optional<OpeningLine> parse_opening_line(std::string_view line) {
    const auto parts = text::split(line, '|');
    if (parts.size() < 2) return std::nullopt;
    // A line with more than three parts keeps only the first three. The views point into `line`,
    // so the table text must outlive the result.
    return OpeningLine{parts[0], parts[1], parts.size() > 2 ? parts[2] : std::string_view{}};
}

std::optional<OpeningLine> match_opening_line(std::string_view table, std::string_view game_text) {
    std::optional<OpeningLine> best;
    std::size_t best_count = 0;
    for_each_line(table, [&](const OpeningLine& line) {
        // The space check stops a match on part of a move: line "e4 c5 Nf3" matches "e4 c5 Nf3
        // d6", but a line "e4 c5 N" would not.
        const bool matches = game_text == line.moves ||
                             (game_text.size() > line.moves.size() && game_text.starts_with(line.moves) &&
                              game_text[line.moves.size()] == ' ');
        if (!matches) return;
        // Length counts moves, not characters, so "e4 e5 Nf3" (3) beats "e4 e5" (2) for the game
        // "e4 e5 Nf3 Nc6".
        const std::size_t count = text::split_whitespace(line.moves).size();
        if (!best || count >= best_count) {
            best = line;
            best_count = count;
        }
    });
    return best;
}

OpeningNames opening_names_from_table(std::string_view table) {
    OpeningNames names;
    for_each_line(table, [&](const OpeningLine& line) {
        const auto pos = play_line(line.moves);
        if (!pos) return;
        auto keys = name_keys(*pos);
        if (!keys) return;
        const std::string label = names_label(line);
        // opening_name_for_game tries these keys in this order, so a position found by its four
        // fields gets that entry's label before the looser two-field one.
        names[std::move((*keys)[0])] = label;
        names[std::move((*keys)[1])] = label;
        names.try_emplace(std::move((*keys)[2]), label);
    });
    return names;
}

const runtime::Shared<OpeningNames>& embedded_opening_names() {
    // A function-local static is initialized once even when several threads call first. Every
    // later call returns the same handle, so the table is unscrambled and replayed once per
    // process.
    static const runtime::Shared<OpeningNames> names(opening_names_from_table(opening_table_text()));
    return names;
}

void build_opening_names(App& app) {
    app.opening_names = embedded_opening_names();
}

std::string table_move_text(std::string_view english_move) {
    std::string move(english_move);
    // Only castling text holds zeros here, so every '0' becomes 'O': "0-0-0+" gives "O-O-O+".
    if (move.starts_with("0-0"))
        for (char& c : move)
            if (c == '0') c = 'O';
    constexpr std::string_view en_passant = " e.p.";
    // "exd6 e.p." becomes "exd6".
    if (move.ends_with(en_passant)) move.erase(move.size() - en_passant.size());
    return move;
}

std::string opening_label_for_moves(std::string_view table, const std::vector<std::string>& english_moves,
                                    chess::Color user_color) {
    if (english_moves.empty()) return "";
    std::string game_text;
    // Single spaces between moves give the form match_opening_line compares: {"e4", "0-0"} gives
    // "e4 O-O".
    for (const auto& move : english_moves) {
        if (!game_text.empty()) game_text += ' ';
        game_text += table_move_text(move);
    }
    const auto line = match_opening_line(table, game_text);
    if (!line) return "Starting Position";
    // The prefix follows the user's color, not the side that made the moves.
    std::string label = user_color == chess::Color::White ? "Opening: " : "Defense: ";
    label += clean_opening_name(std::string(line->name));
    if (!line->variation.empty()) label += " | Variation: " + std::string(line->variation);
    return label;
}

std::optional<int> last_move_square(const chess::Position& before, const chess::Position& after) {
    std::optional<int> square;
    // A capture's destination changes its piece and counts, while emptied squares never count
    // because they now hold None. With castling, two squares gain pieces and the higher index
    // wins.
    for (int i = 0; i < 64; ++i) {
        const chess::Piece now = after.piece_at(chess::square_at(i));
        if (now != chess::Piece::None && now != before.piece_at(chess::square_at(i))) square = i;
    }
    return square;
}

std::optional<int> last_move_origin(const chess::Position& before, const chess::Position& after) {
    // One play per legal move; the first whose whole resulting position equals `after` gives its
    // start square.
    for (chess::Move m : before.legal_moves()) {
        if (before.play(m) == after) return chess::index(m.from());
    }
    return std::nullopt;
}

void refresh_last_move_and_opening(App& app) {
    refresh_last_move_and_opening(app, opening_table_text());
}

namespace {

// Both ends follow the game's position, also after a take-back or a step forward. The puzzle flow
// marks its own moves on the puzzle board: the game's are not drawn there.
void refresh_last_move_mark(App& app) {
    if (app.mode == BoardMode::Puzzle) return;
    const auto& history = app.game.position_history;
    if (history.size() < 2) {
        app.last_move_from.reset();
        app.last_move_to.reset();
    } else if (auto square = last_move_square(history[history.size() - 2], app.game.board)) {
        app.last_move_to = square;
        app.last_move_from = last_move_origin(history[history.size() - 2], app.game.board);
    }
}

}  // namespace

void refresh_last_move_and_opening(App& app, std::string_view table) {
    refresh_last_move_mark(app);
    app.opening_label = opening_label_for_moves(table, app.game.english_moves, app.user_color);

    // The lists are emptied in puzzles too; only the best move is kept there.
    app.explorer_arrows.clear();
    app.explorer_game_list.clear();
    app.explorer_rows.clear();
    app.explorer_summary.clear();
    if (app.mode == BoardMode::Puzzle) return;
    app.explorer_best_move.clear();
    if (!app.explorer_on) pgn_db_explorer(app);
}

Task opening_name_for_game(App& app) {
    // Keys are tried with four fields first, then three plus " -", then two. An entry holding an
    // empty label counts as absent.
    const auto known_label = [&](const chess::Position& pos) -> const std::string* {
        const auto keys = name_keys(pos);
        if (!keys) return nullptr;
        for (const std::string& key : *keys) {
            const auto it = app.opening_names.find(key);
            if (it != app.opening_names.end() && !it->second.empty()) return &it->second;
        }
        return nullptr;
    };

    const std::string* label = nullptr;
    // Walks from the newest position back, so after the game leaves the table the last named
    // position's label stays.
    for (auto it = app.game.position_history.rbegin(); it != app.game.position_history.rend() && !label; ++it)
        label = known_label(*it);
    // With no named position and two or more positions, the previous label is left unchanged.
    if (label)
        app.opening_label = *label;
    else if (app.game.position_history.size() < 2)
        app.opening_label = "Starting Position";

    std::vector<Task> tasks;
    if (!app.engine_stopped && app.engine_sender)
        tasks.push_back(send_engine_command(*app.engine_sender, fix_fen_en_passant(app.game.board.to_fen())));
    if (app.mode == BoardMode::Analysis || app.mode == BoardMode::PlayAlongPgn)
        tasks.push_back(app.explorer_on ? Task::done(msg::RefreshExplorer{})
                                        : Task::done(msg::PgnAutoMove{}));
    // With neither follow-up the batch holds no tasks.
    return Task::batch(std::move(tasks));
}

}  // namespace velmora
