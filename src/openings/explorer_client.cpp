/*
 * Talks to the Lichess opening explorer and game export over HTTP and checks every answer against
 * the rules of chess. fetch_masters_explorer escapes a FEN into the masters query, sends it with
 * an optional bearer token, and maps transport failures, HTTP statuses and unreadable bodies to
 * ExplorerError kinds. It accepts an answer only when answer_fits_position finds each listed move
 * legal in that FEN, and drop_unfit_answers applies the same test to cached entries. retry_after
 * turns a 429's Retry-After header into a bounded wait, and explorer_failure_line words each error
 * kind for display.
 */
#include "openings/explorer_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>
#include <variant>

#include "board/notation.h"
#include "chess/pgn.h"
#include "openings/opening_controller.h"
#include "runtime/http.h"
#include "text/text.h"

namespace velmora {
namespace {

namespace http = runtime::http;

// Sent with explorer queries; game exports use kGameUserAgent instead.
constexpr std::string_view kUserAgent = "Velmora/1.0";
constexpr std::string_view kAuthenticationFailed =
    "Authentication failed: API Token invalid hai. Check settings.";
constexpr std::string_view kGameUserAgent = "Velmora/1.0 (chess training app; velmora.example)";
// Used when Retry-After is absent or unreadable; kLongestRetryAfter (86400 s) caps every wait.
constexpr std::chrono::seconds kDefaultRetryAfter{60};
constexpr std::chrono::seconds kLongestRetryAfter{24 * 60 * 60};

// The explorer writes castling as the king moving onto its own rook: (king's square, rook's square)
// and the king's target.
struct OntoRook {
    chess::Square king;
    chess::Square rook;
    chess::Square target;
};
// Applied only when a king stands on the from square, so "e1h1" becomes e1→g1, while a standard
// "e1g1" passes through unchanged.
constexpr std::array<OntoRook, 4> kCastlingOntoRook{{
    {chess::Square::E1, chess::Square::H1, chess::Square::G1},
    {chess::Square::E1, chess::Square::A1, chess::Square::C1},
    {chess::Square::E8, chess::Square::H8, chess::Square::G8},
    {chess::Square::E8, chess::Square::A8, chess::Square::C8},
}};

// Lower-case letters only: 'Q' or 'k' gives none, which answer_fits_position treats as an unfit
// answer.
std::optional<chess::PieceType> promotion_letter(char letter) {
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

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") as a time; none for any other text.
std::optional<std::chrono::system_clock::time_point> http_date(const std::string& text) {
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Zeroing the struct leaves every field that sscanf does not set, such as tm_isdst, at 0.
    std::tm tm{};
    char month[4] = {};
    char zone[4] = {};
    // The weekday is skipped unchecked; all seven conversions must succeed and the zone must be
    // exactly "GMT". E.g. "Sun, 06 Nov 1994 08:49:37 GMT" reads day 6, "Nov", 1994 and 08:49:37.
    if (std::sscanf(text.c_str(), "%*3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %3[A-Z]", &tm.tm_mday, month,
                    &tm.tm_year, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, zone) != 7 ||
        std::string_view(zone) != "GMT")
        return std::nullopt;
    const auto at = std::find(kMonths.begin(), kMonths.end(), std::string_view(month));
    if (at == kMonths.end()) return std::nullopt;
    // The position in kMonths is the 0-based tm_mon: "Nov" gives 10.
    tm.tm_mon = int(at - kMonths.begin());
    // tm_year counts from 1900: 1994 becomes 94.
    tm.tm_year -= 1900;
    const std::time_t t = ::timegm(&tm);
    if (t == std::time_t(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

ExplorerError failure(ExplorerError::Kind kind, std::string text, long status = 0) {
    ExplorerError error;
    error.kind = kind;
    error.status = status;
    error.text = std::move(text);
    return error;
}

// Only non-empty ASCII letters and digits are accepted, so the id can be placed unescaped in the
// URL path of fetch_master_game.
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
    // Spaces become %20 and slashes %2F, e.g. "8/8 w" gives "8%2F8%20w"; every other character
    // passes unchanged.
    return replace_all(replace_all(fen, ' ', "%20"), '/', "%2F");
}

ExplorerResult fetch_masters_explorer(std::string_view base, std::string_view fen,
                                      std::string_view token_text, std::stop_token stop) {
    using Kind = ExplorerError::Kind;
    const std::string url = fmt::format("{}/masters?fen={}", base, explorer_query_fen(fen));
    // A token that is empty or only whitespace sends no Authorization header.
    const std::string token(text::trim_unicode(token_text));
    http::Headers headers{{"User-Agent", std::string(kUserAgent)}, {"Accept", "application/json"}};
    if (!token.empty()) headers.push_back({"Authorization", "Bearer " + token});

    const http::Response response = http::get(url, headers, std::move(stop));
    // A transport failure is Cancelled when stopped, NoAnswer when no status arrived (status 0),
    // and otherwise CutOff with the status received.
    if (!response.ok()) {
        if (response.cancelled) return failure(Kind::Cancelled, response.error);
        return failure(response.status == 0 ? Kind::NoAnswer : Kind::CutOff, response.error, response.status);
    }
    // 401 is checked before the general status test so that it gets its own token text.
    if (response.status == 401) return failure(Kind::Status, std::string(kAuthenticationFailed), 401);
    if (!http::status_ok(response.status)) {
        const std::string_view reason = http::reason_phrase(response.status);
        ExplorerError error =
            failure(Kind::Status,
                    reason.empty() ? fmt::format("Lichess API error: {}", response.status)
                                   : fmt::format("Lichess API error: {} {}", response.status, reason),
                    response.status);
        // Only a 429 carries retry_after.
        if (response.status == 429) error.retry_after = retry_after(response.header("retry-after"));
        return error;
    }
    ExplorerAnswer read = read_book_response(response.body);
    // The body is either error text or a parsed answer; both later failures are recorded with
    // status 200.
    if (auto* error = std::get_if<std::string>(&read))
        return failure(Kind::Unreadable, std::move(*error), 200);
    auto& answer = std::get<LichessBookResponse>(read);
    // One unfit move rejects the whole answer.
    if (!answer_fits_position(fen, answer))
        return failure(Kind::NotThisPosition, "the answer's moves are not those of the position", 200);
    return std::move(answer);
}

std::chrono::seconds retry_after(const std::optional<std::string>& header,
                                 std::chrono::system_clock::time_point now) {
    std::chrono::seconds wait = kDefaultRetryAfter;
    if (header) {
        const std::string value(text::trim(*header));
        std::uint64_t seconds = 0;
        // A value is taken as seconds only when the whole trimmed value is digits: "120" gives 120
        // s, and "100000" is capped at 86400. "12abc" parses 12 but ends early, then fails as a
        // date and keeps 60 s.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (!value.empty() && ec == std::errc() && end == value.data() + value.size()) {
            wait = std::chrono::seconds(std::min<std::uint64_t>(seconds, kLongestRetryAfter.count()));
        } else if (ec == std::errc::result_out_of_range) {
            wait = kLongestRetryAfter;
        } else if (const auto until = http_date(value)) {
            wait = std::chrono::ceil<std::chrono::seconds>(
                std::clamp(*until - now, std::chrono::system_clock::duration(0),
                           std::chrono::system_clock::duration(kLongestRetryAfter)));
        }
    }
    // The lower bound of 1 s turns "0" or a past date into 1 s.
    return std::clamp(wait, std::chrono::seconds(1), kLongestRetryAfter);
}

std::string explorer_failure_line(const ExplorerError& error, std::string_view again) {
    using Kind = ExplorerError::Kind;
    switch (error.kind) {
        case Kind::NoAnswer:
            return "Masters explorer: no answer from the server";
        case Kind::CutOff:
            return "Masters explorer: the answer broke off";
        case Kind::Unreadable:
            return "Masters explorer: the answer could not be read";
        case Kind::NotThisPosition:
            return "Masters explorer: the answer does not fit the position";
        case Kind::Cancelled:
            // Cancelled gives empty text.
            return {};
        case Kind::Status:
            break;
    }
    // The retry time appears only when the caller passes it; otherwise a 429 reads "HTTP 429".
    if (error.status == 429 && !again.empty())
        return fmt::format("Masters explorer: HTTP 429, trying again at {}", again);
    if (error.status == 401) return "Masters explorer: HTTP 401, check the Lichess API token in the settings";
    return fmt::format("Masters explorer: HTTP {}", error.status);
}

std::optional<std::pair<chess::Square, chess::Square>> explorer_move_squares(const chess::Position& board,
                                                                             std::string_view uci) {
    // Any fifth character, such as a promotion letter, is ignored here.
    if (uci.size() < 4) return std::nullopt;
    const auto from = chess::parse_square(uci.substr(0, 2));
    const auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to) return std::nullopt;
    std::pair squares{*from, *to};
    if (chess::type_of(board.piece_at(*from)) == chess::PieceType::King) {
        for (const OntoRook& castling : kCastlingOntoRook)
            if (*from == castling.king && *to == castling.rook) squares.second = castling.target;
    }
    return squares;
}

bool answer_fits_position(std::string_view fen, const LichessBookResponse& answer) {
    const auto read = chess::Position::from_fen(fen);
    if (!read) return false;
    const chess::Position& pos = *read.position;
    const auto legal = pos.legal_moves();
    // The views point into answer.moves, which outlives the loop; a UCI string listed twice makes
    // the answer unfit.
    std::set<std::string_view> seen;
    for (const LichessBookMove& m : answer.moves) {
        // An empty move list passes the loop and fits.
        if (m.uci.size() != 4 && m.uci.size() != 5) return false;
        if (!seen.insert(m.uci).second) return false;
        const auto squares = explorer_move_squares(pos, m.uci);
        if (!squares) return false;
        chess::PieceType promotion = chess::PieceType::None;
        if (m.uci.size() == 5) {
            const auto piece = promotion_letter(m.uci[4]);
            if (!piece) return false;
            promotion = *piece;
        }
        const bool found = std::any_of(legal.begin(), legal.end(), [&](chess::Move move) {
            return move.from() == squares->first && move.to() == squares->second &&
                   move.promotion() == promotion;
        });
        if (!found) return false;
    }
    return true;
}

std::size_t drop_unfit_answers(ExplorerCache& cache) {
    // Returns the number of entries removed; load_book_cache keeps the file stamp only when this
    // is 0.
    return std::erase_if(cache,
                         [](const auto& entry) { return !answer_fits_position(entry.first, *entry.second); });
}

std::optional<std::string> fetch_master_game(std::string_view base, std::string_view id,
                                             std::stop_token stop) {
    if (!is_game_id(id)) return std::nullopt;
    const std::string url = fmt::format("{}/game/export/{}?clocks=false&evals=false", base, id);
    http::Response response = http::get(url, {{"User-Agent", std::string(kGameUserAgent)}}, std::move(stop));
    // A transport failure or a non-OK status gives none.
    if (!response.ok() || !http::status_ok(response.status)) return std::nullopt;
    // The raw PGN text is returned only when at least one game parses from it.
    if (parse_pgn_games(response.body).empty()) return std::nullopt;
    return std::move(response.body);
}

std::optional<std::string> explorer_uci_to_move(std::string_view fen, std::string_view uci) {
    // Returns the FEN after the move is played, not move text; an unreadable FEN, or a move
    // book_move rejects, gives none.
    if (uci.size() < 4) return std::nullopt;
    const auto read = chess::Position::from_fen(fen);
    if (!read) return std::nullopt;
    const auto move = book_move(*read.position, uci);
    if (!move) return std::nullopt;
    return explorer_fen(read.position->play(*move));
}

}  // namespace velmora
