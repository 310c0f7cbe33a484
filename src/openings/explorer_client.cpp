#include "openings/explorer_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "board/notation.h"
#include "chess/pgn.h"
#include "openings/opening_controller.h"
#include "runtime/http.h"
#include "settings/config.h"
#include "text/text.h"

namespace velmora {
namespace {

namespace http = runtime::http;

constexpr std::string_view kUserAgent = "Velmora/1.0";
constexpr std::string_view kAuthenticationFailed =
    "Authentication failed: API Token invalid hai. Check settings.";
constexpr std::string_view kGameUserAgent = "Velmora/1.0 (chess training app; velmora.example)";

bool is_game_id(std::string_view id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) && c < 0x80; });
}

std::string replace_all(std::string_view text, char from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == from) {
            out += to;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string explorer_fen(const chess::Position& board) {
    return fix_fen_en_passant(board.to_fen());
}

std::string explorer_query_fen(std::string_view fen) {
    return replace_all(replace_all(fen, ' ', "%20"), '/', "%2F");
}

ExplorerAnswer fetch_masters_explorer(std::string_view base, std::string_view fen, std::stop_token stop) {
    return fetch_masters_explorer_with_token(base, fen, load_settings().lichess_api_token, std::move(stop));
}

ExplorerAnswer fetch_masters_explorer_with_token(std::string_view base, std::string_view fen,
                                                 std::string_view token_text, std::stop_token stop) {
    const std::string url = fmt::format("{}/masters?fen={}", base, explorer_query_fen(fen));
    const std::string token(text::trim_unicode(token_text));
    http::Headers headers{{"User-Agent", std::string(kUserAgent)}, {"Accept", "application/json"}};
    if (!token.empty()) headers.push_back({"Authorization", "Bearer " + token});

    const http::Response response = http::get(url, headers, std::move(stop));
    if (!response.ok()) return response.error;
    if (response.status == 401) return std::string(kAuthenticationFailed);
    if (!http::status_ok(response.status)) {
        const std::string_view reason = http::reason_phrase(response.status);
        return reason.empty() ? fmt::format("Lichess API error: {}", response.status)
                              : fmt::format("Lichess API error: {} {}", response.status, reason);
    }
    return read_book_response(response.body);
}

std::optional<std::string> fetch_master_game(std::string_view base, std::string_view id,
                                             std::stop_token stop) {
    if (!is_game_id(id)) return std::nullopt;
    const std::string url = fmt::format("{}/game/export/{}?clocks=false&evals=false", base, id);
    http::Response response = http::get(url, {{"User-Agent", std::string(kGameUserAgent)}}, std::move(stop));
    if (!response.ok() || !http::status_ok(response.status)) return std::nullopt;
    if (parse_pgn_games(response.body).empty()) return std::nullopt;
    return std::move(response.body);
}

std::optional<std::string> explorer_uci_to_move(std::string_view fen, std::string_view uci) {
    if (uci.size() < 4) return std::nullopt;
    const auto read = chess::Position::from_fen(fen);
    if (!read) return std::nullopt;
    const auto move = book_move(*read.position, uci);
    if (!move) return std::nullopt;
    return explorer_fen(read.position->play(*move));
}

}  // namespace velmora
