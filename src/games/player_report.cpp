/*
 * Builds a PlayerReport for one user from a PGN text. user_games splits the text into games at
 * each "[Event " tag, reads their tags and main-line moves, and keeps the user's decided games as
 * UserGame records with an opening name, a speed class, a length in plies and ratings.
 * compute_player_report makes one pass over those records to fill the report's counters and its
 * per-opening and per-month tallies. It then works out streaks in time order, monthly trends, best
 * and weakest openings, advice and a performance rating. parse_player_ids and pgn_tag_value are
 * small helpers for the id file and for tag lines.
 */
#include "games/player_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "chess/pgn.h"
#include "openings/opening_names.h"
#include "text/text.h"

namespace velmora {

namespace {

// Openings are matched on at most this many plies from the start of the game.
constexpr std::size_t kMaxOpeningPlies = 15;
// A game shorter than kMiddlegamePlies counts as decided in the opening, one of kEndgamePlies or
// more counts in the endgame, and the rest count in the middlegame.
constexpr std::size_t kMiddlegamePlies = 42;
constexpr std::size_t kEndgamePlies = 82;

enum class Outcome { Win, Loss, Draw };
enum class Speed { None, Blitz, Rapid, Bullet };

struct Tags {
    std::string white, black, result, opening, eco, event, time_control, eco_url, utc_time;
    std::optional<std::string> date;
    std::uint32_t white_elo = 0;
    std::uint32_t black_elo = 0;
};

// A game of the user's that ended in a result, as the figures need it.
struct UserGame {
    bool as_white = false;
    Outcome outcome = Outcome::Draw;
    std::size_t plies = 0;
    std::string opening;
    std::optional<std::string> date;
    std::string utc_time;
    Speed speed = Speed::None;
    std::uint32_t user_elo = 0;
    std::uint32_t opponent_elo = 0;
};

struct OpeningStats {
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t draws = 0;
};

struct MonthCount {
    std::uint64_t white_games = 0, white_wins = 0, black_games = 0, black_wins = 0;
};

// Move texts joined by spaces -> opening name; later table lines replace earlier ones.
std::unordered_map<std::string, std::string> opening_map() {
    std::unordered_map<std::string, std::string> map;
    const std::string table = opening_table_text();
    for (std::string_view line : text::split(table, '\n')) {
        const auto parsed = parse_opening_line(line);
        if (!parsed) continue;
        std::string name = parsed->variation.empty()
                               ? std::string(parsed->name)
                               : fmt::format("{} | {}", parsed->name, parsed->variation);
        // Keys are trimmed move lists such as "e4 c5 Nf3", the same form opening_name builds by
        // joining plies with spaces.
        map[std::string(text::trim(parsed->moves))] = std::move(name);
    }
    return map;
}

// A value that is not all digits, such as "?" or "1500?", or one that overflows, gives 0, which
// later code reads as unrated.
std::uint32_t elo_value(std::string_view value) {
    std::uint32_t elo = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), elo);
    if (ec != std::errc() || end != value.data() + value.size()) return 0;
    return elo;
}

// The value of a tag line for `name`, when the line is one.
std::optional<std::string> tag_of(std::string_view line, std::string_view name) {
    // The name must be followed by a space and a quote, so a search for "White" does not match a
    // "WhiteElo" line.
    if (line.size() < name.size() + 3 || line[0] != '[' || line.substr(1, name.size()) != name ||
        line[name.size() + 1] != ' ' || line[name.size() + 2] != '"')
        return std::nullopt;
    return pgn_tag_value(line);
}

// The tag lines at the top of a game; `movetext` is what follows them.
Tags read_tags(std::string_view piece, std::string_view& movetext) {
    Tags t;
    std::string* const texts[] = {&t.white, &t.black,        &t.result,  &t.opening, &t.eco,
                                  &t.event, &t.time_control, &t.eco_url, &t.utc_time};
    static constexpr std::string_view kNames[] = {"White", "Black",       "Result", "Opening", "ECO",
                                                  "Event", "TimeControl", "ECOUrl", "UTCTime"};
    // Reads lines while they start with '['. The first other line, even an empty one, ends the
    // tags, and everything from there on becomes the movetext.
    std::size_t pos = 0;
    while (pos < piece.size()) {
        const std::size_t end = std::min(piece.find('\n', pos), piece.size());
        const std::string_view line = piece.substr(pos, end - pos);
        if (line.empty() || line[0] != '[') break;
        pos = end + 1;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (auto value = tag_of(line, kNames[i])) *texts[i] = std::move(*value);
        }
        if (auto elo = tag_of(line, "WhiteElo")) t.white_elo = elo_value(*elo);
        if (auto elo = tag_of(line, "BlackElo")) t.black_elo = elo_value(*elo);
        // The date comes from the first UTCDate or Date line, in text order, whose value holds no
        // '?'; once it is set, later lines are ignored.
        for (const std::string_view name : {"UTCDate", "Date"}) {
            auto value = tag_of(line, name);
            if (!t.date && value && std::ranges::find(*value, '?') == value->end())
                t.date = std::move(*value);
        }
    }
    movetext = piece.substr(std::min(pos, piece.size()));
    // Keeps the last path segment of ECOUrl with hyphens turned into spaces, so
    // ".../openings/Sicilian-Defense" gives "Sicilian Defense".
    const std::size_t slash = t.eco_url.rfind('/');
    if (slash != std::string::npos) t.eco_url.erase(0, slash + 1);
    std::replace(t.eco_url.begin(), t.eco_url.end(), '-', ' ');
    return t;
}

// The main line's moves as written, with their check or mate sign.
std::vector<std::string> ply_texts(std::string_view movetext) {
    std::vector<std::string> plies;
    for (const PgnItem& item : tokenize_pgn_movetext(movetext)) {
        // Only tokens that read as moves count. clean_move_token reduces each to the bare move,
        // and the check or mate sign is added back, with mate taking precedence.
        if (item.kind != PgnItem::Kind::Token || !is_move_token(item.text)) continue;
        std::string ply = clean_move_token(item.text);
        if (ply.empty()) continue;
        if (item.text.find('#') != std::string::npos)
            ply += '#';
        else if (item.text.find('+') != std::string::npos)
            ply += '+';
        plies.push_back(std::move(ply));
    }
    return plies;
}

std::string opening_name(const std::unordered_map<std::string, std::string>& map,
                         const std::vector<std::string>& plies, const Tags& tags) {
    // Tries the longest prefix first, from 15 plies down to one, so the most specific table line
    // wins. With no plies the loop is skipped and the tags decide. Table entries with empty names
    // are passed over.
    for (std::size_t k = std::min(plies.size(), kMaxOpeningPlies); k >= 1; --k) {
        const auto hit = map.find(text::join(std::span(plies).first(k), " "));
        if (hit != map.end() && !hit->second.empty()) return hit->second;
    }
    if (!tags.opening.empty()) return tags.opening;
    if (!tags.eco_url.empty()) return tags.eco_url;
    if (!tags.eco.empty()) return fmt::format("ECO {}", tags.eco);
    return "Unknown Opening";
}

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), value) != options.end();
}

Speed speed_class(const Tags& tags) {
    const std::string event = text::to_lower(tags.event);
    const std::string tc = text::to_lower(tags.time_control);
    const auto has = [&](std::string_view word) { return event.find(word) != std::string::npos; };
    // The checks run in this order, so an event naming both blitz and rapid counts as blitz. A
    // time control matches only the exact strings or "+" prefixes listed, as in "180+2".
    if (has("blitz") || is_one_of(tc, {"180", "300"}) || tc.starts_with("180+") || tc.starts_with("300+"))
        return Speed::Blitz;
    if (has("rapid") || is_one_of(tc, {"600", "900"}) || tc.starts_with("600+")) return Speed::Rapid;
    if (has("bullet") || is_one_of(tc, {"60", "120"}) || tc.starts_with("60+")) return Speed::Bullet;
    return Speed::None;
}

// Any other result, such as "*", gives none, and the caller drops that game.
std::optional<Outcome> outcome_for(std::string_view result, bool as_white) {
    if (result == "1/2-1/2") return Outcome::Draw;
    if (result == "1-0") return as_white ? Outcome::Win : Outcome::Loss;
    if (result == "0-1") return as_white ? Outcome::Loss : Outcome::Win;
    return std::nullopt;
}

// The games the user played, in text order, up to kMaxReportGames counted (results other than
// wins, losses and draws count but are not kept).
std::vector<UserGame> user_games(std::string_view pgn, std::string_view user) {
    const auto map = opening_map();
    std::vector<UserGame> games;
    std::size_t counted = 0;
    constexpr std::string_view kMarker = "[Event ";
    std::size_t pos = 0;
    // Each piece between "[Event " markers is one game. The marker is put back in front so
    // read_tags sees the Event line. Pieces that are blank after trimming are skipped. After the
    // last piece, pos passes the end and the loop stops.
    while (counted < kMaxReportGames && pos <= pgn.size()) {
        std::size_t next = pgn.find(kMarker, pos);
        if (next == std::string_view::npos) next = pgn.size();
        const std::string_view raw = pgn.substr(pos, next - pos);
        pos = next + kMarker.size();
        if (text::trim(raw).empty()) continue;
        const std::string piece = std::string(kMarker) + std::string(raw);

        std::string_view movetext;
        Tags tags = read_tags(piece, movetext);
        // The user's name is compared with each side's ignoring case; when both sides match, the
        // game counts as played with White.
        const bool as_white = text::equals_ignoring_case(tags.white, user);
        if (!as_white && !text::equals_ignoring_case(tags.black, user)) continue;
        // A game of the user's counts toward kMaxReportGames even when its result is undecided and
        // it is not kept.
        ++counted;
        const auto outcome = outcome_for(tags.result, as_white);
        if (!outcome) continue;

        const auto plies = ply_texts(movetext);
        UserGame g;
        g.as_white = as_white;
        g.outcome = *outcome;
        g.plies = plies.size();
        g.opening = opening_name(map, plies, tags);
        g.date = std::move(tags.date);
        g.utc_time = std::move(tags.utc_time);
        g.speed = speed_class(tags);
        g.user_elo = as_white ? tags.white_elo : tags.black_elo;
        g.opponent_elo = as_white ? tags.black_elo : tags.white_elo;
        games.push_back(std::move(g));
    }
    return games;
}

// Adds one to the counter for the outcome; count_wl below leaves draws uncounted.
void count(Outcome o, std::uint64_t& wins, std::uint64_t& losses, std::uint64_t& draws) {
    (o == Outcome::Win ? wins : o == Outcome::Loss ? losses : draws) += 1;
}

void count_wl(Outcome o, std::uint64_t& wins, std::uint64_t& losses) {
    if (o == Outcome::Win) ++wins;
    if (o == Outcome::Loss) ++losses;
}

void count_phase(PlayerReport& r, const UserGame& g) {
    // For example, a 30-ply game falls in the opening, a 60-ply game in the middlegame and an
    // 82-ply game in the endgame.
    if (g.plies < kMiddlegamePlies) {
        count_wl(g.outcome, r.opening_wins, r.opening_losses);
        if (g.as_white)
            count_wl(g.outcome, r.white_opening_wins, r.white_opening_losses);
        else
            count_wl(g.outcome, r.black_opening_wins, r.black_opening_losses);
    } else if (g.plies >= kEndgamePlies) {
        count_wl(g.outcome, r.endgame_wins, r.endgame_losses);
        if (g.as_white)
            count_wl(g.outcome, r.white_endgame_wins, r.white_endgame_losses);
        else
            count_wl(g.outcome, r.black_endgame_wins, r.black_endgame_losses);
    } else {
        count_wl(g.outcome, r.middlegame_wins, r.middlegame_losses);
        if (g.as_white)
            count_wl(g.outcome, r.white_middlegame_wins, r.white_middlegame_losses);
        else
            count_wl(g.outcome, r.black_middlegame_wins, r.black_middlegame_losses);
    }
}

void count_speed(PlayerReport& r, const UserGame& g) {
    switch (g.speed) {
        case Speed::Blitz:
            return count(g.outcome, r.blitz_wins, r.blitz_losses, r.blitz_draws);
        case Speed::Rapid:
            return count(g.outcome, r.rapid_wins, r.rapid_losses, r.rapid_draws);
        case Speed::Bullet:
            return count(g.outcome, r.bullet_wins, r.bullet_losses, r.bullet_draws);
        // Games with no recognised speed go into no speed tally.
        case Speed::None:
            return;
    }
}

// In the games' time order; games without a date or time sort first, ties keep the text order.
void count_streaks(PlayerReport& r, std::vector<const UserGame*> games) {
    // A missing date compares as the empty string, so undated games come first. Among equal dates
    // the UTC time decides, and stable_sort keeps text order for full ties.
    std::stable_sort(games.begin(), games.end(), [](const UserGame* a, const UserGame* b) {
        const std::string& da = a->date ? *a->date : std::string();
        const std::string& db = b->date ? *b->date : std::string();
        return std::tie(da, a->utc_time) < std::tie(db, b->utc_time);
    });
    for (const UserGame* g : games) {
        // The streak is positive for a run of wins and negative for a run of losses, and a draw
        // resets it. W W L L D W gives 1, 2, -1, -2, 0, 1 with max_win_streak 2, and the value
        // left is the streak at the latest game.
        std::int32_t& s = r.current_streak;
        switch (g->outcome) {
            case Outcome::Win:
                s = s < 1 ? 1 : s + 1;
                r.max_win_streak = std::max<std::uint64_t>(r.max_win_streak, static_cast<std::uint64_t>(s));
                break;
            case Outcome::Loss:
                s = s >= 0 ? -1 : s - 1;
                break;
            case Outcome::Draw:
                s = 0;
                break;
        }
    }
}

std::string share_text(const std::string& name, float p) {
    // The percentage is rounded half away from zero, so 66.67 gives "(67% Win)".
    return fmt::format("{} ({}% Win)", name, static_cast<long>(std::round(p)));
}

void judge_openings(PlayerReport& r, const std::map<std::string, OpeningStats>& openings) {
    float best = -1.0f;
    float weakest = 101.0f;
    // Openings come in name order from the map. best starts below 0 and weakest above 100, so the
    // first opening with games sets both. On an equal percentage, a later opening replaces the
    // earlier one only when it has more than one game.
    for (const auto& [name, s] : openings) {
        const std::int32_t n = s.wins + s.losses + s.draws;
        if (n < 1) continue;
        const float p = static_cast<float>(s.wins) / static_cast<float>(n) * 100.0f;
        if (p > best || (p == best && n != 1)) {
            best = p;
            r.best_opening = share_text(name, p);
        }
        if (p < weakest || (p == weakest && n != 1)) {
            weakest = p;
            r.weakest_opening = share_text(name, p);
        }
        // Insights skip one-game openings. For example, 3 wins out of 5 (60%) is "deadly", and 1
        // win out of 4 (25%) is "struggling".
        if (n != 1 && p >= 60.0f) r.opening_insights.push_back(fmt::format("Your {} is deadly!", name));
        if (n != 1 && p <= 30.0f) r.opening_insights.push_back(fmt::format("Struggling against {}.", name));
    }
}

std::string advice_for(const PlayerReport& r) {
    // The opening advice needs opening losses strictly above both other phases. Otherwise,
    // middlegame losses at least equal to endgame losses give a general message chosen by overall
    // wins against losses. Only more endgame losses give the endgame advice.
    if (r.middlegame_losses < r.opening_losses && r.endgame_losses < r.opening_losses)
        return "Improve your Opening repertoire.";
    if (r.middlegame_losses >= r.endgame_losses)
        return r.wins < r.losses ? "Keep practicing!" : "Solid performance!";
    return "Practice your Endgame skills.";
}

float percent(std::uint64_t part, std::uint64_t whole) {
    // Zero games give 0% rather than dividing by zero.
    return whole == 0 ? 0.0f : 100.0f * static_cast<float>(part) / static_cast<float>(whole);
}

}  // namespace

PlayerIds parse_player_ids(std::string_view text) {
    // An empty or blank text gives empty ids and no problem message.
    if (text::trim(text).empty()) return {};
    const std::vector<std::string_view> parts = text::split(text, ',');
    if (parts.size() < 2)
        return {{},
                {},
                "player_ids.txt holds one id where a Lichess and a Chess.com id were expected; none "
                "was loaded."};
    // Keeps the first two comma-separated ids, trimmed; any further ids only add a problem note.
    PlayerIds ids{std::string(text::trim(parts[0])), std::string(text::trim(parts[1])), {}};
    if (parts.size() > 2)
        ids.problem = fmt::format(
            "player_ids.txt holds {} ids where two were expected; the first two were loaded.", parts.size());
    return ids;
}

// Returns the text between the first two double quotes; a line with fewer than two quotes gives an
// empty string.
std::string pgn_tag_value(std::string_view line) {
    const std::size_t first = line.find('"');
    if (first == std::string_view::npos) return {};
    const std::size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos) return {};
    return std::string(line.substr(first + 1, second - first - 1));
}

PlayerReport no_games_report(std::string_view source) {
    PlayerReport r;
    r.source = std::string(source);
    // These values are sentinels that the min and max over game dates replace; with no dated game
    // they stay as they are.
    r.period_start = "9999.99.99";
    r.period_end = "0000.00.00";
    r.best_opening = "Not enough data";
    r.weakest_opening = "Not enough data";
    r.advice = "Solid performance!";
    return r;
}

PlayerReport compute_player_report(std::string_view pgn, std::string_view user, std::string_view source) {
    PlayerReport r = no_games_report(source);

    const std::vector<UserGame> games = user_games(pgn, user);
    std::map<std::string, OpeningStats> openings;
    std::map<std::string, MonthCount> months;
    std::uint64_t rating_sum = 0, rated_games = 0, rated_wins = 0, rated_losses = 0;
    // These are pointers into `games`, which is not changed afterwards, so they stay valid for
    // count_streaks.
    std::vector<const UserGame*> in_order;
    for (const UserGame& g : games) {
        in_order.push_back(&g);
        const Outcome o = g.outcome;
        count(o, r.wins, r.losses, r.draws);
        if (g.as_white)
            count_wl(o, r.white_wins, r.white_losses);
        else
            count_wl(o, r.black_wins, r.black_losses);

        if (g.date) {
            r.period_start = std::min(r.period_start, *g.date);
            r.period_end = std::max(r.period_end, *g.date);
            // The month key is the date's first seven characters, "YYYY.MM" for dates written
            // "YYYY.MM.DD". The map keeps months sorted, so monthly comes out in order.
            if (g.date->size() >= 7) {
                MonthCount& m = months[g.date->substr(0, 7)];
                (g.as_white ? m.white_games : m.black_games) += 1;
                if (o == Outcome::Win) (g.as_white ? m.white_wins : m.black_wins) += 1;
            }
        }
        count_speed(r, g);

        OpeningStats& s = openings[g.opening];
        (o == Outcome::Win ? s.wins : o == Outcome::Loss ? s.losses : s.draws) += 1;

        // Only games with an opponent rating feed the average and the performance figure.
        // vs_higher also counts games where the user's rating is 0, since any rated opponent is
        // then at least as high.
        if (g.opponent_elo >= 1) {
            rating_sum += g.opponent_elo;
            ++rated_games;
            count_wl(o, rated_wins, rated_losses);
            if (g.opponent_elo >= g.user_elo)
                count(o, r.vs_higher_wins, r.vs_higher_losses, r.vs_higher_draws);
        }
        count_phase(r, g);
    }
    r.total_games = r.wins + r.losses + r.draws;
    count_streaks(r, std::move(in_order));

    for (const auto& [month, m] : months) {
        r.monthly.push_back(MonthlyTrend{month, m.white_games, percent(m.white_wins, m.white_games),
                                         percent(m.black_wins, m.black_games), m.black_games});
    }
    judge_openings(r, openings);
    r.advice = advice_for(r);

    if (rated_games > 0) {
        // The average uses integer division. The performance adds 400 × (wins − losses) / rated
        // games, truncated toward zero: an average of 1500 over 10 games with 6 wins and 3 losses
        // gives 1500 + 120 = 1620. A result of zero or below gives 0.
        r.avg_opponent_rating = rating_sum / rated_games;
        // Signed: more losses than wins lowers the figure.
        const auto margin = static_cast<float>(static_cast<std::int64_t>(rated_wins) -
                                               static_cast<std::int64_t>(rated_losses)) *
                            400.0f / static_cast<float>(rated_games);
        const std::int64_t performance =
            static_cast<std::int64_t>(r.avg_opponent_rating) + static_cast<std::int64_t>(std::trunc(margin));
        r.performance_rating = performance > 0 ? static_cast<std::uint64_t>(performance) : 0;
    }
    return r;
}

}  // namespace velmora
