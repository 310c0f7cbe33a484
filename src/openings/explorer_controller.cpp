/*
 * Drives the masters explorer from the GUI's message loop, one request out at a time: the board's
 * position goes before a breadth-first crawl from the last position whose answer the board showed.
 * Answers come from an in-memory cache that is filled from the cache file, and new ones are
 * written back to it. refresh_explorer either sends a cached answer as a message or sets the
 * wanted position, and next_request picks what goes out. Each ExplorerLoaded passes through
 * on_explorer_loaded, which caches the answer, extends or restarts the crawl, handles a 429's
 * quiet and calls next_request again. Timers resume the queue after a pause and coalesce cache
 * writes, and explorer_update routes the messages.
 */
#include "openings/explorer_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "board/vs_pgn_controller.h"
#include "games/reference_db.h"
#include "openings/explorer_cache.h"
#include "openings/opening_names.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Skips the copy of the whole cache when the answer is already there. True when it was new.
bool remember(App& app, const std::string& fen, const LichessBookResponse& answer) {
    const auto it = app.explorer_cache.find(fen);
    // An equal answer leaves the cache untouched and returns false, so no write gets scheduled for
    // it.
    if (it != app.explorer_cache.end() && it->second == answer) return false;
    app.explorer_cache.edit().insert_or_assign(fen, answer);
    return true;
}

// A move text that names no two squares yields no arrow; its row in the list is still built.
std::optional<SquarePair> arrow_of(const chess::Position& board, std::string_view uci) {
    const auto squares = explorer_move_squares(board, uci);
    if (!squares) return std::nullopt;
    return SquarePair{chess::index(squares->first), chess::index(squares->second)};
}

// Any winner text other than "white" or "black", including none, reads as a draw.
std::string result_text(const std::optional<std::string>& winner) {
    if (winner == "white") return "1-0";
    if (winner == "black") return "0-1";
    return "1/2-1/2";
}

// A rated player gives "name (rating)", an unrated one the bare name, and no player at all the
// `nobody` text.
std::string player_label(const std::optional<LichessPlayer>& player, const char* nobody) {
    if (!player) return nobody;
    if (!player->rating) return player->name;
    return fmt::format("{} ({})", player->name, *player->rating);
}

// The stored game moves on by itself while it is the other side's turn.
Task follow_up(App& app) {
    // Only stored-game mode with a single side played, and only on the side the user does not
    // play.
    if (app.mode == BoardMode::PlayAlongPgn && app.play_side != PlaySide::BothSides &&
        app.game.board.side_to_move() != app.user_color)
        return on_pgn_auto_move(app);
    return Task::none();
}

// Every check of whether a position is still the board's goes through this test, so turning the
// explorer off or leaving these modes makes every answer late.
bool explorer_asked(const App& app) {
    return app.explorer_on && (app.mode == BoardMode::Analysis || app.mode == BoardMode::PlayAlongPgn);
}

// The local time a wait ends, as the page tells it ("14:02").
std::string local_time_after(std::chrono::seconds wait) {
    // Uses the wall clock, since the steady clock that times the wait has no calendar time to
    // convert.
    const std::time_t at = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + wait);
    std::tm tm{};
    ::localtime_r(&at, &tm);
    return fmt::format("{:02}:{:02}", tm.tm_hour, tm.tm_min);
}

// The crawl's next nodes: the positions after the first three moves of the node's answer.
void expand(ExplorerRequests& r, const CrawlNode& node, const LichessBookResponse& answer) {
    if (node.depth + 1 >= kCrawlDepth) return;  // such nodes would be dropped unasked
    // Only the first kCrawlBreadth moves, in the answer's order, are followed. A move that
    // explorer_uci_to_move refuses, such as castling spelled as the king onto its rook, is
    // skipped.
    for (std::size_t i = 0; i < answer.moves.size() && i < kCrawlBreadth; ++i) {
        if (auto next = explorer_uci_to_move(node.fen, answer.moves[i].uci))
            r.crawl.push_back({std::move(*next), node.depth + 1});
    }
}

Task wake_at(ExplorerRequests& r, Clock::time_point at) {
    // At most one wake timer: `waking` stays set until on_explorer_wake clears it, and later calls
    // add none.
    if (r.waking) return Task::none();
    r.waking = true;
    // The wait is rounded up to whole milliseconds and kept at least 1 ms. For example, 2.3 ms
    // gives 3 ms, and a time already passed gives 1 ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
    return runtime::timer<Message>(std::max(wait, std::chrono::milliseconds(1)), msg::ExplorerWake{});
}

// With the token in force, so that one typed on the settings page counts before any Save.
Task ask(App& app, std::string fen, std::optional<unsigned> depth, const ExplorerHosts& hosts) {
    ExplorerRequests& r = app.explorer_requests;
    r.asked = fen;
    r.asked_depth = depth;
    // Records which crawl asked, so an answer arriving after that crawl was replaced is cached but
    // not expanded.
    r.asked_crawl = r.crawl_id;
    // The first id is 1, so a request never matches the 0 that cached answers carry.
    ++r.asked_id;
    return fetch_explorer_task(std::move(fen), r.asked_id, app.settings.lichess_api_token, hosts);
}

// The next request, when none is out and no wait holds it: the board's position first, then the
// crawl. A position the board left is no longer asked, nor is the crawl from it walked on.
Task next_request(App& app, const ExplorerHosts& hosts) {
    ExplorerRequests& r = app.explorer_requests;
    // While `asked` holds a position nothing else goes out; only on_explorer_loaded clears it.
    if (r.asked) return Task::none();
    const bool asked = explorer_asked(app);
    const std::string here = asked ? explorer_fen(app.game.board) : std::string();
    // `wanted` is dropped once the board has moved away or its answer is cached, for example when
    // a crawl answer reached it first.
    if (r.wanted && (*r.wanted != here || app.explorer_cache.contains(*r.wanted))) r.wanted.reset();
    // A crawl not rooted at the board's current position is discarded.
    if (!asked || r.crawl_from != here) {
        if (!r.crawl_from.empty()) ++r.crawl_id;  // the answer of its request out is not walked on
        r.crawl.clear();
        r.crawl_asked.clear();
        r.crawl_from.clear();
    }
    const auto now = Clock::now();
    // During a 429's quiet nothing goes out, not even the board's position. When the quiet ends,
    // the quiet's line (failure_fen empty) is cleared, while a line tied to a position stays.
    if (r.quiet_until) {
        if (now < *r.quiet_until) return wake_at(r, *r.quiet_until);
        r.quiet_until.reset();
        if (r.failure_fen.empty()) r.failure.clear();
    }
    // The board's position ignores the crawl pause and goes before every crawl node.
    if (r.wanted) return ask(app, *r.wanted, std::nullopt, hosts);
    while (!r.crawl.empty()) {
        const CrawlNode& node = r.crawl.front();
        const bool done =
            std::find(r.crawl_asked.begin(), r.crawl_asked.end(), node.fen) != r.crawl_asked.end();
        // expand does not check the queue for repeats, so duplicates and nodes past kCrawlDepth
        // are dropped here.
        if (node.depth >= kCrawlDepth || done) {
            r.crawl.pop_front();
            continue;
        }
        // A cached node costs no request: it is expanded at once, so the walk goes on through
        // known positions in this same call.
        if (const auto cached = app.explorer_cache.find(node.fen); cached != app.explorer_cache.end()) {
            // Moved out before pop_front, because `node` refers to the front element that is
            // removed.
            const CrawlNode known = std::move(r.crawl.front());
            r.crawl.pop_front();
            expand(r, known, *cached->second);
            continue;
        }
        // The pause holds back only network requests; cached nodes above were still walked.
        if (r.pause_until && now < *r.pause_until) return wake_at(r, *r.pause_until);
        CrawlNode asked_node = std::move(r.crawl.front());
        r.crawl.pop_front();
        // Marked as asked before any answer arrives, so a failing node is not asked again in this
        // crawl; a 429 removes the mark so it is retried.
        r.crawl_asked.push_back(asked_node.fen);
        return ask(app, std::move(asked_node.fen), asked_node.depth, hosts);
    }
    return Task::none();
}

// A new answer for the cache: the file is written a few seconds after the last one.
Task note_unsaved(App& app) {
    ExplorerWrites& w = app.explorer_writes;
    const auto now = Clock::now();
    // unsaved_since keeps the oldest unsaved answer so that kCacheWriteLongest bounds the delay;
    // last_answer moves with every answer.
    if (!w.unsaved_since) w.unsaved_since = now;
    w.last_answer = now;
    // At most one store timer. During a write none starts, because on_explorer_cache_stored arms
    // the next timer when the write ends.
    if (w.due || w.writing) return Task::none();
    w.due = true;
    return runtime::timer<Message>(kCacheWriteDelay, msg::ExplorerStoreDue{});
}

Task store_task(App& app) {
    ExplorerWrites& w = app.explorer_writes;
    w.writing = true;
    // Cleared as the write starts: an answer arriving during the write sets it again and gets its
    // own write.
    w.unsaved_since.reset();
    return Task::blocking(
        [cache = app.explorer_cache, stamp = w.stamp,
         file = book_cache_path()](std::stop_token stop) -> Message {
            BookCacheStore stored = store_book_cache(file, cache.get(), stamp, stop);
            return msg::ExplorerCacheStored{stored.written, stored.stamp, std::move(stored.extra)};
        },
        msg::ExplorerCacheStored{});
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
    const std::size_t shown = std::min(answer.moves.size(), kExplorerShownMoves);
    for (const LichessBookMove& m : std::span(answer.moves).first(shown)) {
        const std::uint64_t total = m.white + m.draws + m.black;
        if (total > 0)
            rows.push_back({m.san, total, explorer_row_summary({total, m.white, m.black, m.draws})});
        const auto arrow = arrow_of(app.game.board, m.uci);
        if (arrow && std::find(app.explorer_arrows.begin(), app.explorer_arrows.end(), *arrow) ==
                         app.explorer_arrows.end())
            app.explorer_arrows.push_back(*arrow);
    }
    for (std::size_t i = 0; i < answer.top_games.size() && i < kExplorerShownGames; ++i) {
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

Task fetch_explorer_task(std::string fen, std::uint64_t request, std::string token,
                         const ExplorerHosts& hosts) {
    // Handed to Task::blocking as the job's fallback message. It is a NoAnswer error for the same
    // fen and request id, so on_explorer_loaded still ends the request out.
    msg::ExplorerLoaded failed{
        fen, ExplorerError{ExplorerError::Kind::NoAnswer, 0, std::nullopt, "the explorer request failed"},
        request};
    return Task::blocking(
        [fen = std::move(fen), request, token = std::move(token),
         base = hosts.explorer](std::stop_token stop) -> Message {
            return msg::ExplorerLoaded{fen, fetch_masters_explorer(base, fen, token, std::move(stop)),
                                       request};
        },
        std::move(failed));
}

Task cached_explorer_task(std::string fen, LichessBookResponse answer) {
    // Request 0 never equals asked_id, so a cached answer neither ends the request out nor counts
    // as its answer.
    return Task::done(msg::ExplorerLoaded{std::move(fen), std::move(answer), 0});
}

Task read_explorer_cache(App& app) {
    // While this flag is set, refresh_explorer parks a position the cache lacks instead of asking
    // the network.
    app.explorer_cache_reading = true;
    return Task::blocking(
        [file = book_cache_path()](std::stop_token stop) -> Message {
            BookCacheRead read = load_book_cache(file, stop);
            return msg::ExplorerCacheRead{std::move(read.cache), read.stamp};
        },
        msg::ExplorerCacheRead{});
}

Task on_explorer_cache_read(App& app, msg::ExplorerCacheRead read, const ExplorerHosts& hosts) {
    app.explorer_cache_reading = false;
    // The cache then holds the whole file: a write needs not read it again while it stays so.
    if (!app.explorer_writes.stamp && !app.explorer_writes.writing) app.explorer_writes.stamp = read.stamp;
    // An empty cache takes the file whole. Otherwise the file's answers are the base, and each
    // answer that arrived meanwhile overwrites its entry. An empty read changes nothing.
    if (app.explorer_cache.empty()) {
        app.explorer_cache = std::move(read.cache);
    } else if (!read.cache.empty()) {
        ExplorerCache& merged = read.cache.edit();
        for (const auto& [fen, answer] : app.explorer_cache) merged.insert_or_assign(fen, answer);
        app.explorer_cache = std::move(read.cache);
    }
    // With no parked position, the read only lets the queue go on; with one, the board's position
    // is looked up again now that the file's answers are in.
    if (!app.explorer_waiting) return next_request(app, hosts);
    app.explorer_waiting = false;
    return refresh_explorer(app, hosts);
}

Task refresh_explorer(App& app, const ExplorerHosts& hosts) {
    if (!explorer_asked(app)) return Task::none();
    std::string fen = explorer_fen(app.game.board);
    const auto cached = app.explorer_cache.find(fen);
    // Sent as a message rather than shown here, so a cached answer also goes through
    // on_explorer_loaded and starts a crawl.
    if (cached != app.explorer_cache.end()) return cached_explorer_task(std::move(fen), *cached->second);
    if (app.explorer_cache_reading) {
        app.explorer_waiting = true;
        return Task::none();
    }
    // If a request is already out, this position goes when that request's answer arrives, ahead of
    // any crawl node.
    app.explorer_requests.wanted = std::move(fen);
    return next_request(app, hosts);
}

Task on_explorer_loaded(App& app, msg::ExplorerLoaded loaded, const ExplorerHosts& hosts) {
    ExplorerRequests& r = app.explorer_requests;
    const auto* answer = std::get_if<LichessBookResponse>(&loaded.answer);
    const auto* error = std::get_if<ExplorerError>(&loaded.answer);
    std::vector<Task> tasks;

    std::optional<unsigned> crawl_depth;  // the answer is of the crawl that still walks
    // Only the answer to the request out ends it and starts the crawler's pause; cached answers
    // (request 0) leave the request out alone.
    const bool requested = loaded.request != 0 && r.asked && loaded.request == r.asked_id;
    if (requested) {
        // A depth is kept only when the crawl that asked is still the current one; an answer for
        // the board's own request has none.
        if (r.asked_crawl == r.crawl_id) crawl_depth = r.asked_depth;
        r.asked.reset();
        r.asked_depth.reset();
        r.pause_until = Clock::now() + kCrawlPause;
    }
    // Every answer joins the cache, current or late; a write is scheduled only when the cache
    // changed.
    if (answer && remember(app, loaded.fen, *answer)) tasks.push_back(note_unsaved(app));
    if (answer && crawl_depth) expand(r, {loaded.fen, *crawl_depth}, *answer);
    const bool limited = error && error->kind == ExplorerError::Kind::Status && error->status == 429;
    if (limited) {
        // A 429 without a readable wait gets retry_after's default of 60 s.
        const auto wait = error->retry_after.value_or(retry_after(std::nullopt));
        r.quiet_until = Clock::now() + wait;
        r.failure = explorer_failure_line(*error, local_time_after(wait));
        // An empty failure_fen marks this line as the quiet's: it shows for any position and is
        // cleared when the quiet ends.
        r.failure_fen.clear();
        if (requested && crawl_depth) {  // asked again once the wait is over
            r.crawl.push_front({loaded.fen, *crawl_depth});
            std::erase(r.crawl_asked, loaded.fen);
        }
    } else if (requested && error && r.wanted == loaded.fen) {
        r.wanted.reset();  // asked again only when the board comes back to it
    }

    // Anything that is not for the position the board shows, in a mode that asks the explorer,
    // stops after caching.
    const bool current = explorer_asked(app) && loaded.fen == explorer_fen(app.game.board);
    if (current && answer) {
        // An answer clears a failure line tied to this position; the 429 quiet line stays.
        if (r.failure_fen == loaded.fen) r.failure.clear();
        // Each answer for the board's position restarts the crawl at depth 0. The root was just
        // cached, so next_request expands it at once into depth-1 nodes, and the new crawl_id
        // leaves an older crawl's request unexpanded.
        r.crawl_from = loaded.fen;
        ++r.crawl_id;
        r.crawl = {{loaded.fen, 0}};
        r.crawl_asked.clear();
        // A cached answer started no pause above, so one is set here before the crawl's first
        // request.
        if (!requested) r.pause_until = Clock::now() + kCrawlPause;
        show_explorer_answer(app, *answer);
    } else if (current && error && error->kind != ExplorerError::Kind::Cancelled) {
        // A 429's line was already set above with its end time and is left free of any position.
        if (!limited) {
            r.failure = explorer_failure_line(*error);
            r.failure_fen = loaded.fen;
        }
        pgn_db_explorer(app);
    }
    // The variant holds exactly one alternative, so `error` is non-null whenever `answer` is null.
    if (current && (answer || error->kind != ExplorerError::Kind::Cancelled)) tasks.push_back(follow_up(app));
    // The queue moves on after every message, whatever it carried.
    tasks.push_back(next_request(app, hosts));
    return Task::batch(std::move(tasks));
}

Task on_explorer_wake(App& app, const ExplorerHosts& hosts) {
    // Cleared first, so next_request can arm a new timer if the wait still holds.
    app.explorer_requests.waking = false;
    return next_request(app, hosts);
}

std::string explorer_failure_shown(const App& app) {
    const ExplorerRequests& r = app.explorer_requests;
    if (r.failure.empty() || !explorer_asked(app)) return {};
    // A quiet line (no fen) shows for every position; a position's line shows only while the board
    // shows that position.
    if (r.failure_fen.empty() || r.failure_fen == explorer_fen(app.game.board)) return r.failure;
    return {};
}

bool explorer_waiting_shown(const App& app) {
    const ExplorerRequests& r = app.explorer_requests;
    return explorer_asked(app) && r.wanted && *r.wanted == explorer_fen(app.game.board);
}

Task on_explorer_store_due(App& app) {
    ExplorerWrites& w = app.explorer_writes;
    w.due = false;
    // A write under way or nothing unsaved ends this timer; the write's end schedules whatever is
    // left.
    if (w.writing || !w.unsaved_since) return Task::none();
    const auto now = Clock::now();
    const auto quiet = now - w.last_answer, age = now - *w.unsaved_since;
    // For example, with answers every 1.5 s the quiet never reaches 2 s, so the write goes once
    // the oldest answer is 10 s old.
    if (quiet >= kCacheWriteDelay || age >= kCacheWriteLongest) return store_task(app);
    w.due = true;
    // Otherwise the timer waits for whichever limit comes first: a quiet of 0.5 s and an age of 3
    // s give min(1.5 s, 7 s) = 1.5 s.
    const auto wait = std::min<Clock::duration>(kCacheWriteDelay - quiet, kCacheWriteLongest - age);
    return runtime::timer<Message>(std::chrono::ceil<std::chrono::milliseconds>(wait),
                                   msg::ExplorerStoreDue{});
}

Task on_explorer_cache_stored(App& app, msg::ExplorerCacheStored stored) {
    ExplorerWrites& w = app.explorer_writes;
    w.writing = false;
    if (stored.written) {
        w.stamp = stored.stamp;
        // What another writer added to the file joins the cache, which then holds the file whole.
        if (!stored.extra.empty()) {
            ExplorerCache& cache = app.explorer_cache.edit();
            // try_emplace keeps the cache's own answer wherever both have one; only positions the
            // cache lacked come from the file.
            for (auto& [fen, answer] : stored.extra) cache.try_emplace(fen, std::move(answer));
        }
    } else {
        // A failed write drops the stamp, so the next write is not told the cache holds the file
        // whole.
        w.stamp.reset();
        // Kept for the next write: a new answer or the close.
        if (!w.unsaved_since) w.unsaved_since = w.last_answer;
        return Task::none();
    }
    // Answers that arrived during the write are written after the usual delay.
    if (!w.unsaved_since || w.due) return Task::none();
    w.due = true;
    return runtime::timer<Message>(kCacheWriteDelay, msg::ExplorerStoreDue{});
}

void flush_explorer_cache(App& app) {
    ExplorerWrites& w = app.explorer_writes;
    // Runs even while a job write is under way, and writes on the GUI thread with the lock wait
    // capped at one second.
    if (!w.unsaved_since && !w.writing) return;
    const BookCacheStore stored =
        store_book_cache(book_cache_path(), app.explorer_cache.get(), w.stamp, {}, std::chrono::seconds(1));
    if (stored.written) {
        w.unsaved_since.reset();
        w.stamp = stored.stamp;
    }
}

Task toggle_explorer(App& app) {
    app.explorer_on = !app.explorer_on;
    refresh_last_move_and_opening(app);
    // Both branches return a message, so the work happens when the loop delivers it rather than
    // here.
    return app.explorer_on ? Task::done(msg::RefreshExplorer{}) : Task::done(msg::PgnAutoMove{});
}

Task open_game(App& app, const msg::OpenGame& open, const ExplorerHosts& hosts) {
    if (open.master) {
        // The index is checked against the cached answer of the board's current position, where
        // the list came from; no cached answer or too short a list opens nothing.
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
        // The same message without a PGN goes back if the download job fails.
        msg::MasterGameFetched failed = asked;
        return Task::blocking(
            [id = game.id, base = hosts.lichess,
             asked = std::move(asked)](std::stop_token stop) mutable -> Message {
                asked.pgn = fetch_master_game(base, id, std::move(stop));
                return std::move(asked);
            },
            std::move(failed));
    }
    // An index below loaded_games' size picks from loaded_games, otherwise from pgn_db_games with
    // the same index: with 3 loaded games, index 5 selects pgn_db_games[5].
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

std::optional<Task> explorer_update(App& app, Message& m, const ExplorerHosts& hosts) {
    if (std::holds_alternative<msg::RefreshExplorer>(m)) return refresh_explorer(app, hosts);
    if (auto* loaded = std::get_if<msg::ExplorerLoaded>(&m))
        return on_explorer_loaded(app, std::move(*loaded), hosts);
    if (std::holds_alternative<msg::ExplorerWake>(m)) return on_explorer_wake(app, hosts);
    if (auto* read = std::get_if<msg::ExplorerCacheRead>(&m))
        return on_explorer_cache_read(app, std::move(*read), hosts);
    if (auto* open = std::get_if<msg::OpenGame>(&m)) return open_game(app, *open, hosts);
    // Any other message is left for the caller to handle.
    return std::nullopt;
}

}  // namespace velmora
