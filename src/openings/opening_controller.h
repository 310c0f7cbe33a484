#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "chess/position.h"
#include "ui/element.h"

namespace velmora {

// A book file of the "bin" folder and the label the book list shows for it.
struct OpeningBook {
    std::string label;  // "<stem> (<size>)"
    std::filesystem::path path;
};

// The file length as the book list shows it: "{:.2f} KB" up to 1 MiB, "{:.2f} MB" up to 1 GiB, else GB.
std::string book_size_text(std::uintmax_t bytes);

// The label the book list shows for the book file at `path`, "<stem> (<size>)"; none when no regular
// file is there or its size cannot be read.
std::optional<std::string> book_label(const std::filesystem::path& path);

// The regular files of `folder` whose extension is "bin" in any letter case, in listing order;
// entries whose size cannot be read are skipped, and a folder that cannot be listed gives none.
std::vector<OpeningBook> find_opening_books(const std::filesystem::path& folder);

// The labels of `find_opening_books`.
std::vector<std::string> list_opening_books(const std::filesystem::path& folder);

// The legal move of `pos` that a book's UCI text names: two square names, and the promotion of a
// fifth letter n, b, r or q in a text of exactly five; none otherwise.
std::optional<chess::Move> book_move(const chess::Position& pos, std::string_view uci);

// In the trainer mode, `update_trainer_book_moves`; in every other mode nothing.
void refresh_trainer_book(App& app);

// `trainer_book_moves` for `board` from the book at `trainer_book_path`. No path: the list stays.
// A path naming no file: the path and the label shown for it are dropped (in the state only) and the
// list emptied.
void update_trainer_book_moves(App& app);

// Empties `trainer_book_moves` and fills it from the book at `path`.
void load_moves_from_bin_book(App& app, const std::filesystem::path& path);

// Plays a book move on `board` and records it with its texts in both languages (the UCI text when
// none can be made), then `refresh_trainer_book`. False, changing nothing, for a text that names no
// legal move.
bool play_book_move(App& app, std::string uci);

// The program's answer in the trainer: when it is not the user's turn and the user does not play
// both sides, one of the book moves drawn with equal chances (weights play no part).
void trainer_auto_reply(App& app);

// LoadBookClicked: the open dialog for "Opening Book" (*.bin); answers BookFileChosen.
Task on_load_book_clicked();
// BookFileChosen: the chosen file becomes the book, in the state and in settings.json, and the book
// list shows its label.
Task on_book_file_chosen(App& app, std::optional<std::string> path);
// BookSelected: the book file the label was made from becomes the book, in the state and in
// settings.json; a label matching no file of "bin" stands for "bin/<stem>.bin".
Task on_book_selected(App& app, std::string label);
// PlayUciMove: the candidate is judged and played as the user's move from its two squares, a
// promotion to the piece its letter names.
Task on_play_uci_move(App& app, std::string_view uci);

// The side panel in the trainer mode: the book choices, the candidate moves with their weights and
// shares, and the moves played.
ui::Element<Message> trainer_panel(const App& app);

}  // namespace velmora
