#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The tags a game's PGN gives that saving the game writes again, as written (a player without the
// Elo); empty for a tag the game does not have.
struct PgnTags {
    std::string event;
    std::string site;
    std::string date;
    std::string white;
    std::string black;
    std::string white_elo;
    std::string black_elo;

    bool operator==(const PgnTags&) const = default;
};

// One game of a PGN collection: its header values, its legal moves from the start position and a
// position key after each move.
struct PgnGame {
    std::string white;
    std::string black;
    std::string result;
    std::string date;
    PgnTags tags;
    std::vector<std::string> moves;                 // cleaned SAN
    std::vector<std::uint64_t> position_hashes;     // entry i: the key after moves 0..i
    std::map<std::size_t, std::string> comments;    // keyed by the number of moves before the comment
    std::map<std::size_t, std::string> variations;  // top-level side lines, keyed the same way

    bool operator==(const PgnGame&) const = default;
};

// A piece of movetext: a token (move, move number, NAG, result), the text of a comment in braces
// or the text of a top-level side line in parentheses.
struct PgnItem {
    enum class Kind : std::uint8_t { Token, Comment, SideLine };
    Kind kind = Kind::Token;
    std::string text;  // trimmed, never empty

    bool operator==(const PgnItem&) const = default;
};

// The items of a movetext in order. Blanks, "." and brackets separate tokens; brackets inside a
// comment are dropped from its text; a comment inside a side line is an item of its own, ahead of
// the side line; a closing bracket with nothing open is ignored; an unclosed comment or side line at
// the end is lost.
std::vector<PgnItem> tokenize_pgn_movetext(std::string_view movetext);

// False for the tokens that are no moves: move numbers, NAGs ("$1"), digits and game results.
bool is_move_token(std::string_view token);

// A move token without "+", "#", "!" and "?", castling written with letters.
std::string clean_move_token(std::string_view token);

// Where the games of a PGN text begin, told line by line as parse_pgn_games splits the text: at an
// "[Event " line (unless the tags it stands among hold none yet) and at the first tag line after a
// game's movetext outside a comment, whatever tag it holds.
class PgnGameStarts {
  public:
    // Whether `line`, without its line end, is the first line of a game. Lines are given in order.
    bool begins_game(std::string_view line);

  private:
    enum class Part : std::uint8_t { Nothing, Tags, Movetext };
    Part part_ = Part::Nothing;
    bool tags_hold_event_ = false;
    int comment_depth_ = 0;
};

inline constexpr std::size_t kMaxPgnGames = 3000;

// The games of a PGN text, at most kMaxPgnGames, each replayed up to its first illegal move; games
// without a legal move are left out. Never fails; a stop request, looked at inside a long game too,
// ends it with the games read whole so far.
std::vector<PgnGame> parse_pgn_games(std::string_view text, std::stop_token stop = {});

// The games of a PGN text as parse_pgn_games reads them, with the number of games in the whole text:
// those past the cut are read only up to their first move, to tell whether they would be kept.
struct PgnCollection {
    std::vector<PgnGame> games;
    std::size_t games_in_text = 0;
};
PgnCollection parse_pgn_collection(std::string_view text, std::stop_token stop = {});

// Every game of the text in order, with no cut, handed to `take` until it returns false. A game
// that `take` does not move away lends its memory to the next one.
void for_each_pgn_game(std::string_view text, const std::function<bool(PgnGame&&)>& take);

}  // namespace velmora
