#include "openings/explorer_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "board/vs_pgn_controller.h"
#include "games/reference_db.h"
#include "openings/explorer_cache.h"
#include "openings/opening_names.h"

namespace velmora {
namespace {

// The explorer writes castling as the king moving onto its own rook; the arrow shows its target.
constexpr std::array<std::pair<SquarePair, int>, 4> kCastlingOntoRook{{
    {{4, 7}, 6},     // e1h1 -> g1
    {{4, 0}, 2},     // e1a1 -> c1
    {{60, 63}, 62},  // e8h8 -> g8
    {{60, 56}, 58},  // e8a8 -> c8
}};

// Skips the copy of the whole cache when the answer is already there.
void remember(App& app, const std::string& fen, const LichessBookResponse& answer) {
    const auto it = app.explorer_cache.find(fen);
    if (it != app.explorer_cache.end() && it->second == answer) return;
    app.explorer_cache.edit().insert_or_assign(fen, answer);
}

std::optional<SquarePair> arrow_of(const chess::Position& board, std::string_view uci) {
    if (uci.size() < 4) return std::nullopt;
    const auto from = chess::parse_square(uci.substr(0, 2));
    const auto to = chess::parse_square(uci.substr(2, 2));
    if (!from || !to) return std::nullopt;
    SquarePair arrow{chess::index(*from), chess::index(*to)};
    if (chess::type_of(board.piece_at(*from)) == chess::PieceType::King) {
        for (const auto& [onto_rook, target] : kCastlingOntoRook)
            if (arrow == onto_rook) arrow.second = target;
    }
    return arrow;
}

std::string result_text(const std::optional<std::string>& winner) {
    if (winner == "white") return "1-0";
    if (winner == "black") return "0-1";
    return "1/2-1/2";
}

std::string player_label(const std::optional<LichessPlayer>& player, const char* nobody) {
    if (!player) return nobody;
    if (!player->rating) return player->name;
    return fmt::format("{} ({})", player->name, *player->rating);
}

// The stored game moves on by itself while it is the other side's turn.
Task follow_up(App& app) {
    if (app.mode == BoardMode::PlayAlongPgn && app.play_side != PlaySide::BothSides &&
        app.game.board.side_to_move() != app.user_color)
        return on_pgn_auto_move(app);
    return Task::none();
}

}  // namespace

std::string master_player_name(const std::optional<LichessPlayer>& player) {
    return player ? player->name : "Unknown";
}

void show_explorer_answer(App& app, const LichessBookResponse& answer) {
    if (answer.opening) app.opening_label = answer.opening->name;
    std::vector<ExplorerRow> rows;
    app.explorer_arrows.clear();
    std::vector<ExplorerGameEntry> game_list;
    for (const LichessBookMove& m : answer.moves) {
        const std::uint64_t total = m.white + m.draws + m.black;
        if (total > 0)
            rows.push_back({m.san, total, explorer_row_summary({total, m.white, m.black, m.draws})});
        const auto arrow = arrow_of(app.game.board, m.uci);
        if (arrow && std::find(app.explorer_arrows.begin(), app.explorer_arrows.end(), *arrow) ==
                         app.explorer_arrows.end())
            app.explorer_arrows.push_back(*arrow);
    }
    for (std::size_t i = 0; i < answer.top_games.size(); ++i) {
        const LichessTopGame& g = answer.top_games[i];
        game_list.push_back(
            {fmt::format("🌍 MASTER: {} vs {} ({}) [{}]", master_player_name(g.white),
                         master_player_name(g.black), result_text(g.winner), g.year.value_or(0)),
             i, true});
    }
    if (!rows.empty()) app.explorer_best_move = rows.front().move_text;
    app.explorer_rows = std::move(rows);
    app.explorer_game_list = std::move(game_list);
}

Task fetch_explorer_task(std::string fen, const ExplorerHosts& hosts) {
    msg::ExplorerLoaded failure{fen, std::string("the explorer request failed")};
    return Task::blocking(
        [fen = std::move(fen), base = hosts.explorer](std::stop_token stop) -> Message {
            return msg::ExplorerLoaded{fen, fetch_masters_explorer(base, fen, std::move(stop))};
        },
        std::move(failure));
}

Task cached_explorer_task(std::string fen, LichessBookResponse answer) {
    return Task::done(msg::ExplorerLoaded{std::move(fen), std::move(answer)});
}

Task read_explorer_cache(App& app) {
    app.explorer_cache_reading = true;
    return Task::blocking(
        [file = book_cache_path()](std::stop_token stop) -> Message {
            return msg::ExplorerCacheRead{load_book_cache(file, stop)};
        },
        msg::ExplorerCacheRead{});
}

Task on_explorer_cache_read(App& app, msg::ExplorerCacheRead read, const ExplorerHosts& hosts) {
    app.explorer_cache_reading = false;
    if (app.explorer_cache.empty()) {
        app.explorer_cache = std::move(read.cache);
    } else if (!read.cache.empty()) {
        ExplorerCache& merged = read.cache.edit();
        for (const auto& [fen, answer] : app.explorer_cache) merged.insert_or_assign(fen, answer);
        app.explorer_cache = std::move(read.cache);
    }
    if (!app.explorer_waiting) return Task::none();
    app.explorer_waiting = false;
    return refresh_explorer(app, hosts);
}

Task refresh_explorer(App& app, const ExplorerHosts& hosts) {
    if (app.mode != BoardMode::Analysis && app.mode != BoardMode::PlayAlongPgn) return Task::none();
    std::string fen = explorer_fen(app.game.board);
    const auto cached = app.explorer_cache.find(fen);
    if (cached != app.explorer_cache.end()) return cached_explorer_task(std::move(fen), *cached->second);
    if (app.explorer_cache_reading) {
        app.explorer_waiting = true;
        return Task::none();
    }
    return fetch_explorer_task(std::move(fen), hosts);
}

Task on_explorer_loaded(App& app, msg::ExplorerLoaded loaded, const ExplorerHosts& hosts) {
    const auto* answer = std::get_if<LichessBookResponse>(&loaded.answer);
    const bool asking = app.mode == BoardMode::Analysis || app.mode == BoardMode::PlayAlongPgn;
    if (!asking || loaded.fen != explorer_fen(app.game.board)) {
        if (answer) remember(app, loaded.fen, *answer);
        return Task::none();
    }
    std::vector<Task> tasks;
    if (!answer) {
        pgn_db_explorer(app);
    } else {
        remember(app, loaded.fen, *answer);
        tasks.push_back(store_and_crawl_task(app.explorer_cache, loaded.fen, hosts));
        show_explorer_answer(app, *answer);
    }
    tasks.push_back(follow_up(app));
    return Task::batch(std::move(tasks));
}

void on_explorer_crawled(App& app, msg::ExplorerCrawled crawled) {
    remember(app, crawled.fen, crawled.answer);
}

Task toggle_explorer(App& app) {
    app.explorer_on = !app.explorer_on;
    refresh_last_move_and_opening(app);
    return app.explorer_on ? Task::done(msg::RefreshExplorer{}) : Task::done(msg::PgnAutoMove{});
}

Task open_game(App& app, const msg::OpenGame& open, const ExplorerHosts& hosts) {
    if (open.master) {
        const auto cached = app.explorer_cache.find(explorer_fen(app.game.board));
        if (cached == app.explorer_cache.end() || open.index >= cached->second->top_games.size())
            return Task::none();
        const LichessTopGame& game = cached->second->top_games[open.index];
        app.game.status_text = std::string(kDownloadingMasterGame);
        msg::MasterGameFetched asked{std::nullopt,
                                     app.game.generation,
                                     app.mode,
                                     explorer_fen(app.game.board),
                                     player_label(game.white, "White Player"),
                                     player_label(game.black, "Black Player")};
        msg::MasterGameFetched failed = asked;
        return Task::blocking(
            [id = game.id, base = hosts.lichess,
             asked = std::move(asked)](std::stop_token stop) mutable -> Message {
                asked.pgn = fetch_master_game(base, id, std::move(stop));
                return std::move(asked);
            },
            std::move(failed));
    }
    const auto& games =
        open.index < app.loaded_games.size() ? app.loaded_games.get() : app.pgn_db_games.get();
    if (open.index >= games.size()) return Task::none();
    const PgnGame game = games[open.index];
    open_pgn_game(app, game);
    app.mode = BoardMode::Analysis;
    app.page = Page::Notation;
    // The reference statistics of the game's first position, online ones included.
    return opening_name_for_game(app);
}

Task store_and_crawl_task(runtime::Shared<ExplorerCache> cache, std::string fen, const ExplorerHosts& hosts) {
    return Task::stream([cache = std::move(cache), fen = std::move(fen), base = hosts.explorer,
                         file = book_cache_path()](std::stop_token stop, const runtime::Sink<Message>& sink) {
        BookCacheStore stored = store_book_cache(file, cache.get(), std::nullopt, stop);
        crawl_explorer_cache(
            base, file, fen, std::move(stored.content),
            [&](const std::string& crawled, const LichessBookResponse& answer) {
                sink.send(msg::ExplorerCrawled{crawled, answer});
            },
            std::move(stop), stored.stamp);
    });
}

}  // namespace velmora
