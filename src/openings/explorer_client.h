#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "chess/position.h"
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

// One GET of `base`/masters for the position, with the Lichess token of settings.json (read anew)
// when it is not blank. An error is a text that never holds the token.
ExplorerAnswer fetch_masters_explorer(std::string_view base, std::string_view fen, std::stop_token stop = {});
// The same request with `token` (surrounding white space removed; blank sends none) in place of the
// token of settings.json.
ExplorerAnswer fetch_masters_explorer_with_token(std::string_view base, std::string_view fen,
                                                 std::string_view token, std::stop_token stop = {});

// The PGN of one game from `base`/game/export/<id>; none for an id that is not letters and digits,
// a failed request, a status outside 200-299 or a body without a game.
std::optional<std::string> fetch_master_game(std::string_view base, std::string_view id,
                                             std::stop_token stop = {});

// The cache key of the position after the UCI move; none when the FEN does not read or the move,
// as written, is not legal there (castling as the king's two-square move only).
std::optional<std::string> explorer_uci_to_move(std::string_view fen, std::string_view uci);

}  // namespace velmora
