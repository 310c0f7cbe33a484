/*
 * Checks compute_player_report against small PGN collections built as text. pgn_of turns a Game
 * record into tag lines and numbered movetext, collection joins several, and each test reads the
 * PlayerReport that comes back. The figures pinned here are: who counts as the user, results by
 * colour, speed and game phase, rating averages, streaks in time order, month rows, and opening
 * names and shares. pgn_tag_value is checked on its own at the end.
 */
#include "games/player_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace velmora {
namespace {

// One game of a test collection. The report never replays moves, so filler plies need not be legal.
struct Game {
    // Written as the White, Black and Result tags. Event is always written too, even when empty,
    // while the date, time, rating and time-control tags appear only when their field is not
    // empty.
    std::string white, black, result;
    std::string date = "";  // UTCDate; empty: no date tag
    std::string time = "";
    std::string white_elo = "", black_elo = "";
    std::string event = "", time_control = "";
    std::string extra_tags = "";  // whole tag lines
    std::string moves = "";       // first moves as written
    // If moves already hold this many plies or more, nothing is added.
    int plies = 0;                // filled up to this many with king shuffles
    std::string movetext = "";    // used as it is instead of the two above
};

// Emits one game: the tag lines, a blank line, then the movetext and the result, and one more
// blank line that parts it from the next game.
std::string pgn_of(const Game& g) {
    std::string out = fmt::format("[Event \"{}\"]\n[White \"{}\"]\n[Black \"{}\"]\n[Result \"{}\"]\n",
                                  g.event, g.white, g.black, g.result);
    if (!g.date.empty()) out += fmt::format("[UTCDate \"{}\"]\n", g.date);
    if (!g.time.empty()) out += fmt::format("[UTCTime \"{}\"]\n", g.time);
    if (!g.white_elo.empty()) out += fmt::format("[WhiteElo \"{}\"]\n", g.white_elo);
    if (!g.black_elo.empty()) out += fmt::format("[BlackElo \"{}\"]\n", g.black_elo);
    if (!g.time_control.empty()) out += fmt::format("[TimeControl \"{}\"]\n", g.time_control);
    // extra_tags go in as written, so each line must end in its own newline; the newline added
    // here is the blank line that closes the tag section.
    out += g.extra_tags + "\n";
    // Given movetext skips splitting and padding and gets no move numbers added, so it must carry
    // its own.
    if (!g.movetext.empty()) return out + g.movetext + " " + g.result + "\n\n";
    std::vector<std::string> plies;
    // A loop over one element: it only turns the moves string into a string_view to cut with
    // substr.
    for (std::string_view m : {g.moves}) {
        std::size_t start = 0;
        while (start < m.size()) {
            // find gives npos past the last space, which min turns into the end. For example, "e4
            // e5" yields "e4" and then "e5", and doubled spaces give empty pieces that the next
            // check drops.
            const std::size_t end = std::min(m.find(' ', start), m.size());
            if (end > start) plies.emplace_back(m.substr(start, end - start));
            start = end + 1;
        }
    }
    // The shuffle index is the ply's own position, so padding after an odd number of written plies
    // starts with Kd7, a Black move, and the colours stay in turn.
    static const char* const kShuffle[] = {"Kd2", "Kd7", "Ke1", "Ke8"};
    for (std::size_t i = plies.size(); i < static_cast<std::size_t>(g.plies); ++i)
        plies.emplace_back(kShuffle[i % 4]);
    for (std::size_t i = 0; i < plies.size(); ++i) {
        // A move number comes before each White ply: plies 0 and 1 follow "1. ", and plies 2 and 3
        // follow "2. ".
        if (i % 2 == 0) out += fmt::format("{}. ", i / 2 + 1);
        out += plies[i] + " ";
    }
    return out + g.result + "\n\n";
}

std::string collection(const std::vector<Game>& games) {
    std::string out;
    for (const auto& g : games) out += pgn_of(g);
    return out;
}

// Ana's games, newest first as Lichess lists them (the undated one on top).
std::string ana_games() {
    // Field order in each game is white, black, result, date, time, white_elo, black_elo, event,
    // time_control, extra_tags, moves, plies. Of the nine games, the Anastasia one does not match
    // the user and the unfinished one against Ed is not counted, leaving the seven of total_games.
    // The game against Gus has only a Date with question marks, so it counts as undated.
    const std::string qg = "[Opening \"Queen's Gambit\"]\n";
    return collection({
        {"Gus", "ana", "0-1", "", "", "", "", "Rated Bullet game", "", "[Date \"2026.??.??\"]\n" + qg, "",
         20},
        {"Ana", "Fi", "1-0", "2026.02.07", "12:00:00", "1500", "1450", "Rated Blitz game", "300", qg, "", 10},
        {"Ana", "Ed", "*", "2026.02.06", "11:00:00", "1500", "1500", "", "", "", "", 10},
        {"Anastasia", "Bob", "0-1", "2026.02.06", "10:00:00", "1500", "1500", "", "", "", "", 10},
        {"Cy", "ana", "0-1", "2026.02.03", "07:00:00", "1700", "1500", "Rated Bullet game", "60+0",
         "[ECO \"B01\"]\n", "", 30},
        {"Ana", "Bo", "0-1", "2026.02.01", "08:00:00", "1500", "?", "Live Chess", "900+10",
         "[ECOUrl \"https://www.chess.com/openings/Kings-Pawn-Opening\"]\n", "", 82},
        {"Ana", "Di", "1/2-1/2", "2026.01.20", "12:00:00", "1500", "1500", "", "120+1", "", "", 50},
        {"Magnus", "ANA", "1-0", "2026.01.12", "09:00:00", "1400", "1500", "Casual", "600", qg, "", 42},
        {"Ana", "Anand", "1-0", "2026.01.10", "10:00:00", "1500", "1600", "Rated Blitz game", "180+2", "",
         "e4 e5 Nf3 Nc6 Bb5", 0},
    });
}

using Count = std::uint64_t PlayerReport::*;

TEST(PlayerReport, FiguresOfAKnownCollection) {
    // The user name "Ana" also matches "ana" and "ANA", but not "Anastasia". Only rated opponents
    // enter the rating figures: Fi 1450, Cy 1700, Di 1500, Magnus 1400 and Anand 1600. Gus has no
    // Elo, and Bo's is "?". Of these, three are won and one is lost, which gives the performance
    // line below.
    const PlayerReport r = compute_player_report(ana_games(), "Ana", "Lichess");
    struct Case {
        const char* name;
        Count field;
        std::uint64_t expected;
    };
    // Phases follow the ply count: the wins of 5 to 30 plies are opening wins, the 42-ply loss to
    // Magnus is a middlegame loss and the 82-ply loss to Bo an endgame loss. Blitz counts the two
    // Rated Blitz wins and bullet the two Rated Bullet wins, rapid the Casual 600 loss; 900+10 and
    // 120+1 fall in no class. vs_higher counts Cy and Anand, and Di at equal rating.
    const Case cases[] = {
        {"total_games", &PlayerReport::total_games, 7},
        {"wins", &PlayerReport::wins, 4},
        {"losses", &PlayerReport::losses, 2},
        {"draws", &PlayerReport::draws, 1},
        {"white_wins", &PlayerReport::white_wins, 2},
        {"white_losses", &PlayerReport::white_losses, 1},
        {"black_wins", &PlayerReport::black_wins, 2},
        {"black_losses", &PlayerReport::black_losses, 1},
        {"blitz_wins", &PlayerReport::blitz_wins, 2},
        {"blitz_losses", &PlayerReport::blitz_losses, 0},
        {"rapid_losses", &PlayerReport::rapid_losses, 1},
        {"rapid_wins", &PlayerReport::rapid_wins, 0},
        {"bullet_wins", &PlayerReport::bullet_wins, 2},
        {"bullet_draws", &PlayerReport::bullet_draws, 0},
        {"blitz_draws", &PlayerReport::blitz_draws, 0},
        {"opening_wins", &PlayerReport::opening_wins, 4},
        {"opening_losses", &PlayerReport::opening_losses, 0},
        {"middlegame_losses (42 plies)", &PlayerReport::middlegame_losses, 1},
        {"middlegame_wins", &PlayerReport::middlegame_wins, 0},
        {"endgame_losses (82 plies)", &PlayerReport::endgame_losses, 1},
        {"white_opening_wins", &PlayerReport::white_opening_wins, 2},
        {"white_endgame_losses", &PlayerReport::white_endgame_losses, 1},
        {"white_middlegame_losses", &PlayerReport::white_middlegame_losses, 0},
        {"black_opening_wins", &PlayerReport::black_opening_wins, 2},
        {"black_middlegame_losses", &PlayerReport::black_middlegame_losses, 1},
        {"black_endgame_losses", &PlayerReport::black_endgame_losses, 0},
        {"vs_higher_wins", &PlayerReport::vs_higher_wins, 2},
        {"vs_higher_losses", &PlayerReport::vs_higher_losses, 0},
        {"vs_higher_draws (equal rating)", &PlayerReport::vs_higher_draws, 1},
        {"avg_opponent_rating", &PlayerReport::avg_opponent_rating, 1530},  // 7650 / 5
        {"performance_rating", &PlayerReport::performance_rating, 1690},    // + (3 - 1) * 400 / 5
        {"max_win_streak", &PlayerReport::max_win_streak, 2},
    };
    // r.*c.field reads the member that each case points to, and the streamed name tells which
    // figure failed.
    for (const auto& c : cases) EXPECT_EQ(r.*c.field, c.expected) << c.name;

    EXPECT_EQ(r.source, "Lichess");
    // By date, the dated games run Anand win, Magnus loss, Di draw, Bo loss, Cy win, Fi win, so
    // the history ends in two wins.
    EXPECT_EQ(r.current_streak, 2);  // in time order; the text order would give 1 and a best run of 3
    // The period bounds are the earliest and latest dates among the counted games.
    EXPECT_EQ(r.period_start, "2026.01.10");
    EXPECT_EQ(r.period_end, "2026.02.07");
    // Month rows are keyed by the first seven characters of a date and come in ascending order.
    EXPECT_EQ(r.monthly,
              (std::vector<MonthlyTrend>{{"2026.01", 2, 50.0f, 0.0f, 1}, {"2026.02", 2, 50.0f, 100.0f, 1}}));
    EXPECT_EQ(r.best_opening, "ECO B01 (100% Win)");  // Ruy Lopez, also once at 100%, comes later
    // The name comes from the ECOUrl path of the loss to Bo, with hyphens read as spaces.
    EXPECT_EQ(r.weakest_opening, "Kings Pawn Opening (0% Win)");
    // Queen's Gambit, with two wins of three, is the only opening given a line; B01 and Ruy Lopez
    // each won their only game and get none.
    EXPECT_EQ(r.opening_insights, std::vector<std::string>{"Your Queen's Gambit is deadly!"});
    // As in the {50, 90} advice case below, one middlegame and one endgame loss, outweighed by
    // wins, give this advice.
    EXPECT_EQ(r.advice, "Solid performance!");
}

TEST(PlayerReport, NoGamesOfTheUser) {
    // No text at all, a page that is not PGN, and a real collection without the user must all give
    // the same default report.
    for (const std::string& pgn : {std::string(), std::string("<html>Not found</html>"), ana_games()}) {
        const PlayerReport r = compute_player_report(pgn, "nobody", "Chess.com");
        PlayerReport expected;
        expected.source = "Chess.com";
        // With no game, the period keeps these bounds: a start above any real date and an end
        // below any.
        expected.period_start = "9999.99.99";
        expected.period_end = "0000.00.00";
        expected.best_opening = "Not enough data";
        expected.weakest_opening = "Not enough data";
        // Advice is given even when no game counts.
        expected.advice = "Solid performance!";
        EXPECT_EQ(r, expected) << pgn.substr(0, 40);
    }
}

// Each case is one game won by "a" as White, so the name found shows as the best opening at 100%.
TEST(PlayerReport, OpeningNames) {
    struct Case {
        const char* name;
        Game game;
        const char* opening;
    };
    // An Opening tag wins over ECO, and ECOUrl wins over ECO. Without tags, the moves are matched
    // against the longest known line, and a check sign must match as written.
    const Case cases[] = {
        {"longest table line within 15 plies",
         {.white = "a", .black = "b", .result = "1-0", .moves = "e4 e5 Nf3 Nc6 Bb5 a6 Kd2"},
         "Ruy Lopez | Morphy Defense"},
        {"a check sign is part of the move",
         {.white = "a", .black = "b", .result = "1-0", .moves = "e4 d5 exd5 Nf6 d4 Bg4 Bb5+ c6"},
         "Scandinavian Defense | Portuguese Gambit, Elbow Variation"},
        {"Opening tag",
         {.white = "a",
          .black = "b",
          .result = "1-0",
          .extra_tags = "[Opening \"Tag Name\"]\n[ECO \"A00\"]\n",
          .plies = 4},
         "Tag Name"},
        {"ECOUrl after its last slash",
         {.white = "a",
          .black = "b",
          .result = "1-0",
          .extra_tags = "[ECOUrl \"https://x/openings/Caro-Kann-Defense\"]\n[ECO \"B10\"]\n",
          .plies = 4},
         "Caro Kann Defense"},
        {"ECO code",
         {.white = "a", .black = "b", .result = "1-0", .extra_tags = "[ECO \"B10\"]\n", .plies = 4},
         "ECO B10"},
        {"nothing", {.white = "a", .black = "b", .result = "1-0", .plies = 4}, "Unknown Opening"},
        {"side lines and comments are not moves",
         {.white = "a",
          .black = "b",
          .result = "1-0",
          .movetext = "1. e4 {a comment} (1. d4 d5) 1... e5 2. Nf3 Nc6 3. Bb5"},
         "Ruy Lopez"},
    };
    for (const auto& c : cases) {
        const PlayerReport r = compute_player_report(pgn_of(c.game), "a", "Lichess");
        EXPECT_EQ(r.best_opening, fmt::format("{} (100% Win)", c.opening)) << c.name;
    }
}

TEST(PlayerReport, ShareRoundsHalvesAwayFromZero) {
    std::vector<Game> games;
    // "X": 5 of 8 won, 62.5%; "Y": 1 of 8 won, 12.5%.
    for (int i = 0; i < 8; ++i)
        games.push_back({.white = "u",
                         .black = "o",
                         .result = i < 5 ? "1-0" : "0-1",
                         .extra_tags = "[Opening \"X\"]\n",
                         .plies = 2});
    for (int i = 0; i < 8; ++i)
        games.push_back({.white = "u",
                         .black = "o",
                         .result = i < 1 ? "1-0" : "0-1",
                         .extra_tags = "[Opening \"Y\"]\n",
                         .plies = 2});
    // The user "U" matches games of "u". Shares round half away from zero: 62.5 gives 63 and 12.5
    // gives 13.
    const PlayerReport r = compute_player_report(collection(games), "U", "Lichess");
    EXPECT_EQ(r.best_opening, "X (63% Win)");
    EXPECT_EQ(r.weakest_opening, "Y (13% Win)");
    // The strong opening's line comes before the weak one's.
    EXPECT_EQ(r.opening_insights, (std::vector<std::string>{"Your X is deadly!", "Struggling against Y."}));
}

TEST(PlayerReport, OpeningOnceAtFullShareGivesWayToOneWithMoreGames) {
    const PlayerReport r = compute_player_report(
        collection(
            {{.white = "u", .black = "o", .result = "1-0", .extra_tags = "[Opening \"A\"]\n", .plies = 2},
             {.white = "u", .black = "o", .result = "1-0", .extra_tags = "[Opening \"B\"]\n", .plies = 2},
             {.white = "u", .black = "o", .result = "1-0", .extra_tags = "[Opening \"B\"]\n", .plies = 2}}),
        "u", "Lichess");
    // A has the same 100% from one game; it is passed over for both best and weakest, leaving B in
    // both.
    EXPECT_EQ(r.best_opening, "B (100% Win)");
    EXPECT_EQ(r.weakest_opening, "B (100% Win)");
    EXPECT_EQ(r.opening_insights, std::vector<std::string>{"Your B is deadly!"});
}

TEST(PlayerReport, AdviceFromThePhaseLosses) {
    struct Case {
        std::vector<int> loss_plies;
        int wins;
        const char* advice;
    };
    // The loss plies put each loss in a phase: 10 is opening, 50 middlegame, 90 endgame. Opening
    // advice needs more opening losses than each other phase, and endgame advice wins out even
    // over five wins. With the phases tied, the wins decide: none gives Keep practicing, while two
    // against two losses give Solid performance!
    const Case cases[] = {
        {{10, 10, 50}, 0, "Improve your Opening repertoire."},
        {{50, 90}, 0, "Keep practicing!"},
        {{50, 90}, 2, "Solid performance!"},
        {{90, 90, 50}, 5, "Practice your Endgame skills."},
        {{10, 50}, 0, "Keep practicing!"},  // opening losses not above both others
    };
    for (const auto& c : cases) {
        std::vector<Game> games;
        for (int plies : c.loss_plies)
            games.push_back({.white = "u", .black = "o", .result = "0-1", .plies = plies});
        for (int i = 0; i < c.wins; ++i)
            games.push_back({.white = "u", .black = "o", .result = "1-0", .plies = 50});
        EXPECT_EQ(compute_player_report(collection(games), "u", "x").advice, c.advice)
            << testing::PrintToString(c.loss_plies) << " wins " << c.wins;
    }
}

TEST(PlayerReport, PerformanceIsSignedAndNeverBelowZero) {
    struct Case {
        const char* opponent_elo;
        std::vector<const char*> results;
        std::uint64_t average, performance;
    };
    // Performance is the average plus (wins - losses) * 400 / games, computed signed and cut
    // toward zero, then held at 0 or above. So 100 - 400 gives 0, and 1200 + 400 / 3 gives 1333.
    const Case cases[] = {
        {"1000", {"0-1", "0-1", "0-1", "0-1", "1-0"}, 1000, 760},  // 1000 + (1 - 4) * 400 / 5 = 1000 - 240
        {"100", {"0-1", "0-1"}, 100, 0},                           // 100 - 400
        {"1200", {"1-0", "1-0", "0-1"}, 1200, 1333},               // 1200 + 133.33 cut
        {"0", {"1-0"}, 0, 0},                                      // no rated game
        {"abc", {"1-0"}, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<Game> games;
        for (const char* result : c.results)
            games.push_back({.white = "u",
                             .black = "o",
                             .result = result,
                             .white_elo = "1500",
                             .black_elo = c.opponent_elo,
                             .plies = 2});
        const PlayerReport r = compute_player_report(collection(games), "u", "x");
        EXPECT_EQ(r.avg_opponent_rating, c.average) << c.opponent_elo;
        EXPECT_EQ(r.performance_rating, c.performance) << c.opponent_elo;
    }
}

TEST(PlayerReport, SpeedClasses) {
    struct Case {
        const char* event;
        const char* time_control;
        Count wins_field;
    };
    // A speed word in the event, in any letter case, decides before the time control: Rapid Arena
    // at 60 is rapid and Bullet at 900+10 is bullet. Without one, the time control decides, and
    // 900+10, 120+1 and 1/259200 fall in no class.
    const Case cases[] = {
        {"Rated BLITZ game", "", &PlayerReport::blitz_wins},
        {"", "180", &PlayerReport::blitz_wins},
        {"", "300+3", &PlayerReport::blitz_wins},
        {"", "600", &PlayerReport::rapid_wins},
        {"", "900", &PlayerReport::rapid_wins},
        {"", "600+5", &PlayerReport::rapid_wins},
        {"Rapid Arena", "60", &PlayerReport::rapid_wins},
        {"", "60+1", &PlayerReport::bullet_wins},
        {"", "120", &PlayerReport::bullet_wins},
        {"Bullet", "900+10", &PlayerReport::bullet_wins},
        {"", "900+10", nullptr},
        {"", "120+1", nullptr},
        {"", "1/259200", nullptr},
    };
    for (const auto& c : cases) {
        const PlayerReport r = compute_player_report(pgn_of({.white = "u",
                                                             .black = "o",
                                                             .result = "1-0",
                                                             .event = c.event,
                                                             .time_control = c.time_control,
                                                             .plies = 2}),
                                                     "u", "x");
        // Summing the three catches a game counted in the wrong class or in two classes.
        const std::uint64_t classed = r.blitz_wins + r.rapid_wins + r.bullet_wins;
        EXPECT_EQ(classed, c.wins_field ? 1u : 0u) << c.event << " " << c.time_control;
        if (c.wins_field) {
            EXPECT_EQ(r.*c.wins_field, 1u) << c.event << " " << c.time_control;
        }
    }
}

TEST(PlayerReport, StreaksFollowTheTimeOrder) {
    // Chess.com order: newer months first, each month oldest first.
    const std::string pgn = collection({
        {.white = "u", .black = "o", .result = "1-0", .date = "2026.02.01", .time = "10:00:00", .plies = 2},
        {.white = "u", .black = "o", .result = "1-0", .date = "2026.02.01", .time = "11:00:00", .plies = 2},
        {.white = "u", .black = "o", .result = "0-1", .date = "2026.01.01", .time = "10:00:00", .plies = 2},
        {.white = "u", .black = "o", .result = "0-1", .date = "2026.01.02", .time = "10:00:00", .plies = 2},
        {.white = "u", .black = "o", .result = "0-1", .date = "2026.01.03", .time = "10:00:00", .plies = 2},
    });
    // Sorted by date and time, the games read loss, loss, loss, win, win, so the current streak is
    // the two closing wins; text order would end on three losses.
    const PlayerReport r = compute_player_report(pgn, "u", "x");
    EXPECT_EQ(r.current_streak, 2);
    EXPECT_EQ(r.max_win_streak, 2u);

    const PlayerReport losing = compute_player_report(
        collection({
            {.white = "u", .black = "o", .result = "1-0", .date = "2026.01.01", .plies = 2},
            {.white = "u", .black = "o", .result = "0-1", .date = "2026.01.02", .plies = 2},
            {.white = "u", .black = "o", .result = "0-1", .date = "2026.01.03", .plies = 2},
            {.white = "u", .black = "o", .result = "0-1", .date = "2026.01.04", .plies = 2},
        }),
        "u", "x");
    // A losing run is reported negative: three losses after one win give -3.
    EXPECT_EQ(losing.current_streak, -3);
    EXPECT_EQ(losing.max_win_streak, 1u);
}

TEST(PlayerReport, AtMost500GamesOfTheUserCountIncludingUnfinishedOnes) {
    std::vector<Game> games;
    games.push_back({.white = "u", .black = "o", .result = "*", .plies = 2});
    for (int i = 0; i < 3; ++i)
        games.push_back({.white = "x", .black = "y", .result = "1-0", .plies = 2});  // not the user's
    for (int i = 0; i < 600; ++i) games.push_back({.white = "u", .black = "o", .result = "1-0", .plies = 2});
    const PlayerReport r = compute_player_report(collection(games), "u", "x");
    // Of the user's 601 games, 500 are taken; the unfinished one is among them but adds nothing,
    // which leaves 499. The three games between x and y take no place.
    EXPECT_EQ(r.total_games, 499u);
}

TEST(PlayerReport, DatesAndMonths) {
    const PlayerReport r = compute_player_report(
        collection({
            {.white = "u",
             .black = "o",
             .result = "1-0",
             .extra_tags = "[Date \"2025.12.31\"]\n",
             .plies = 2},
            {.white = "u",
             .black = "o",
             .result = "0-1",
             .date = "2025.??.??",
             .extra_tags = "[Date \"2024.05.06\"]\n",
             .plies = 2},
            {.white = "o", .black = "u", .result = "0-1", .date = "2026", .plies = 2},  // too short for a
                                                                                        // month, still a date
        }),
        "u", "x");
    // The UTCDate with question marks gives way to the Date tag, so 2024.05.06 is the earliest
    // date; the first game, with only a Date tag, uses that tag.
    EXPECT_EQ(r.period_start, "2024.05.06");
    // The bare "2026" still counts as a date and is the latest.
    EXPECT_EQ(r.period_end, "2026");
    // The 2026 game is too short for a month key and has no row.
    EXPECT_EQ(r.monthly,
              (std::vector<MonthlyTrend>{{"2024.05", 1, 0.0f, 0.0f, 0}, {"2025.12", 1, 100.0f, 0.0f, 0}}));
}

TEST(PgnTagValue, BetweenTheFirstTwoQuotes) {
    struct Case {
        const char* line;
        const char* value;
    };
    const Case cases[] = {
        {R"([White "Ana"])", "Ana"},
        {R"([White ""])", ""},
        {R"([White "Ana)", ""},
        {"[White Ana]", ""},
        {R"([Event "A "quoted" name"])", "A "},
    };
    // A value without its closing quote, or a tag with no quotes, reads as empty; an inner quote
    // ends the value early.
    for (const auto& c : cases) EXPECT_EQ(pgn_tag_value(c.line), c.value) << c.line;
}

}  // namespace
}  // namespace velmora
