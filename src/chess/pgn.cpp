#include "chess/pgn.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stop_token>
#include <utility>

#include "chess/polyglot.h"
#include "chess/position.h"
#include "chess/san.h"
#include "text/text.h"
#include "text/utf8.h"

namespace velmora {

namespace {

constexpr std::string_view kEventTag = "[Event ";

using text::trim;

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// `[Name "`: a header line, as opposed to "[%clk ...]" and other bracketed text.
bool is_tag_line(std::string_view line) {
    if (line.empty() || line[0] != '[') return false;
    std::size_t i = 1;
    while (i < line.size() && is_name_char(line[i])) ++i;
    if (i == 1) return false;
    const std::size_t name_end = i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i > name_end && i < line.size() && line[i] == '"';
}

enum CharClass : std::uint8_t { kOrdinary, kSeparator, kOpenParen, kCloseParen, kOpenBrace, kCloseBrace };

constexpr std::array<std::uint8_t, 256> kCharClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\r\f.")) t[c] = kSeparator;
    t['('] = kOpenParen;
    t[')'] = kCloseParen;
    t['{'] = kOpenBrace;
    t['}'] = kCloseBrace;
    return t;
}();

std::uint8_t char_class(char c) {
    return kCharClass[static_cast<unsigned char>(c)];
}

// Lines that may set one of the header values: the only lines the header reader looks at.
bool may_be_header(std::string_view rest) {
    return rest.size() > 6 && rest[0] == '[' &&
           (rest[1] == 'W' || rest[1] == 'B' || rest[1] == 'R' || rest[1] == 'D' || rest[1] == 'E' ||
            rest[1] == 'S');
}

std::string_view line_at(std::string_view text, std::size_t begin) {
    const std::size_t end = text.find('\n', begin);
    return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// The comment depth after `text`, from `depth` before it; a stray "}" is ignored.
int brace_depth(std::string_view text, int depth) {
    for (char c : text) {
        if (char_class(c) < kOpenBrace) continue;
        if (c == '{')
            ++depth;
        else if (depth > 0)
            --depth;
    }
    return depth;
}

// The next "[Event " from `from`. Searched by its rare capital: "[" and line ends are frequent.
std::size_t find_event_tag(std::string_view text, std::size_t from) {
    for (std::size_t at = from + 1; at < text.size();) {
        const void* e = std::memchr(text.data() + at, 'E', text.size() - at);
        if (!e) break;
        at = static_cast<std::size_t>(static_cast<const char*>(e) - text.data());
        if (text.compare(at - 1, kEventTag.size(), kEventTag) == 0) return at - 1;
        ++at;
    }
    return std::string_view::npos;
}

// The next line end from `from` that a "[" follows.
std::size_t find_bracket_line(std::string_view text, std::size_t from) {
    for (std::size_t at = from; at < text.size();) {
        const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
        if (!nl) break;
        at = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
        if (at + 1 < text.size() && text[at + 1] == '[') return at;
        ++at;
    }
    return std::string_view::npos;
}

// Splits a chunk where a header line follows movetext outside a comment, so that collections
// without "[Event " tags still fall apart into their games. Hands each game's text to
// `take(text, header_lines)` with the lines that begin like one of the headers read. Past the
// header lines only lines that begin with "[" are looked at, and braces are counted only up to
// a header line.
template <class F>
bool split_at_header_lines(std::string_view chunk, std::vector<std::string_view>& header_lines, F&& take) {
    std::size_t game_begin = 0, begin = 0;
    header_lines.clear();
    for (;;) {
        // The game's header lines and blank lines, up to its first line of movetext.
        for (; begin < chunk.size(); begin += line_at(chunk, begin).size() + 1) {
            const std::string_view line = line_at(chunk, begin);
            if (may_be_header(line)) header_lines.push_back(line);
            if (!is_tag_line(line) && !trim(line).empty()) break;
        }
        if (begin >= chunk.size()) break;
        int depth = 0;
        std::size_t counted_to = begin;
        std::size_t next_game = std::string_view::npos;
        for (std::size_t at = find_bracket_line(chunk, begin); at != std::string_view::npos;
             at = find_bracket_line(chunk, at + 1)) {
            const std::string_view rest = chunk.substr(at + 1);
            if (is_tag_line(rest)) {
                depth = brace_depth(chunk.substr(counted_to, at + 1 - counted_to), depth);
                counted_to = at + 1;
                if (depth == 0) {
                    next_game = at + 1;
                    break;
                }
            }
            if (may_be_header(rest)) header_lines.push_back(line_at(chunk, at + 1));
        }
        if (next_game == std::string_view::npos) break;
        if (!take(chunk.substr(game_begin, next_game - game_begin), header_lines)) return false;
        game_begin = begin = next_game;
        header_lines.clear();
    }
    return take(chunk.substr(game_begin), header_lines);
}

// Each game's text: the text is cut before every "[Event " and then at header lines after movetext.
template <class F>
void for_each_chunk(std::string_view text, F&& take) {
    std::vector<std::string_view> header_lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t from = text.substr(begin).starts_with(kEventTag) ? begin + kEventTag.size() : begin;
        std::size_t end = find_event_tag(text, from);
        if (end == std::string_view::npos) end = text.size();
        if (!split_at_header_lines(text.substr(begin, end - begin), header_lines, take) || end == text.size())
            return;
        begin = end;
    }
}

// The length of the character at the start of `s`: a well-formed sequence, else one byte. A bad byte
// that is a continuation byte belongs to the character before it and starts none.
std::size_t char_bytes(std::string_view s, bool& starts_char) {
    const auto cp = text::decode_utf8(s);
    starts_char = cp || !text::is_continuation_byte(s.front());
    return cp ? cp->length : 1;
}

// Characters, not bytes, of UTF-8 text.
std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        bool starts = false;
        i += char_bytes(s.substr(i), starts);
        n += starts;
    }
    return n;
}

std::string_view utf8_prefix(std::string_view s, std::size_t chars) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size();) {
        bool starts = false;
        const std::size_t length = char_bytes(s.substr(i), starts);
        if (starts && seen++ == chars) break;
        i += length;
    }
    return s.substr(0, i);
}

// Every occurrence of `what`, found from left to right and never overlapping, taken out in one pass.
void erase_all(std::string& s, std::string_view what) {
    std::size_t at = s.find(what);
    if (at == std::string::npos) return;
    std::size_t out = at;
    for (std::size_t from = at + what.size();; from = at + what.size()) {
        at = s.find(what, from);
        const std::size_t end = at == std::string::npos ? s.size() : at;
        std::copy(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(end),
                  s.begin() + static_cast<std::ptrdiff_t>(out));
        out += end - from;
        if (at == std::string::npos) break;
    }
    s.resize(out);
}

void replace_all(std::string& s, std::string_view what, std::string_view with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// A name-like header value into `value`: the line without its prefix and without `"]`, trimmed.
void tag_value(std::string_view line, std::string_view prefix, std::string& value) {
    // Most lines hold the prefix once and `"]` only at their end: no copy to edit.
    const std::string_view rest = line.substr(prefix.size());
    const std::size_t close = rest.find("\"]");
    if (rest.find(prefix) == std::string_view::npos &&
        (close == std::string_view::npos || trim(rest.substr(close + 2)).empty())) {
        value.assign(trim(rest.substr(0, close)));
        return;
    }
    std::string edited(line);
    erase_all(edited, prefix);
    erase_all(edited, "\"]");
    value.assign(trim(edited));
}

void quoted_value(std::string_view line, std::string& value) {
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos)
        value.assign(1, '*');
    else
        value.assign(line.substr(open + 1, close - open - 1));
}

// The header values of a game; kept from game to game for their capacity.
struct Headers {
    struct Value {
        std::string text;
        bool set = false;
    };
    Value white, black, white_elo, black_elo, result, date, event, site;

    void read(const std::vector<std::string_view>& lines) {
        struct Tag {
            std::string_view prefix;
            Value Headers::*field;
        };
        static constexpr Tag kTags[] = {
            {"[White \"", &Headers::white},        {"[Black \"", &Headers::black},
            {"[WhiteElo \"", &Headers::white_elo}, {"[BlackElo \"", &Headers::black_elo},
            {"[Result \"", &Headers::result},      {"[Date \"", &Headers::date},
            {"[Event \"", &Headers::event},        {"[Site \"", &Headers::site}};
        for (const Tag& tag : kTags) (this->*tag.field).set = false;
        for (std::string_view line : lines) {
            for (const Tag& tag : kTags) {
                if (!line.starts_with(tag.prefix)) continue;
                Value& value = this->*tag.field;
                if (tag.field == &Headers::result)
                    quoted_value(line, value.text);
                else
                    tag_value(line, tag.prefix, value.text);
                value.set = true;
                break;
            }
        }
    }
};

void set_player(std::string& out, const Headers::Value& name, const Headers::Value& elo) {
    out.assign(name.set ? std::string_view(name.text) : "Unknown");
    if (elo.set && !elo.text.empty()) {
        out += " (";
        out += elo.text;
        out += ')';
    }
}

// A line that begins with "[" and ends with "]": a tag line for where the movetext starts, however
// loosely it is made. Only the lines before the first line of moves are looked at, so a clock
// comment on a line of its own further on is never taken for one.
bool is_bracketed_line(std::string_view line) {
    line = text::trim_end(line);
    return line.starts_with('[') && line.ends_with(']');
}

// The end of the `[Name "value"]` tags that begin a line of movetext, as a pasted game written on
// one line has them; 0 when it begins with none.
std::size_t tags_before_moves(std::string_view line) {
    std::size_t end = 0;
    for (std::size_t at = 0;;) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (!is_tag_line(line.substr(at))) return end;
        std::size_t close = line.find('"', at) + 1;
        while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
        const std::size_t bracket = close < line.size() ? line.find(']', close) : std::string_view::npos;
        if (bracket == std::string_view::npos) return end;
        at = end = bracket + 1;
    }
}

// Past the tag lines and the blank lines among and after them; from the start when there are none.
std::string_view movetext_of(std::string_view chunk) {
    for (std::size_t begin = 0; begin < chunk.size();) {
        const std::string_view line = line_at(chunk, begin);
        if (!trim(line).empty() && !is_bracketed_line(line))
            return chunk.substr(begin + tags_before_moves(line));
        begin += line.size() + 1;
    }
    return {};
}

// The texts of the comment and side line being read; kept from game to game for their capacity.
struct TokenBuffers {
    std::string comment, side_line;
};

// The end of the run from `i` of characters below `limit` in class.
std::size_t run_end(std::string_view text, std::size_t i, std::uint8_t limit) {
    while (i < text.size() && char_class(text[i]) < limit) ++i;
    return i;
}

// Steps of the tokeniser between looks at the stop token: far less than a millisecond of work.
constexpr std::size_t kStopCheckSteps = 1024;

// The tokeniser, handing each trimmed, non-empty item to `sink(kind, text)`, which returns whether
// to go on. Runs of ordinary characters are taken whole; only brackets and braces are looked at one
// by one. A stop request ends it early.
template <class Sink>
void tokenize(std::string_view text, TokenBuffers& buffers, Sink&& sink, const std::stop_token& stop = {}) {
    using Kind = PgnItem::Kind;
    std::string& comment = buffers.comment;
    std::string& side_line = buffers.side_line;
    comment.clear();
    side_line.clear();
    int side_depth = 0, comment_depth = 0;
    bool going = true;

    const auto emit = [&](Kind kind, std::string_view item) {
        if (item.empty()) return;
        if (text::is_space(item.front()) || text::is_space(item.back())) item = trim(item);
        if (!item.empty()) going = sink(kind, item);
    };

    std::size_t steps = 0;
    for (std::size_t i = 0; going && i < text.size();) {
        if (++steps % kStopCheckSteps == 0 && stop.stop_requested()) return;
        if (comment_depth > 0) {
            const std::size_t end = run_end(text, i, kOpenParen);
            comment.append(text.substr(i, end - i));
            if (end == text.size()) break;
            i = end + 1;
            const std::uint8_t c = char_class(text[end]);
            if (c == kOpenBrace) {
                ++comment_depth;
            } else if (c == kCloseBrace && --comment_depth == 0) {
                emit(Kind::Comment, comment);
                comment.clear();
            }  // brackets in a comment open and close no side line
            continue;
        }
        if (side_depth > 0) {
            const std::size_t end = run_end(text, i, kOpenParen);
            side_line.append(text.substr(i, end - i));
            if (end == text.size()) break;
            i = end + 1;
            switch (char_class(text[end])) {
                case kOpenParen:
                    side_line += '(';
                    ++side_depth;
                    break;
                case kCloseParen:
                    if (--side_depth == 0) {
                        emit(Kind::SideLine, side_line);
                        side_line.clear();
                    } else {
                        side_line += ')';
                    }
                    break;
                case kOpenBrace:
                    comment_depth = 1;
                    break;
                default:  // a "}" with no comment open
                    break;
            }
            continue;
        }
        switch (char_class(text[i])) {
            case kOrdinary: {
                const std::size_t end = run_end(text, i, kSeparator);
                emit(Kind::Token, text.substr(i, end - i));
                i = end;
                continue;
            }
            case kOpenParen:
                side_depth = 1;
                break;
            case kOpenBrace:
                comment_depth = 1;
                break;
            case kSeparator:
                do ++i;
                while (i < text.size() && char_class(text[i]) == kSeparator);
                continue;
            default:  // a ")" or "}" with nothing open
                break;
        }
        ++i;
    }
}

enum class TokenShape : std::uint8_t { NoMove, Plain, Marked };

enum TokenChar : std::uint8_t { kDigitChar = 1, kMarkChar = 2, kDotChar = 4 };

constexpr std::array<std::uint8_t, 256> kTokenChar = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned char c = '0'; c <= '9'; ++c) t[c] = kDigitChar;
    for (unsigned char c : std::string_view("+#!?0")) t[c] |= kMarkChar;  // cleaning changes "0-0"
    t['.'] = kDotChar;
    return t;
}();

// In one look: whether a token is a move, and whether cleaning would change it.
TokenShape token_shape(std::string_view token) {
    if (token.empty() || token.front() == '$') return TokenShape::NoMove;
    std::uint8_t all = kDigitChar, any = 0;
    for (char c : token) {
        const std::uint8_t t = kTokenChar[static_cast<unsigned char>(c)];
        all &= t;
        any |= t;
    }
    if ((any & kDotChar) || (all & kDigitChar)) return TokenShape::NoMove;
    const char first = token.front();
    if ((first == '*' || first == '0' || first == '1') &&
        (token == "*" || token == "1-0" || token == "0-1" || token == "1/2-1/2"))
        return TokenShape::NoMove;
    return (any & kMarkChar) ? TokenShape::Marked : TokenShape::Plain;
}

// clean_move_token into `san`, in the same order of steps.
void clean_move_token(std::string_view token, std::string& san) {
    san.resize(token.size());
    char* out = san.data();
    bool zero = false, glyph = false;
    for (char c : token) {
        if (c == '+' || c == '#') continue;
        zero |= c == '0';
        glyph |= c == '!' || c == '?';
        *out++ = c;
    }
    san.resize(static_cast<std::size_t>(out - san.data()));
    if (zero) {
        replace_all(san, "0-0-0", "O-O-O");
        replace_all(san, "0-0", "O-O");
    }
    if (glyph) std::erase_if(san, [](char c) { return c == '!' || c == '?'; });
}

using PlyTexts = std::map<std::size_t, std::string>;

// Map nodes of earlier games, kept for their memory: a game that was not kept hands them back.
using SpareNodes = std::vector<PlyTexts::node_type>;

void keep_nodes(PlyTexts& texts, SpareNodes& spare) {
    while (!texts.empty()) spare.push_back(texts.extract(texts.begin()));
}

// A comment or side line at `ply`; a later one at the same ply replaces it. They mostly come in
// order of ply, so the end is the place to try first.
void set_ply_text(PlyTexts& texts, SpareNodes& spare, std::size_t ply, std::string_view text) {
    auto at = texts.end();
    if (!texts.empty() && texts.rbegin()->first >= ply) {
        at = texts.lower_bound(ply);
        if (at != texts.end() && at->first == ply) {
            at->second.assign(text);
            return;
        }
    }
    if (spare.empty()) {
        texts.emplace_hint(at, ply, text);
        return;
    }
    PlyTexts::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key() = ply;
    node.mapped().assign(text);
    texts.insert(at, std::move(node));
}

// Builds games from the items of their movetext, replaying the moves as they come. One builder
// serves a whole collection, so its buffers keep their capacity, and so does the game it hands out
// when the taker does not move it away.
class GameBuilder {
  public:
    void take(PgnItem::Kind kind, std::string_view text) {
        switch (kind) {
            case PgnItem::Kind::Comment:
                set_ply_text(game_.comments, spare_, ply_, text);
                return;
            case PgnItem::Kind::SideLine:
                set_ply_text(game_.variations, spare_, ply_, text);
                return;
            case PgnItem::Kind::Token:
                const TokenShape shape = token_shape(text);
                if (shape == TokenShape::NoMove) return;
                ++ply_;
                if (!replaying_) return;
                std::string_view san = text;
                if (shape == TokenShape::Marked) {
                    clean_move_token(text, san_);
                    san = san_;
                }
                const auto move = chess::parse_san(board_, san);
                if (!move) {
                    replaying_ = false;
                    return;
                }
                key_ = chess::position_play(board_, *move, key_);
                game_.moves.emplace_back(san);
                game_.position_hashes.push_back(key_);
                longest_ = std::max(longest_, game_.moves.size());
        }
    }

    // The game of a chunk, or null when it has no legal move or a stop request came while it was
    // read. The game stays the builder's until the next call: move it away to keep it.
    PgnGame* parse(std::string_view chunk, const std::vector<std::string_view>& header_lines,
                   const std::stop_token& stop = {}) {
        if (trim(chunk).empty()) return nullptr;
        keep_nodes(game_.comments, spare_);
        keep_nodes(game_.variations, spare_);
        board_ = chess::Position::startpos();
        key_ = chess::position_key(board_);
        ply_ = 0;
        replaying_ = true;
        // A game moved away leaves empty vectors: room for as many moves as the longest game so far.
        game_.moves.clear();
        game_.position_hashes.clear();
        if (game_.moves.capacity() == 0) game_.moves.reserve(longest_);
        if (game_.position_hashes.capacity() == 0) game_.position_hashes.reserve(longest_);
        tokenize(
            movetext_of(chunk), buffers_,
            [&](PgnItem::Kind kind, std::string_view text) {
                take(kind, text);
                return true;
            },
            stop);
        if (game_.moves.empty() || stop.stop_requested()) return nullptr;

        headers_.read(header_lines);
        set_player(game_.white, headers_.white, headers_.white_elo);
        set_player(game_.black, headers_.black, headers_.black_elo);
        game_.result.assign(headers_.result.set ? std::string_view(headers_.result.text) : "*");
        const Headers::Value& date = headers_.date;
        game_.date.assign(date.set && utf8_length(date.text) > 3 ? utf8_prefix(date.text, 4) : "????");
        PgnTags& tags = game_.tags;
        const auto take_tag = [](std::string& out, const Headers::Value& value) {
            out.assign(value.set ? std::string_view(value.text) : std::string_view());
        };
        take_tag(tags.event, headers_.event);
        take_tag(tags.site, headers_.site);
        take_tag(tags.date, date);
        take_tag(tags.white, headers_.white);
        take_tag(tags.black, headers_.black);
        take_tag(tags.white_elo, headers_.white_elo);
        take_tag(tags.black_elo, headers_.black_elo);
        return &game_;
    }

    // Whether parse would keep the chunk's game: its first move is legal. Read up to that move.
    bool begins_legally(std::string_view chunk) {
        bool legal = false;
        tokenize(movetext_of(chunk), buffers_, [&](PgnItem::Kind kind, std::string_view text) {
            if (kind != PgnItem::Kind::Token) return true;
            const TokenShape shape = token_shape(text);
            if (shape == TokenShape::NoMove) return true;
            if (shape == TokenShape::Marked) {
                clean_move_token(text, san_);
                text = san_;
            }
            legal = chess::parse_san(chess::Position::startpos(), text).has_value();
            return false;
        });
        return legal;
    }

  private:
    PgnGame game_;
    chess::Position board_;
    std::uint64_t key_ = 0;
    std::size_t ply_ = 0;
    bool replaying_ = true;
    std::size_t longest_ = 0;
    std::string san_;
    Headers headers_;
    TokenBuffers buffers_;
    SpareNodes spare_;
};

}  // namespace

std::vector<PgnItem> tokenize_pgn_movetext(std::string_view movetext) {
    std::vector<PgnItem> items;
    TokenBuffers buffers;
    tokenize(movetext, buffers, [&](PgnItem::Kind kind, std::string_view text) {
        items.push_back({kind, std::string(text)});
        return true;
    });
    return items;
}

bool is_move_token(std::string_view token) {
    return token_shape(token) != TokenShape::NoMove;
}

std::string clean_move_token(std::string_view token) {
    std::string san;
    clean_move_token(token, san);
    return san;
}

bool PgnGameStarts::begins_game(std::string_view line) {
    if (line.starts_with(kEventTag)) {
        const bool begins = part_ != Part::Tags || tags_hold_event_;
        part_ = Part::Tags;
        tags_hold_event_ = true;
        return begins;
    }
    const bool tag = is_tag_line(line);
    if (tag && (part_ == Part::Nothing || (part_ == Part::Movetext && comment_depth_ == 0))) {
        part_ = Part::Tags;
        tags_hold_event_ = false;
        return true;
    }
    if (part_ != Part::Movetext) {
        if (tag || trim(line).empty()) return false;  // among the tags, or before anything
        part_ = Part::Movetext;
        comment_depth_ = 0;
    }
    comment_depth_ = brace_depth(line, comment_depth_);
    return false;
}

void for_each_pgn_game(std::string_view text, const std::function<bool(PgnGame&&)>& take) {
    GameBuilder builder;
    for_each_chunk(text, [&](std::string_view chunk, const std::vector<std::string_view>& header_lines) {
        PgnGame* game = builder.parse(chunk, header_lines);
        return !game || take(std::move(*game));
    });
}

namespace {

// The games up to the cut into `games`; with `games_in_text`, past the cut each game is counted.
void parse_collection(std::string_view text, const std::stop_token& stop, std::vector<PgnGame>& games,
                      std::size_t* games_in_text) {
    GameBuilder builder;
    std::size_t past_cut = 0;
    for_each_chunk(text, [&](std::string_view chunk, const std::vector<std::string_view>& header_lines) {
        if (stop.stop_requested()) return false;
        if (games.size() == kMaxPgnGames) {
            if (!games_in_text) return false;
            past_cut += builder.begins_legally(chunk);
            return true;
        }
        if (PgnGame* game = builder.parse(chunk, header_lines, stop)) {
            games.push_back(std::move(*game));
            games.back().moves.shrink_to_fit();
            games.back().position_hashes.shrink_to_fit();
        }
        return games_in_text || games.size() < kMaxPgnGames;
    });
    if (games_in_text) *games_in_text = games.size() + past_cut;
}

}  // namespace

std::vector<PgnGame> parse_pgn_games(std::string_view text, std::stop_token stop) {
    std::vector<PgnGame> games;
    parse_collection(text, stop, games, nullptr);
    return games;
}

PgnCollection parse_pgn_collection(std::string_view text, std::stop_token stop) {
    PgnCollection collection;
    parse_collection(text, stop, collection.games, &collection.games_in_text);
    return collection;
}

}  // namespace velmora
