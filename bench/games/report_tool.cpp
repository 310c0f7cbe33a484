// report-tool: the player report of a PGN text from the command line, for checking by hand.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "games/player_report.h"
#include "runtime/files.h"

namespace {

using namespace velmora;

constexpr const char* kUsage =
    "usage: report-tool FILE USER [SOURCE]\n"
    "  the report of USER's games in FILE (a Lichess answer's PGN text, or Chess.com's monthly PGN\n"
    "  texts joined by blank lines); SOURCE is \"Lichess\" (the default) or \"Chess.com\". One line each:\n"
    "  source=, period_start=, period_end=, best=, weakest=, advice=, insight= for each insight,\n"
    "  month=MONTH WHITE_GAMES WHITE_WIN_PCT BLACK_WIN_PCT BLACK_GAMES for each month, NAME=VALUE for\n"
    "  each counter, and last current_streak=N.\n";

// Pairs a printed name with a pointer to a std::uint64_t member of PlayerReport, so that one loop
// can print every counter.
struct Counter {
    const char* name;
    std::uint64_t PlayerReport::*field;
};

// The row order here is the output order of the NAME=VALUE lines, so a new counter is printed only
// once it has a row here. Only std::uint64_t members fit the pointer type, which is why
// current_streak is printed on its own.
constexpr Counter kCounters[] = {
    {"total_games", &PlayerReport::total_games},
    {"wins", &PlayerReport::wins},
    {"losses", &PlayerReport::losses},
    {"draws", &PlayerReport::draws},
    {"opening_wins", &PlayerReport::opening_wins},
    {"opening_losses", &PlayerReport::opening_losses},
    {"middlegame_wins", &PlayerReport::middlegame_wins},
    {"middlegame_losses", &PlayerReport::middlegame_losses},
    {"endgame_wins", &PlayerReport::endgame_wins},
    {"endgame_losses", &PlayerReport::endgame_losses},
    {"vs_higher_wins", &PlayerReport::vs_higher_wins},
    {"vs_higher_losses", &PlayerReport::vs_higher_losses},
    {"vs_higher_draws", &PlayerReport::vs_higher_draws},
    {"avg_opponent_rating", &PlayerReport::avg_opponent_rating},
    {"white_wins", &PlayerReport::white_wins},
    {"white_losses", &PlayerReport::white_losses},
    {"black_wins", &PlayerReport::black_wins},
    {"black_losses", &PlayerReport::black_losses},
    {"blitz_wins", &PlayerReport::blitz_wins},
    {"blitz_losses", &PlayerReport::blitz_losses},
    {"blitz_draws", &PlayerReport::blitz_draws},
    {"rapid_wins", &PlayerReport::rapid_wins},
    {"rapid_losses", &PlayerReport::rapid_losses},
    {"rapid_draws", &PlayerReport::rapid_draws},
    {"bullet_wins", &PlayerReport::bullet_wins},
    {"bullet_losses", &PlayerReport::bullet_losses},
    {"bullet_draws", &PlayerReport::bullet_draws},
    {"performance_rating", &PlayerReport::performance_rating},
    {"max_win_streak", &PlayerReport::max_win_streak},
    {"white_opening_wins", &PlayerReport::white_opening_wins},
    {"white_opening_losses", &PlayerReport::white_opening_losses},
    {"white_middlegame_wins", &PlayerReport::white_middlegame_wins},
    {"white_middlegame_losses", &PlayerReport::white_middlegame_losses},
    {"white_endgame_wins", &PlayerReport::white_endgame_wins},
    {"white_endgame_losses", &PlayerReport::white_endgame_losses},
    {"black_opening_wins", &PlayerReport::black_opening_wins},
    {"black_opening_losses", &PlayerReport::black_opening_losses},
    {"black_middlegame_wins", &PlayerReport::black_middlegame_wins},
    {"black_middlegame_losses", &PlayerReport::black_middlegame_losses},
    {"black_endgame_wins", &PlayerReport::black_endgame_wins},
    {"black_endgame_losses", &PlayerReport::black_endgame_losses},
};

void print_text(const char* name, const std::string& value) {
    std::printf("%s=%s\n", name, value.c_str());
}

// Prints in a fixed order: the text fields, then one insight= line per insight (all under the same
// name), then the months, then the counters, and current_streak last.
void print_report(const PlayerReport& r) {
    print_text("source", r.source);
    print_text("period_start", r.period_start);
    print_text("period_end", r.period_end);
    print_text("best", r.best_opening);
    print_text("weakest", r.weakest_opening);
    print_text("advice", r.advice);
    for (const std::string& insight : r.opening_insights) print_text("insight", insight);
    // The month fields come in the order white games, white percentage, black percentage, black
    // games, and each percentage is printed with four decimals.
    for (const MonthlyTrend& m : r.monthly)
        std::printf("month=%s %" PRIu64 " %.4f %.4f %" PRIu64 "\n", m.month.c_str(), m.white_games,
                    double(m.white_win_pct), double(m.black_win_pct), m.black_games);
    // r.*c.field reads whichever member the table row points at.
    for (const Counter& c : kCounters) std::printf("%s=%" PRIu64 "\n", c.name, r.*c.field);
    std::printf("current_streak=%" PRId32 "\n", r.current_streak);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // With three arguments the source is "Lichess"; a fourth argument must match one of the two
    // names exactly, including case.
    const std::string_view source = argc == 4 ? argv[3] : "Lichess";
    if (source != "Lichess" && source != "Chess.com") {
        // argv[3] can be read here because the "Lichess" default always passes the check, so this
        // branch runs only when argc is 4.
        std::fprintf(stderr, "report-tool: SOURCE must be \"Lichess\" or \"Chess.com\", not \"%s\"\n",
                     argv[3]);
        return 2;
    }
    int error = 0;
    // read_file fills error on failure, and strerror turns that code into the message printed
    // below.
    const auto text = runtime::read_file(argv[1], &error);
    if (!text) {
        std::fprintf(stderr, "report-tool: cannot read %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    // argv[2] is the user whose games the report counts.
    print_report(compute_player_report(*text, argv[2], source));
    return 0;
}
