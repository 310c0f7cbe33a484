/*
 * Parses Fluent localization source into a Resource and formats its patterns. Parser reads the
 * text with a single cursor, turning each entry into a message, term or comment; a SyntaxError
 * thrown anywhere inside an entry is caught in entry_or_junk, which records a ParseError and keeps
 * the skipped text as junk before parsing resumes at the next line that can start an entry. Bundle
 * holds the messages and terms of added resources, and format_pattern hands non-trivial patterns
 * to a Resolver that expands placeables recursively, guarding against cycles and runaway
 * expansion. parse_number, format_number and plural_category handle numbers and drive the choice
 * of variants.
 */
#include "l10n/fluent.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/text.h"
#include "text/utf8.h"

namespace velmora::fluent {

namespace {

// First Strong Isolate and Pop Directional Isolate, wrapped around placeable values so their text
// direction does not leak into the surrounding text.
constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";
// Counted across one whole format call, nested references included.
constexpr int kMaxPlaceables = 100;
// Placeables and call arguments are read by recursion: deeper nesting is junk, not a stack overflow.
constexpr int kMaxNesting = 100;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// Identifiers are ASCII only; any other byte ends one.
bool is_id_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_id_char(char c) {
    return is_id_start(c) || is_digit(c) || c == '_' || c == '-';
}

// Thrown by Parser::fail with the cursor position; it never leaves the Parser.
struct SyntaxError {
    std::size_t position;
    std::string code;
    std::string message;
};

// Pattern pieces before dedenting: text, a line break with its indentation, or a placeable.
struct Piece {
    enum class Kind { Text, Indent, Placeable } kind;
    std::string text;
    std::optional<Expression> expression;
};

class Parser {
  public:
    explicit Parser(std::string_view source) : s_(source) {}

    Resource run() {
        Resource resource;
        // A leading UTF-8 byte order mark is skipped.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
        skip_blank_block();
        while (!eof()) {
            // Each round either reads an entry or turns the text up to the next entry start into
            // junk, so a bad entry never stops the rest from being read.
            entry_or_junk(resource);
            skip_blank_block();
        }
        return resource;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;
    int nesting_ = 0;  // inline expressions open around the one being read

    bool eof() const { return i_ >= s_.size(); }
    // Past the end the cursor reads '\0', so lookahead tests need no bounds checks of their own;
    // expect also checks eof so a '\0' is never matched.
    char cur() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    char at(std::size_t p) const { return p < s_.size() ? s_[p] : '\0'; }
    bool eol_at(std::size_t p) const {
        // A line end is "\n" or "\r\n"; a lone '\r' is ordinary text.
        return p < s_.size() && (s_[p] == '\n' || (s_[p] == '\r' && at(p + 1) == '\n'));
    }
    bool at_eol() const { return eol_at(i_); }
    // Only called at a line end; steps over one or two bytes.
    void skip_eol() { i_ += s_[i_] == '\r' ? 2 : 1; }

    [[noreturn]] void fail(std::string code, std::string message) const {
        throw SyntaxError{i_, std::move(code), std::move(message)};
    }
    [[noreturn]] void fail_expected(std::string_view token) const {
        fail("E0003", fmt::format("Expected token: \"{}\"", token));
    }

    std::size_t skip_blank_inline() {
        // Only spaces count as inline blanks; the count returned is the line's indentation.
        std::size_t start = i_;
        while (cur() == ' ') ++i_;
        return i_ - start;
    }
    void skip_blank() {
        while (cur() == ' ' || at_eol()) {
            if (cur() == ' ')
                ++i_;
            else
                skip_eol();
        }
    }
    // Skips whole blank lines; returns how many line ends it passed.
    std::size_t skip_blank_block() {
        std::size_t lines = 0;
        while (true) {
            std::size_t line_start = i_;
            skip_blank_inline();
            if (at_eol()) {
                skip_eol();
                ++lines;
                continue;
            }
            // A non-blank line is left whole, indentation included; at the end of the text its
            // trailing spaces stay consumed. Example: "\n  \nkey" returns 2 with the cursor at
            // "key".
            if (!eof()) i_ = line_start;
            return lines;
        }
    }

    void expect(char c) {
        if (cur() != c || eof()) fail_expected(std::string_view(&c, 1));
        ++i_;
    }
    void expect_line_end() {
        // The end of the text also ends the last line.
        if (eof()) return;
        // U+2424, the newline symbol, names the expected line end in the message.
        if (!at_eol()) fail_expected("\u2424");
        skip_eol();
    }

    void entry_or_junk(Resource& resource) {
        std::size_t start = i_;
        try {
            entry(resource);
            expect_line_end();
        } catch (const SyntaxError& error) {
            std::size_t error_at = error.position;
            skip_to_next_entry_start(start);
            // The error position is clamped to where skipping stopped and turned into a 1-based
            // line and column; the junk keeps every byte from the entry's start to the next entry
            // start, with its first line.
            error_at = std::min(error_at, i_);
            auto [line, column] = line_and_column(error_at);
            resource.errors.push_back({line, column, error.code, error.message});
            resource.junk.push_back(
                {std::string(s_.substr(start, i_ - start)), line_and_column(start).first});
        }
    }

    void skip_to_next_entry_start(std::size_t junk_start) {
        // Rewinding to the last line end inside the junk is safe: it cannot restart the same entry.
        std::size_t last_newline = s_.rfind('\n', i_);
        // When the failure was found past a line end of the junk, stepping back to that line end
        // lets the line right after it be tested as an entry start.
        if (last_newline != std::string_view::npos && junk_start < last_newline) i_ = last_newline;
        while (!eof()) {
            if (s_[i_] != '\n') {
                ++i_;
                continue;
            }
            ++i_;
            char first = cur();
            // An entry start is a letter, '-' or '#' as the first byte of a line; indented or
            // blank lines stay in the junk.
            if (!eof() && (is_id_start(first) || first == '-' || first == '#')) break;
        }
    }

    std::pair<std::size_t, std::size_t> line_and_column(std::size_t pos) const {
        // Lines count the '\n' bytes before pos; the column counts bytes from the line start, 1
        // for its first byte.
        std::size_t line = 1 + static_cast<std::size_t>(std::count(s_.begin(), s_.begin() + pos, '\n'));
        std::size_t line_start = pos == 0 ? std::string_view::npos : s_.rfind('\n', pos - 1);
        std::size_t column = line_start == std::string_view::npos ? pos + 1 : pos - line_start;
        return {line, column};
    }

    void entry(Resource& resource) {
        // The first byte picks the entry: '#' a comment, '-' a term, a letter a message; anything
        // else is junk.
        if (cur() == '#') return comment();
        if (cur() == '-') return resource.terms.push_back(term());
        if (is_id_start(cur())) return resource.messages.push_back(message());
        fail("E0002", "Expected an entry start");
    }

    // Comments carry no text the formatter needs; they are read and dropped.
    void comment() {
        // Up to three '#' make the marker; a fourth, or text without a following space, fails the
        // comment into junk. E.g. "#note" fails, "# note" passes.
        int level = 0;
        while (cur() == '#' && level < 3) {
            ++i_;
            ++level;
        }
        if (eof() || at_eol()) return;
        expect(' ');
        while (!eof() && !at_eol()) ++i_;
    }

    std::string identifier() {
        if (!is_id_start(cur())) fail("E0004", "Expected a character from range: \"a-zA-Z\"");
        std::size_t start = i_;
        while (is_id_char(cur())) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }

    Entry message() {
        Entry entry;
        entry.id = identifier();
        skip_blank_inline();
        expect('=');
        entry.value = maybe_pattern();
        entry.attributes = attributes();
        // A message needs a value, attributes or both; "key =" with nothing after it fails as
        // E0005.
        if (!entry.value && entry.attributes.empty())
            fail("E0005", fmt::format("Expected message \"{}\" to have a value or attributes", entry.id));
        return entry;
    }

    Entry term() {
        expect('-');
        Entry entry;
        entry.id = identifier();
        skip_blank_inline();
        expect('=');
        entry.value = maybe_pattern();
        // A term's value is checked before its attributes, so a term with attributes only fails
        // with E0006.
        if (!entry.value) fail("E0006", fmt::format("Expected term \"-{}\" to have a value", entry.id));
        entry.attributes = attributes();
        return entry;
    }

    std::vector<Attribute> attributes() {
        std::vector<Attribute> result;
        while (true) {
            // Attributes may follow on later lines after blank lines; when the next non-blank byte
            // is not '.', the cursor goes back so the line end stays for expect_line_end.
            std::size_t save = i_;
            skip_blank();
            if (cur() != '.') {
                i_ = save;
                return result;
            }
            ++i_;
            Attribute attribute;
            attribute.id = identifier();
            skip_blank_inline();
            expect('=');
            auto value = maybe_pattern();
            if (!value) fail("E0012", "Expected value");
            attribute.value = std::move(*value);
            result.push_back(std::move(attribute));
        }
    }

    // A line that goes on with the pattern: indented text, or a placeable at any indentation.
    bool is_value_continuation(std::size_t line_start) const {
        // Text lines need at least one space of indentation and must not begin with a byte that
        // starts a variant, an attribute or closes a placeable; a placeable continues the pattern
        // even at column 0.
        std::size_t p = line_start;
        while (at(p) == ' ') ++p;
        if (p >= s_.size()) return false;
        if (s_[p] == '{') return true;
        if (p == line_start || eol_at(p)) return false;
        return s_[p] != '}' && s_[p] != '.' && s_[p] != '[' && s_[p] != '*';
    }

    std::optional<Pattern> maybe_pattern() {
        skip_blank_inline();
        // A value starting on the '=' line is inline; otherwise it may start as an indented block
        // on a later line, after blank lines.
        if (!eof() && !at_eol()) return pattern(false);
        std::size_t save = i_;
        skip_blank_block();
        if (!eof() && is_value_continuation(i_)) return pattern(true);
        // No value: the position returns to the line end for the caller.
        i_ = save;
        return std::nullopt;
    }

    Pattern pattern(bool block) {
        std::vector<Piece> pieces;
        // Only Indent pieces lower this; an inline first line adds none, so its spacing never
        // limits the dedent.
        std::size_t common_indent = std::numeric_limits<std::size_t>::max();
        if (block) {
            std::size_t indent = skip_blank_inline();
            pieces.push_back({Piece::Kind::Indent, std::string(indent, ' '), std::nullopt});
            common_indent = indent;
        }
        while (!eof()) {
            if (at_eol()) {
                std::size_t save = i_;
                skip_eol();
                // One '\n' for the break just passed plus one per blank line skipped, e.g. two for
                // a single blank line between.
                std::string breaks(1 + skip_blank_block(), '\n');
                if (!eof() && is_value_continuation(i_)) {
                    std::size_t indent = skip_blank_inline();
                    // Example: "key =\n    a\n\n    b" gives Indent "    ", Text "a", Indent "\n\n
                    // ", Text "b" with common indentation 4, and dedent makes "a\n\nb".
                    common_indent = std::min(common_indent, indent);
                    pieces.push_back({Piece::Kind::Indent, breaks + std::string(indent, ' '), std::nullopt});
                    continue;
                }
                // Not a continuation: back to before this line break, which ends the pattern.
                i_ = save;
                break;
            }
            if (cur() == '{') {
                pieces.push_back({Piece::Kind::Placeable, {}, placeable()});
                continue;
            }
            // A stray '}' in text is an error; '{' always starts a placeable.
            if (cur() == '}') fail("E0027", "Unbalanced closing brace in TextElement");
            std::size_t start = i_;
            while (!eof() && cur() != '{' && cur() != '}' && !at_eol()) ++i_;
            pieces.push_back({Piece::Kind::Text, std::string(s_.substr(start, i_ - start)), std::nullopt});
        }
        return dedent(std::move(pieces), common_indent);
    }

    static Pattern dedent(std::vector<Piece> pieces, std::size_t common_indent) {
        Pattern pattern;
        for (auto& piece : pieces) {
            if (piece.kind == Piece::Kind::Placeable) {
                pattern.elements.push_back({{}, std::move(piece.expression)});
                continue;
            }
            if (piece.kind == Piece::Kind::Indent) {
                // Indent text ends with the spaces, so shortening it by the common indentation
                // removes only spaces; an Indent reduced to nothing adds no text.
                piece.text.resize(piece.text.size() - std::min(common_indent, piece.text.size()));
                if (piece.text.empty()) continue;
            }
            // Text and indentation next to each other merge into one text element; a placeable
            // always stands alone.
            if (!pattern.elements.empty() && !pattern.elements.back().placeable) {
                pattern.elements.back().text += piece.text;
            } else {
                pattern.elements.push_back({std::move(piece.text), std::nullopt});
            }
        }
        if (!pattern.elements.empty() && !pattern.elements.back().placeable) {
            std::string& text = pattern.elements.back().text;
            // Only the final text element loses trailing spaces and line breaks, and it vanishes
            // if nothing is left.
            std::size_t end = text.find_last_not_of(" \n\r");
            text.resize(end == std::string::npos ? 0 : end + 1);
            if (text.empty()) pattern.elements.pop_back();
        }
        return pattern;
    }

    Expression placeable() {
        expect('{');
        // Blanks, line breaks included, are allowed after '{' and before '}'.
        skip_blank();
        Expression expression = select_or_inline();
        expect('}');
        return expression;
    }

    Expression select_or_inline() {
        Expression selector = inline_expression();
        skip_blank();
        if (cur() == '-' && at(i_ + 1) == '>') {
            using K = Expression::Kind;
            // The checks run in this order, so a message with an attribute gets E0018 and a term
            // reference without one gets E0017; a term attribute is the only message or term
            // reference allowed as a selector.
            if (selector.kind == K::Message && selector.attribute.empty())
                fail("E0016", "Message references cannot be used as selectors");
            if (selector.kind == K::Message)
                fail("E0018", "Attributes of messages cannot be used as selectors");
            if (selector.kind == K::Term && selector.attribute.empty())
                fail("E0017", "Terms cannot be used as selectors");
            if (selector.kind == K::Placeable) fail("E0029", "Expected simple expression as selector");
            i_ += 2;
            skip_blank_inline();
            // The variants start on the line after "->".
            expect_line_end();
            Expression select;
            select.kind = K::Select;
            select.inner.push_back(std::move(selector));
            select.variants = variants();
            return select;
        }
        // Outside a select, a term attribute may not be used directly.
        if (selector.kind == Expression::Kind::Term && !selector.attribute.empty())
            fail("E0019", "Attributes of terms cannot be used as placeables");
        return selector;
    }

    std::vector<Variant> variants() {
        std::vector<Variant> result;
        bool has_default = false;
        skip_blank();
        // A '*' counts only directly before '['; anything else ends the variant list.
        while (cur() == '[' || (cur() == '*' && at(i_ + 1) == '[')) {
            Variant variant;
            if (cur() == '*') {
                if (has_default) fail("E0015", "Only one variant can be marked as default (*)");
                variant.is_default = has_default = true;
                ++i_;
            }
            expect('[');
            skip_blank();
            if (eof()) fail("E0013", "Expected variant key");
            // A key starting with a digit or '-' is read as a number literal and compared by value
            // later.
            if (is_digit(cur()) || cur() == '-') {
                variant.key = number_literal();
                variant.numeric_key = true;
            } else {
                variant.key = identifier();
            }
            skip_blank();
            expect(']');
            auto value = maybe_pattern();
            if (!value) fail("E0012", "Expected value");
            variant.value = std::move(*value);
            result.push_back(std::move(variant));
            expect_line_end();
            skip_blank();
        }
        if (result.empty()) fail("E0011", "Expected at least one variant after \"->\"");
        if (!has_default) fail("E0010", "Expected one of the variants to be marked as default (*)");
        return result;
    }

    std::string digits() {
        std::size_t start = i_;
        while (is_digit(cur())) ++i_;
        if (start == i_) fail("E0004", "Expected a character from range: \"0-9\"");
        return std::string(s_.substr(start, i_ - start));
    }

    std::string number_literal() {
        std::string text;
        if (cur() == '-') {
            ++i_;
            text += '-';
        }
        // At least one digit must follow the optional '-' and the point, so "-" and "1." fail.
        text += digits();
        if (cur() == '.') {
            ++i_;
            text += '.' + digits();
        }
        return text;
    }

    std::string string_literal() {
        expect('"');
        std::string value;
        while (true) {
            // Strings end on their line; the only escapes are a backslash before a quote or a
            // backslash, and u with four or U with six hex digits.
            if (eof() || at_eol()) fail("E0020", "Unterminated string expression");
            char c = s_[i_++];
            if (c == '"') return value;
            if (c != '\\') {
                value += c;
                continue;
            }
            char e = cur();
            if (e == '"' || e == '\\') {
                value += e;
                ++i_;
            } else if (e == 'u' || e == 'U') {
                value += unicode_escape(e == 'u' ? 4 : 6);
            } else {
                fail("E0025", fmt::format("Unknown escape sequence: \\{}", e));
            }
        }
    }

    std::string unicode_escape(std::size_t length) {
        // start points past the 'u' or 'U', so the error shows the hex digits read so far.
        std::size_t start = ++i_;
        std::uint32_t cp = 0;
        for (std::size_t k = 0; k < length; ++k, ++i_) {
            char h = cur();
            int digit = is_digit(h)              ? h - '0'
                        : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                        : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                 : -1;
            if (digit < 0 || eof())
                fail("E0026", fmt::format("Invalid Unicode escape sequence: \\{}{}", length == 4 ? 'u' : 'U',
                                          s_.substr(start, i_ - start)));
            cp = cp * 16 + static_cast<std::uint32_t>(digit);
        }
        std::string out;
        text::append_utf8(out, cp);
        return out;
    }

    Expression inline_expression() {
        // Each nested inline expression, including those reached through placeables and call
        // arguments, counts one level; Leave restores the count when the expression is left, also
        // when a SyntaxError passes through.
        if (nesting_ == kMaxNesting)
            fail("E0030", fmt::format("Expressions can be nested at most {} deep", kMaxNesting));
        ++nesting_;
        struct Leave {
            int& nesting;
            ~Leave() { --nesting; }
        } leave{nesting_};
        using K = Expression::Kind;
        Expression e;
        if (cur() == '{') {
            e.kind = K::Placeable;
            e.inner.push_back(placeable());
        } else if (is_digit(cur()) || (cur() == '-' && is_digit(at(i_ + 1)))) {
            e.kind = K::Number;
            e.name = number_literal();
        } else if (cur() == '"') {
            e.kind = K::String;
            e.name = string_literal();
        } else if (cur() == '$') {
            ++i_;
            e.kind = K::Variable;
            e.name = identifier();
        } else if (cur() == '-') {
            ++i_;
            e.kind = K::Term;
            e.name = identifier();
            if (cur() == '.') {
                ++i_;
                e.attribute = identifier();
            }
            // Blanks are skipped only to look for '('; without a call the cursor goes back so they
            // stay for the caller.
            std::size_t save = i_;
            skip_blank();
            if (cur() == '(')
                call_arguments(e);
            else
                i_ = save;
        } else if (is_id_start(cur())) {
            e.name = identifier();
            std::size_t save = i_;
            skip_blank();
            if (cur() == '(') {
                // Function names may only hold upper-case letters, digits, '_' and '-', e.g.
                // NUMBER.
                bool upper = std::all_of(e.name.begin(), e.name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '-';
                });
                if (!upper) fail("E0008", "The callee has to be an upper-case identifier or a term");
                e.kind = K::Function;
                call_arguments(e);
            } else {
                i_ = save;
                e.kind = K::Message;
                if (cur() == '.') {
                    ++i_;
                    e.attribute = identifier();
                }
            }
        } else {
            fail("E0028", "Expected an inline expression");
        }
        return e;
    }

    void call_arguments(Expression& call) {
        expect('(');
        skip_blank();
        while (cur() != ')') {
            Expression argument = inline_expression();
            skip_blank();
            if (cur() == ':') {
                // A name is recognized only after it was read as a plain message reference and
                // followed by ':'; its value must be a literal.
                if (argument.kind != Expression::Kind::Message || !argument.attribute.empty())
                    fail("E0009", "The argument name has to be a simple identifier");
                ++i_;
                skip_blank();
                bool clash = std::any_of(call.named.begin(), call.named.end(),
                                         [&](const NamedArgument& n) { return n.name == argument.name; });
                if (clash) fail("E0022", "Named arguments must be unique");
                call.named.push_back({argument.name, literal()});
            } else {
                if (!call.named.empty())
                    fail("E0021", "Positional arguments must not follow named arguments");
                call.positional.push_back(std::move(argument));
            }
            skip_blank();
            // A trailing comma before ')' is accepted, since the loop tests for ')' first.
            if (cur() != ',') break;
            ++i_;
            skip_blank();
        }
        expect(')');
    }

    Expression literal() {
        Expression e;
        if (is_digit(cur()) || (cur() == '-' && is_digit(at(i_ + 1)))) {
            e.kind = Expression::Kind::Number;
            e.name = number_literal();
        } else if (cur() == '"') {
            e.kind = Expression::Kind::String;
            e.name = string_literal();
        } else {
            fail("E0014", "Expected literal");
        }
        return e;
    }
};

// Plain decimal text of a double in its shortest round-trip form, never in exponent notation.
std::string plain_decimal(double value) {
    // fmt's default output is the shortest text that reads back as the same double, but it may use
    // exponent notation, which the rest of the function expands.
    std::string text = fmt::format("{}", value);
    std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return text;
    int exponent = std::stoi(text.substr(e + 1));
    std::string mantissa = text.substr(0, e);
    bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::size_t dot = mantissa.find('.');
    std::string digits = mantissa;
    int point = static_cast<int>(mantissa.size());
    if (dot != std::string::npos) {
        digits.erase(dot, 1);
        point = static_cast<int>(dot);
    }
    // point is where the decimal point falls among the digits. Example: 1e-07 has digits "1" and
    // point -6, so seven zeros are prepended and the result is 0.0000001; 1e+21 gets 21 zeros
    // appended and no point.
    point += exponent;
    if (point <= 0) {
        digits.insert(0, static_cast<std::size_t>(-point) + 1, '0');
        point = 1;
    } else if (point >= static_cast<int>(digits.size())) {
        digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    }
    std::string result = digits.substr(0, static_cast<std::size_t>(point));
    if (static_cast<std::size_t>(point) < digits.size())
        result += '.' + digits.substr(static_cast<std::size_t>(point));
    return negative ? '-' + result : result;
}

// Rounds the digit strings to `places` fraction digits, halves away from zero.
void round_fraction(std::string& integer, std::string& fraction, std::size_t places) {
    if (fraction.size() <= places) return;
    // Rounding works on the unsigned digits, so halves go away from zero for negative values too.
    bool up = fraction[places] >= '5';
    fraction.resize(places);
    if (!up) return;
    std::string all = integer + fraction;
    std::size_t k = all.size();
    while (k > 0) {
        --k;
        if (all[k] == '9') {
            all[k] = '0';
            continue;
        }
        ++all[k];
        break;
    }
    // When the carry runs through all nines, a leading 1 is added. Example: integer "9", fraction
    // "96" and places 1 give "10" and "0".
    if (k == 0 && all[0] == '0') all.insert(0, 1, '1');
    integer = all.substr(0, all.size() - places);
    fraction = all.substr(all.size() - places);
}

// The plural operands of Unicode CLDR: n, i, v, f and t.
struct Operands {
    double n = 0;         // absolute value
    std::uint64_t i = 0;  // integer digits
    std::size_t v = 0;    // visible fraction digits, with trailing zeros
    std::uint64_t f = 0;  // visible fraction digits as a number
    std::uint64_t t = 0;  // same, without trailing zeros
};

Operands operands_of(const std::string& text) {
    Operands o;
    std::string_view s = text;
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    std::size_t dot = s.find('.');
    std::string_view integer = s.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    // Only the low digits matter to the rules (modulo 1000000 at most).
    std::string_view low = integer.size() > 18 ? integer.substr(integer.size() - 18) : integer;
    std::from_chars(low.data(), low.data() + low.size(), o.i);
    o.v = fraction.size();
    // The fraction keeps its first 18 digits and the integer its last 18, so both fit an unsigned
    // 64-bit value.
    std::string_view fraction_low = fraction.size() > 18 ? fraction.substr(0, 18) : fraction;
    std::from_chars(fraction_low.data(), fraction_low.data() + fraction_low.size(), o.f);
    // Example: "1.50" gives i 1, v 2, f 50 and t 5.
    o.t = o.f;
    while (o.t != 0 && o.t % 10 == 0) o.t /= 10;
    // n reads the whole unsigned text as a double.
    std::from_chars(s.data(), s.data() + s.size(), o.n);
    return o;
}

enum class Rules { English, Dutch, Spanish, French, Portuguese, EuropeanPortuguese, Chinese, Unknown };

Rules rules_for(std::string_view locale) {
    std::string lower = text::to_lower(locale);
    // Tags are compared in lower case with '_' read as '-', so "pt_PT" gives EuropeanPortuguese
    // and "en-US" gives English.
    std::replace(lower.begin(), lower.end(), '_', '-');
    std::string_view tag = lower;
    std::string_view language = tag.substr(0, tag.find('-'));
    if (language == "en") return Rules::English;
    if (language == "nl") return Rules::Dutch;
    if (language == "es") return Rules::Spanish;
    if (language == "fr") return Rules::French;
    if (language == "pt") return tag == "pt-pt" ? Rules::EuropeanPortuguese : Rules::Portuguese;
    if (language == "zh" || language == "cn") return Rules::Chinese;
    return Rules::Unknown;
}

// The "many" rule that Spanish, French and Portuguese share (a whole million and its multiples).
bool is_million(const Operands& o) {
    return o.i != 0 && o.i % 1000000 == 0 && o.v == 0;
}

std::string_view cardinal(Rules rules, const Operands& o) {
    switch (rules) {
        case Rules::English:
        case Rules::Dutch:
            // Example: "1" is one in English, while "1.0" (v 1) is other.
            return o.i == 1 && o.v == 0 ? "one" : "other";
        case Rules::Spanish:
            // Spanish tests f, not v, so "1.0" is still one.
            if (o.i == 1 && o.f == 0) return "one";
            return is_million(o) ? "many" : "other";
        case Rules::French:
        case Rules::Portuguese:
            // Any integer part of 0 or 1 is one here, e.g. "0" and "1.5".
            if (o.i <= 1) return "one";
            return is_million(o) ? "many" : "other";
        case Rules::EuropeanPortuguese:
            if (o.i == 1 && o.v == 0) return "one";
            return is_million(o) ? "many" : "other";
        case Rules::Chinese:
        case Rules::Unknown:
            return "other";
    }
    return "other";
}

std::string_view ordinal(Rules rules, const Operands& o) {
    // whole means no non-zero fraction digit, so "2.0" is treated like 2.
    bool whole = o.t == 0;
    if (rules == Rules::English && whole) {
        // Example: 1, 21 and 101 are one, but 11 and 111 are other, since the last two digits are
        // tested too.
        if (o.i % 10 == 1 && o.i % 100 != 11) return "one";
        if (o.i % 10 == 2 && o.i % 100 != 12) return "two";
        if (o.i % 10 == 3 && o.i % 100 != 13) return "few";
    }
    if (rules == Rules::French && whole && o.i == 1) return "one";
    return "other";
}

struct Unresolved {
    std::string marker;  // written as "{marker}"
};
using Resolved = std::variant<std::string, Number, Unresolved>;

class Resolver {
  public:
    Resolver(const Bundle& bundle, const Arguments& arguments, std::vector<std::string>& errors)
        : bundle_(bundle), arguments_(&arguments), errors_(errors) {}

    void write_tracked(const Pattern& pattern, std::string& out) {
        // The pattern's address marks it as being formatted until write returns, which is how
        // format_referenced detects cycles.
        travelled_.push_back(&pattern);
        write(pattern, out);
        travelled_.pop_back();
    }

  private:
    const Bundle& bundle_;
    const Arguments* arguments_;
    std::vector<std::string>& errors_;
    // Patterns being formatted, outermost first.
    std::vector<const Pattern*> travelled_;
    int placeables_ = 0;
    // Set once the placeable limit is passed; every write still in progress then stops at its next
    // element.
    bool dirty_ = false;

    void write(const Pattern& pattern, std::string& out) {
        // Isolation applies only when the bundle uses it and the pattern has more than one
        // element; a pattern of one placeable is written bare.
        bool isolate_all = bundle_.use_isolating() && pattern.elements.size() > 1;
        for (const auto& element : pattern.elements) {
            if (dirty_) return;
            if (!element.placeable) {
                out += element.text;
                continue;
            }
            // The count covers the whole format call, so the output is cut off at the 101st
            // placeable and one error is recorded.
            if (++placeables_ > kMaxPlaceables) {
                dirty_ = true;
                errors_.push_back(
                    fmt::format("Too many placeables expanded, at most {} are allowed", kMaxPlaceables));
                return;
            }
            // A string literal is the translator's own text, often a significant space; it is not isolated.
            bool isolate = isolate_all && element.placeable->kind != Expression::Kind::String;
            if (isolate) out += kFirstStrongIsolate;
            write_value(resolve(*element.placeable), out);
            if (isolate) out += kPopDirectionalIsolate;
        }
    }

    static void write_value(const Resolved& value, std::string& out) {
        if (auto* s = std::get_if<std::string>(&value))
            out += *s;
        else if (auto* n = std::get_if<Number>(&value))
            out += format_number(*n);
        else
            out += '{' + std::get<Unresolved>(value).marker + '}';
    }

    Resolved fail(std::string error, std::string marker) {
        errors_.push_back(std::move(error));
        return Unresolved{std::move(marker)};
    }

    Resolved format_referenced(const Pattern& pattern, const std::string& marker) {
        if (std::find(travelled_.begin(), travelled_.end(), &pattern) != travelled_.end())
            return fail("Cyclic reference: " + marker, marker);
        std::string out;
        write_tracked(pattern, out);
        return out;
    }

    static const Pattern* attribute_of(const Entry& entry, const std::string& id) {
        for (const auto& attribute : entry.attributes)
            if (attribute.id == id) return &attribute.value;
        return nullptr;
    }

    Resolved resolve(const Expression& e) {
        using K = Expression::Kind;
        switch (e.kind) {
            case K::String:
                return e.name;
            case K::Number:
                // A literal that parse_number refuses becomes a default Number.
                return parse_number(e.name).value_or(Number{});
            case K::Variable: {
                auto found = arguments_->find(e.name);
                if (found == arguments_->end()) return fail("Unknown variable: $" + e.name, "$" + e.name);
                // The argument's alternative is converted to the matching Resolved alternative.
                return std::visit([](const auto& v) -> Resolved { return v; }, found->second);
            }
            case K::Message:
                return resolve_message(e);
            case K::Term:
                return resolve_term(e);
            case K::Function:
                return resolve_function(e);
            case K::Placeable:
                return resolve(e.inner.front());
            case K::Select: {
                std::string out;
                // A select expression resolves to the text of its chosen variant.
                write(choose_variant(e), out);
                return out;
            }
        }
        return std::string{};
    }

    Resolved resolve_message(const Expression& e) {
        const Entry* message = bundle_.message(e.name);
        if (!message) return fail("Unknown message: " + e.name, e.name);
        if (!e.attribute.empty()) {
            std::string marker = e.name + "." + e.attribute;
            const Pattern* pattern = attribute_of(*message, e.attribute);
            if (!pattern) return fail("Unknown attribute: " + marker, marker);
            return format_referenced(*pattern, marker);
        }
        if (!message->value) return fail("No value: " + e.name, e.name);
        return format_referenced(*message->value, e.name);
    }

    Resolved resolve_term(const Expression& e) {
        std::string marker = "-" + e.name;
        const Entry* term = bundle_.term(e.name);
        if (!term || !term->value) return fail("Unknown term: " + marker, marker);
        const Pattern* pattern = &*term->value;
        if (!e.attribute.empty()) {
            marker += "." + e.attribute;
            pattern = attribute_of(*term, e.attribute);
            if (!pattern) return fail("Unknown attribute: " + marker, marker);
        }
        // A term sees only the named arguments of its call, never the caller's variables.
        Arguments local;
        for (const auto& named : e.named) {
            // Named values are resolved before the arguments are switched, so they see the
            // caller's variables; values that stay unresolved are left out of the term's
            // arguments.
            Resolved value = resolve(named.value);
            if (auto* s = std::get_if<std::string>(&value))
                local.emplace(named.name, *s);
            else if (auto* n = std::get_if<Number>(&value))
                local.emplace(named.name, *n);
        }
        const Arguments* outer = arguments_;
        arguments_ = &local;
        Resolved result = format_referenced(*pattern, marker);
        // The caller's arguments come back before returning, so later placeables see them again.
        arguments_ = outer;
        return result;
    }

    Resolved resolve_function(const Expression& e) {
        std::string marker = e.name + "()";
        // NUMBER is the only function known.
        if (e.name != "NUMBER") return fail("Unknown function: " + marker, marker);
        if (e.positional.empty()) return fail("NUMBER(): missing argument", marker);
        Resolved argument = resolve(e.positional.front());
        auto* number = std::get_if<Number>(&argument);
        if (!number) {
            // An argument that already failed passes its marker through without a second error.
            if (std::holds_alternative<Unresolved>(argument)) return argument;
            return fail("NUMBER(): argument must be a number", marker);
        }
        Number result = *number;
        for (const auto& option : e.named) {
            auto digits = parse_number(option.value.name);
            // Option values are clamped to 0 to 20 digits; a value that is not a number gives 0.
            // type is ordinal only for the string "ordinal", and other option names are ignored.
            int count = digits ? std::clamp(static_cast<int>(digits->value), 0, 20) : 0;
            if (option.name == "minimumFractionDigits")
                result.minimum_fraction_digits = count;
            else if (option.name == "maximumFractionDigits")
                result.maximum_fraction_digits = count;
            else if (option.name == "type")
                result.ordinal = option.value.name == "ordinal";
        }
        return result;
    }

    bool key_matches(const Variant& variant, const Resolved& selector) const {
        if (auto* n = std::get_if<Number>(&selector)) {
            if (variant.numeric_key) {
                auto key = parse_number(variant.key);
                // Numeric keys match by value, so [1] matches 1.0; other keys are compared with
                // the number's plural category in the bundle's locale.
                return key && key->value == n->value;
            }
            return plural_category(bundle_.locale(), *n) == variant.key;
        }
        // A string selector matches only identifier keys of equal text; an unresolved selector
        // matches nothing and falls to the default.
        if (auto* s = std::get_if<std::string>(&selector)) return !variant.numeric_key && variant.key == *s;
        return false;
    }

    const Pattern& choose_variant(const Expression& select) {
        Resolved selector = resolve(select.inner.front());
        const Variant* fallback = &select.variants.front();
        for (const auto& variant : select.variants) {
            // The first matching variant wins, in source order; otherwise the default is used.
            if (key_matches(variant, selector)) return variant.value;
            if (variant.is_default) fallback = &variant;
        }
        return fallback->value;
    }
};

}  // namespace

std::string describe(const ParseError& error) {
    return fmt::format("line {}, column {}: {}: {}", error.line, error.column, error.code, error.message);
}

Resource parse(std::string_view source) {
    return Parser(source).run();
}

std::optional<Number> parse_number(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body[0] == '-') body.remove_prefix(1);
    std::size_t dot = body.find('.');
    std::string_view integer = body.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : body.substr(dot + 1);
    auto all_digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
    };
    // Both sides of the point must be non-empty digit runs after an optional '-': "1." and ".5"
    // are refused.
    if (!all_digits(integer) || (dot != std::string_view::npos && !all_digits(fraction))) return std::nullopt;
    Number number;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number.value);
    // from_chars must consume the whole text, which also refuses values out of double range.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The written fraction length becomes the minimum, so "1.50" formats back as 1.50.
    number.minimum_fraction_digits = static_cast<int>(fraction.size());
    return number;
}

std::string format_number(const Number& number) {
    // Infinities and NaN are printed as fmt writes them.
    if (!std::isfinite(number.value)) return fmt::format("{}", number.value);
    std::string text = plain_decimal(number.value);
    bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    std::size_t dot = text.find('.');
    std::string integer = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string{} : text.substr(dot + 1);
    std::size_t minimum = static_cast<std::size_t>(std::max(number.minimum_fraction_digits, 0));
    if (number.maximum_fraction_digits) {
        // The maximum never falls below the minimum, and trailing zeros are trimmed only when a
        // maximum is set. Example: 1.005 with maximum 2 rounds to 1.01.
        std::size_t maximum = std::max(static_cast<std::size_t>(*number.maximum_fraction_digits), minimum);
        round_fraction(integer, fraction, maximum);
        while (fraction.size() > minimum && fraction.back() == '0') fraction.pop_back();
    }
    // Padding to the minimum: 2.5 with minimum 2 gives 2.50.
    if (fraction.size() < minimum) fraction.append(minimum - fraction.size(), '0');
    std::string result = negative ? "-" + integer : integer;
    if (!fraction.empty()) result += "." + fraction;
    return result;
}

std::string_view plural_category(std::string_view locale, const Number& number) {
    // Operands come from the formatted text, so visible fraction digits change the category: 1
    // with minimum 1 is "1.0", which is other in English.
    Operands o = operands_of(format_number(number));
    Rules rules = rules_for(locale);
    return number.ordinal ? ordinal(rules, o) : cardinal(rules, o);
}

std::vector<std::string> Bundle::add_resource(const Resource& resource) {
    std::vector<std::string> clashes;
    // A repeated id keeps the first definition; the repeat is returned, a term with its '-'
    // prefix.
    for (const auto& message : resource.messages)
        if (!messages_.emplace(message.id, message).second) clashes.push_back(message.id);
    for (const auto& term : resource.terms)
        if (!terms_.emplace(term.id, term).second) clashes.push_back("-" + term.id);
    return clashes;
}

const Entry* Bundle::message(std::string_view id) const {
    auto found = messages_.find(id);
    return found == messages_.end() ? nullptr : &found->second;
}

const Entry* Bundle::term(std::string_view id) const {
    auto found = terms_.find(id);
    return found == terms_.end() ? nullptr : &found->second;
}

std::string Bundle::format_pattern(const Pattern& pattern, const Arguments& arguments,
                                   std::vector<std::string>& errors) const {
    // A pattern of one plain text element is returned as it is, with no Resolver, isolation or
    // errors.
    if (pattern.elements.size() == 1 && !pattern.elements.front().placeable)
        return pattern.elements.front().text;
    std::string out;
    // A fresh Resolver per call starts with an empty placeable count and cycle stack.
    Resolver(*this, arguments, errors).write_tracked(pattern, out);
    return out;
}

}  // namespace velmora::fluent
