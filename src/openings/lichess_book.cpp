/*
 * Reads and writes explorer answers as JSON. One answer goes through the nlohmann-based from_json
 * readers below. The whole cache file, an object mapping FEN keys to answers, is parsed by the
 * hand-written CacheText straight into the records, with the same strictness, and is written back
 * by the append_ helpers without building a JSON tree. Inside CacheText a malformed text throws
 * SyntaxError and ends the read. A value of the wrong shape only clears shape_ok_, so parsing goes
 * on and a later answer for the same FEN can still replace the refused one. Writing either builds
 * one string or hands the text out in pieces as it grows.
 */
#include "openings/lichess_book.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "settings/json_records.h"
#include "text/utf8.h"

namespace velmora {

// The record readers are static rather than in an anonymous namespace: nlohmann finds them by
// argument-dependent lookup in the records' namespace.

static void from_json(const nlohmann::json& j, LichessOpening& o) {
    using namespace json_records;
    // The index and the name address the same field, in the array form and the object form of the
    // record.
    const Fields f(j, 2);
    o.eco = json_records::text(f.required(0, "eco"));
    o.name = json_records::text(f.required(1, "name"));
}

static void from_json(const nlohmann::json& j, LichessPlayer& p) {
    using namespace json_records;
    const Fields f(j, 2);
    p.name = json_records::text(f.required(0, "name"));
    p.rating = nullable(f.find(1, "rating"), u32);
}

static void from_json(const nlohmann::json& j, LichessTopGame& g) {
    using namespace json_records;
    const auto player = [](const nlohmann::json& v) { return v.get<LichessPlayer>(); };
    const Fields f(j, 5);
    g.id = json_records::text(f.required(0, "id"));
    g.white = nullable(f.find(1, "white"), player);
    g.black = nullable(f.find(2, "black"), player);
    g.winner = nullable(f.find(3, "winner"), json_records::text);
    g.year = nullable(f.find(4, "year"), u32);
}

static void from_json(const nlohmann::json& j, LichessBookMove& m) {
    using namespace json_records;
    const Fields f(j, 6);
    m.uci = json_records::text(f.required(0, "uci"));
    m.san = json_records::text(f.required(1, "san"));
    // A count that is not given reads as 0, the record's own default.
    m.white = value_or<std::uint64_t>(f.find(2, "white"), 0, u64);
    m.draws = value_or<std::uint64_t>(f.find(3, "draws"), 0, u64);
    m.black = value_or<std::uint64_t>(f.find(4, "black"), 0, u64);
    m.average_rating = nullable(f.find(5, "average_rating"), u32);
}

static void from_json(const nlohmann::json& j, LichessBookResponse& r) {
    using namespace json_records;
    const Fields f(j, 6);
    r.white = value_or<std::uint64_t>(f.find(0, "white"), 0, u64);
    r.draws = value_or<std::uint64_t>(f.find(1, "draws"), 0, u64);
    r.black = value_or<std::uint64_t>(f.find(2, "black"), 0, u64);
    // Missing moves or top games read as empty lists; a missing opening stays empty through
    // nullable.
    r.moves = value_or(f.find(3, "moves"), std::vector<LichessBookMove>{}, list_of<LichessBookMove>);
    r.opening =
        nullable(f.find(4, "opening"), [](const nlohmann::json& v) { return v.get<LichessOpening>(); });
    r.top_games = value_or(f.find(5, "topGames"), std::vector<LichessTopGame>{}, list_of<LichessTopGame>);
}

namespace {

// The cache file read straight into the records, with the grammar and the checks of the answer
// reader above: strict JSON (UTF-8, no number that overflows a double), a key given twice inside an
// answer refuses the file, and a record is an object of its fields or an array of them in order.
class CacheText {
  public:
    // Only a view is kept, so the text must outlive the reader.
    explicit CacheText(std::string_view text) : s_(text) {}

    // A fault of the text itself: the file does not read, whatever its keys.
    struct SyntaxError {};

    // Each answer starts with shape_ok_ set, so a refusal belongs to that answer alone. The
    // refused set tracks FENs whose latest answer failed. For {"a":bad,"a":good} the second answer
    // erases "a" from refused and the file reads; for {"a":good,"a":bad} the entry is dropped and
    // the file is refused. A FEN given twice is not a syntax error at this level, unlike a key
    // repeated inside an answer.
    std::optional<ExplorerCache> cache(const std::stop_token& stop) {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;  // a byte order mark, as the answer reader skips it
        ExplorerCache out;
        std::unordered_set<std::string> refused;  // keys whose last answer did not read
        std::string fen;
        expect('{');
        if (!take('}')) {
            for (std::size_t n = 1;; ++n) {
                string(fen);
                expect(':');
                shape_ok_ = true;
                LichessBookResponse answer = response();
                if (shape_ok_) {
                    refused.erase(fen);
                    out.insert_or_assign(fen, std::move(answer));
                } else {
                    out.erase(fen);
                    refused.insert(fen);
                }
                // The stop token is polled after every 256th member, so a stop is noticed within
                // 256 answers. A stop returns nothing rather than a partial cache.
                if (n % 256 == 0 && stop.stop_requested()) return std::nullopt;
                if (take('}')) break;
                expect(',');
            }
        }
        // Only white space may follow the closing brace. A FEN still in refused means the last
        // answer given for it did not read, and that refuses the whole file.
        space();
        if (i_ != s_.size() || !refused.empty()) return std::nullopt;
        return out;
    }

  private:
    // Keys of one object, to refuse the second of a name: a record's few in place, more in a set.
    class KeySet {
      public:
        // The first eight distinct keys live in few_ and are compared one by one. A ninth key
        // copies all eight into set_ and is inserted there. Once set_ is non-empty the array
        // branch is never taken again, because set_ never shrinks. Example: after keys a to h, "i"
        // moves a to h into set_ and returns true, and a later "c" fails to insert and returns
        // false.
        bool add(const std::string& key) {
            if (set_.empty() && count_ < few_.size()) {
                for (std::size_t k = 0; k < count_; ++k)
                    if (few_[k] == key) return false;
                few_[count_++] = key;
                return true;
            }
            if (set_.empty()) set_.insert(few_.begin(), few_.end());
            return set_.insert(key).second;
        }

      private:
        std::array<std::string, 8> few_;
        std::size_t count_ = 0;
        std::unordered_set<std::string> set_;
    };

    // Unsigned is a non-negative integer, with no fraction or exponent, that fits in 64 bits;
    // every other valid number is Other.
    enum class Number { Unsigned, Other };

    // Every malformed text unwinds to read_book_cache, which turns it into an empty result.
    [[noreturn]] static void syntax() { throw SyntaxError{}; }
    // A wrong shape only marks the current answer, and parsing goes on so the rest of the text is
    // still checked for syntax.
    void refuse() { shape_ok_ = false; }

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    // White space is skipped first, so callers see the next token. At the end of the text the '\0'
    // matches no expected character, so expect() then fails.
    char peek() {
        space();
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    void expect(char c) {
        if (!take(c)) syntax();
    }
    // White space is not skipped here: callers reach it after peek() has left i_ on the first
    // letter.
    void literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) syntax();
        i_ += word.size();
    }

    // Reads exactly four hex digits of either case, e.g. "00e9" gives 0xE9. Fewer than four bytes
    // left, or a byte that is not a hex digit, is a syntax error.
    unsigned hex4() {
        if (s_.size() - i_ < 4) syntax();
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                syntax();
        }
        return v;
    }
    // Called with i_ just past the backslash.
    void escape(std::string& out) {
        if (i_ >= s_.size()) syntax();
        switch (s_[i_++]) {
            case '"':
                out += '"';
                return;
            case '\\':
                out += '\\';
                return;
            case '/':
                out += '/';
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                break;
            default:
                syntax();
        }
        unsigned cp = hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) syntax();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.substr(i_, 2) != "\\u") syntax();
            i_ += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) syntax();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        // The code point is stored as UTF-8, so the record holds the text itself, not its escape.
        text::append_utf8(out, cp);
    }
    // The bytes of one UTF-8 sequence that starts at i_, well formed as RFC 3629 says.
    std::size_t sequence_length() {
        const auto cp = text::decode_utf8(s_.substr(i_));
        if (!cp) syntax();
        return cp->length;
    }
    void string(std::string& out) {
        // Runs of plain ASCII are copied with one append each. The scan stops only at a quote, a
        // backslash, a control byte or a non-ASCII byte. Control bytes below 0x20 must be escaped
        // in JSON. Non-ASCII bytes are checked as one whole UTF-8 sequence and copied unchanged.
        out.clear();
        expect('"');
        for (;;) {
            std::size_t run = i_;
            while (run < s_.size()) {
                const auto c = std::uint8_t(s_[run]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++run;
            }
            out.append(s_.substr(i_, run - i_));
            i_ = run;
            // Running off the end means the string was never closed.
            if (i_ >= s_.size()) syntax();
            const auto c = std::uint8_t(s_[i_]);
            if (c == '"') {
                ++i_;
                return;
            }
            if (c == '\\') {
                ++i_;
                escape(out);
            } else if (c < 0x20) {
                syntax();
            } else {
                const std::size_t n = sequence_length();
                out.append(s_.substr(i_, n));
                i_ += n;
            }
        }
    }

    // A number as the answer reader classes it: an unsigned integer that fits in 64 bits, or
    // anything else that reads (a double that overflows does not).
    Number number(std::uint64_t& value) {
        const std::size_t start = i_;
        const bool minus = i_ < s_.size() && s_[i_] == '-';
        if (minus) ++i_;
        const auto digit = [&] { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; };
        if (!digit()) syntax();
        bool fits = true;
        value = 0;
        // JSON allows only a single leading zero. A digit after it is left unread, which makes the
        // caller's separator check fail.
        if (s_[i_] == '0') {
            ++i_;
        } else {
            while (digit()) {
                const unsigned d = unsigned(s_[i_++] - '0');
                // This is the overflow test value * 10 + d > max, rearranged so that it cannot
                // overflow itself. After the first overflow value wraps, but it is never used
                // again because fits stays false.
                if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) fits = false;
                value = value * 10 + d;
            }
        }
        bool integer = true;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digit()) syntax();
            while (digit()) ++i_;
            integer = false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digit()) syntax();
            while (digit()) ++i_;
            integer = false;
        }
        // Non-negative integers that fit, and negative ones down to -2^63, are classed without
        // strtod. Every other number is accepted only when strtod gives a finite double: "1e400"
        // is a syntax error, "1e300" is Other, and "99999999999999999999" is Other too, being
        // finite.
        if (integer && !minus && fits) return Number::Unsigned;
        if (integer && minus && (fits && value <= std::uint64_t(1) << 63)) return Number::Other;
        const std::string token(s_.substr(start, i_ - start));
        if (!std::isfinite(::strtod_l(token.c_str(), nullptr, c_locale()))) syntax();
        return Number::Other;
    }
    // strtod_l with the C locale reads '.' as the decimal point whatever locale the process runs
    // under. The locale is created once, on first use.
    static locale_t c_locale() {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        return c;
    }

    // Any value, read and dropped; its objects may not repeat a key either.
    void skip() {
        std::vector<std::pair<bool, KeySet>> open;  // objects (true) and arrays, innermost last
        std::string key;
        const auto member_key = [&] {
            string(key);
            if (!open.back().second.add(key)) syntax();
            expect(':');
        };
        // The loop keeps its own stack of open containers, so deep nesting does not deepen the
        // call stack. For [1,{"a":2}] it pushes the array, reads 1, takes the comma, pushes the
        // object and reads its key, reads 2, then closes the object and the array in the inner
        // loop and returns.
        for (;;) {
            const char c = peek();
            if (c == '{' || c == '[') {
                ++i_;
                // An empty container is a complete value at once and falls through to the closing
                // loop without being pushed.
                if (!take(c == '{' ? '}' : ']')) {
                    open.emplace_back(c == '{', KeySet{});
                    // After '{' a key must come before the next value. The key goes into that
                    // object's own KeySet, so a repeat throws.
                    if (c == '{') member_key();
                    continue;
                }
            } else {
                scalar(c);
            }
            // A value ended: so do the objects and arrays it was the last of.
            for (;;) {
                if (open.empty()) return;
                const bool object = open.back().first;
                if (take(',')) {
                    if (object) member_key();
                    break;
                }
                expect(object ? '}' : ']');
                open.pop_back();
            }
        }
    }
    void scalar(char c) {
        std::string ignored;
        std::uint64_t value;
        if (c == '"')
            string(ignored);
        else if (c == 't')
            literal("true");
        else if (c == 'f')
            literal("false");
        else if (c == 'n')
            literal("null");
        else if (c == '-' || (c >= '0' && c <= '9'))
            number(value);
        else
            syntax();
    }

    // A record's fields by position (array) or name (object); `field(k)` reads the value of field
    // k. The fields given, one bit each.
    template <std::size_t N, class Field>
    unsigned record(const std::array<std::string_view, N>& names, Field field) {
        // In array form, position k is field k; elements past N refuse the answer but are still
        // parsed. In object form a repeated key is a syntax error, unknown keys are skipped
        // without refusing, and known keys may come in any order. Bit k of the result is set when
        // field k was given, e.g. a move object with only "san" and "uci" gives 0b11.
        unsigned given = 0;
        const char c = peek();
        if (c == '[') {
            ++i_;
            if (take(']')) return 0;
            for (std::size_t k = 0;; ++k) {
                if (k < N) {
                    field(k);
                    given |= 1u << k;
                } else {
                    refuse();
                    skip();
                }
                if (take(']')) return given;
                expect(',');
            }
        }
        // Neither form, such as a number or null where a record belongs: the answer is refused and
        // the value is read over.
        if (c != '{') {
            refuse();
            skip();
            return 0;
        }
        ++i_;
        if (take('}')) return 0;
        KeySet keys;
        std::string key;
        for (;;) {
            string(key);
            if (!keys.add(key)) syntax();
            expect(':');
            const auto at = std::find(names.begin(), names.end(), key);
            if (at == names.end()) {
                skip();
            } else {
                const auto k = std::size_t(at - names.begin());
                field(k);
                given |= 1u << k;
            }
            if (take('}')) return given;
            expect(',');
        }
    }
    // needed is a mask over the same bits. A move needs 0b11, so given 0b101 (uci and white)
    // refuses it.
    void require(unsigned given, unsigned needed) {
        if ((given & needed) != needed) refuse();
    }

    // The input is consumed only when the next token starts with 'n', so a non-null value is left
    // for the caller to read.
    bool null() {
        if (peek() != 'n') return false;
        literal("null");
        return true;
    }
    // Counts must be unsigned 64-bit integers. -1, 2.5, 1e3 and any string are consumed, refused
    // and read as 0.
    std::uint64_t count() {
        std::uint64_t value = 0;
        const char c = peek();
        if (c == '-' || (c >= '0' && c <= '9')) {
            if (number(value) == Number::Unsigned) return value;
        } else {
            skip();
        }
        refuse();
        return 0;
    }
    std::optional<std::uint32_t> nullable_u32() {
        if (null()) return std::nullopt;
        const std::uint64_t value = count();
        // A value above 4294967295 refuses the answer, so the truncated number returned here never
        // reaches the cache.
        if (value > std::numeric_limits<std::uint32_t>::max()) refuse();
        return std::uint32_t(value);
    }
    // A non-string refuses the answer and yields an empty string.
    std::string text() {
        std::string out;
        if (peek() == '"') {
            string(out);
        } else {
            refuse();
            skip();
        }
        return out;
    }
    template <class T, class Read>
    std::vector<T> list(Read read) {
        std::vector<T> out;
        if (peek() != '[') {
            refuse();
            skip();
            return out;
        }
        ++i_;
        if (take(']')) return out;
        do {
            out.push_back(read());
        } while (take(','));
        expect(']');
        // Drops the spare capacity that growth left, since every answer in a cache carries such
        // lists.
        out.shrink_to_fit();
        return out;
    }

    LichessOpening opening() {
        static constexpr std::array<std::string_view, 2> names{"eco", "name"};
        LichessOpening o;
        const unsigned given = record(names, [&](std::size_t k) { (k == 0 ? o.eco : o.name) = text(); });
        require(given, 0b11);
        return o;
    }
    LichessPlayer player() {
        static constexpr std::array<std::string_view, 2> names{"name", "rating"};
        LichessPlayer p;
        const unsigned given = record(names, [&](std::size_t k) {
            if (k == 0)
                p.name = text();
            else
                p.rating = nullable_u32();
        });
        require(given, 0b1);
        return p;
    }
    std::optional<LichessPlayer> nullable_player() {
        if (null()) return std::nullopt;
        return player();
    }
    // Only id is required. white, black, winner and year may each be null or absent.
    LichessTopGame top_game() {
        static constexpr std::array<std::string_view, 5> names{"id", "white", "black", "winner", "year"};
        LichessTopGame g;
        const unsigned given = record(names, [&](std::size_t k) {
            switch (k) {
                case 0:
                    g.id = text();
                    break;
                case 1:
                    g.white = nullable_player();
                    break;
                case 2:
                    g.black = nullable_player();
                    break;
                case 3:
                    // winner is either null or a string; any other value refuses the answer
                    // through text().
                    g.winner = null() ? std::nullopt : std::optional<std::string>(text());
                    break;
                default:
                    g.year = nullable_u32();
                    break;
            }
        });
        require(given, 0b1);
        return g;
    }
    LichessBookMove move() {
        static constexpr std::array<std::string_view, 6> names{"uci",   "san",   "white",
                                                               "draws", "black", "average_rating"};
        LichessBookMove m;
        const unsigned given = record(names, [&](std::size_t k) {
            switch (k) {
                case 0:
                    m.uci = text();
                    break;
                case 1:
                    m.san = text();
                    break;
                case 2:
                    m.white = count();
                    break;
                case 3:
                    m.draws = count();
                    break;
                case 4:
                    m.black = count();
                    break;
                default:
                    m.average_rating = nullable_u32();
                    break;
            }
        });
        require(given, 0b11);
        return m;
    }
    // No field is required, just as the nlohmann reader gives zeros and empty lists for missing
    // ones. A field of the wrong shape still refuses the whole answer through shape_ok_.
    LichessBookResponse response() {
        static constexpr std::array<std::string_view, 6> names{"white", "draws",   "black",
                                                               "moves", "opening", "topGames"};
        LichessBookResponse r;
        record(names, [&](std::size_t k) {
            switch (k) {
                case 0:
                    r.white = count();
                    break;
                case 1:
                    r.draws = count();
                    break;
                case 2:
                    r.black = count();
                    break;
                case 3:
                    r.moves = list<LichessBookMove>([&] { return move(); });
                    break;
                case 4:
                    r.opening = null() ? std::nullopt : std::optional<LichessOpening>(opening());
                    break;
                default:
                    r.top_games = list<LichessTopGame>([&] { return top_game(); });
                    break;
            }
        });
        return r;
    }

    // The whole cache text. i_ only moves forward in it and never passes its size.
    std::string_view s_;
    std::size_t i_ = 0;
    bool shape_ok_ = true;  // the answer being read has the shape of one
};

// Bytes a JSON string cannot hold as they are: quotes, backslashes, control characters, and the
// bytes of UTF-8 sequences, which are checked.
constexpr std::array<bool, 256> kNotPlain = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[std::size_t(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return table;
}();

// The text as JSON writes a string, escaped as nlohmann's writer escapes it; false for bytes that
// are not UTF-8.
bool append_string(std::string& out, std::string_view s) {
    // Non-ASCII bytes are copied as they are once their whole sequence is checked. An invalid
    // sequence returns false, leaving out with a partial string.
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t run = i;
        while (run < s.size() && !kNotPlain[std::uint8_t(s[run])]) ++run;
        out.append(s.data() + i, run - i);
        i = run;
        if (i == s.size()) break;
        const auto c = std::uint8_t(s[i]);
        if (c >= 0x80) {
            const auto cp = text::decode_utf8(s.substr(i));
            if (!cp) return false;
            out.append(s.data() + i, cp->length);
            i += cp->length;
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            }
        }
    }
    out += '"';
    return true;
}

void append_number(std::string& out, std::uint64_t n) {
    // Twenty chars hold the longest 64-bit value, 18446744073709551615, so to_chars always has
    // room.
    char digits[20];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
}

template <class T, class Write>
void append_nullable(std::string& out, const std::optional<T>& value, Write write) {
    if (value) {
        write(*value);
    } else {
        out += "null";
    }
}

// One answer as the cache writes it, fields in declaration order; false for a text that is not UTF-8.
bool append_answer(std::string& out, const LichessBookResponse& r) {
    bool ok = true;
    // ok collects failures while the text is still written to its end. append_string runs before
    // && ok, so it is not skipped after a first failure.
    const auto str = [&](std::string_view s) { ok = append_string(out, s) && ok; };
    const auto num = [&](std::uint64_t n) { append_number(out, n); };
    const auto player = [&](const LichessPlayer& p) {
        out += "{\"name\":";
        str(p.name);
        out += ",\"rating\":";
        append_nullable(out, p.rating, num);
        out += '}';
    };
    // "white":…,"draws":…,"black":… of an answer or a move.
    const auto results = [&](const auto& counted) {
        out += "\"white\":";
        num(counted.white);
        out += ",\"draws\":";
        num(counted.draws);
        out += ",\"black\":";
        num(counted.black);
    };
    // Keys are written in the order CacheText::record() numbers them, although that reader accepts
    // any order.
    out += '{';
    results(r);
    out += ",\"moves\":[";
    for (std::size_t i = 0; i < r.moves.size(); ++i) {
        const LichessBookMove& m = r.moves[i];
        if (i > 0) out += ',';
        out += "{\"uci\":";
        str(m.uci);
        out += ",\"san\":";
        str(m.san);
        out += ',';
        results(m);
        out += ",\"average_rating\":";
        append_nullable(out, m.average_rating, num);
        out += '}';
    }
    out += "],\"opening\":";
    append_nullable(out, r.opening, [&](const LichessOpening& o) {
        out += "{\"eco\":";
        str(o.eco);
        out += ",\"name\":";
        str(o.name);
        out += '}';
    });
    out += ",\"topGames\":[";
    for (std::size_t i = 0; i < r.top_games.size(); ++i) {
        const LichessTopGame& g = r.top_games[i];
        if (i > 0) out += ',';
        out += "{\"id\":";
        str(g.id);
        out += ",\"white\":";
        append_nullable(out, g.white, player);
        out += ",\"black\":";
        append_nullable(out, g.black, player);
        out += ",\"winner\":";
        append_nullable(out, g.winner, str);
        out += ",\"year\":";
        append_nullable(out, g.year, num);
        out += '}';
    }
    out += "]}";
    return ok;
}

// The cache as one compact object, member after member; `full` is offered the text after each.
template <class Full>
bool append_cache(std::string& out, const ExplorerCache& cache, Full full) {
    // Members follow the map's iteration order, which is unspecified. The first text that is not
    // UTF-8, or a refusal from full, stops the write and leaves out partly filled.
    out += '{';
    bool first = true;
    for (const auto& [fen, answer] : cache) {
        if (!first) out += ',';
        first = false;
        if (!append_string(out, fen)) return false;
        out += ':';
        if (!append_answer(out, answer.get())) return false;
        if (!full(out)) return false;
    }
    out += '}';
    return true;
}

}  // namespace

ExplorerAnswer read_book_response(std::string_view text) {
    // read_as yields either the record or an error text, and either one is moved into the answer
    // variant.
    auto read = json_records::read_as<LichessBookResponse>(text);
    if (auto* answer = std::get_if<LichessBookResponse>(&read)) return std::move(*answer);
    return std::get<std::string>(std::move(read));
}

std::optional<ExplorerCache> read_book_cache(std::string_view text, const std::stop_token& stop) {
    try {
        // SyntaxError is thrown only by CacheText and is caught here, so a malformed file and a
        // refused answer both come out as nothing.
        return CacheText(json_records::without_padding(text)).cache(stop);
    } catch (const CacheText::SyntaxError&) {
        return std::nullopt;
    }
}

std::optional<std::string> write_book_cache(const ExplorerCache& cache) {
    std::string out;
    // Room for the whole text at once, guessed from the first answers.
    std::size_t sampled = 0, length = 0;
    // Up to 16 answers are written once as a sample. The + 4 covers the two quotes around the FEN,
    // the colon and the comma. For example, 16 samples totalling 16000 bytes, with 100 answers in
    // the cache, reserve 1000 * 101 = 101000 bytes.
    for (auto it = cache.begin(); it != cache.end() && sampled < 16; ++it, ++sampled) {
        out.clear();
        (void)append_answer(out, it->second.get());
        length += out.size() + it->first.size() + 4;
    }
    out.clear();
    if (sampled > 0) out.reserve(length / sampled * (cache.size() + 1));
    if (!append_cache(out, cache, [](std::string&) { return true; })) return std::nullopt;
    return out;
}

bool write_book_cache(const ExplorerCache& cache, const std::function<bool(std::string_view)>& out) {
    // A piece is handed over once it reaches 256 KiB after some member. Pieces therefore end on
    // member boundaries and may pass kPiece by up to one member; the extra 64 KiB reserved lets a
    // modest overrun fit without reallocating.
    constexpr std::size_t kPiece = 256 * 1024;
    std::string piece;
    piece.reserve(kPiece + 64 * 1024);
    const auto hand_over = [&](std::string& text) {
        if (text.size() < kPiece) return true;
        const bool taken = out(text);
        text.clear();
        return taken;
    };
    // Pieces already handed over stay with out when a later text fails. The closing brace always
    // lands in the last piece, which is handed over here.
    return append_cache(piece, cache, hand_over) && (piece.empty() || out(piece));
}

}  // namespace velmora
