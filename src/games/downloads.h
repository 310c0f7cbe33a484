#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// What a Lichess download keeps at most: its 1000 games are a few megabytes.
inline constexpr std::uint64_t kMaxGamesFileBytes = std::uint64_t{32} << 20;
// A Chess.com month or a month's PGN: a busy player's month is a few megabytes.
inline constexpr std::size_t kMaxMonthBytes = std::size_t{16} << 20;

// The body of a GET answered with a status from 200 to 299, read as UTF-8 text, or why there is none:
// the status with its reason ("404 Not Found"), the transfer's error, or a body that is no text.
struct FetchedText {
    std::optional<std::string> body;
    std::string error;
    long status = 0;  // of an answer outside 200-299, else 0
    runtime::http::Failure failure = runtime::http::Failure::None;
};
FetchedText fetch_text_or_error(const std::string& url, const runtime::http::Headers& headers,
                                std::stop_token stop = {},
                                std::size_t body_limit = runtime::http::kTextBodyLimit);

// The body alone; none when the request failed, was stopped or arrived cut short.
std::optional<std::string> fetch_text(const std::string& url, const runtime::http::Headers& headers,
                                      std::stop_token stop = {},
                                      std::size_t body_limit = runtime::http::kTextBodyLimit);

// A service's answer of `status` about `user`, for the player: "No Lichess user thibault." (404),
// "Lichess is limiting requests: try again in a minute." (429), "Lichess answered 503." (any other).
std::string service_status_text(std::string_view service, std::string_view user, long status);

// Why `fetched` holds no text, for the player: the service's status as above, the HTTP client's own
// texts (an insecure redirect, an answer too large, a stall, a connection closed early), else
// `fallback`.
std::string service_failure_text(std::string_view service, std::string_view user, const FetchedText& fetched,
                                 std::string_view fallback);

// True when the PGN parser finds at least one game in the text.
bool has_pgn_game(std::string_view text);

// A download's games and the data file that now holds them, or why there are none.
struct FetchedGames {
    std::optional<std::string> pgn;
    std::optional<std::string> path;  // none when the games could not be kept
    std::string failure;  // without games: why, for the player; with games but no path: why not kept
};

// The user's last 1000 Lichess games with `color` "white" or "black". The answer goes straight to a
// file beside LichessWhite.pgn or LichessBlack.pgn, at most kMaxGamesFileBytes of it, which replaces
// that file once it holds the whole answer and a game; on any failure (or a stop) the old file stays
// as it was and nothing else is left. Games that came whole but could not replace the file come
// without a path. Surrounding white space is not part of the user name.
FetchedGames fetch_lichess_games(std::string_view base_url, std::string_view user, std::string_view color,
                                 std::stop_token stop = {});

// The user's Chess.com games as White (`color` 0) or Black, up to kMaxDownloadGames, newest month
// first, stored scrambled as ChessComWhite.dat or ChessComBlack.dat. Month URLs outside `base_url`
// are not followed. No games when the archive list cannot be read or no game was collected; games
// that could not be stored come without a path.
FetchedGames fetch_chesscom_games(std::string_view base_url, std::string_view user, std::uint8_t color,
                                  std::stop_token stop = {});

// The handlers of the download page; the fetch handlers take the service's base URL.
Task on_fetch_lichess_games(App& app, std::string_view base_url = runtime::hosts::kLichess);
Task on_fetch_chesscom_games(App& app, std::string_view base_url = runtime::hosts::kChessCom);
Task on_lichess_games_fetched(App& app, msg::LichessGamesFetched m);
Task on_chesscom_games_fetched(App& app, msg::ChessComGamesFetched m);

// Page "Download Games": the Lichess and Chess.com cards.
ui::Element<Message> download_games_page(const App& app);

}  // namespace velmora
