/*
 * Tests the masters opening explorer: the HTTP client against a loopback server, the checks an
 * answer must pass, the failure texts, how an answer fills the page's rows, arrows and game list,
 * the crawler that asks follow-up positions one request at a time, and the cache file with its
 * lock, .bad copies and delayed writes. The Explorer fixture points both hosts at the server.
 * script() sets the JSON the server answers from, keyed by FEN, by "game:" plus an id or by
 * "default", and seen() reads and clears its request log. Loop tests post messages to a headless
 * Runner and wait on predicates over the App.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/message.h"
#include "app/update.h"
#include "chess/pgn.h"
#include "chess/position.h"
#include "chess/uci.h"
#include "games/db_page.h"
#include "openings/explorer_cache.h"
#include "openings/explorer_client.h"
#include "openings/explorer_controller.h"
#include "runtime/headless.h"
#include "runtime/http.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/loopback_server.h"
#include "support/stoppable.h"
#include "support/temp_folder.h"
#include "text/text.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using Runner = runtime::HeadlessRunner<App, Message>;

// A std::string copy of the start FEN, usable as a JSON script key and in comparisons with the
// FENs the program builds.
const std::string kStartFen(chess::Position::kStartFen);
// The exact text fetch_masters_explorer is expected to give for a 401.
const std::string kAuthFailed = "Authentication failed: API Token invalid hai. Check settings.";

// Polls `pred` until it holds or `timeout` passes; for waits that no message reports.
template <class Pred>
bool poll_until(Pred pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // pred is checked before the deadline on every round, so a condition that already holds
    // returns at once, and one that comes true during the last sleep still counts.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

using test::read_file;

using test::write_file;

std::string fen_after(std::initializer_list<const char*> sans) {
    // Plays the SAN moves from the start and gives the FEN in the form the explorer is asked with;
    // {"e4"} gives the FEN checked at the end of ExplorerUciToMove.
    return explorer_fen(test::after_san(sans));
}

SquarePair arrow(const char* uci) {
    // The square index is the file plus eight times the rank, counting from a1 as 0: "e2e4" gives
    // 4 + 8 = 12 and 4 + 24 = 28. Only the first four characters are read, so a promotion letter
    // is ignored.
    return {(uci[0] - 'a') + 8 * (uci[1] - '1'), (uci[2] - 'a') + 8 * (uci[3] - '1')};
}

LichessBookMove book_move_of(const char* uci, const char* san, std::uint64_t white, std::uint64_t draws,
                             std::uint64_t black) {
    // The trailing field, which the array-form case below fills with 2500, is left empty.
    return {uci, san, white, draws, black, std::nullopt};
}

// An answer's JSON as the explorer writes it.
Json answer_json(const LichessBookResponse& r) {
    // Every move also carries an averageRating, and every top game a uci and a month, which
    // answer_json does not take from the answer, so the reader is shown to accept extra keys.
    // Missing players, ratings, winners and years become JSON null.
    Json moves = Json::array();
    for (const auto& m : r.moves) {
        moves.push_back({{"uci", m.uci},
                         {"san", m.san},
                         {"white", m.white},
                         {"draws", m.draws},
                         {"black", m.black},
                         {"averageRating", 2400}});
    }
    Json games = Json::array();
    for (const auto& g : r.top_games) {
        const auto player = [](const std::optional<LichessPlayer>& p) -> Json {
            if (!p) return nullptr;
            return {{"name", p->name}, {"rating", p->rating ? Json(*p->rating) : Json(nullptr)}};
        };
        games.push_back({{"uci", "e2e4"},
                         {"id", g.id},
                         {"white", player(g.white)},
                         {"black", player(g.black)},
                         {"winner", g.winner ? Json(*g.winner) : Json(nullptr)},
                         {"year", g.year ? Json(*g.year) : Json(nullptr)},
                         {"month", "2019-01"}});
    }
    Json out = {
        {"white", r.white}, {"draws", r.draws}, {"black", r.black}, {"moves", moves}, {"topGames", games}};
    // Set apart so that a missing opening is written as null rather than left out.
    out["opening"] = r.opening ? Json{{"eco", r.opening->eco}, {"name", r.opening->name}} : Json(nullptr);
    return out;
}

Json ok_step(const LichessBookResponse& r) {
    // A script step: HTTP 200 with the answer's JSON as its body. ok_step({}) gives zero totals
    // and empty lists.
    return {{"status", 200}, {"body", answer_json(r).dump()}};
}

// An answer whose moves are the given UCI texts, each with a few games.
LichessBookResponse answer_with(const std::vector<std::string>& ucis) {
    LichessBookResponse r;
    // One win, one draw and one loss for each move, so every move has games and gets a row; the
    // san is the uci text itself.
    for (const auto& uci : ucis) r.moves.push_back({uci, uci, 1, 1, 1, std::nullopt});
    return r;
}

// Totals of 100, 50 and 80. g1f3 has no games, so it gets an arrow but no row, and the one top
// game has a Black player without a rating.
const LichessBookResponse kStartAnswer{
    100,
    50,
    80,
    {book_move_of("e2e4", "e4", 40, 20, 30), book_move_of("d2d4", "d4", 30, 20, 20),
     book_move_of("g1f3", "Nf3", 0, 0, 0)},
    LichessOpening{"A00", "Start"},
    {{"abc123", LichessPlayer{"Carlsen", 2850}, LichessPlayer{"So", std::nullopt}, "white", 2019}},
};

// What the server saw of one request.
struct Seen {
    // The request line as received, e.g. "GET /masters?fen=... HTTP/1.1".
    std::string line;
    // In the order received; a name may appear more than once, and values() reports every
    // occurrence.
    std::vector<std::pair<std::string, std::string>> headers;
    // The server's clock in seconds when the request came; only differences between requests are
    // used.
    double time = 0;

    // Every value of the named header, compared without case; an empty vector when the header is
    // absent, so a test can tell "absent" from "sent once".
    std::vector<std::string> values(std::string_view name) const {
        std::vector<std::string> out;
        for (const auto& [n, v] : headers)
            if (text::equals_ignoring_case(n, name)) out.push_back(v);
        return out;
    }
    // The decoded FEN of a /masters request.
    std::string fen() const {
        // Takes the text from after "fen=" to the last space, which comes before the HTTP version,
        // and turns each %XX into the byte with hex value XX: "%2F" becomes "/" and "%20" a space.
        // A '%' without two characters after it is kept as it is, and a line without "fen=" gives
        // "".
        const auto start = line.find("fen=");
        if (start == std::string::npos) return {};
        std::string encoded = line.substr(start + 4, line.rfind(' ') - start - 4), out;
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            if (encoded[i] == '%' && i + 2 < encoded.size()) {
                out += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += encoded[i];
            }
        }
        return out;
    }
};

// A sandboxed data folder and a loopback server answering as `script()` says.
class Explorer : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(server.running()) << "the loopback server did not start";
        // Both hosts point at one server, so explorer requests and game downloads go to one log
        // and one script.
        hosts.explorer = server.base();
        hosts.lichess = server.base();
    }

    // Replaces the whole script; the tests that rewrite it mid-run rely on later requests being
    // answered from the new one.
    void script(const Json& steps) { write_file(script_file, steps.dump()); }

    // The requests seen since the last call.
    std::vector<Seen> seen() {
        // clear=1 empties the log as it is read, so each call returns only the requests since the
        // previous call; tests also call it just to reset the count.
        const auto r = runtime::http::get(server.url("/log?clear=1"));
        EXPECT_EQ(r.status, 200) << r.error;
        std::vector<Seen> out;
        for (const auto& item : Json::parse(r.body)) {
            Seen s;
            s.line = item["line"];
            for (const auto& h : item["headers"]) s.headers.emplace_back(h[0], h[1]);
            s.time = item["time"];
            out.push_back(std::move(s));
        }
        return out;
    }

    std::vector<std::string> seen_fens() {
        std::vector<std::string> out;
        for (const auto& s : seen()) out.push_back(s.fen());
        return out;
    }

    // The path the program itself reads and writes, so tests can seed the cache file before a run
    // and inspect it after.
    fs::path cache_file() const { return book_cache_path(); }

    // Sends the explorer's messages to their handlers with the loopback hosts.
    std::function<Task(App&, Message)> update_fn() {
        // explorer_update gives a task when the message is the explorer's; only otherwise is the
        // message moved on to update.
        return [this](App& app, Message m) -> Task {
            if (auto task = explorer_update(app, m, hosts)) return std::move(*task);
            return update(app, std::move(m));
        };
    }

    // Declared first: members are built in declaration order, so the sandbox and script_file exist
    // before the server is started with the script's path.
    test::Sandbox sandbox;
    fs::path script_file = sandbox.path() / "script.json";
    // The server gets the script's path, not its content, which lets script() change the answers
    // without restarting it.
    test::LoopbackServer server{{"--script", script_file.string()}};
    ExplorerHosts hosts;
};

// Analysis is one of the two modes in which the explorer is asked, and the page is the explorer's.
App analysis_app() {
    App app;
    app.mode = BoardMode::Analysis;
    app.page = Page::Explorer;
    return app;
}

// Parses text that holds exactly one game and overrides its result, since the rows built from
// local games count results.
PgnGame local_game(const char* moves, const char* result) {
    auto games = parse_pgn_games(moves);
    EXPECT_EQ(games.size(), 1u);
    games[0].result = result;
    return games[0];
}

// Request and headers.

TEST_F(Explorer, RequestLineAndHeadersAsTheServerSawThem) {
    // One default answer serves every case; the expected lines show that only the FEN's slashes
    // and spaces are percent-encoded.
    script({{"default", ok_step({})}});
    const std::string start_line =
        "GET /masters?fen=rnbqkbnr%2Fpppppppp%2F8%2F8%2F8%2F8%2FPPPPPPPP%2FRNBQKBNR%20w%20KQkq%20-%200%201 "
        "HTTP/1.1";
    // After a double step: the en-passant target square; spaces and slashes encoded, nothing else.
    const std::string e4_line =
        "GET "
        "/masters?fen=rnbqkbnr%2Fpppppppp%2F8%2F8%2F4P3%2F8%2FPPPP1PPP%2FRNBQKBNR%20b%20KQkq%20e3%200%201 "
        "HTTP/1.1";
    struct Case {
        const char* name;
        std::string token;
        std::vector<std::string> authorization;
        std::string fen;
        std::string line;
    };
    // An empty or blank token sends no Authorization header at all; a token with spaces around it
    // is trimmed and sent as "Bearer " plus the token.
    const Case cases[] = {
        {"empty token", "", {}, kStartFen, start_line},
        {"blank token", " \t ", {}, kStartFen, start_line},
        {"token with spaces around", "  lip_abc  ", {"Bearer lip_abc"}, kStartFen, start_line},
        {"another token, another position", "lip_xyz", {"Bearer lip_xyz"}, fen_after({"e4"}), e4_line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called directly, without an App, so the request line and headers come from the client
        // alone.
        const auto answer = fetch_masters_explorer(hosts.explorer, c.fen, c.token);
        EXPECT_TRUE(std::holds_alternative<LichessBookResponse>(answer));
        const auto requests = seen();
        // One request per case, read through seen(), which also clears the log for the next case.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].line, c.line);
        // User-Agent and Accept must each be sent exactly once, with these values.
        EXPECT_EQ(requests[0].values("User-Agent"), std::vector<std::string>{"Velmora/1.0"});
        EXPECT_EQ(requests[0].values("Accept"), std::vector<std::string>{"application/json"});
        EXPECT_EQ(requests[0].values("Authorization"), c.authorization);
    }
}

// An answer of `count` moves, valid JSON, as a hostile or broken server could send: the same
// legal move again and again, or moves of any squares.
std::string many_moves_json(std::size_t count, bool distinct) {
    // With distinct set, the from-square steps through all 64 squares with i and the to-square
    // advances every 64 moves: i = 0 gives "a1a1", i = 9 "b2a1" and i = 64 "a1b1". The pairs
    // repeat every 4096 moves, so 20,000 entries still hold repeats. Without distinct, every entry
    // is "e2e4". Each move has 18 games, and the answer has no opening and no topGames key.
    Json moves = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const char from[] = {char('a' + i % 8), char('1' + i / 8 % 8), 0};
        const char to[] = {char('a' + i / 64 % 8), char('1' + i / 512 % 8), 0};
        const std::string uci = distinct ? std::string(from) + to : "e2e4";
        moves.push_back({{"uci", uci}, {"san", uci}, {"white", 10}, {"draws", 5}, {"black", 3}});
    }
    return Json{{"white", 1}, {"draws", 1}, {"black", 1}, {"moves", moves}}.dump();
}

// The token in force goes with every request: one typed on the settings page counts before any Save,
// and the one the settings file still holds is not sent.
TEST_F(Explorer, RequestsCarryTheTokenInForce) {
    // A different token is saved in the settings file and held in app.settings. The typed one is
    // posted before the first refresh, and both requests that follow, for the start and after e4,
    // must carry it.
    TessaroConfig stored = default_settings();
    stored.lichess_api_token = "lip_saved";
    ASSERT_EQ(write_settings_file(stored).status, SettingsWriteStatus::Written);
    script({{"default", ok_step({})}});
    App app = analysis_app();
    app.settings.lichess_api_token = "lip_saved";
    Runner runner(std::move(app), {update_fn(), {}});
    runner.loop().post(msg::SettingsTab{settings_msg::ApiTokenChanged{"lip_typed"}});
    runner.loop().post(msg::RefreshExplorer{});
    // The start FEN in the cache shows that the first answer has been handled before the move is
    // played.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return a.explorer_cache.contains(kStartFen); }));
    runner.loop().post(msg::PlayMoveText{"e4"});
    const std::string e4 = fen_after({"e4"});
    ASSERT_TRUE(runner.wait_until([&](const App& a) { return a.explorer_cache.contains(e4); }));
    const auto requests = seen();
    // Exactly two requests: the start, and the position after e4, both answered by the default
    // step.
    ASSERT_EQ(requests.size(), 2u);
    for (const Seen& r : requests)
        EXPECT_EQ(r.values("Authorization"), std::vector<std::string>{"Bearer lip_typed"}) << r.line;
}

// Each case scripts one answer for the start FEN and makes one request. A success must equal the
// expected answer exactly. A failure must have the expected kind, status and Retry-After, a
// non-empty text, and must never show the token.
TEST_F(Explorer, AnswersAndFailuresOfOneRequest) {
    const std::string token = "secret-token-42";
    using Kind = ExplorerError::Kind;
    // text is checked only when it is set; status is 200 for a body that failed later checks and 0
    // when no answer came.
    struct Failure {
        Kind kind;
        long status = 0;
        std::optional<std::string> text = std::nullopt;  // when the text is fixed
        std::optional<std::chrono::seconds> retry_after = std::nullopt;
    };
    struct Case {
        const char* name;
        Json step;
        std::variant<LichessBookResponse, Failure> expected;
    };
    // The array form gives an answer's fields in order, and a top game as id, White, Black, winner
    // and year. NUL bytes after the JSON are ignored, but text after a NUL is not. A repeated key,
    // or a move without its san, makes the answer unreadable.
    const Case cases[] = {
        {"normal answer", ok_step(kStartAnswer), kStartAnswer},
        {"no moves and no top games",
         {{"body", R"({"white":1,"draws":2,"black":3})"}},
         LichessBookResponse{1, 2, 3, {}, std::nullopt, {}}},
        {"records as arrays",
         {{"body",
           R"([1,2,3,[["e2e4","e4",4,5,6,2500]],["B00","King's Pawn"],[["g1",["Ann",2700],null,"black",1999]]])"}},
         LichessBookResponse{1,
                             2,
                             3,
                             {{"e2e4", "e4", 4, 5, 6, 2500}},
                             LichessOpening{"B00", "King's Pawn"},
                             {{"g1", LichessPlayer{"Ann", 2700}, std::nullopt, "black", 1999}}}},
        {"NUL bytes after the answer",
         {{"body", std::string(R"({"white":1,"draws":2,"black":3})") + std::string(3, '\0')}},
         LichessBookResponse{1, 2, 3, {}, std::nullopt, {}}},
        {"401", {{"status", 401}, {"body", "{}"}}, Failure{Kind::Status, 401, kAuthFailed}},
        {"429 with Retry-After",
         {{"status", 429}, {"headers", {{"Retry-After", "30"}}}, {"body", "slow down"}},
         Failure{Kind::Status, 429, "Lichess API error: 429 Too Many Requests", 30s}},
        {"429 without Retry-After",
         {{"status", 429}, {"body", "slow down"}},
         Failure{Kind::Status, 429, "Lichess API error: 429 Too Many Requests", 60s}},
        {"500",
         {{"status", 500}, {"body", "{}"}},
         Failure{Kind::Status, 500, "Lichess API error: 500 Internal Server Error"}},
        {"not JSON", {{"body", "<html>busy</html>"}}, Failure{Kind::Unreadable, 200}},
        {"a key given twice", {{"body", R"({"white":1,"white":2})"}}, Failure{Kind::Unreadable, 200}},
        {"a move without its san",
         {{"body", R"({"moves":[{"uci":"e2e4"}]})"}},
         Failure{Kind::Unreadable, 200}},
        {"text after a NUL",
         {{"body", std::string(R"({"white":1})") + '\0' + "junk"}},
         Failure{Kind::Unreadable, 200}},
        {"a move not legal here",
         {{"body", R"({"moves":[{"uci":"e2e5","san":"e5"}]})"}},
         Failure{Kind::NotThisPosition, 200}},
        {"a move given twice",
         {{"body", R"({"moves":[{"uci":"e2e4","san":"e4"},{"uci":"e2e4","san":"e4"}]})"}},
         Failure{Kind::NotThisPosition, 200}},
        {"20,000 moves, one again and again",
         {{"body", many_moves_json(20000, false)}},
         Failure{Kind::NotThisPosition, 200}},
        {"20,000 moves of any squares",
         {{"body", many_moves_json(20000, true)}},
         Failure{Kind::NotThisPosition, 200}},
        {"truncated body", {{"body", R"({"white":1,"dr)"}, {"truncate", true}}, Failure{Kind::CutOff, 200}},
        {"dropped connection", {{"drop", true}}, Failure{Kind::NoAnswer, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script({{kStartFen, c.step}});
        const auto answer = fetch_masters_explorer(hosts.explorer, kStartFen, token);
        if (const auto* want = std::get_if<LichessBookResponse>(&c.expected)) {
            EXPECT_EQ(answer, ExplorerResult(*want));
        } else {
            const auto& want_failure = std::get<Failure>(c.expected);
            const auto* error = std::get_if<ExplorerError>(&answer);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->kind, want_failure.kind);
            EXPECT_EQ(error->status, want_failure.status);
            EXPECT_EQ(error->retry_after, want_failure.retry_after);
            if (want_failure.text) {
                EXPECT_EQ(error->text, *want_failure.text);
            }
            EXPECT_FALSE(error->text.empty());
            // Whatever the server sent, the token must not appear in the failure text.
            EXPECT_EQ(error->text.find("secret-token-42"), std::string::npos) << "the token never shows";
        }
        // One request per case, even for a 429, a 500 or a dropped connection: the client itself
        // never retries.
        EXPECT_EQ(seen().size(), 1u) << "one request, no retry";
    }
}

// answer_fits_position needs a FEN that reads and moves that are legal for the side to move as
// written. Castling may be written as the king's two-square move or as the king onto its own rook,
// but only with the castling right. A promotion needs its piece letter.
TEST(ExplorerAnswers, FitTheirPositionOrAreRefused) {
    const std::string castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const std::string promotion = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
    // 218 legal moves, so the check sets no limit on the number of an answer's moves up to that
    // count.
    const std::string crowded = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";  // 218 legal moves
    std::vector<std::string> all_of_crowded;
    for (chess::Move m : test::position(crowded).legal_moves()) all_of_crowded.push_back(chess::to_uci(m));
    // Guards the position: if it did not give 218 legal moves, the last case would test something
    // else.
    ASSERT_EQ(all_of_crowded.size(), 218u);
    struct Case {
        const char* name;
        std::string fen;
        std::vector<std::string> moves;
        bool fits;
    };
    // "castling both ways written" names one castling in two forms and still fits, while e2e4
    // twice does not: the test expects repeats to be found by their text.
    const Case cases[] = {
        {"no moves", kStartFen, {}, true},
        {"legal moves", kStartFen, {"e2e4", "d2d4", "g1f3"}, true},
        {"castling as the king's move", castling, {"e1g1", "e1c1"}, true},
        {"castling as the king onto its rook", castling, {"e1h1", "e1a1"}, true},
        {"castling both ways written", castling, {"e1h1", "e1g1"}, true},
        {"the king onto a rook without the right", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {"e1h1"}, false},
        {"a promotion", promotion, {"a7a8q", "a7a8n"}, true},
        {"a promotion without its piece", promotion, {"a7a8"}, false},
        {"a fifth letter that is no piece", kStartFen, {"e2e4x"}, false},
        {"the other side's move", kStartFen, {"e7e5"}, false},
        {"a move given twice", kStartFen, {"e2e4", "d2d4", "e2e4"}, false},
        {"text that names no squares", kStartFen, {"zz"}, false},
        {"all 218 legal moves", crowded, all_of_crowded, true},
        {"a FEN that does not read", "not a fen", {"e2e4"}, false},
        {"a FEN that does not read, no moves", "not a fen", {}, false},
    };
    // answer_with gives each text as both uci and san, so only these strings decide the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer_fits_position(c.fen, answer_with(c.moves)), c.fits);
    }
}

TEST(ExplorerAnswers, RetryAfterInSecondsOrAsADate) {
    // A fixed now, so the HTTP-date cases resolve to fixed waits.
    const auto now = std::chrono::system_clock::from_time_t(1'700'000'000);  // Tue, 14 Nov 2023 22:13:20 GMT
    struct Case {
        std::optional<std::string> header;
        std::chrono::seconds wait;
    };
    // Whole seconds, with spaces around them allowed, are used as given, and 0 becomes 1. A
    // negative, fractional or non-numeric value falls back to 60. Anything above a day, even a
    // number too large for a 64-bit integer, is capped at 86,400. A date gives the seconds until
    // it: 90 for a date 90 seconds after now, and at least 1 for a past one. A zone other than GMT
    // falls back to 60.
    const Case cases[] = {
        {std::nullopt, 60s},
        {"30", 30s},
        {" 120 ", 120s},
        {"0", 1s},  // at least a second, so a server saying 0 is not asked at once for ever
        {"-5", 60s},
        {"soon", 60s},
        {"1.5", 60s},
        {"99999999999999999999999", 86400s},
        {"2592000", 86400s},
        {"Tue, 14 Nov 2023 22:14:50 GMT", 90s},
        {"Tue, 14 Nov 2023 22:00:00 GMT", 1s},
        {"Tue, 14 Nov 2023 22:14:50 CET", 60s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.value_or("(none)"));
        EXPECT_EQ(retry_after(c.header, now), c.wait);
    }
}

// The "again" time is added only for a 429 that has one. A 401 gets a hint about the token, other
// statuses show just their number, and a cancelled request gives an empty line, so nothing is
// shown for it.
TEST(ExplorerAnswers, FailuresInAPlayersWords) {
    using Kind = ExplorerError::Kind;
    struct Case {
        ExplorerError error;
        std::string again;
        std::string line;
    };
    // Errors are built as kind, status, Retry-After and text; the text is left empty, and none of
    // the expected lines contain it.
    const Case cases[] = {
        {{Kind::Status, 429, 60s, ""}, "14:02", "Masters explorer: HTTP 429, trying again at 14:02"},
        {{Kind::Status, 500, {}, ""}, "", "Masters explorer: HTTP 500"},
        {{Kind::Status, 404, {}, ""}, "", "Masters explorer: HTTP 404"},
        {{Kind::Status, 401, {}, ""},
         "",
         "Masters explorer: HTTP 401, check the Lichess API token in the settings"},
        {{Kind::Unreadable, 200, {}, ""}, "", "Masters explorer: the answer could not be read"},
        {{Kind::NotThisPosition, 200, {}, ""}, "", "Masters explorer: the answer does not fit the position"},
        {{Kind::CutOff, 200, {}, ""}, "", "Masters explorer: the answer broke off"},
        {{Kind::NoAnswer, 0, {}, ""}, "", "Masters explorer: no answer from the server"},
        {{Kind::Cancelled, 0, {}, ""}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(explorer_failure_line(c.error, c.again), c.line);
    }
}

// The page falls back to the loaded games and tells what failed; the cache and its file keep what
// they held.
TEST_F(Explorer, EveryFailureFallsBackToTheLoadedGamesAndIsTold) {
    // The cache file holds an answer for another position before each case, so each case can check
    // that a failure neither clears nor rewrites it.
    const std::string file_text = *write_book_cache({{fen_after({"c4"}), kStartAnswer}});
    write_file(cache_file(), file_text);
    struct Case {
        Json step;
        std::string line;
    };
    // Each step makes the start's request fail in its own way: a 401, 404 or 500 status, a body
    // that is not JSON, the 20,000-move answer, a cut-off body, or a dropped connection.
    const Case cases[] = {
        {{{"status", 401}}, "Masters explorer: HTTP 401, check the Lichess API token in the settings"},
        {{{"status", 404}}, "Masters explorer: HTTP 404"},
        {{{"status", 500}}, "Masters explorer: HTTP 500"},
        {{{"body", "garbage"}}, "Masters explorer: the answer could not be read"},
        {{{"body", many_moves_json(20000, false)}}, "Masters explorer: the answer does not fit the position"},
        {{{"body", R"({"moves":[)"}, {"truncate", true}}, "Masters explorer: the answer broke off"},
        {{{"drop", true}}, "Masters explorer: no answer from the server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        script({{kStartFen, c.step}});
        App app = analysis_app();
        // The two loaded games give the fallback rows: e4 in one game won by White gives "W:100%
        // D:0% L:0%", and d4 in one game won by Black gives "W:0% D:0% L:100%".
        app.pgn_db_games = std::vector<PgnGame>{local_game("1. e4 e5", "1-0"), local_game("1. d4", "0-1")};
        app.game.status_text = "before";
        // The refresh's jobs run here, on the test's thread; the one message they deliver is the
        // failed answer.
        const auto messages = test::run_jobs(refresh_explorer(app, hosts));
        ASSERT_EQ(messages.size(), 1u);
        // Handling the failure returns no task: no second request for the same position and no
        // crawl.
        EXPECT_TRUE(update_fn()(app, messages[0]).is_none()) << "no request follows";
        EXPECT_EQ(app.explorer_rows,
                  (std::vector<ExplorerRow>{{"e4", 1, "W:100% D:0% L:0%"}, {"d4", 1, "W:0% D:0% L:100%"}}));
        EXPECT_EQ(app.explorer_arrows, (std::vector<SquarePair>{arrow("e2e4"), arrow("d2d4")}));
        EXPECT_EQ(app.explorer_best_move, "e4");
        // The board's status text is left alone; the failure is shown on the explorer page
        // instead.
        EXPECT_EQ(app.game.status_text, "before");
        const std::string page = ui::text_of(reference_db_panel(app));
        EXPECT_NE(page.find(c.line), std::string::npos) << page;
        EXPECT_EQ(page.find("Asking the masters explorer"), std::string::npos) << page;
        // The App's cache stays empty: the file was never read into it, and a failure adds
        // nothing.
        EXPECT_TRUE(app.explorer_cache.empty());
        EXPECT_EQ(read_file(cache_file()), file_text);
        // Empties the log so that this request is not counted with the next case's.
        seen();

        // The line belongs to that position: another one does not show it.
        update(app, msg::PlayMoveText{"e4"});
        // After the move the page belongs to the position after e4, which has no failure line of
        // its own.
        EXPECT_EQ(ui::text_of(reference_db_panel(app)).find(c.line), std::string::npos);
    }
}

// While the board's position is asked, the page says so; the answer takes the sign's place.
TEST_F(Explorer, APendingRequestShowsASignUntilItsAnswer) {
    // The start FEN is answered after one second, long enough to see the pending state; other
    // positions get an empty answer at once.
    script({{kStartFen, {{"delay", 1.0}, {"body", answer_json(kStartAnswer).dump()}}},
            {"default", ok_step({})}});
    Runner runner(analysis_app(), {update_fn(), {}});
    runner.loop().post(msg::RefreshExplorer{});
    // asked holds the position whose request is out; once it is set, the sign can be seen.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return a.explorer_requests.asked.has_value(); }));
    std::string page = ui::text_of(reference_db_panel(runner.state()));
    EXPECT_NE(page.find("⏳ Asking the masters explorer..."), std::string::npos) << page;
    // The rest of the page is still drawn while the request is out.
    EXPECT_NE(page.find("No evaluations loaded in active context."), std::string::npos);
    // Rows mean the answer has been handled; the sign must be gone by then.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return !a.explorer_rows.empty(); }));
    page = ui::text_of(reference_db_panel(runner.state()));
    EXPECT_EQ(page.find("Asking the masters explorer"), std::string::npos) << page;
    EXPECT_NE(page.find("e4"), std::string::npos);
}

// The lists of an answer.

TEST(ExplorerLists, AnswerForTheCurrentPositionFillsListsLabelAndBestMove) {
    test::Sandbox sandbox;
    App app = analysis_app();
    // The old rows, arrows and game list must be replaced, not added to.
    app.explorer_rows = {{"old", 1, ""}};
    app.explorer_arrows = {arrow("a2a3")};
    app.explorer_game_list = {{"old", 3, false}};
    LichessBookResponse answer = kStartAnswer;
    // The added games test missing data: no White player shows as "Unknown", no year as "[0]", and
    // no winner, like "draw", as "1/2-1/2".
    answer.top_games.push_back(
        {"def456", std::nullopt, LichessPlayer{"Kasparov", 2800}, std::nullopt, std::nullopt});
    answer.top_games.push_back({"ghi789", LichessPlayer{"A", 1}, LichessPlayer{"B", 2}, "draw", 2001});
    answer.top_games.push_back({"jkl012", LichessPlayer{"C", 1}, LichessPlayer{"D", 2}, "black", 2002});

    const Task task = on_explorer_loaded(app, {kStartFen, answer});

    // Rows give the move, its games and its percentages, for moves with games only. e4 has 40 + 20
    // + 30 = 90 games, so 40/90 gives 44%, 20/90 22% and 30/90 33%. d4 has 70, giving 43%, 29% and
    // 29% after rounding. g1f3 has none and gets no row.
    EXPECT_EQ(app.explorer_rows,
              (std::vector<ExplorerRow>{{"e4", 90, "W:44% D:22% L:33%"}, {"d4", 70, "W:43% D:29% L:29%"}}))
        << "no row for a move without games";
    // Arrows, unlike rows, cover every move of the answer, g1f3 included.
    EXPECT_EQ(app.explorer_arrows, (std::vector<SquarePair>{arrow("e2e4"), arrow("d2d4"), arrow("g1f3")}));
    // Each top game gives an entry with its index into top_games and the flag open_game is later
    // called with, as in {0, true}; a "white" winner shows as 1-0 and a "black" one as 0-1.
    EXPECT_EQ(app.explorer_game_list,
              (std::vector<ExplorerGameEntry>{{"🌍 MASTER: Carlsen vs So (1-0) [2019]", 0, true},
                                              {"🌍 MASTER: Unknown vs Kasparov (1/2-1/2) [0]", 1, true},
                                              {"🌍 MASTER: A vs B (1/2-1/2) [2001]", 2, true},
                                              {"🌍 MASTER: C vs D (0-1) [2002]", 3, true}}));
    EXPECT_EQ(app.explorer_best_move, "e4");
    EXPECT_EQ(app.opening_label, "Start");
    EXPECT_EQ(app.explorer_cache.get(), (ExplorerCache{{kStartFen, answer}}));
    EXPECT_FALSE(task.is_none());
    // The file is not written now: unsaved_since marks the first unsaved answer, and the returned
    // task is the timer that later decides whether the write is due.
    EXPECT_TRUE(app.explorer_writes.unsaved_since) << "the file is written a few seconds later";
    // The crawl queue gets the three positions at depth 1 in the answer's move order, g1f3
    // included although it has no games.
    EXPECT_EQ(
        app.explorer_requests.crawl,
        (std::deque<CrawlNode>{{fen_after({"e4"}), 1}, {fen_after({"d4"}), 1}, {fen_after({"Nf3"}), 1}}))
        << "the crawl from the position, after its pause";
    // No request is out once the answer has arrived.
    EXPECT_FALSE(app.explorer_requests.asked);
}

TEST(ExplorerLists, EmptyAnswerGivesEmptyListsAndKeepsTheLabel) {
    test::Sandbox sandbox;
    App app = analysis_app();
    app.opening_label = "Starting Position";
    app.explorer_rows = {{"old", 1, ""}};
    app.explorer_game_list = {{"old", 3, false}};
    // An empty answer has no opening, so the label already shown stays, while every list is
    // cleared.
    on_explorer_loaded(app, {kStartFen, LichessBookResponse{}});
    EXPECT_TRUE(app.explorer_rows.empty());
    EXPECT_TRUE(app.explorer_arrows.empty());
    EXPECT_TRUE(app.explorer_game_list.empty());
    EXPECT_TRUE(app.explorer_best_move.empty());
    EXPECT_EQ(app.opening_label, "Starting Position");
}

TEST(ExplorerLists, ArrowsTurnTheKingOntoItsRookIntoCastling) {
    test::Sandbox sandbox;
    struct Case {
        const char* fen;
        const char* uci;
        SquarePair arrow;
    };
    // The king onto its own rook, with the right, is drawn as the king's two-square move, for
    // either color and either side. e1g1 stays as it is. A rook going from e1 to h1 stays as
    // written. A fifth letter does not change the arrow.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", arrow("e1g1")},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", arrow("e1c1")},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", arrow("e8g8")},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", arrow("e8c8")},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", arrow("e1g1")},
        {"k7/8/8/8/8/8/8/4R2K w - - 0 1", "e1h1", arrow("e1h1")},  // a rook, not a king
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1q", arrow("e1d1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uci);
        App app = analysis_app();
        app.game.board = test::position(c.fen);
        // Keyed by the board's own FEN, so the answer counts as the current position's; "zz" and
        // "e1" name no move, so exactly one arrow must result.
        on_explorer_loaded(app, {explorer_fen(app.game.board), answer_with({c.uci, "zz", "e1"})});
        EXPECT_EQ(app.explorer_arrows, std::vector<SquarePair>{c.arrow}) << "unreadable texts draw nothing";
    }
}

TEST(ExplorerLists, LateAnswerOnlyJoinsTheCache) {
    App app = analysis_app();
    // The board is after e4 while the answers below are for the start, so they arrive late for the
    // board.
    app.game.board = test::after_san({"e4"});
    app.explorer_rows = {{"Nf3", 3, "W:0% D:0% L:0%"}};
    app.explorer_arrows = {arrow("g1f3")};
    const App before = app;

    const ExplorerError failed{ExplorerError::Kind::Status, 500, std::nullopt, "Lichess API error: 500"};
    // A late failure changes nothing at all and returns no task.
    EXPECT_TRUE(on_explorer_loaded(app, {kStartFen, failed}).is_none());
    EXPECT_EQ(app, before) << "a late error is dropped";

    const Task task = on_explorer_loaded(app, {kStartFen, kStartAnswer});
    // A late success still joins the cache, so its only task is the timer for writing the file.
    EXPECT_TRUE(std::holds_alternative<Task::Job>(task.kind())) << "the timer of the file's write";
    EXPECT_EQ(app.explorer_cache.get(), (ExplorerCache{{kStartFen, kStartAnswer}}));
    // Putting the cache and the write state back lets App's equality show that nothing else
    // changed.
    app.explorer_cache = before.explorer_cache;
    app.explorer_writes = before.explorer_writes;
    EXPECT_EQ(app, before) << "nothing but the cache changes";
}

// The answer for the board's position, arriving after the player left the modes that ask for it:
// cached, and nothing of it drawn.
TEST(ExplorerLists, AnAnswerForAModeLeftOnlyJoinsTheCache) {
    // Each mode is entered through update from the ReferenceDb page. The answer is for the start,
    // which is also the board's position, yet it only joins the cache: the rest of the App stays
    // as it was, and no top game's player appears in either panel.
    for (BoardMode mode : {BoardMode::Puzzle, BoardMode::VsEngine, BoardMode::OpeningTrainer}) {
        SCOPED_TRACE(static_cast<int>(mode));
        App app = analysis_app();
        app.page = Page::ReferenceDb;
        update(app, msg::SetMode{mode});
        app.opening_label = "Opening: Puzzle line";
        const App before = app;
        on_explorer_loaded(app, {kStartFen, kStartAnswer});
        EXPECT_EQ(app.explorer_cache.get(), (ExplorerCache{{kStartFen, kStartAnswer}}));
        app.explorer_cache = before.explorer_cache;
        app.explorer_writes = before.explorer_writes;
        EXPECT_EQ(app, before);
        const std::string drawn = ui::text_of(game_browser(app)) + ui::text_of(reference_db_panel(app));
        EXPECT_EQ(drawn.find("Carlsen"), std::string::npos) << drawn;
    }
}

// Refresh and toggle.

TEST(ExplorerRefresh, OnlyInAnalysisAndStoredGameModesAndCacheFirst) {
    // Puzzle, VsEngine and OpeningTrainer get no task. Analysis and PlayAlongPgn get a job on its
    // own thread while the position is not cached, and once it is, a job that delivers the cached
    // answer.
    for (BoardMode mode : {BoardMode::Puzzle, BoardMode::VsEngine, BoardMode::OpeningTrainer}) {
        App app;
        app.mode = mode;
        EXPECT_TRUE(refresh_explorer(app).is_none());
    }
    for (BoardMode mode : {BoardMode::Analysis, BoardMode::PlayAlongPgn}) {
        App app;
        app.mode = mode;
        app.game.board = test::after_san({"e4"});
        const Task fetch = refresh_explorer(app);
        const auto* job = std::get_if<Task::Job>(&fetch.kind());
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->runs, Task::Runs::OwnThread);

        app.explorer_cache = ExplorerCache{{fen_after({"e4"}), kStartAnswer}};
        const Message cached = msg::ExplorerLoaded{fen_after({"e4"}), kStartAnswer};
        // Running the job gives exactly the cached answer as ExplorerLoaded, without a request.
        EXPECT_EQ(test::run_jobs(refresh_explorer(app)), std::vector<Message>{cached});
    }
}

// Turning the explorer off refills the rows from the loaded games and delivers only PgnAutoMove;
// turning it on clears the rows and the best move and delivers only RefreshExplorer.
TEST(ExplorerToggle, OffRefillsFromTheLoadedGamesOnAsksTheExplorer) {
    App app = analysis_app();
    app.pgn_db_games = std::vector<PgnGame>{local_game("1. e4 e5", "1-0")};
    app.explorer_rows = {{"d4", 1, "W:0% D:0% L:0%"}};

    EXPECT_TRUE(test::delivers_only<msg::PgnAutoMove>(toggle_explorer(app)));
    EXPECT_FALSE(app.explorer_on);
    // e4 from the one loaded game, won by White, replaces the old d4 row.
    EXPECT_EQ(app.explorer_rows, (std::vector<ExplorerRow>{{"e4", 1, "W:100% D:0% L:0%"}}));

    EXPECT_TRUE(test::delivers_only<msg::RefreshExplorer>(toggle_explorer(app)));
    EXPECT_TRUE(app.explorer_on);
    EXPECT_TRUE(app.explorer_rows.empty());
    EXPECT_TRUE(app.explorer_best_move.empty());
}

// Opening a game.

TEST_F(Explorer, OpeningAMasterGameDownloadsItsPgn) {
    const std::string pgn = "[Event \"Casual\"]\n[White \"Carlsen\"]\n\n1. e4 e5 2. Nf3 1-0\n";
    // A game download's script key is "game:" plus the game's id.
    script({{"game:abc123", {{"body", pgn}}}});
    App app = analysis_app();
    app.explorer_cache = ExplorerCache{{kStartFen, kStartAnswer}};

    // {0, true} opens top game 0 of the cached answer for the board's position; the status text
    // changes at once, while the player labels wait for the download.
    const Task task = open_game(app, {0, true}, hosts);
    EXPECT_EQ(app.game.status_text, "Downloading Master Game...");
    EXPECT_EQ(app.game.white_player, "White Player");  // the names come with the game
    // The message carries the PGN, the game's generation, the mode and FEN it was asked from, and
    // the labels: a White player with a rating shows it in parentheses, and a Black player without
    // one shows the name alone.
    const msg::MasterGameFetched fetched{pgn,       app.game.generation, BoardMode::Analysis,
                                         kStartFen, "Carlsen (2850)",    "So"};
    EXPECT_EQ(test::run_jobs(task), std::vector<Message>{fetched});
    // Handling the download loads the game; its moves wait on the redo stack, whose back holds the
    // first move.
    test::run_jobs(update(app, fetched));
    EXPECT_EQ(app.game.white_player, "Carlsen (2850)");
    EXPECT_EQ(app.game.black_player, "So");
    EXPECT_EQ(app.game.english_redo.back(), "e4");

    const auto requests = seen();
    ASSERT_EQ(requests.size(), 1u);
    // Clocks and evaluations are turned off in the export request.
    EXPECT_EQ(requests[0].line, "GET /game/export/abc123?clocks=false&evals=false HTTP/1.1");
    const auto agent = requests[0].values("User-Agent");
    ASSERT_EQ(agent.size(), 1u);
    // This User-Agent has a parenthesized part after the version, unlike the explorer's plain one,
    // and no Accept header is sent.
    EXPECT_TRUE(agent[0].starts_with("Velmora/1.0 (") && agent[0].ends_with(")")) << agent[0];
    EXPECT_TRUE(requests[0].values("Accept").empty());

    // No White player: the board's label.
    app.explorer_cache = ExplorerCache{
        {kStartFen,
         LichessBookResponse{0, 0, 0, {}, std::nullopt, {{"abc123", std::nullopt, std::nullopt, {}, {}}}}}};
    // Top game 0 now has no players, so the default labels stay after the download.
    for (auto& m : test::run_jobs(open_game(app, {0, true}, hosts)))
        test::run_jobs(update(app, std::move(m)));
    EXPECT_EQ(app.game.white_player, "White Player");
    EXPECT_EQ(app.game.black_player, "Black Player");
}

TEST_F(Explorer, AFailedMasterGameDownloadGivesNone) {
    const std::string pgn = "1. e4 e5 1-0\n";
    // "default" answers any other game id with a valid PGN, so an id that is refused shows up as
    // no request rather than as a failed one.
    script({{"game:missing", {{"status", 404}, {"body", pgn}}},
            {"game:empty", {{"body", "not a game at all"}}},
            {"game:dropped", {{"drop", true}}},
            {"default", {{"body", pgn}}}});
    struct Case {
        const char* id;
        std::size_t requests;
    };
    // The first three ids are requested once and fail on the server's side; ids with "..", a query
    // character or a space, and the empty id, are refused before any request.
    const Case cases[] = {{"missing", 1}, {"empty", 1}, {"dropped", 1}, {"../../etc", 0},
                          {"ab?c=d", 0},  {"ab cd", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        App app = analysis_app();
        app.explorer_cache = ExplorerCache{
            {kStartFen,
             LichessBookResponse{0, 0, 0, {}, std::nullopt, {{c.id, std::nullopt, std::nullopt, {}, {}}}}}};
        // Every failure gives the same message: no PGN and the default player labels.
        const msg::MasterGameFetched none{std::nullopt, app.game.generation, BoardMode::Analysis,
                                          kStartFen,    "White Player",      "Black Player"};
        EXPECT_EQ(test::run_jobs(open_game(app, {0, true}, hosts)), std::vector<Message>{none});
        EXPECT_EQ(seen().size(), c.requests);
    }
}

TEST(ExplorerOpenGame, NothingForAGameTheCacheDoesNotHold) {
    App app = analysis_app();
    const App before = app;
    // There is no cached answer for the board's position, so there is nothing to open.
    EXPECT_TRUE(open_game(app, {0, true}).is_none()) << "position not cached";
    app.explorer_cache = ExplorerCache{{kStartFen, kStartAnswer}};
    // kStartAnswer has one top game, so index 1 is past the end.
    EXPECT_TRUE(open_game(app, {1, true}).is_none()) << "past the top games";
    EXPECT_EQ(app.game.status_text, before.game.status_text);
    EXPECT_EQ(app.game.white_player, before.game.white_player);
}

TEST(ExplorerOpenGame, ALoadedGameSetsItsLabelsModeAndPage) {
    App app;
    app.mode = BoardMode::PlayAlongPgn;
    app.page = Page::Explorer;
    // With false, index 0 or 1 is taken from loaded_games, and index 2, past its end, from
    // pgn_db_games at the same index; the game opens in Analysis mode on the Notation page.
    PgnGame a = local_game("1. e4", "1-0"), b = local_game("1. d4", "0-1"), c = local_game("1. c4", "*");
    a.white = "Ann", b.white = "Bob", c.white = "Cid";
    app.loaded_games = std::vector<PgnGame>{a, b};
    app.pgn_db_games = std::vector<PgnGame>{a, b, c};

    open_game(app, {1, false});
    EXPECT_EQ(app.game.white_player, "Bob");
    EXPECT_EQ(app.game.game_result, "0-1");
    EXPECT_EQ(app.mode, BoardMode::Analysis);
    EXPECT_EQ(app.page, Page::Notation);
    EXPECT_EQ(app.game.english_redo, std::vector<std::string>{"d4"}) << "the game waits on the redo stacks";
    // A freshly opened game labels ply 0 as a book position.
    EXPECT_EQ(app.game.review_labels, (PlyTexts{{0, "📖 Book"}}));

    open_game(app, {2, false});
    EXPECT_EQ(app.game.white_player, "Cid") << "past the loaded list: the reference copy";
    EXPECT_EQ(app.game.english_redo, std::vector<std::string>{"c4"});

    app.page = Page::Explorer;
    const App before = app;
    // Index 3 is past both lists, so nothing changes, not even the page.
    open_game(app, {3, false});
    EXPECT_EQ(app, before);
}

// Moves of crawled positions.

TEST(ExplorerUciToMove, LegalMovesAsWrittenOnly) {
    // explorer_uci_to_move plays one move given in the explorer's text and returns the FEN after
    // it, or nothing when the FEN does not read or the move is not legal as written. Unlike
    // answer_fits_position, it takes castling only as the king's two-square move and ignores a
    // fifth letter that names no piece, so e2e4x is played as e2e4. A promotion still needs its
    // piece.
    const std::string castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const std::string promotion = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
    struct Case {
        std::string fen;
        const char* uci;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {kStartFen, "e2e4", fen_after({"e4"})},
        {kStartFen, "g1f3", fen_after({"Nf3"})},
        {kStartFen, "e2e4x", fen_after({"e4"})},  // a fifth letter that is no piece: no promotion
        {kStartFen, "e2e5", std::nullopt},
        {kStartFen, "e2e", std::nullopt},
        {kStartFen, "z9e4", std::nullopt},
        {"not a fen", "e2e4", std::nullopt},
        {castling, "e1g1", explorer_fen(test::after_uci({"e1g1"}, castling))},
        {castling, "e1h1", std::nullopt},
        {castling, "e1a1", std::nullopt},
        {promotion, "a7a8n", explorer_fen(test::after_uci({"a7a8n"}, promotion))},
        {promotion, "a7a8", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.uci);
        EXPECT_EQ(explorer_uci_to_move(c.fen, c.uci), c.expected);
    }
    // The explorer's FEN keeps the en-passant square e3 after the double step, and the move number
    // stays 1 because it advances only after Black's move.
    EXPECT_EQ(fen_after({"e4"}), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// The cache file.

TEST(ExplorerCacheFile, CachesCompareByContentAndCopiesChangeApart) {
    // ExplorerCache has value semantics: equal contents compare equal, and changing a copy leaves
    // the original's answer as it was.
    const ExplorerCache one{{kStartFen, kStartAnswer}};
    const ExplorerCache same{{kStartFen, kStartAnswer}};  // its own copy of the answer
    ExplorerCache changed = one;
    changed[kStartFen] = answer_with({"d2d4"});
    EXPECT_EQ(one, same);
    EXPECT_NE(one, changed);
    EXPECT_EQ(one.at(kStartFen), kStartAnswer) << "a copy's change leaves the original's answer";
    EXPECT_NE(changed.at(kStartFen), kStartAnswer);
}

// store_book_cache merges the given answers into what the file holds. The given answer wins for a
// position both have. Positions only the file has are kept and returned in extra. A store that
// would change nothing leaves the file and its stamp as they were.
TEST(ExplorerCacheFile, WritesKeepWhatTheFileHolds) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "megadatabase.json";
    const ExplorerCache first{{kStartFen, kStartAnswer}};
    const ExplorerCache second{{fen_after({"e4"}), answer_with({"e7e5"})},
                               {kStartFen, answer_with({"d2d4"})}};

    const auto one = store_book_cache(file, first);
    EXPECT_TRUE(one.written);
    EXPECT_TRUE(one.extra.empty());
    const auto two = store_book_cache(file, second);
    EXPECT_TRUE(two.written);
    // The second store replaces the start's answer and adds e4; the file held nothing that the
    // writer lacked.
    EXPECT_TRUE(two.extra.empty()) << "the given answers replace the file's for the same position";
    EXPECT_EQ(read_book_cache(read_file(file)), second);

    // Storing the first cache again puts kStartAnswer back for the start, keeps the file's e4, and
    // reports e4 as extra.
    const auto three = store_book_cache(file, first);
    ExplorerCache all = second;
    all[kStartFen] = kStartAnswer;
    EXPECT_EQ(read_book_cache(read_file(file)), all);
    EXPECT_EQ(three.extra, (ExplorerCache{{fen_after({"e4"}), answer_with({"e7e5"})}}))
        << "what the writer lacked";

    const auto again = store_book_cache(file, first);
    EXPECT_TRUE(again.written);
    // An unchanged stamp shows that the file was not rewritten.
    EXPECT_EQ(again.stamp, three.stamp) << "nothing new: the file is left as it is";

    // A writer whose file is still its own writes without reading: what it lacks is not the file's.
    const auto own = store_book_cache(file, all, again.stamp);
    EXPECT_TRUE(own.written);
    EXPECT_NE(own.stamp, again.stamp);
    EXPECT_EQ(read_book_cache(read_file(file)), all);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename());
    // Only the file and its lock file remain in the folder.
    EXPECT_EQ(names, (std::set<std::string>{"megadatabase.json", "megadatabase.json.lock"}))
        << "no temporary file left";
}

TEST(ExplorerCacheFile, AnUnreadableFileIsKeptAsBadBeforeItIsReplaced) {
    // An empty file, a move without its san, cut-off JSON, an array, and text after a NUL all
    // count as unreadable: each is copied byte for byte to ".bad", and the file is then replaced
    // by the given answers alone.
    const std::string cases[] = {"", "{\"x\":{\"moves\":[{\"uci\":\"e2e4\"}]}}", "{\"a\":1,", "[]",
                                 std::string("{}\0x", 4)};
    for (const std::string& broken : cases) {
        SCOPED_TRACE(broken);
        test::TempFolder folder;
        const fs::path file = folder.path() / "megadatabase.json";
        write_file(file, broken);
        const auto stored = store_book_cache(file, {{kStartFen, kStartAnswer}});
        EXPECT_TRUE(stored.written);
        EXPECT_EQ(read_file(folder.path() / "megadatabase.json.bad"), broken);
        EXPECT_EQ(read_book_cache(read_file(file)), (ExplorerCache{{kStartFen, kStartAnswer}}));
    }
}

// Each damaged file keeps its own copy; the same damage seen again is not copied twice.
TEST(ExplorerCacheFile, ASecondDamagedFileKeepsTheFirstCopy) {
    // Copies go to ".bad", then to ".bad.2" and on up to ".bad.9". Damage equal to an existing
    // copy is not copied again. Traced: "first" goes to .bad and "second" to .bad.2; "second"
    // again is not copied; damage 3 to 9 fill .bad.3 to .bad.9; and the tenth finds no free name.
    test::TempFolder folder;
    const fs::path file = folder.path() / "megadatabase.json";
    const fs::path bad = folder.path() / "megadatabase.json.bad",
                   bad2 = folder.path() / "megadatabase.json.bad.2";
    write_file(file, "{\"first\":");
    ASSERT_TRUE(store_book_cache(file, {{kStartFen, kStartAnswer}}).written);
    write_file(file, "{\"second\":");
    ASSERT_TRUE(store_book_cache(file, {{kStartFen, kStartAnswer}}).written);
    EXPECT_EQ(read_file(bad), "{\"first\":");
    EXPECT_EQ(read_file(bad2), "{\"second\":");
    write_file(file, "{\"second\":");
    ASSERT_TRUE(store_book_cache(file, {{kStartFen, kStartAnswer}}).written);
    EXPECT_FALSE(fs::exists(folder.path() / "megadatabase.json.bad.3"));
    for (int n = 3; n <= 9; ++n) {
        // The doubled braces are fmt's escape for a literal brace, giving texts such as {"damage
        // 3": that differ from every earlier copy.
        write_file(file, fmt::format("{{\"damage {}\":", n));
        ASSERT_TRUE(store_book_cache(file, {{kStartFen, kStartAnswer}}).written) << n;
    }
    write_file(file, "{\"tenth\":");
    EXPECT_FALSE(store_book_cache(file, {{kStartFen, kStartAnswer}}).written)
        << "with no room for its copy, the damaged file is left as it is";
    EXPECT_EQ(read_file(file), "{\"tenth\":");
    EXPECT_EQ(read_file(bad), "{\"first\":");
}

// What a crash can leave after the text: the answers are kept and nothing goes to .bad.
TEST(ExplorerCacheFile, NulBytesAfterTheTextKeepItsAnswers) {
    // 8 KiB of NUL bytes after valid JSON must neither hide the answers nor send the file to .bad.
    test::TempFolder folder;
    const fs::path file = folder.path() / "megadatabase.json";
    const ExplorerCache held{{kStartFen, kStartAnswer}, {fen_after({"e4"}), answer_with({"e7e5"})}};
    write_file(file, *write_book_cache(held) + std::string(8192, '\0'));
    EXPECT_EQ(load_book_cache(file).cache, held);
    const auto stored = store_book_cache(file, {{fen_after({"d4"}), answer_with({"d7d5"})}});
    EXPECT_TRUE(stored.written);
    EXPECT_FALSE(fs::exists(folder.path() / "megadatabase.json.bad"));
    ExplorerCache all = held;
    all[fen_after({"d4"})] = answer_with({"d7d5"});
    EXPECT_EQ(read_book_cache(read_file(file)), all);
    // The rewrite keeps none of the NULs.
    EXPECT_EQ(read_file(file).find('\0'), std::string::npos) << "written anew without them";
}

// An answer that cannot be the explorer's (the 20,000-move one of a broken server, or moves of
// another position) is dropped when the file is read; the others stay.
TEST(ExplorerCacheFile, AnswersThatDoNotFitAreDroppedWhenRead) {
    // On read, the 20,000-move answer, a White move given for a position where Black moves, and a
    // key that is no FEN are dropped; only the e4 entry stays.
    test::TempFolder folder;
    const fs::path file = folder.path() / "megadatabase.json";
    const auto huge = std::get<LichessBookResponse>(read_book_response(many_moves_json(20000, false)));
    const ExplorerCache held{{kStartFen, huge},
                             {fen_after({"e4"}), answer_with({"e7e5"})},
                             {fen_after({"d4"}), answer_with({"e2e4"})},
                             {"not a position", LichessBookResponse{}}};
    write_file(file, *write_book_cache(held));
    const BookCacheRead read = load_book_cache(file);
    EXPECT_EQ(read.cache, (ExplorerCache{{fen_after({"e4"}), answer_with({"e7e5"})}}));
    // An empty stamp means the file holds more than the cache read from it, so the next write must
    // read the file again rather than write without reading.
    EXPECT_FALSE(read.stamp) << "the file holds more than the cache: read again before a write";

    // The store after that read drops the unfitting entries from the file too: it ends with e4's
    // and c4's answers only.
    ASSERT_TRUE(store_book_cache(file, {{fen_after({"c4"}), answer_with({"e7e5"})}}).written);
    EXPECT_EQ(read_book_cache(read_file(file)), (ExplorerCache{{fen_after({"e4"}), answer_with({"e7e5"})},
                                                               {fen_after({"c4"}), answer_with({"e7e5"})}}));
}

// The crawler.

// Answers for a tree of positions from `start`: each position has `breadth` moves leading to
// positions seen nowhere else in the tree, down to `depth` plies.
std::map<std::string, LichessBookResponse> tree(const std::string& start, std::size_t breadth,
                                                unsigned depth) {
    // Walks breadth first, level by level. Every position at levels 0 to depth gets an answer of
    // up to breadth moves, each leading to a position not seen earlier in the walk. With breadth 3
    // and depth 3 that gives 1 + 3 + 9 + 27 = 40 answers when every level is full; the last
    // level's moves lead to positions that have no answer.
    std::map<std::string, LichessBookResponse> answers;
    std::set<std::string> seen{start};
    std::vector<std::string> level{start};
    for (unsigned d = 0; d <= depth; ++d) {
        std::vector<std::string> next;
        for (const auto& fen : level) {
            const chess::Position pos = test::position(fen);
            LichessBookResponse& answer = answers[fen];
            for (chess::Move m : pos.legal_moves()) {
                if (answer.moves.size() == breadth) break;
                const std::string child = explorer_fen(pos.play(m));
                // A position already reached is skipped, so no two moves in the tree lead to one
                // position.
                if (!seen.insert(child).second) continue;
                answer.moves.push_back({chess::to_uci(m), chess::to_uci(m), 1, 0, 0, std::nullopt});
                next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return answers;
}

Json script_of(const std::map<std::string, LichessBookResponse>& answers) {
    Json steps = Json::object();
    for (const auto& [fen, answer] : answers) steps[fen] = ok_step(answer);
    return steps;
}

// The positions a breadth-first walk along the first three moves reaches at depths 1 to 3.
std::vector<std::string> walk_order(const std::map<std::string, LichessBookResponse>& answers,
                                    const std::string& start) {
    // Follows the first three moves of each answer for three levels, as the crawler is expected
    // to, giving 3 + 9 + 27 = 39 positions in breadth-first order. Every move must be legal, since
    // explorer_uci_to_move's result is dereferenced.
    std::vector<std::string> order;
    std::vector<std::string> level{start};
    for (unsigned d = 1; d <= 3; ++d) {
        std::vector<std::string> next;
        for (const auto& fen : level) {
            const auto& moves = answers.at(fen).moves;
            for (std::size_t i = 0; i < 3 && i < moves.size(); ++i)
                next.push_back(*explorer_uci_to_move(fen, moves[i].uci));
        }
        order.insert(order.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return order;
}

// Answers that depend on the position alone (its first three legal moves), for every position a
// crawl from any of `roots` reaches: crawls from several positions then agree where they meet.
std::map<std::string, LichessBookResponse> crawl_answers(const std::vector<std::string>& roots) {
    // Every position within three plies of each root gets an answer of its first three legal
    // moves. Because the answer depends on the position alone, roots whose crawls meet give the
    // same answer for a shared position.
    std::map<std::string, LichessBookResponse> answers;
    for (const auto& root : roots) {
        std::vector<std::string> level{root};
        for (unsigned d = 0; d <= 3; ++d) {
            std::vector<std::string> next;
            for (const auto& fen : level) {
                const chess::Position pos = test::position(fen);
                std::vector<std::string> ucis;
                for (chess::Move m : pos.legal_moves()) {
                    if (ucis.size() == 3) break;
                    ucis.push_back(chess::to_uci(m));
                    next.push_back(explorer_fen(pos.play(m)));
                }
                answers[fen] = answer_with(ucis);
            }
            level = std::move(next);
        }
    }
    return answers;
}

// The times the server saw each request come, and whether each came after the answer before it
// had gone out (`delay` after its own request) and the pause after it.
bool one_at_a_time(const std::vector<Seen>& requests, double delay, double pause) {
    // Each gap must be at least the delay plus the pause, less 5 ms for timer jitter: with a 0.05
    // s delay and a 0.150 s pause, requests closer than 0.195 s fail.
    for (std::size_t i = 1; i < requests.size(); ++i) {
        if (requests[i].time - requests[i - 1].time < delay + pause - 0.005) {
            ADD_FAILURE() << "request " << i << " came " << requests[i].time - requests[i - 1].time
                          << " s after the one before";
            return false;
        }
    }
    return true;
}

TEST_F(Explorer, TheCrawlWalksBreadthFirstThreeMovesThreePliesOneRequestAtATime) {
    // Four moves per position, although the crawler follows three, and four levels, although it
    // stops at three, so both limits are tested.
    const auto answers = tree(kStartFen, 4, 4);
    Json steps = Json::object();
    for (const auto& [fen, answer] : answers)
        steps[fen] = {{"delay", 0.05}, {"body", answer_json(answer).dump()}};
    script(steps);
    const auto expected = walk_order(answers, kStartFen);
    ASSERT_EQ(expected.size(), 39u);

    Runner runner(analysis_app(), {update_fn(), {}});
    // The start's answer is posted as if fetched, so the start itself is never requested and the
    // crawl begins from it.
    runner.loop().post(msg::ExplorerLoaded{kStartFen, answers.at(kStartFen)});  // the start's answer
    ASSERT_TRUE(runner.wait_until(
        [&](const App& a) {
            return std::all_of(expected.begin(), expected.end(),
                               [&](const auto& f) { return a.explorer_cache.contains(f); });
        },
        30s));
    // Waits until the loop has nothing left to do, including the delayed write, before the log and
    // the file are read.
    ASSERT_TRUE(runner.settle());
    const auto requests = seen();
    std::vector<std::string> fetched;
    for (const auto& r : requests) fetched.push_back(r.fen());
    EXPECT_EQ(fetched, expected) << "order, breadth and depth; the start was known";
    // Each request comes after the previous answer, delayed 0.05 s, plus a 0.150 s pause.
    EXPECT_TRUE(one_at_a_time(requests, 0.05, 0.150));
    for (const auto& fen : expected) EXPECT_EQ(runner.state().explorer_cache.at(fen), answers.at(fen));

    const auto file = read_book_cache(read_file(cache_file()));
    ASSERT_TRUE(file);
    // The 39 crawled answers plus the start's.
    EXPECT_EQ(file->size(), 40u) << "every answer, the start's included";
}

TEST_F(Explorer, TheCrawlAsksAPositionOnceAndSkipsFailures) {
    const std::string nf3 = fen_after({"Nf3"}), nc3 = fen_after({"Nc3"}), e4 = fen_after({"e4"});
    const std::string nf3_nf6 = fen_after({"Nf3", "Nf6"}), nc3_nf6 = fen_after({"Nc3", "Nf6"});
    const std::string both = fen_after({"Nf3", "Nf6", "Nc3"});
    // The two move orders must reach one FEN, which the transposition in this test depends on.
    ASSERT_EQ(both, fen_after({"Nc3", "Nf6", "Nf3"}));
    const std::string e4_e5 = fen_after({"e4", "e5"});
    // The start's answer lists Nf3, Nc3, e4 and d4, and the crawl takes the first three. e4 fails
    // with a 500. After 1. Nf3 Nf6 and 1. Nc3 Nf6, the other knight's move leads to one position,
    // which is answered with a 404.
    script({{nf3, ok_step(answer_with({"g8f6"}))},
            {nc3, ok_step(answer_with({"g8f6"}))},
            {e4, {{"status", 500}}},
            {nf3_nf6, ok_step(answer_with({"b1c3"}))},
            {nc3_nf6, ok_step(answer_with({"g1f3"}))},
            {both, {{"status", 404}}},
            {"default", ok_step(answer_with({"a7a6"}))}});
    // 1. e4 fails; 1. e4 e5 would be reached through it only.
    Runner runner(analysis_app(), {update_fn(), {}});
    runner.loop().post(msg::ExplorerLoaded{kStartFen, answer_with({"g1f3", "b1c3", "e2e4", "d2d4"})});
    ASSERT_TRUE(runner.settle(20s));
    EXPECT_EQ(seen_fens(), (std::vector<std::string>{nf3, nc3, e4, nf3_nf6, nc3_nf6, both}))
        << "the failed e4 is skipped with its children, d4 is the fourth move, the transposition that "
           "failed is not asked again, depth 4 is never asked";
    // A failed position is not cached, and neither is anything reached only through it.
    EXPECT_FALSE(runner.state().explorer_cache.contains(e4));
    EXPECT_FALSE(runner.state().explorer_cache.contains(e4_e5));
    // Crawl failures stay off the page, which shows the board's position's failures only.
    EXPECT_EQ(ui::text_of(reference_db_panel(runner.state())).find("Masters explorer:"), std::string::npos)
        << "the crawl's failures are not the board's";
}

// Five quick moves: the board's positions are asked one at a time (those left before their turn
// never), each once, and the crawl of a position the board left is dropped.
TEST_F(Explorer, QuickMovesAskEachPositionOnceOneAtATime) {
    // The six board positions of the line, start included; crawl_answers gives each of them, and
    // every position within three plies of them, a fixed answer.
    std::vector<std::string> line{kStartFen};
    chess::Position board = test::position(kStartFen);
    for (const char* san : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) {
        board.make_move(*chess::parse_san(board, san));
        line.push_back(explorer_fen(board));
    }
    const auto answers = crawl_answers(line);
    Json steps = Json::object();
    for (const auto& [fen, answer] : answers)
        steps[fen] = {{"delay", 0.1}, {"body", answer_json(answer).dump()}};
    steps["default"] = {{"delay", 0.1}, {"body", "{}"}};
    script(steps);

    Runner runner(analysis_app(), {update_fn(), {}});
    runner.loop().post(msg::RefreshExplorer{});
    for (const char* san : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) {
        runner.loop().post(msg::PlayMoveText{san});
        const auto until = std::chrono::steady_clock::now() + 60ms;
        // The predicate ignores the App and only waits for the time, making this a 60 ms pause.
        runner.wait_until([&] { return std::chrono::steady_clock::now() >= until; });
    }
    const std::string last = line.back();
    ASSERT_TRUE(runner.wait_until([&](const App& a) { return a.explorer_cache.contains(last); }, 10s));
    const auto crawl = walk_order(answers, last);
    ASSERT_TRUE(runner.wait_until(
        [&](const App& a) {
            return std::all_of(crawl.begin(), crawl.end(),
                               [&](const auto& f) { return a.explorer_cache.contains(f); });
        },
        30s));
    const auto requests = seen();
    // With no pause allowed for, this checks only that each request waits out the previous
    // answer's 0.1 s delay.
    EXPECT_TRUE(one_at_a_time(requests, 0.1, 0));
    std::set<std::string> asked;
    // No FEN may be requested twice over the whole run.
    for (const auto& r : requests) EXPECT_TRUE(asked.insert(r.fen()).second) << "asked twice: " << r.fen();
    // After the last position's answer only its crawl goes on.
    const auto at =
        std::find_if(requests.begin(), requests.end(), [&](const Seen& r) { return r.fen() == last; });
    ASSERT_NE(at, requests.end());
    const std::set<std::string> crawled(crawl.begin(), crawl.end());
    // Every request after the last position's own must belong to its crawl; crawls of positions
    // the board left must have stopped.
    for (auto r = std::next(at); r != requests.end(); ++r)
        EXPECT_TRUE(crawled.contains(r->fen())) << "the crawl of a position left: " << r->fen();
    // At most two requests per board position, plus the last position's crawl.
    EXPECT_LE(requests.size(), 2 * line.size() + crawl.size()) << "a position left stops its crawl";
}

// A 429: nothing more until its Retry-After has passed; the page says when the explorer is asked
// again, and the board's position is asked then.
TEST_F(Explorer, After429NothingIsAskedUntilItsWaitIsOver) {
    const auto answers = tree(kStartFen, 3, 3);
    const auto crawl = walk_order(answers, kStartFen);
    // Every request gets a 429 with a Retry-After of 2 seconds at first.
    const Json limited = {{"status", 429}, {"headers", {{"Retry-After", "2"}}}, {"body", "slow down"}};
    script({{"default", limited}});
    Runner runner(analysis_app(), {update_fn(), {}});
    runner.loop().post(msg::RefreshExplorer{});
    // quiet_until, set by the 429, holds when requests may start again.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return a.explorer_requests.quiet_until.has_value(); }));
    const std::string page = ui::text_of(reference_db_panel(runner.state()));
    EXPECT_NE(page.find("Masters explorer: HTTP 429, trying again at "), std::string::npos) << page;
    // The page shows when the explorer is asked again, but not the pending sign, since nothing is
    // out during the wait.
    EXPECT_EQ(page.find("Asking the masters explorer"), std::string::npos) << "nothing is out";
    const auto first = seen();
    ASSERT_EQ(first.size(), 1u);

    // Once the wait is over the board's position is asked again; the crawl that follows meets a
    // 429 of its own on its second position.
    script({{kStartFen, ok_step(answers.at(kStartFen))},
            {crawl[0], ok_step(answers.at(crawl[0]))},
            {"default", limited}});
    // Once the wait is over, the start is asked again and answered, which fills the rows and takes
    // away the 429 line; the crawl then asks crawl[0], which is answered, and crawl[1], which
    // meets a 429 and sets a new wait.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return !a.explorer_rows.empty(); }, 10s));
    EXPECT_EQ(ui::text_of(reference_db_panel(runner.state())).find("HTTP 429"), std::string::npos)
        << "the line goes with the wait";
    ASSERT_TRUE(
        runner.wait_until([](const App& a) { return a.explorer_requests.quiet_until.has_value(); }, 10s));
    const auto during = seen();
    std::vector<std::string> fens;
    for (const auto& r : during) fens.push_back(r.fen());
    ASSERT_EQ(fens, (std::vector<std::string>{kStartFen, crawl[0], crawl[1]}));
    // 1.95 s rather than 2 allows for timer jitter.
    EXPECT_GE(during[0].time - first[0].time, 1.95) << "asked before the wait was over";

    // Now every position in the tree is answered.
    script(script_of(answers));
    ASSERT_TRUE(
        runner.wait_until([&](const App& a) { return a.explorer_cache.contains(crawl.back()); }, 30s));
    const auto after = seen();
    ASSERT_FALSE(after.empty());
    // The position that got the 429 is asked first, once the second wait is over and not before.
    EXPECT_EQ(after[0].fen(), crawl[1]) << "the position the 429 answered is asked again first";
    EXPECT_GE(after[0].time - during[2].time, 1.95);
}

TEST_F(Explorer, A429WithoutRetryAfterWaitsAMinute) {
    script({{"default", {{"status", 429}, {"body", "slow down"}}}});
    Runner runner(analysis_app(), {update_fn(), {}});
    runner.loop().post(msg::RefreshExplorer{});
    ASSERT_TRUE(runner.wait_until([](const App& a) { return a.explorer_requests.quiet_until.has_value(); }));
    // Measured from the test's now, a little after the 429 arrived, so the 60 s wait shows as
    // slightly less; the lower bound allows 5 s for that.
    const auto wait = *runner.state().explorer_requests.quiet_until - std::chrono::steady_clock::now();
    EXPECT_GT(wait, 55s);
    EXPECT_LE(wait, 60s);
    // Moves meanwhile ask nothing; the new position waits for the minute too.
    runner.loop().post(msg::PlayMoveText{"e4"});
    // A 1.5 s pause after the move; the log must still hold only the first request.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    runner.wait_until([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(seen().size(), 1u);
    const std::string page = ui::text_of(reference_db_panel(runner.state()));
    EXPECT_NE(page.find("Masters explorer: HTTP 429, trying again at "), std::string::npos) << page;
}

// The cache file: written a few seconds after the last new answer, once for many, and at close.

TEST(ExplorerCacheWrites, DueAFewSecondsAfterTheLastAnswerAndNoLaterThanTheLongest) {
    using Clock = std::chrono::steady_clock;
    // unsaved_for is how long ago the oldest unsaved answer came, quiet_for how long since the
    // last answer, writing whether a write is already under way, and writes whether
    // on_explorer_store_due must start one now.
    struct Case {
        const char* name;
        std::optional<Clock::duration> unsaved_for;  // none: nothing unsaved
        Clock::duration quiet_for;
        bool writing;
        bool writes;
    };
    // A write starts once the last answer is kCacheWriteDelay old, or once the oldest unsaved
    // answer is kCacheWriteLongest old even while answers still come. Nothing happens with nothing
    // unsaved or with a write under way; otherwise the timer is set again.
    const Case cases[] = {
        {"nothing unsaved", std::nullopt, 5s, false, false},
        {"answers still coming", 1s, 500ms, false, false},
        {"quiet for the delay", 3s, kCacheWriteDelay, false, true},
        {"answers coming for the longest", kCacheWriteLongest, 100ms, false, true},
        {"a write under way", 20s, 5s, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sandbox per case, so the file read back is the one this case wrote.
        test::Sandbox sandbox;
        App app = analysis_app();
        app.explorer_cache = ExplorerCache{{kStartFen, kStartAnswer}};
        const auto now = Clock::now();
        if (c.unsaved_for) app.explorer_writes.unsaved_since = now - *c.unsaved_for;
        app.explorer_writes.last_answer = now - c.quiet_for;
        app.explorer_writes.writing = c.writing;
        app.explorer_writes.due = true;
        const Task task = on_explorer_store_due(app);
        // writing is true afterwards exactly when this call started a write or one was already
        // under way.
        EXPECT_EQ(app.explorer_writes.writing, c.writes || c.writing);
        if (c.writes) {
            const auto messages = test::run_jobs(Task(task));
            ASSERT_EQ(messages.size(), 1u);
            const auto* stored = std::get_if<msg::ExplorerCacheStored>(&messages[0]);
            ASSERT_NE(stored, nullptr);
            EXPECT_TRUE(stored->written);
            // The written file must hold exactly the App's cache.
            EXPECT_EQ(read_book_cache(read_file(book_cache_path())), app.explorer_cache.get());
        } else if (c.unsaved_for && !c.writing) {
            EXPECT_TRUE(app.explorer_writes.due) << "a timer waits for the rest";
            EXPECT_FALSE(task.is_none());
        } else {
            EXPECT_TRUE(task.is_none());
        }
    }
}

// Counts the times a file is replaced (renamed into place) while it lives.
class Replacements {
  public:
    // Counts renames onto the file's name in its folder, seen through inotify's IN_MOVED_TO
    // events; a write made in place is not counted. The folder is created first so the watch
    // exists before the program writes, and count() drains the non-blocking descriptor into a
    // running total.
    explicit Replacements(const fs::path& file)
        : name_(file.filename().string()), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        fs::create_directories(file.parent_path());
        ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO);
    }
    ~Replacements() { ::close(fd_); }
    std::size_t count() {
        // Aligned for inotify_event, since events are read from it through a cast.
        alignas(inotify_event) char buffer[4096];
        // The descriptor is non-blocking, so read returns -1 once no event is waiting, which ends
        // the loop.
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // Events without a name, or naming another file in the folder, are skipped.
                if (event->len > 0 && name_ == event->name) ++count_;
                // Each event is a fixed header followed by len bytes of name, so the next one
                // starts after both.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

  private:
    std::string name_;
    int fd_;
    std::size_t count_ = 0;
};

TEST_F(Explorer, ACrawlWritesTheFileOnceAfterItsLastAnswerAndTheCloseWritesTheRest) {
    const auto answers = tree(kStartFen, 3, 3);
    script(script_of(answers));
    // Built before the Runner, so the watch is in place for the first write.
    Replacements replaced(cache_file());
    Runner runner(analysis_app(), {update_fn(), {}});
    const auto began = std::chrono::steady_clock::now();
    runner.loop().post(msg::ExplorerLoaded{kStartFen, answers.at(kStartFen)});
    // The start plus 39 crawled positions.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return a.explorer_cache.size() == 40; }, 30s));
    const auto crawled = std::chrono::steady_clock::now() - began;
    // A write comes the delay after the last new answer, or the longest after the oldest unsaved one.
    EXPECT_LE(replaced.count(), crawled / kCacheWriteLongest) << "no write per answer";
    ASSERT_TRUE(runner.settle(30s));
    const auto settled = std::chrono::steady_clock::now() - began;
    EXPECT_GE(replaced.count(), 1u);
    // After the crawl the remaining answers must be written: at least one write, and at most one
    // more than the longest interval allows.
    EXPECT_LE(replaced.count(), 1 + settled / kCacheWriteLongest) << "one for the rest";
    const std::size_t written = replaced.count();
    EXPECT_EQ(read_book_cache(read_file(cache_file())), runner.state().explorer_cache.get());

    // An answer just before the close: the close writes it.
    const std::string late = fen_after({"a3"});
    runner.loop().post(msg::ExplorerLoaded{late, answer_with({"a7a6"})});
    // One turn, so the late answer is in the cache before the close is asked for.
    runner.loop().turn({});
    ASSERT_TRUE(runner.state().explorer_cache.contains(late));
    runner.loop().post(msg::SaveAndClose{false});
    // unsaved_since is cleared once the close's write is done, and the host is closed by then.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return !a.explorer_writes.unsaved_since; }));
    EXPECT_TRUE(runner.host().closed);
    EXPECT_EQ(replaced.count(), written + 1) << "the close's write";
    const auto file = read_book_cache(read_file(cache_file()));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->contains(late));
}

TEST(ExplorerCacheFile, WritersAtOnceLeaveOneCompleteFileWithAllTheirAnswers) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "megadatabase.json";
    // Three writers each store a third of the 40 answers; each store holds only what that writer
    // has gathered so far.
    const auto answers = tree(kStartFen, 3, 3);
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            ExplorerCache mine;
            int i = 0;
            for (const auto& [fen, answer] : answers) {
                // Every thread iterates the map in the same order, so i % 3 splits the answers the
                // same way for all three.
                if (i++ % 3 != w) continue;
                mine[fen] = answer;
                // The file can end with all 40 answers only if each store merges with what the
                // other writers have already put in the file.
                store_book_cache(file, mine);
            }
        });
    }
    // Meanwhile every reader finds one complete object.
    for (int i = 0; i < 40; ++i) {
        if (fs::exists(file)) {
            // Read 40 times, 2 ms apart, while the writers run: every read must parse as a
            // complete cache.
            EXPECT_TRUE(read_book_cache(read_file(file)));
        }
        std::this_thread::sleep_for(2ms);
    }
    for (auto& t : writers) t.join();
    const auto held = read_book_cache(read_file(file));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->size(), answers.size());
}

// The whole road in a running loop.

TEST_F(Explorer, LateAnswersFeedTheCacheAndCrawledPositionsAnswerFromIt) {
    const std::string e4 = fen_after({"e4"});
    const std::string e4_e5 = fen_after({"e4", "e5"});
    LichessBookResponse after_e4{
        3, 0, 0, {book_move_of("e7e5", "e5", 3, 0, 0)}, LichessOpening{"B00", "King's Pawn"}, {}};
    // The start's answer is delayed 1 s, and the move e4 is made before it arrives.
    script({{kStartFen, {{"delay", 1.0}, {"body", answer_json(kStartAnswer).dump()}}},
            {e4, ok_step(after_e4)},
            {"default", ok_step({})}});

    Runner runner(analysis_app(), {update_fn(), {}});
    runner.loop().post(msg::RefreshExplorer{});
    // One turn, so the refresh's request is out before the move.
    runner.loop().turn({});
    runner.loop().post(msg::PlayMoveText{"e4"});  // before the slow answer arrives

    // One request at a time: e4 is asked once the slow answer is in.
    ASSERT_TRUE(runner.wait_until(
        [&](const App& app) { return app.explorer_cache.contains(kStartFen) && !app.explorer_rows.empty(); },
        10s));
    const App& app = runner.state();
    EXPECT_EQ(app.explorer_cache.at(kStartFen), kStartAnswer);
    // The rows are those of e4's answer, the board's position: e5 with 3 games, all won by White;
    // the start's late answer only joined the cache.
    EXPECT_EQ(app.explorer_rows, (std::vector<ExplorerRow>{{"e5", 3, "W:100% D:0% L:0%"}}));
    EXPECT_EQ(app.opening_label, "King's Pawn");

    // The crawler started by the answer for e4 fetches 1... e5, and the loop hears of it.
    ASSERT_TRUE(runner.wait_until([&](const App& a) { return a.explorer_cache.contains(e4_e5); }, 10s));
    // e4's answer starts a crawl that requests the position after 1. e4 e5 once; the start, too,
    // was requested only once.
    auto fens = seen_fens();
    EXPECT_EQ(std::count(fens.begin(), fens.end(), e4_e5), 1);
    EXPECT_EQ(std::count(fens.begin(), fens.end(), kStartFen), 1);

    runner.loop().post(msg::PlayMoveText{"e5"});
    ASSERT_TRUE(runner.wait_until([&](const App& a) {
        return a.game.board == test::after_san({"e4", "e5"});
    }));
    ASSERT_TRUE(runner.settle());
    fens = seen_fens();
    // The log was cleared at the previous call, and moving to e5 is answered from the cache
    // without a request.
    EXPECT_EQ(std::count(fens.begin(), fens.end(), e4_e5), 0) << "answered from the cache";

    const auto file = read_book_cache(read_file(cache_file()));
    ASSERT_TRUE(file);
    // The start's late answer reached the file along with the rest.
    EXPECT_TRUE(file->contains(kStartFen)) << "the late answer was written with the others";
    EXPECT_TRUE(file->contains(e4));
    EXPECT_TRUE(file->contains(e4_e5));
}

TEST_F(Explorer, ClosingTheLoopStopsARunningCrawler) {
    // Every request is answered only after 60 s, so the crawler's first request is still out when
    // the loop is closed.
    script({{"default", {{"delay", 60}, {"body", "{}"}}}});
    auto runner = std::make_unique<Runner>(analysis_app(), Runner::Functions{update_fn(), {}});
    runner->loop().post(msg::ExplorerLoaded{kStartFen, answer_with({"e2e4"})});
    ASSERT_TRUE(poll_until(
        [&] {
            // poll_until does not turn the loop itself, and the crawl needs turns to start.
            runner->loop().turn({});
            return !seen().empty();
        },
        10s))
        << "the crawler asks for 1. e4";
    const auto start = std::chrono::steady_clock::now();
    // Destroying the runner closes the loop; it must not wait out the server's 60 s.
    runner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "closing waited for the server";
}

// The cache file read after the window opened.

// An analysis App whose cache file is being read: the read's job is handed out, not started.
struct ReadingApp {
    // Declared before read, whose initializer uses it; members are built in declaration order.
    App app = analysis_app();
    // The read's task is held here, not started: each test starts it on the runner's loop when it
    // wants the file to arrive.
    Task read = read_explorer_cache(app);
};

TEST_F(Explorer, ARequestMadeBeforeTheCacheFileArrivesWaitsForIt) {
    struct Case {
        const char* name;
        ExplorerCache file;
        bool fetched;  // the start position is asked of the explorer once the file is read
    };
    // When the file holds the start's answer, that answer is used and the start is not requested;
    // when the file lacks it, the start is requested once after the read.
    const Case cases[] = {
        {"the file holds the position",
         {{kStartFen, kStartAnswer}, {fen_after({"e4"}), answer_with({"e7e5"})}},
         false},
        {"the file lacks it", {{fen_after({"e4"}), answer_with({"e7e5"})}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script({{kStartFen, ok_step(kStartAnswer)}, {"default", ok_step({})}});
        // Removed first, so the store does not merge with a file left by a previous case.
        fs::remove(cache_file());
        ASSERT_TRUE(store_book_cache(cache_file(), c.file).written);
        (void)seen();

        ReadingApp reading;
        Runner runner(std::move(reading.app), {update_fn(), {}});
        runner.loop().post(msg::RefreshExplorer{});
        // While the read is pending, the refresh holds back: no request is made, and the page
        // shows no explorer data.
        ASSERT_TRUE(runner.settle());
        EXPECT_NE(ui::text_of(reference_db_panel(runner.state())).find("No evaluations loaded"),
                  std::string::npos);
        EXPECT_EQ(seen_fens(), std::vector<std::string>{}) << "no request before the file is read";

        // The read starts now, and the held refresh goes on once it is done.
        runner.loop().start(std::move(reading.read));
        ASSERT_TRUE(runner.wait_until([](const App& a) { return !a.explorer_rows.empty(); }, 10s));
        const App& app = runner.state();
        // The reading flag that read_explorer_cache set is cleared once the file has arrived.
        EXPECT_FALSE(app.explorer_cache_reading);
        EXPECT_EQ(app.opening_label, "Start");
        EXPECT_NE(ui::text_of(reference_db_panel(app)).find("📖 Start"), std::string::npos)
            << "the answer's opening is drawn";
        // Every answer the file held is in the cache afterwards.
        for (const auto& [fen, answer] : c.file) EXPECT_EQ(app.explorer_cache.at(fen), answer) << fen;
        ASSERT_TRUE(runner.settle());
        const auto fens = seen_fens();
        EXPECT_EQ(std::count(fens.begin(), fens.end(), kStartFen), c.fetched ? 1 : 0);
    }
}

TEST_F(Explorer, AnswersThatArriveBeforeTheCacheFileSurviveIt) {
    script({{"default", ok_step({})}});
    const std::string e4 = fen_after({"e4"}), d4 = fen_after({"d4"});
    const LichessBookResponse fetched_e4 = answer_with({"c7c5"}), fetched_d4 = answer_with({"d7d5"});
    ASSERT_TRUE(
        store_book_cache(cache_file(), {{kStartFen, kStartAnswer}, {e4, answer_with({"e7e5"})}}).written);

    ReadingApp reading;
    Runner runner(std::move(reading.app), {update_fn(), {}});
    runner.loop().post(msg::ExplorerLoaded{e4, fetched_e4});  // answers for other positions, which
    runner.loop().post(msg::ExplorerLoaded{d4, fetched_d4});  // only join the cache
    // Both answers joined the cache while the file was still being read.
    ASSERT_TRUE(runner.wait_until([](const App& a) { return a.explorer_cache.size() == 2; }));

    runner.loop().start(std::move(reading.read));
    ASSERT_TRUE(runner.wait_until([](const App& a) { return !a.explorer_cache_reading; }, 10s));
    // The file's e4 answer gives way to the fetched one, its start answer is kept, and d4 is
    // added.
    EXPECT_EQ(runner.state().explorer_cache.get(),
              (ExplorerCache{{kStartFen, kStartAnswer}, {d4, fetched_d4}, {e4, fetched_e4}}))
        << "the answers fetched meanwhile stand over the file's";
}

TEST_F(Explorer, AnUnreadableCacheFileIsKeptAsBadAndTheProgramGoesOn) {
    script({{kStartFen, ok_step(kStartAnswer)}, {"default", ok_step({})}});
    // The file's answer for the start has c2c4 as its only move, so a file read as valid would
    // show that answer instead of asking.
    const std::string whole = *write_book_cache({{kStartFen, answer_with({"c2c4"})}});
    // Half the text, so the JSON breaks off.
    const std::string truncated = whole.substr(0, whole.size() / 2);
    fs::create_directories(cache_file().parent_path());
    write_file(cache_file(), truncated);

    ReadingApp reading;
    Runner runner(std::move(reading.app), {update_fn(), {}});
    runner.loop().start(std::move(reading.read));
    runner.loop().post(msg::RefreshExplorer{});
    ASSERT_TRUE(runner.wait_until([](const App& a) { return !a.explorer_rows.empty(); }, 10s))
        << "the position is asked of the explorer";
    EXPECT_EQ(runner.state().explorer_cache.get(), (ExplorerCache{{kStartFen, kStartAnswer}}));
    ASSERT_TRUE(runner.settle());
    // The truncated text is kept as .bad, and the file is rewritten with the fetched answer.
    EXPECT_EQ(read_file(fs::path(cache_file()) += ".bad"), truncated);
    const auto file = read_book_cache(read_file(cache_file()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->at(kStartFen), kStartAnswer);
}

// Another holder of the lock (a descriptor of its own, as another process would have): the rewrite
// waits for it, and a closing loop does not.
TEST_F(Explorer, ClosingWhileTheRewriteWaitsForAnotherHoldersLockEndsWithinASecond) {
    script({{"default", ok_step({})}});
    fs::create_directories(cache_file().parent_path());
    // A descriptor of the test's own: flock locks belong to an open file description, so the
    // program's own open of the lock file conflicts with it even within one process.
    const int other = ::open((fs::path(cache_file()) += ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    auto runner = std::make_unique<Runner>(analysis_app(), Runner::Functions{update_fn(), {}});
    runner->loop().post(msg::ExplorerLoaded{kStartFen, kStartAnswer});
    ASSERT_TRUE(runner->wait_until([](const App& a) { return a.explorer_writes.writing; }, 10s))
        << "the write comes a few seconds after the answer";
    // The write started, yet 300 ms later the file still does not exist, because the write is
    // waiting for the lock.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(cache_file())) << "the rewrite waits for the lock";
    // The close must return within a second while the rewrite is still blocked on the lock.
    const bool closed = test::returns_within([&loop = runner->loop()] { loop.shutdown(); }, 1s);
    EXPECT_TRUE(closed) << "the close waits for the lock";
    if (!closed) (void)runner.release();  // still in use by the close that never returned
    ::close(other);
    // After the lock is released, the rewrite stopped by the close must not write late.
    EXPECT_FALSE(fs::exists(cache_file())) << "a rewrite that never had the lock never writes";
}

TEST(ExplorerCacheFile, AStopEndsTheWaitForTheLockAndLeavesTheFile) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "megadatabase.json";
    write_file(file, "{}");
    const int other =
        ::open((folder.path() / "megadatabase.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // result_once_stopped runs the store with a stop token and then asks it to stop; the store,
    // blocked on the lock, must then return without writing.
    const auto stored = test::result_once_stopped<BookCacheStore>([&](std::stop_token stop) {
        return store_book_cache(file, {{kStartFen, kStartAnswer}}, {}, stop);
    });
    ::close(other);
    ASSERT_TRUE(stored) << "the store waits on after its stop";
    EXPECT_FALSE(stored->written);
    EXPECT_EQ(read_file(file), "{}");
    // With the other descriptor closed, a store gets the lock and writes.
    EXPECT_TRUE(store_book_cache(file, {{kStartFen, kStartAnswer}}).written) << "the lock is free again";
}

// An answer of 20,000 moves: refused from the server, dropped from the file; and should one reach
// the board anyway, the page and the board show a bounded number of its moves.
TEST_F(Explorer, TheTwentyThousandMoveAnswerNeverReachesTheScreenWhole) {
    // Over a megabyte of JSON with 20,000 moves of all squares, sent by the server for the start
    // and also stored in the file under the start.
    const std::string huge = many_moves_json(20000, true);
    ASSERT_GT(huge.size(), 1'000'000u);
    script({{kStartFen, {{"body", huge}}}});
    const auto from_file = std::get<LichessBookResponse>(read_book_response(huge));
    write_file(cache_file(),
               *write_book_cache({{kStartFen, from_file}, {fen_after({"e4"}), answer_with({"e7e5"})}}));

    ReadingApp reading;
    Runner runner(std::move(reading.app), {update_fn(), {}});
    runner.loop().start(std::move(reading.read));
    runner.loop().post(msg::RefreshExplorer{});
    ASSERT_TRUE(runner.wait_until(
        [](const App& a) { return !a.explorer_cache_reading && !a.explorer_requests.failure.empty(); }, 20s));
    const App& app = runner.state();
    EXPECT_FALSE(app.explorer_cache.contains(kStartFen)) << "dropped from the file, refused from the server";
    EXPECT_TRUE(app.explorer_cache.contains(fen_after({"e4"})));
    // Only the start is requested; e4's answer came from the file.
    EXPECT_EQ(seen_fens(), std::vector<std::string>{kStartFen})
        << "asked, since the file's answer was dropped";
    const std::string page = ui::text_of(reference_db_panel(app));
    EXPECT_NE(page.find("Masters explorer: the answer does not fit the position"), std::string::npos);
    // A refused answer draws no arrows.
    EXPECT_TRUE(app.explorer_arrows.empty());

    App shown = analysis_app();
    // show_explorer_answer is called directly with the oversized answer, bypassing the checks:
    // every move has games, yet the rows are cut to kExplorerShownMoves, the arrows are at most
    // that many, and the page's text stays under 20,000 characters.
    show_explorer_answer(shown, from_file);
    EXPECT_EQ(shown.explorer_rows.size(), kExplorerShownMoves);
    EXPECT_LE(shown.explorer_arrows.size(), kExplorerShownMoves);
    EXPECT_LT(ui::text_of(reference_db_panel(shown)).size(), 20'000u);
}

}  // namespace
}  // namespace velmora
