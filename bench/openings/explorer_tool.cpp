// explorer-tool: one masters explorer request from the command line, and what the program shows of
// the answer, for checking a server by hand.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <variant>

#include "app/app.h"
#include "chess/position.h"
#include "games/db_page.h"
#include "openings/explorer_client.h"
#include "openings/explorer_controller.h"

namespace {

using namespace velmora;

// Printed to the error stream when the argument count is wrong, with exit code 2, which keeps a
// usage mistake apart from a failed request (exit 1).
constexpr const char* kUsage =
    "usage: explorer-tool BASE_URL FEN [TOKEN]\n"
    "  asks BASE_URL/masters for the position (with TOKEN as the Lichess token when given; the token\n"
    "  of the settings is never sent) and prints, one tab-separated line each:\n"
    "    row SAN GAMES W D L   for each move row, W D L as the Reference DB page labels its bar\n"
    "    arrow FROM TO         for each board arrow (square numbers, a1 = 0)\n"
    "    game ID WHITE BLACK   for each master game\n"
    "    opening LABEL         the opening label the answer leaves (empty when it names none)\n"
    "  A failed request prints \"error\" and the reason, and exits 1.\n";

// Prints what show_explorer_answer left in the App, in this order: move rows, arrows, master
// games, then the opening label.
void print_shown(const App& app, const LichessBookResponse& answer) {
    for (const ExplorerRow& r : app.explorer_rows) {
        // wdl_segments turns the row's summary into its three bar segments; only their labels are
        // printed.
        const auto [win, draw, loss] = wdl_segments(r.summary);
        std::printf("row\t%s\t%" PRIu64 "\t%s\t%s\t%s\n", r.move_text.c_str(), r.games, win.label.c_str(),
                    draw.label.c_str(), loss.label.c_str());
    }
    for (const auto& [from, to] : app.explorer_arrows) std::printf("arrow\t%d\t%d\n", from, to);
    for (const ExplorerGameEntry& entry : app.explorer_game_list) {
        // The game list holds indexes into the answer's top_games, so it must be read against the
        // same response that was shown; at() throws if an index is out of range.
        const LichessTopGame& game = answer.top_games.at(entry.game_index);
        std::printf("game\t%s\t%s\t%s\n", game.id.c_str(), master_player_name(game.white).c_str(),
                    master_player_name(game.black).c_str());
    }
    std::printf("opening\t%s\n", app.opening_label.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Takes either BASE_URL FEN or BASE_URL FEN TOKEN; any other count is a usage error.
    if (argc < 3 || argc > 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The FEN is checked before any request is sent, so a bad position fails at once with exit 2.
    const chess::FenResult read = chess::Position::from_fen(argv[2]);
    if (!read) {
        std::fprintf(stderr, "explorer-tool: not a FEN: %s\n", read.error.c_str());
        return 2;
    }
    App app;
    app.mode = BoardMode::Analysis;
    app.game.board = *read.position;
    // The FEN that is sent comes from the parsed board, not from the argument text, so the request
    // uses the program's own form of the position.
    const std::string fen = explorer_fen(app.game.board);
    // With no TOKEN an empty token is passed.
    const ExplorerResult answer = fetch_masters_explorer(argv[1], fen, argc == 4 ? argv[3] : "");
    // The result holds either an error or a response; an error goes to standard output with the
    // other lines, and the tool exits 1.
    if (const auto* error = std::get_if<ExplorerError>(&answer)) {
        std::printf("error\t%s\n", error->text.c_str());
        return 1;
    }
    // The error case has already returned, so this get cannot throw.
    const auto& response = std::get<LichessBookResponse>(answer);
    show_explorer_answer(app, response);
    print_shown(app, response);
    return 0;
}
