#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "runtime/hosts.h"
#include "runtime/http.h"
#include "ui/element.h"

namespace velmora {

// Games a Chess.com download collects, newest month first.
inline constexpr std::size_t kMaxDownloadGames = 1000;

// The body of a GET answered with a status from 200 to 299, read as UTF-8 text, or why there is none:
// the status with its reason ("404 Not Found"), the transfer's error, or a body that is no text.
struct FetchedText {
    std::optional<std::string> body;
    std::string error;
};
FetchedText fetch_text_or_error(const std::string& url, const runtime::http::Headers& headers,
                                std::stop_token stop = {});

// The body alone; none when the request failed, was stopped or arrived cut short.
std::optional<std::string> fetch_text(const std::string& url, const runtime::http::Headers& headers,
                                      std::stop_token stop = {});

// True when the PGN parser finds at least one game in the text.
bool has_pgn_game(std::string_view text);

// A download's games and the data file that now holds them (none when writing it failed).
struct FetchedGames {
    std::string pgn;
    std::optional<std::string> path;
};

// The user's last 1000 Lichess games with `color` "white" or "black", stored as LichessWhite.pgn or
// LichessBlack.pgn. None when the request fails or the answer holds no game; the old file stays then.
std::optional<FetchedGames> fetch_lichess_games(std::string_view base_url, const std::string& user,
                                                std::string_view color, std::stop_token stop = {});

// The user's Chess.com games as White (`color` 0) or Black, up to kMaxDownloadGames, newest month
// first, stored scrambled as ChessComWhite.dat or ChessComBlack.dat. Month URLs outside `base_url`
// are not followed. None when the archive list cannot be read or no game was collected.
std::optional<FetchedGames> fetch_chesscom_games(std::string_view base_url, const std::string& user,
                                                 std::uint8_t color, std::stop_token stop = {});

// The handlers of the download page; the fetch handlers take the service's base URL.
Task on_fetch_lichess_games(App& app, std::string_view base_url = runtime::hosts::kLichess);
Task on_fetch_chesscom_games(App& app, std::string_view base_url = runtime::hosts::kChessCom);
Task on_lichess_games_fetched(App& app, msg::LichessGamesFetched m);
Task on_chesscom_games_fetched(App& app, msg::ChessComGamesFetched m);

// Page "Download Games": the Lichess and Chess.com cards.
ui::Element<Message> download_games_page(const App& app);

}  // namespace velmora
