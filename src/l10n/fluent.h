#pragma once

// Fluent (FTL) translation resources: parser, bundle and formatter.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace velmora::fluent {

// A number as Fluent sees it: the value plus the display options that shape its text.
struct Number {
    double value = 0.0;
    int minimum_fraction_digits = 0;
    std::optional<int> maximum_fraction_digits;
    bool ordinal = false;  // plural selection uses the ordinal rules ("1st", "2nd")

    bool operator==(const Number&) const = default;
};

// A variable passed to the formatter.
using Value = std::variant<std::string, Number>;
using Arguments = std::map<std::string, Value, std::less<>>;

struct PatternElement;
struct Pattern {
    std::vector<PatternElement> elements;
};

struct Variant {
    std::string key;  // identifier, or the number literal's text
    bool numeric_key = false;
    bool is_default = false;
    Pattern value;
};

struct NamedArgument;

struct Expression {
    enum class Kind { String, Number, Variable, Message, Term, Function, Placeable, Select };
    Kind kind = Kind::String;
    std::string name;       // string value (unescaped), number text, or identifier
    std::string attribute;  // message or term attribute; empty for none
    std::vector<Expression> positional;
    std::vector<NamedArgument> named;
    std::vector<Expression> inner;  // the selector of a Select, the expression of a nested Placeable
    std::vector<Variant> variants;
};

struct NamedArgument {
    std::string name;
    Expression value;  // a String or Number literal
};

struct PatternElement {
    std::string text;  // used when placeable is empty
    std::optional<Expression> placeable;
};

struct Attribute {
    std::string id;
    Pattern value;
};

// A message or a term (a term's id is stored without its leading "-").
struct Entry {
    std::string id;
    std::optional<Pattern> value;
    std::vector<Attribute> attributes;
};

struct ParseError {
    std::size_t line = 0;    // 1-based
    std::size_t column = 0;  // 1-based, in bytes
    std::string code;        // "E0003" ...
    std::string message;
};

// Text of an entry the parser could not read; parsing goes on at the next line that starts an entry.
struct Junk {
    std::string content;
    std::size_t line = 0;
};

struct Resource {
    std::vector<Entry> messages;
    std::vector<Entry> terms;
    std::vector<Junk> junk;
    std::vector<ParseError> errors;
};

// "line 3, column 7: E0003: Expected token: \"=\"".
std::string describe(const ParseError& error);

// Parses a whole FTL source. Broken entries become junk and errors; the rest is kept.
Resource parse(std::string_view source);

// The number's text: its shortest form, rounded to the maximum and padded to the minimum fraction digits.
std::string format_number(const Number& number);

// Reads a number literal ("-3", "1.50"); the fraction digits written become the minimum shown.
std::optional<Number> parse_number(std::string_view text);

// CLDR plural category ("zero", "one", "two", "few", "many", "other") of a number for a locale
// ("en-US", "pt-BR", "es", "fr", "nl", "zh", "cn"); unknown locales only know "other".
std::string_view plural_category(std::string_view locale, const Number& number);

class Bundle {
  public:
    Bundle() = default;
    explicit Bundle(std::string locale) : locale_(std::move(locale)) {}

    const std::string& locale() const { return locale_; }

    // Wraps each placeable but a string literal in the isolation marks FSI and PDI when the pattern has
    // more than one element (on by default).
    void set_use_isolating(bool on) { use_isolating_ = on; }
    bool use_isolating() const { return use_isolating_; }

    // Adds the resource's messages and terms. An id already present keeps its first definition and
    // is returned in the list of clashes (empty on success).
    std::vector<std::string> add_resource(const Resource& resource);

    const Entry* message(std::string_view id) const;
    const Entry* term(std::string_view id) const;
    bool empty() const { return messages_.empty() && terms_.empty(); }

    // Formats a pattern of this bundle. The one function is NUMBER (options minimumFractionDigits,
    // maximumFractionDigits, type: "ordinal"). Unresolved parts are written as "{id}", "{$var}",
    // "{-term}", "{FN()}" and reported in `errors`; a string always comes back.
    std::string format_pattern(const Pattern& pattern, const Arguments& arguments,
                               std::vector<std::string>& errors) const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

    std::string locale_;
    bool use_isolating_ = true;
    Map messages_;
    Map terms_;
};

}  // namespace velmora::fluent
