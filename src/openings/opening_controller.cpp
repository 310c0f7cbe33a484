/*
 * Drives the opening trainer. It finds Polyglot books in the bin folder, stores the chosen book
 * path in the settings, reads the current position's moves from the checked book and draws the
 * trainer panel from them. Each change of book or position goes through refresh_trainer_book,
 * which in trainer mode reloads app.trainer_book_moves through update_trainer_book_moves and
 * load_moves_from_bin_book. That list keeps only moves legal on the board, and the panel, the auto
 * reply and the candidate buttons all read it. A book check is cached in app.trainer_book_check
 * and reused while still_checked accepts it for the path.
 */
#include "openings/opening_controller.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#include "app/sound.h"
#include "app/styles.h"
#include "app/theme.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/polyglot.h"
#include "openings/opening_names.h"
#include "openings/polyglot.h"
#include "puzzles/judging.h"
#include "runtime/task.h"
#include "settings/config.h"
#include "text/text.h"
#include "ui/ui.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

VELMORA_UI_WIDGETS(Message)

using ui::rgb;

constexpr ui::Color kGrey = rgb(0.5f, 0.5f, 0.5f);
constexpr ui::Color kRefusedBook = rgb(0.7f, 0.15f, 0.15f);

// Only lowercase letters name a piece, as UCI writes them. Any other letter gives nothing, which
// book_move treats as no promotion.
std::optional<chess::PieceType> promotion_of(char letter) {
    switch (letter) {
        case 'n':
            return chess::PieceType::Knight;
        case 'b':
            return chess::PieceType::Bishop;
        case 'r':
            return chess::PieceType::Rook;
        case 'q':
            return chess::PieceType::Queen;
        default:
            return std::nullopt;
    }
}

// The search tab's promotion selector that promotes to `piece`.
std::uint8_t promotion_selector(chess::PieceType piece) {
    // Any piece other than knight, bishop and rook gives 4, the queen's selector.
    switch (piece) {
        case chess::PieceType::Knight:
            return 1;
        case chess::PieceType::Bishop:
            return 2;
        case chess::PieceType::Rook:
            return 3;
        default:
            return 4;
    }
}

bool has_bin_extension(const fs::path& path) {
    // Case does not matter, so ".BIN" counts too.
    return text::equals_ignoring_case(path.extension().string(), ".bin");
}

// The stem a label names when no book of the list has it: the text before the size part.
std::string label_stem(std::string_view label) {
    // Cuts at the last " (", e.g. "Main (1.20 MB)" gives "Main"; a label without one is only
    // trimmed.
    const std::size_t cut = label.rfind(" (");
    return std::string(text::trim(cut == std::string_view::npos ? label : label.substr(0, cut)));
}

std::string book_path_for_label(std::string_view label) {
    // A label found in the folder gives that book's own path. Otherwise the path is rebuilt from
    // the stem, so "Main (1.20 MB)" becomes "bin/Main.bin".
    for (const OpeningBook& book : find_opening_books("bin"))
        if (book.label == label) return book.path.string();
    return "bin/" + label_stem(label) + ".bin";
}

// The path becomes the book, also in settings.json (read, changed, written back).
void apply_book_path(App& app, std::string path) {
    // The in-memory setting is changed before the refresh so the refresh loads the new book;
    // change_settings stores the same path.
    app.settings.trainer_book_path = path;
    change_settings([&](TessaroConfig& config) { config.trainer_book_path = path; });
    refresh_trainer_book(app);
}

void trace_lookup(const App& app, const fs::path& path) {
    // Prints the position's FEN fields and its Polyglot key as 16 hex digits, then each found move
    // with its weight. Missing FEN fields print as "-".
    const std::string fen = fix_fen_en_passant(app.game.board.to_fen());
    const auto fields = text::split_whitespace(fen);
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view("-"); };
    fmt::print("BOOK {} | FEN {} | side {} | castling {} | en passant {} | key {:016x}\n", path.string(), fen,
               field(1), field(2), field(3), chess::polyglot_key(app.game.board));
    std::string moves;
    for (const BookMove& m : app.trainer_book_moves) moves += fmt::format(" {} {}", m.uci, m.weight);
    fmt::print("BOOK MOVES FOUND: {}{}\n", app.trainer_book_moves.size(), moves);
}

std::mt19937& reply_generator() {
    // One generator per thread, seeded once from random_device on first use.
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Trainer panel.

// The trainer's status lines, grey but readable on the window's background.
ui::Color status_grey(const App& app) {
    return styles::status_text(kGrey, theme_palette(app.settings.board_theme).background);
}

ui::Color share_color(float share) {
    // At least 50% is green, at least 15% amber, and anything below is red; e.g. 14.9% is red.
    if (share >= 50.0f) return rgb(0.1f, 0.6f, 0.1f);
    if (share >= 15.0f) return rgb(0.7f, 0.5f, 0.0f);
    return rgb(0.7f, 0.2f, 0.2f);
}

// The check of the book in use, when it is of that book.
const BookCheck* book_check(const App& app) {
    // A check left from another book path is ignored, so the panel never shows one book's problem
    // under another book.
    if (!app.settings.trainer_book_path || !app.trainer_book_check) return nullptr;
    return app.trainer_book_check->path == *app.settings.trainer_book_path ? &*app.trainer_book_check
                                                                           : nullptr;
}

Element candidate_rows(const App& app) {
    auto rows = column().spacing(5);
    rows.push(text("🧭 Candidate Moves"));
    rows.push(row({text("Moves").width(80), text("Weight").width(70), text("Play %").width(70)}));
    const BookCheck* check = book_check(app);
    // A refused book shows only its problem, without the move table.
    if (check && check->order == BookCheck::Order::Refused) {
        rows.push(
            text("⚠ " + check->problem)
                .color(styles::status_text(kRefusedBook, theme_palette(app.settings.board_theme).background))
                .id("book-problem"));
        return rows;
    }
    if (app.trainer_book_moves.empty()) {
        rows.push(text("🏁 End of theory / No moves found.").color(status_grey(app)));
        return rows;
    }
    // A move the position does not allow (a damaged book, a colliding key) neither shows nor counts.
    std::uint64_t total = 0;
    for (const BookMove& m : app.trainer_book_moves)
        if (book_move(app.game.board, m.uci)) total += m.weight;
    // Only the first move shown is blue. first is cleared only after a row is drawn, so a skipped
    // illegal move does not take the highlight.
    bool first = true;
    for (std::size_t i = 0; i < app.trainer_book_moves.size(); ++i) {
        const BookMove& m = app.trainer_book_moves[i];
        if (!book_move(app.game.board, m.uci)) continue;
        const std::string move_text =
            uci_move_text(app.game.board, m.uci, app.current_language).value_or(m.uci);
        // Weights 30 and 10 give 75.0% and 25.0%. When every legal weight is 0 the total is 0 and
        // the share shows 0.0% instead of dividing by zero.
        const float share = total == 0 ? 0.0f : float(m.weight) / float(total) * 100.0f;
        // The id keeps the move's index in trainer_book_moves, so ids skip a number where a move
        // is left out.
        rows.push(
            button(row({text(move_text).size(14).width(80).color(first ? rgb(0.0f, 0.3f, 0.7f)
                                                                       : ui::Color::black()),
                        text(std::to_string(m.weight)).size(13).width(70),
                        text(fmt::format("{:.1f}%", share)).size(13).width(70).color(share_color(share))}))
                .padding(4, 0)  // the columns line up with the header
                .style(styles::plain_button)
                .on_press(msg::PlayUciMove{m.uci})
                .id(fmt::format("book-move-{}", i)));
        first = false;
    }
    return rows;
}

std::string moves_played(const App& app) {
    const BoardGame& game = app.game;
    if (game.san_moves.empty()) return "Start";
    // The side to move of the first recorded position is passed, so the numbering can start from
    // it.
    return numbered_moves(game.san_moves.get(), game.position_history.front().side_to_move());
}

Element panel(const App& app) {
    auto out = column().padding(20).spacing(15);
    out.push(text("🎯 Opening Trainer").size(24).color(rgb(0.1f, 0.4f, 0.8f)));
    // The opening name is hidden while it is empty or names the starting position.
    if (!app.opening_label.empty() && app.opening_label != "Starting Position")
        out.push(text("📖 " + app.opening_label).size(16).color(rgb(0.2f, 0.5f, 0.2f)));
    out.push(button(text("📚 Load File")).padding(6, 12).on_press(msg::LoadBookClicked{}));
    out.push(row({text("📂 Active Opening Book").size(14),
                  pick_list(
                      app.book_files, app.selected_book_label,
                      [](std::string label) { return msg::BookSelected{std::move(label)}; },
                      [](const std::string& label) { return label; })
                      .id("book-list")})
                 .spacing(8));
    out.push(text(fmt::format("Total variations loaded: {}", app.trainer_book_moves.size()))
                 .color(status_grey(app)));
    // Shown only when the check of the book in use sorted its entries on loading.
    if (const BookCheck* check = book_check(app); check && check->order == BookCheck::Order::SortedInMemory)
        out.push(text("The book's entries were not in key order; they were sorted on loading.")
                     .size(13)
                     .color(status_grey(app))
                     .id("book-sorted"));
    out.push(candidate_rows(app));
    out.push(text("📍 Current Position"));
    out.push(text(moves_played(app)));
    return out;
}

}  // namespace

std::string book_size_text(std::uintmax_t bytes) {
    // Up to 1 MiB inclusive is shown in KB, up to 1 GiB in MB, and beyond that in GB, all with two
    // decimals. For example, 1048576 bytes gives "1024.00 KB" and 1048577 gives "1.00 MB".
    constexpr double kib = 1024.0, mib = 1048576.0, gib = 1073741824.0;
    const double size = static_cast<double>(bytes);
    if (size <= mib) return fmt::format("{:.2f} KB", size / kib);
    if (size <= gib) return fmt::format("{:.2f} MB", size / mib);
    return fmt::format("{:.2f} GB", size / gib);
}

std::optional<std::string> book_label(const fs::path& path) {
    std::error_code ec;
    // Anything that is not a regular file, or whose size cannot be read, gets no label. Errors
    // come back through ec instead of as exceptions.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return fmt::format("{} ({})", path.stem().string(), book_size_text(size));
}

std::vector<OpeningBook> find_opening_books(const fs::path& folder) {
    std::vector<OpeningBook> books;
    std::error_code ec;
    // An unreadable folder gives an empty list. Entries come in directory order, which the
    // filesystem decides.
    fs::directory_iterator it(folder, ec);
    if (ec) return books;
    for (const fs::directory_entry& entry : it) {
        if (!has_bin_extension(entry.path())) continue;
        if (auto label = book_label(entry.path())) books.push_back({std::move(*label), entry.path()});
    }
    return books;
}

std::vector<std::string> list_opening_books(const fs::path& folder) {
    std::vector<std::string> labels;
    for (OpeningBook& book : find_opening_books(folder)) labels.push_back(std::move(book.label));
    return labels;
}

std::optional<chess::Move> book_move(const chess::Position& pos, std::string_view uci) {
    // The move is matched by its from square, to square and promotion among the position's legal
    // moves, so an illegal or malformed move gives nothing. A fifth letter that names no piece, or
    // a string longer than five, reads as no promotion and can only match a move that does not
    // promote.
    if (uci.size() < 4) return std::nullopt;
    const auto from = chess::parse_square(uci.substr(0, 2));
    const auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to) return std::nullopt;
    const chess::PieceType promotion =
        uci.size() == 5 ? promotion_of(uci[4]).value_or(chess::PieceType::None) : chess::PieceType::None;
    for (chess::Move m : pos.legal_moves())
        if (m.from() == *from && m.to() == *to && m.promotion() == promotion) return m;
    return std::nullopt;
}

void refresh_trainer_book(App& app) {
    // Outside the trainer nothing is reloaded, and the moves stay as last loaded.
    if (app.mode == BoardMode::OpeningTrainer) update_trainer_book_moves(app);
}

void update_trainer_book_moves(App& app) {
    // With no book set, the previous moves are kept, not cleared.
    if (!app.settings.trainer_book_path) return;
    const fs::path path = *app.settings.trainer_book_path;
    std::error_code ec;
    // A vanished file clears the path, the label and the moves in memory only; settings.json is
    // not changed here.
    if (!fs::exists(path, ec)) {
        std::printf("Book file not found, resetting path.\n");
        app.settings.trainer_book_path.reset();
        app.selected_book_label.reset();
        app.trainer_book_moves.clear();
        return;
    }
    load_moves_from_bin_book(app, path);
}

void load_moves_from_bin_book(App& app, const fs::path& path) {
    app.trainer_book_moves.clear();
    // The check is redone only when none is cached or still_checked rejects it for this path.
    if (!app.trainer_book_check || !still_checked(*app.trainer_book_check, path))
        app.trainer_book_check = check_book(path);
    std::vector<BookMove> moves = checked_book_moves(app.game.board, *app.trainer_book_check);
    // An entry whose move this position does not allow (a damaged book, a colliding key) is no book
    // move of it: it is neither offered, nor counted, nor drawn for the reply.
    std::erase_if(moves, [&](const BookMove& m) { return !book_move(app.game.board, m.uci); });
    app.trainer_book_moves = std::move(moves);
    trace_lookup(app, path);
}

bool play_book_move(App& app, std::string uci) {
    const auto move = book_move(app.game.board, uci);
    if (!move) return false;
    // An illegal move leaves the board untouched and returns false. Otherwise the move is recorded
    // and the book moves are reloaded for the new position.
    record_move(app, *move, uci_texts(app, uci));
    refresh_trainer_book(app);
    return true;
}

void trainer_auto_reply(App& app) {
    // Replies only in the trainer, only when one side belongs to the user, and only when it is not
    // the user's turn.
    if (app.mode != BoardMode::OpeningTrainer || app.play_side == PlaySide::BothSides) return;
    if (app.user_color == app.game.board.side_to_move()) return;
    update_trainer_book_moves(app);
    if (app.trainer_book_moves.empty()) {
        std::printf("NO BOOK MOVE FOUND\n");
        return;
    }
    // Every candidate is equally likely and book weights play no part: with weights 90 and 10,
    // each move is drawn half the time.
    std::uniform_int_distribution<std::size_t> draw(0, app.trainer_book_moves.size() - 1);
    if (!play_book_move(app, app.trainer_book_moves[draw(reply_generator())].uci)) return;
    // Reloads for the position after the reply, so the panel shows the user's own candidates.
    update_trainer_book_moves(app);
    refresh_last_move_and_opening(app);
    play_sound(app, SoundEffect::OnePiece);
}

Task on_load_book_clicked() {
    std::printf("LOAD BOOK BUTTON CLICKED\n");
    runtime::FileDialog dialog;
    // Only Polyglot books: a PGN file read as a book would give nothing but noise.
    dialog.filters = {{"Opening Book", {"bin"}}};
    return runtime::pick_file<Message>(std::move(dialog), [](std::optional<std::string> path) -> Message {
        return msg::BookFileChosen{std::move(path)};
    });
}

Task on_book_file_chosen(App& app, std::optional<std::string> path) {
    // A cancelled dialog changes nothing.
    if (!path) return Task::none();
    // The label is empty when the path is not a regular file of readable size, but the path is
    // applied all the same.
    app.selected_book_label = book_label(*path);
    apply_book_path(app, std::move(*path));
    return Task::none();
}

Task on_book_selected(App& app, std::string label) {
    std::string path = book_path_for_label(label);
    app.selected_book_label = std::move(label);
    apply_book_path(app, std::move(path));
    return Task::none();
}

Task on_play_uci_move(App& app, std::string_view uci) {
    // Malformed text is ignored before any state is changed.
    if (uci.size() < 4) return Task::none();
    const auto from = chess::parse_square(uci.substr(0, 2));
    const auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to) return Task::none();
    // The candidate promotes to its own piece, whatever the user preselected for the board.
    const std::uint8_t preselected = app.search_tab.promotion_piece;
    if (uci.size() == 5)
        if (const auto piece = promotion_of(uci[4]))
            app.search_tab.promotion_piece = promotion_selector(*piece);
    // The from square is selected, as a board click would leave it, before the move is handed on.
    // The user's promotion choice and the selection are restored after handle_puzzle_move returns.
    app.selected_square = chess::index(*from);
    Task task = handle_puzzle_move(app, chess::index(*from), chess::index(*to));
    app.search_tab.promotion_piece = preselected;
    app.selected_square.reset();
    return task;
}

ui::Element<Message> trainer_panel(const App& app) {
    return panel(app);
}

}  // namespace velmora
