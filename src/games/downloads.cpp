/*
 * Downloads a player's games from Lichess or Chess.com on a blocking task and feeds the answer
 * back as a message. Lichess streams into a ".part" file that is synced, read back and checked
 * before it is renamed over the colour's file. Chess.com reads the archive list, walks the months
 * from the last entry back up to the game cap, and stores the collected PGN scrambled. A per-card
 * request counter makes `on_games_fetched` take only the answer to the running download. It then
 * installs the games as the library text, records the file in the settings and starts parsing. The
 * same file builds the download page, whose two cards share `fetcher_card`.
 */
#include "games/downloads.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/styles.h"
#include "app/theme.h"
#include "chess/pgn.h"
#include "games/game_collection.h"
#include "runtime/data_folder.h"
#include "runtime/download.h"
#include "runtime/files.h"
#include "runtime/scramble.h"
#include "runtime/url.h"
#include "settings/config.h"
#include "text/text.h"
#include "ui/ui.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
namespace http = runtime::http;

// Sent as the User-Agent header on every request to both services.
constexpr std::string_view kUserAgent = "Velmora/1.0";
// Shown for connection troubles and for answers that are not usable text, and used as the card's
// failure text when a failed answer carries none.
constexpr std::string_view kLichessFallback = "Failed to fetch. Check username or internet connection.";
constexpr std::string_view kChessComFallback = "Failed to fetch Chess.com games.";

// The path and a reason that `write_failure_reason` derives from the error number, in one status
// line.
std::string could_not_store(const fs::path& path, int error) {
    return fmt::format("The games could not be stored in {}: {}", path.string(),
                       runtime::write_failure_reason(path, error));
}

std::string no_games_of(std::string_view user) {
    return fmt::format("No games found for {}.", user);
}

// The games as a data file written whole, or why it could not be written.
FetchedGames store(std::string_view name, std::string pgn, std::string_view bytes) {
    // The scrambled bytes are written but the plain PGN is returned. If writing fails, the PGN is
    // still returned with no path, so the games load without being kept.
    const auto path = runtime::data_file_path(name);
    const auto written = runtime::replace_file(path, bytes);
    if (!written.ok()) return {std::move(pgn), std::nullopt, could_not_store(path, written.error_code)};
    return {std::move(pgn), path.string(), {}};
}

std::optional<Json> parse_json(const std::string& body) {
    // Parsing with exceptions off turns malformed JSON into a discarded value, reported as no
    // value.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// "white"."username" and the like; empty when any step is missing or not text.
std::string username_of(const Json& game, const char* side) {
    // Each level is checked in turn, so a game missing "white", a non-object player or a non-text
    // name yields an empty name and never throws.
    if (!game.is_object()) return {};
    const auto player = game.find(side);
    if (player == game.end() || !player->is_object()) return {};
    const auto name = player->find("username");
    if (name == player->end() || !name->is_string()) return {};
    return name->get<std::string>();
}

// The user's games of one month answer appended to `out`, while fewer than the cap are collected.
void collect_month(const Json& month, std::string_view user, bool as_white, std::string& out,
                   std::size_t& collected) {
    // Keeps only games where the chosen side's name equals `user`, ignoring case, and that carry a
    // text "pgn". Each PGN is followed by a blank line so the next game starts apart. `collected`
    // is shared across months, so the cap holds for the whole download.
    if (!month.is_object()) return;
    const auto games = month.find("games");
    if (games == month.end() || !games->is_array()) return;
    for (const Json& game : *games) {
        if (collected >= kMaxDownloadGames) return;
        if (!text::equals_ignoring_case(username_of(game, as_white ? "white" : "black"), user)) continue;
        const auto pgn = game.is_object() ? game.find("pgn") : game.end();
        if (pgn == game.end() || !pgn->is_string()) continue;
        out += pgn->get_ref<const std::string&>();
        out += "\n\n";
        ++collected;
    }
}

// Month URLs are followed only on the service itself.
bool on_service(std::string_view url, std::string_view base_url) {
    // With base B, "B/pub/..." passes, while "B" alone and "Bx/..." fail, because the next
    // character must be '/'.
    return url.size() > base_url.size() && url.starts_with(base_url) && url[base_url.size()] == '/';
}

// A file being written that goes again unless it is kept.
class PartFile {
  public:
    // Owns the part file's path. Copying is deleted so only one destructor can remove it. Removal
    // errors are ignored because the destructor cannot report them.
    explicit PartFile(fs::path path) : path_(std::move(path)) {}
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile() {
        std::error_code ignored;
        if (!kept_) fs::remove(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    void kept() { kept_ = true; }

  private:
    fs::path path_;
    bool kept_ = false;
};

}  // namespace

// A transport failure or cancellation returns the client's error, or "cancelled" when it gave
// none, with status 0 and its failure kind. A non-success status returns "404 Not Found" style
// text with the status kept. A body that is not valid UTF-8 is refused. Only success returns a
// body.
FetchedText fetch_text_or_error(const std::string& url, const http::Headers& headers, std::stop_token stop,
                                std::size_t body_limit) {
    http::Response r = http::get(url, headers, stop, body_limit);
    if (!r.ok() || r.cancelled)
        return {std::nullopt, r.error.empty() ? std::string("cancelled") : r.error, 0, r.failure};
    if (!http::status_ok(r.status)) {
        const std::string_view reason = http::reason_phrase(r.status);
        return {std::nullopt,
                reason.empty() ? fmt::format("status {}", r.status) : fmt::format("{} {}", r.status, reason),
                r.status, http::Failure::None};
    }
    if (!text::is_utf8(r.body)) return {std::nullopt, "the answer is not text", 0, http::Failure::None};
    return {std::move(r.body), {}, 0, http::Failure::None};
}

// The same request with the error details dropped, for callers that only skip failures.
std::optional<std::string> fetch_text(const std::string& url, const http::Headers& headers,
                                      std::stop_token stop, std::size_t body_limit) {
    return fetch_text_or_error(url, headers, std::move(stop), body_limit).body;
}

// 404 and 429 get their own sentences naming the user or the service; any other status is quoted
// as a number.
std::string service_status_text(std::string_view service, std::string_view user, long status) {
    if (status == 404) return fmt::format("No {} user {}.", service, user);
    if (status == 429) return fmt::format("{} is limiting requests: try again in a minute.", service);
    return fmt::format("{} answered {}.", service, status);
}

// A status from the server decides the text first. Of the transport failures, only the four listed
// keep the client's own wording; the rest show the service's fallback.
std::string service_failure_text(std::string_view service, std::string_view user, const FetchedText& fetched,
                                 std::string_view fallback) {
    if (fetched.status != 0) return service_status_text(service, user, fetched.status);
    switch (fetched.failure) {
        case http::Failure::InsecureRedirect:
        case http::Failure::TooLarge:
        case http::Failure::Stalled:
        case http::Failure::CutShort:
            return fetched.error;
        default:
            return std::string(fallback);
    }
}

// `found` is set by the first game the parser yields, and the callback returns false then.
bool has_pgn_game(std::string_view text) {
    bool found = false;
    for_each_pgn_game(text, [&](PgnGame&&) {
        found = true;
        return false;
    });
    return found;
}

FetchedGames fetch_lichess_games(std::string_view base_url, std::string_view typed_user,
                                 std::string_view color, std::stop_token stop) {
    // The typed name is trimmed. The data file is chosen by colour, and the download goes to a
    // ".part" file beside it, which `part` removes on every early return.
    const std::string_view user = text::trim(typed_user);
    const fs::path target =
        runtime::data_file_path(color == "white" ? "LichessWhite.pgn" : "LichessBlack.pgn");
    PartFile part(target.string() + ".part");

    runtime::FileDownload download;
    // At most 1000 games of the chosen colour, with the user name percent-encoded into the path.
    download.url =
        fmt::format("{}/api/games/user/{}?max=1000&color={}", base_url, runtime::percent_encode(user), color);
    download.headers = {{"User-Agent", std::string(kUserAgent)}, {"Accept", "application/x-chess-pgn"}};
    download.path = part.path();
    // The file is kept open for reading back, created as a private file and limited to
    // `kMaxGamesFileBytes`.
    download.read_back = true;
    download.private_file = true;
    download.body_limit = kMaxGamesFileBytes;
    // A refused request is worded like the Chess.com card's status lines, and a short body is
    // reported as no games for the user.
    download.texts = {
        .refused = [user](long status) { return service_status_text("Lichess", user, status); },
        .short_body = [user](std::uint64_t, std::uint64_t) { return no_games_of(user); },
    };
    runtime::DownloadResult result = runtime::download_to_file(download, stop);
    // A local write error is reported before any transfer failure, naming the final file rather
    // than the part file.
    if (result.file_error != 0)
        return {std::nullopt, std::nullopt, could_not_store(target, result.file_error)};
    if (result.failure) {
        // Troubles of the connection in the card's usual words; the rest as the client words them.
        if (result.transfer_failure == http::Failure::Other ||
            result.transfer_failure == http::Failure::Unreachable)
            return {std::nullopt, std::nullopt, std::string(kLichessFallback)};
        return {std::nullopt, std::nullopt, std::move(*result.failure)};
    }

    // On the device for good before it takes the old file's place.
    std::FILE* file = result.file.get();
    // A failed sync is reported with errno as a storage failure, and the part file is removed.
    if (::fsync(fileno(file)) != 0) return {std::nullopt, std::nullopt, could_not_store(target, errno)};
    // Writing left the position at the end; rewinding lets the read take exactly `result.received`
    // bytes from the start.
    std::rewind(file);
    std::string body(result.received, '\0');
    if (std::fread(body.data(), 1, body.size(), file) != body.size())
        return {std::nullopt, std::nullopt, could_not_store(target, errno)};
    // The file is closed before the rename, so the renamed file is complete and no handle is left
    // open.
    result.file.reset();
    if (!text::is_utf8(body)) return {std::nullopt, std::nullopt, std::string(kLichessFallback)};
    // An answer that is only whitespace, or in which the PGN parser finds no game, counts as no
    // games for the user.
    if (text::trim(body).empty() || !has_pgn_game(body))
        return {std::nullopt, std::nullopt, no_games_of(user)};
    // Games that came whole but could not take the old file's place are still the player's.
    std::error_code ec;
    fs::rename(part.path(), target, ec);
    // The games are returned without a path, so they load but are not recorded as the database;
    // the destructor removes the part file.
    if (ec) return {std::move(body), std::nullopt, could_not_store(target, ec.value())};
    // Marks the part file kept, so the destructor does not try to remove the path that was renamed
    // away.
    part.kept();
    return {std::move(body), target.string(), {}};
}

FetchedGames fetch_chesscom_games(std::string_view base_url, std::string_view typed_user, std::uint8_t color,
                                  std::stop_token stop) {
    const std::string_view user = text::trim(typed_user);
    const http::Headers headers{{"User-Agent", std::string(kUserAgent)}};
    const FetchedText list = fetch_text_or_error(
        fmt::format("{}/pub/player/{}/games/archives", base_url, runtime::percent_encode(user)), headers,
        stop);
    // Without a body, the list's status or failure kind picks the message through
    // `service_failure_text`.
    if (!list.body)
        return {std::nullopt, std::nullopt, service_failure_text("Chess.com", user, list, kChessComFallback)};
    const auto json = parse_json(*list.body);
    if (!json || !json->is_object()) return {std::nullopt, std::nullopt, std::string(kChessComFallback)};
    const auto archives = json->find("archives");
    if (archives == json->end() || !archives->is_array())
        return {std::nullopt, std::nullopt, std::string(kChessComFallback)};
    // A player with no monthly archives has no games, which is not a failure of the service.
    if (archives->empty()) return {std::nullopt, std::nullopt, no_games_of(user)};

    std::string collected;
    std::size_t games = 0;
    // Months are taken from the last entry back, and the loop ends once `games` reaches
    // `kMaxDownloadGames`.
    for (auto entry = archives->rbegin(); entry != archives->rend() && games < kMaxDownloadGames; ++entry) {
        // On a stop request an empty result is returned: no games, no path and no failure text.
        if (stop.stop_requested()) return {};
        if (!entry->is_string()) continue;
        const std::string& url = entry->get_ref<const std::string&>();
        if (!on_service(url, base_url)) continue;
        // A month that fails, is too large for `kMaxMonthBytes`, or is not JSON is skipped, so one
        // bad month does not lose the others.
        const auto body = fetch_text(url, headers, stop, kMaxMonthBytes);
        if (!body) continue;
        // Colour 0 means the player's White games; any other value means Black.
        if (const auto month = parse_json(*body)) collect_month(*month, user, color == 0, collected, games);
    }
    if (text::trim(collected).empty() || !has_pgn_game(collected))
        return {std::nullopt, std::nullopt, no_games_of(user)};
    const std::string scrambled = runtime::scramble(collected);
    // The scrambled copy is written, and the plain text is what the app loads.
    return store(color == 0 ? "ChessComWhite.dat" : "ChessComBlack.dat", std::move(collected), scrambled);
}

// An empty name sets a failure line and starts no task. Otherwise the request number is increased,
// so an answer to an earlier request no longer matches. The task captures copies of the base URL,
// name, colour and request number rather than reading `app`.
Task on_fetch_lichess_games(App& app, std::string_view base_url) {
    const std::string_view user = text::trim(app.lichess_username);
    if (user.empty()) {
        app.lichess_status = "Please enter a Lichess username.";
        app.lichess_status_failed = true;
        return Task::none();
    }
    app.lichess_fetching = true;
    app.lichess_status = fmt::format("Fetching last 1000 games for {}...", user);
    app.lichess_status_failed = false;
    const std::uint64_t request = ++app.lichess_request;
    return Task::blocking(
        [base = std::string(base_url), user = std::string(user),
         color = std::string(app.lichess_color == 0 ? "white" : "black"),
         request](std::stop_token stop) -> Message {
            FetchedGames games = fetch_lichess_games(base, user, color, stop);
            return msg::LichessGamesFetched{std::move(games.pgn), std::move(games.path), request,
                                            std::move(games.failure)};
        },
        msg::LichessGamesFetched{std::nullopt, std::nullopt, request, {}});
}

// Unlike the Lichess card, no status text is set when the download starts. The card shows its
// waiting line while `chesscom_fetching` is set, and the earlier status line stays beside it.
Task on_fetch_chesscom_games(App& app, std::string_view base_url) {
    const std::string_view user = text::trim(app.chesscom_username);
    if (user.empty()) {
        app.chesscom_status = "Please enter a Chess.com username.";
        app.chesscom_status_failed = true;
        return Task::none();
    }
    app.chesscom_fetching = true;
    const std::uint64_t request = ++app.chesscom_request;
    return Task::blocking(
        [base = std::string(base_url), user = std::string(user), color = app.chesscom_color,
         request](std::stop_token stop) -> Message {
            FetchedGames games = fetch_chesscom_games(base, user, color, stop);
            return msg::ChessComGamesFetched{std::move(games.pgn), std::move(games.path), request,
                                             std::move(games.failure)};
        },
        msg::ChessComGamesFetched{std::nullopt, std::nullopt, request, {}});
}

namespace {

// The games as the reference collection, their file as the settings' database. The game browser
// opens unless the player went on to another page while the games came.
Task install_downloaded(App& app, std::string pgn, std::optional<std::string> path) {
    // The library games are cleared, and the task returned below parses the new text.
    app.library_pgn_text = std::move(pgn);
    app.library_games.clear();
    // A stored file becomes the database in the settings page, the live settings and the saved
    // config. Without a path these settings keep the previous file.
    if (path) {
        app.settings_page.pgn_path = *path;
        app.settings.pgn_database_path = *path;
        change_settings([&](TessaroConfig& config) { config.pgn_database_path = *path; });
    }
    // The player is moved to the browser only if still on the download page.
    if (app.page == Page::DownloadGames) app.page = Page::Explorer;
    return parse_games_task(app.library_pgn_text);
}

// A card's answer: its flags, request and status line, and on success the games installed.
struct CardAnswer {
    // References into one card's fields in `App`, so `on_games_fetched` can serve both cards. It
    // must not outlive the call that builds it.
    bool& fetching;
    bool& failed;
    std::uint64_t request;
    std::string& status;
    const char* failure;
    const char* fetched;
};

// Only the answer to the card's running download counts. Games that could not be kept are still
// loaded, and the line says why they were not kept.
Task on_games_fetched(App& app, CardAnswer card, std::uint64_t request, std::optional<std::string> pgn,
                      std::optional<std::string> path, std::string failure) {
    // An answer counts only while the card is fetching and its request matches. If request 3 is
    // running, a late answer to request 2 changes nothing.
    if (!card.fetching || request != card.request) return Task::none();
    card.fetching = false;
    // The line is marked failed when the games did not come, and also when they came but were not
    // stored.
    card.failed = !pgn || !path;
    if (!pgn) {
        // A failure with no text of its own, such as an empty answer after a stop, shows the
        // card's fallback.
        card.status = failure.empty() ? std::string(card.failure) : std::move(failure);
        return Task::none();
    }
    // Games that were not stored show the success text followed by the storage failure, and are
    // still installed.
    card.status = path ? std::string(card.fetched) : fmt::format("{} {}", card.fetched, failure);
    return install_downloaded(app, std::move(*pgn), std::move(path));
}

}  // namespace

// The Lichess card's fields and texts are bound into a `CardAnswer` for the shared handler.
Task on_lichess_games_fetched(App& app, msg::LichessGamesFetched m) {
    return on_games_fetched(
        app,
        {app.lichess_fetching, app.lichess_status_failed, app.lichess_request, app.lichess_status,
         kLichessFallback.data(), "Games fetched successfully! Loading into PGN..."},
        m.request, std::move(m.pgn), std::move(m.path), std::move(m.failure));
}

// The same for the Chess.com card, with its own fields and texts.
Task on_chesscom_games_fetched(App& app, msg::ChessComGamesFetched m) {
    return on_games_fetched(app,
                            {app.chesscom_fetching, app.chesscom_status_failed, app.chesscom_request,
                             app.chesscom_status, kChessComFallback.data(), "Chess.com games loaded!"},
                            m.request, std::move(m.pgn), std::move(m.path), std::move(m.failure));
}

namespace {

VELMORA_UI_WIDGETS(Message)

using ui::rgb;

constexpr ui::Color kLichessBlue = rgb(0.24f, 0.52f, 0.78f);
constexpr ui::Color kChessComGreen = rgb(0.41f, 0.65f, 0.31f);
constexpr ui::Color kFailed = rgb(0.8f, 0.2f, 0.2f);
// A successful status line uses the Chess.com green.
constexpr ui::Color kDone = kChessComGreen;

// The fields and messages one card differs in.
struct CardProps {
    // Holds references to strings in `App`, so a `CardProps` lives only for the `fetcher_card`
    // call it is built for.
    const char* icon;
    const char* title;
    const char* blurb;
    const char* name_label;
    const char* placeholder;
    const char* id;
    const std::string& username;
    std::uint8_t color;
    bool fetching;
    const std::string& status;
    bool status_failed;
    const char* waiting;
    ui::Color waiting_color;
    const char* button;
    Message fetch;
    std::function<Message(std::string)> on_name;
    std::function<Message(std::uint8_t)> on_color;
    ui::ButtonStyleFn button_style;
    ui::Color behind;  // the card's background, which its status lines are read against
};

// Both radios get the same selected value, normalised so that 0 selects White and any other colour
// selects Black.
Element fetcher_card(CardProps p) {
    auto card = column({row({text(p.icon).size(20), text(p.title).size(20)}).spacing(8), text(p.blurb),
                        row({text(p.name_label).width(150),
                             text_input(p.placeholder, p.username).id(p.id).on_input(std::move(p.on_name))})
                            .align_y(ui::Align::Center),
                        row({text("Play as:").width(150),
                             radio("White", std::uint8_t{0},
                                   std::optional<std::uint8_t>(p.color == 0 ? 0 : 1), p.on_color),
                             radio("Black", std::uint8_t{1},
                                   std::optional<std::uint8_t>(p.color == 0 ? 0 : 1), p.on_color)})
                            .spacing(15)
                            .align_y(ui::Align::Center)})
                    .spacing(12);
    // The status line stands beside the button the player pressed, so it is in view with it.
    auto action = row().spacing(12).align_y(ui::Align::Center);
    // While a download runs, the waiting text takes the button's place, so the card cannot start a
    // second download.
    if (p.fetching)
        action.push(
            text(p.waiting).color(styles::status_text(p.waiting_color, p.behind)).width(ui::FillPortion(1)));
    else
        action.push(button(text(p.button))
                        .padding(8, 16)
                        .style(p.button_style)
                        .on_press(std::move(p.fetch))
                        .id(std::string(p.id) + "-fetch"));
    // The last status line stays visible until the next answer or the next empty-name check
    // replaces it.
    if (!p.status.empty())
        action.push(text(p.status)
                        .color(styles::status_text(p.status_failed ? kFailed : kDone, p.behind))
                        .width(ui::FillPortion(1))
                        .id(std::string(p.id) + "-status"));
    card.push(std::move(action));
    return container(std::move(card)).width(ui::Fill).padding(24).style(styles::panel_card);
}

}  // namespace

ui::Element<Message> download_games_page(const App& app) {
    // The card's own colour is derived from the panel-card style and the board theme's background,
    // and passed as `behind` so both cards pick status colours against what they sit on.
    const ui::Color card = styles::seen_through(styles::panel_card(theme(app)),
                                                theme_palette(app.settings.board_theme).background);
    auto lichess = fetcher_card(CardProps{
        "🌐", "Lichess Game Fetcher", "Download Lichess games directly into your local PGN library database.",
        "Lichess Username:", "e.g. DrNykterstein", "lichess-username", app.lichess_username,
        app.lichess_color, app.lichess_fetching, app.lichess_status, app.lichess_status_failed,
        "⏳ Fetching games from Lichess APIs... Please wait...", kLichessBlue, "📥 Fetch & Analyze Games",
        msg::FetchLichessGames{},
        [](std::string t) -> Message { return msg::LichessUsernameChanged{std::move(t)}; },
        [](std::uint8_t c) -> Message { return msg::LichessColorChanged{c}; }, styles::blue_button, card});
    auto chesscom = fetcher_card(CardProps{
        "♟", "Chess.com Game Fetcher",
        "Download your historical Chess.com games instantly into custom PGN structures.",
        "Chess.com Username:", "e.g. Hikaru", "chesscom-username", app.chesscom_username, app.chesscom_color,
        app.chesscom_fetching, app.chesscom_status, app.chesscom_status_failed,
        "⏳ Connecting to Chess.com server pipelines...", kChessComGreen, "📥 Fetch Chess.com Games",
        msg::FetchChessComGames{},
        [](std::string t) -> Message { return msg::ChessComUsernameChanged{std::move(t)}; },
        [](std::uint8_t c) -> Message { return msg::ChessComColorChanged{c}; }, styles::green_button, card});
    // The two cards stack in one scrollable column that fills the page.
    return scrollable(
               column({std::move(lichess), std::move(chesscom)}).spacing(20).padding(10).width(ui::Fill))
        .width(ui::Fill)
        .height(ui::Fill);
}

}  // namespace velmora
