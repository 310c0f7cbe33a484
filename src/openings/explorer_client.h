#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "chess/position.h"
#include "openings/explorer_types.h"
#include "openings/lichess_book.h"
#include "runtime/hosts.h"

namespace velmora {

// Where the explorer requests go; tests point both at a local server.
struct ExplorerHosts {
    std::string explorer = std::string(runtime::hosts::kExplorer);
    std::string lichess = std::string(runtime::hosts::kLichess);
};

// The key of a position in the explorer cache and in explorer requests: the board's FEN with the
// en-passant target square. The crawler and the GUI must use this one writer, or keys never match.
std::string explorer_fen(const chess::Position& board);

// The FEN as the explorer's query takes it: spaces as "%20", then slashes as "%2F".
std::string explorer_query_fen(std::string_view fen);

// One GET of `base`/masters for the position, with the Lichess `token` (surrounding white space
// removed; blank sends none). An answer whose moves do not fit the position is refused.
ExplorerResult fetch_masters_explorer(std::string_view base, std::string_view fen, std::string_view token,
                                      std::stop_token stop = {});

// How long a 429 asks the client to wait: its Retry-After in seconds or as an HTTP date (counted
// from `now`), 60 s when it names none that reads. Never below a second nor above a day.
std::chrono::seconds retry_after(
    const std::optional<std::string>& header,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The line the Reference DB page shows for a failed request, e.g. "Masters explorer: HTTP 500";
// `again` is the local time ("14:02") a 429's wait ends.
std::string explorer_failure_line(const ExplorerError& error, std::string_view again = {});

// The squares of an explorer move on the board: castling written as the king moving onto its own
// rook (e1h1) goes to the king's target (g1). None for a text that names no two squares.
std::optional<std::pair<chess::Square, chess::Square>> explorer_move_squares(const chess::Position& board,
                                                                             std::string_view uci);

// Whether the answer can be the explorer's for the position: the FEN reads, every move is legal
// there (castling also as the king onto its rook) and no move text is given twice. So it never has
// more moves than the position has legal ones, castling's two spellings aside.
bool answer_fits_position(std::string_view fen, const LichessBookResponse& answer);

// Removes the answers that do not fit their position; how many went.
std::size_t drop_unfit_answers(ExplorerCache& cache);

// The PGN of one game from `base`/game/export/<id>; none for an id that is not letters and digits,
// a failed request, a status outside 200-299 or a body without a game.
std::optional<std::string> fetch_master_game(std::string_view base, std::string_view id,
                                             std::stop_token stop = {});

// The cache key of the position after the UCI move; none when the FEN does not read or the move,
// as written, is not legal there (castling as the king's two-square move only).
std::optional<std::string> explorer_uci_to_move(std::string_view fen, std::string_view uci);

}  // namespace velmora
