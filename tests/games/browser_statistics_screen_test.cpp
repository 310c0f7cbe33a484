// A game picked in the game browser comes with the Reference DB statistics of its first position.

#include <gtest/gtest.h>

#include <string>

#include "games/fresh_screens_fixture.h"
#include "openings/explorer_client.h"
#include "openings/explorer_controller.h"
#include "support/loopback_server.h"

namespace velmora {
namespace browser_statistics_screen {

constexpr const char* kGames = R"([White "Ann"]
[Black "Bob"]
[Result "1-0"]

1. e4 e5 2. Nf3 1-0

[White "Cid"]
[Black "Dan"]
[Result "0-1"]

1. d4 d5 0-1
)";

// The online explorer's answer for the start position; every other position has no games.
std::string script_for_the_start() {
    const std::string start = explorer_fen(chess::Position::startpos());
    const std::string answer =
        R"({"white":70,"draws":40,"black":50,"moves":[)"
        R"({"uci":"e2e4","san":"e4","white":40,"draws":20,"black":30,"averageRating":2400},)"
        R"({"uci":"d2d4","san":"d4","white":30,"draws":20,"black":20,"averageRating":2400}],"topGames":[]})";
    const auto quoted = [](const std::string& s) {
        std::string out = "\"";
        for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
        return out + "\"";
    };
    return "{" + quoted(start) + R"(: {"status": 200, "body": )" + quoted(answer) +
           R"(}, "default": {"status": 200, "body": "{\"white\":0,\"draws\":0,\"black\":0,\"moves\":[],\"topGames\":[]}"}})";
}

TEST(BrowserStatisticsOnScreen, APickedGameShowsTheStatisticsOfItsStart) {
    test::Sandbox sandbox;
    const std::string script = (sandbox.path() / "script.json").string();
    test::write_file(script, script_for_the_start());
    test::LoopbackServer server{{"--script", script}};
    ASSERT_TRUE(server.running());
    const ExplorerHosts hosts{server.base(), server.base()};
    // The program's update, its explorer asking the loopback server.
    const auto through_server = [hosts](App& app, Message m) -> Task {
        if (std::holds_alternative<msg::RefreshExplorer>(m)) return refresh_explorer(app, hosts);
        if (auto* loaded = std::get_if<msg::ExplorerLoaded>(&m))
            return on_explorer_loaded(app, std::move(*loaded), hosts);
        if (auto* open = std::get_if<msg::OpenGame>(&m)) return open_game(app, *open, hosts);
        if (auto* read = std::get_if<msg::ExplorerCacheRead>(&m))
            return on_explorer_cache_read(app, std::move(*read), hosts);
        return update(app, std::move(m));
    };
    auto r = test::start_program(sandbox, default_settings(), {through_server, subscription});
    r->state().explorer_on = true;

    // A game loaded and played on to a position the explorer knows no games of.
    r->click(msg::SelectPage{Page::Notation});
    test::type_into(*r, "pgn-paste", kGames);
    test::press(*r, "🚀 Analyze");
    r->click(msg::StepForward{});
    r->click(msg::StepForward{});
    r->click(msg::SelectPage{Page::ReferenceDb});
    ASSERT_TRUE(test::shows(view(r->state()), "No evaluations loaded in active context."));

    r->click(msg::SelectPage{Page::Explorer});
    test::pick_browser_game(*r, 1);
    r->click(msg::SelectPage{Page::ReferenceDb});
    const test::Screen root = view(r->state());
    EXPECT_FALSE(test::shows(root, "No evaluations loaded in active context."));
    // e4: 90 games, 44% won by White; d4: 70 games, 43%.
    for (const char* shown : {"e4", "90", "W:44%", "D:22%", "L:33%", "d4", "70", "W:43%", "D:29%"})
        EXPECT_TRUE(ui::has_text(root, shown)) << shown << " in " << ui::text_of(root);
    test::keep_pictures(r->state(), "browser-pick-statistics");
}

}  // namespace browser_statistics_screen
}  // namespace velmora
