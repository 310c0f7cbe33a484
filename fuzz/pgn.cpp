// PGN collections: the input is a PGN text. Every kept move replays legally from the start position
// with one key per move, the key followed move by move; the streaming reader and the whole-text
// reader find the same games; the movetext tokeniser's items are trimmed, hold no separator of their
// kind, and written out again read back to the same items.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chess/pgn.h"
#include "chess/polyglot.h"
#include "chess/position.h"
#include "chess/san.h"
#include "fuzz_support.h"
#include "text/text.h"

namespace {

using namespace velmora;

void check_game(const PgnGame& game) {
    FUZZ_CHECK(!game.moves.empty());
    FUZZ_CHECK(game.moves.size() == game.position_hashes.size());
    chess::Position pos = chess::Position::startpos();
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        FUZZ_CHECK(game.moves[i] == clean_move_token(game.moves[i]));
        const auto move = chess::parse_san(pos, game.moves[i]);
        FUZZ_CHECK(move.has_value());
        pos.make_move(*move);
        FUZZ_CHECK(game.position_hashes[i] == chess::position_key(pos));
    }
    FUZZ_CHECK(game.date.size() >= 4);
}

bool has_any(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

bool balanced(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth < 0) return false;
    }
    return depth == 0;
}

void check_items(const std::vector<PgnItem>& items) {
    std::string written;
    for (const PgnItem& item : items) {
        FUZZ_CHECK(!item.text.empty());
        FUZZ_CHECK(text::trim(item.text) == item.text);
        switch (item.kind) {
            case PgnItem::Kind::Token:
                FUZZ_CHECK(!has_any(item.text, " \t\n\r\f.(){}"));
                written += item.text;
                break;
            case PgnItem::Kind::Comment:
                FUZZ_CHECK(!has_any(item.text, "(){}"));
                written += '{' + item.text + '}';
                break;
            case PgnItem::Kind::SideLine:
                FUZZ_CHECK(!has_any(item.text, "{}") && balanced(item.text));
                written += '(' + item.text + ')';
                break;
        }
        written += ' ';
    }
    FUZZ_CHECK(tokenize_pgn_movetext(written) == items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);

    const std::vector<PgnGame> games = parse_pgn_games(text);
    FUZZ_CHECK(games.size() <= kMaxPgnGames);
    for (const PgnGame& game : games) check_game(game);

    std::vector<PgnGame> streamed;
    for_each_pgn_game(text, [&](PgnGame&& game) {
        streamed.push_back(std::move(game));
        return true;
    });
    if (streamed.size() > kMaxPgnGames) streamed.resize(kMaxPgnGames);
    FUZZ_CHECK(streamed == games);

    check_items(tokenize_pgn_movetext(text));
    return 0;
}
