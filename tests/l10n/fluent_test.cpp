/*
 * Tests a Fluent localisation engine. parse turns FTL text into a Resource of messages, terms,
 * junk and errors. A Bundle for one locale collects resources, and format_pattern resolves a
 * message value against arguments, always returning text and listing resolution problems
 * separately. The format helper runs that whole path and turns any parse error, duplicate id or
 * missing value into a test failure. Placeables are expected inside directional isolate marks
 * unless the placeable is the whole pattern or isolation is switched off, so many expected strings
 * pass through isolated.
 */
#include "l10n/fluent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::fluent {
namespace {

// FSI and PDI are the Unicode first strong isolate and pop directional isolate marks. isolated
// wraps text the way a resolved placeable is expected to appear.
const std::string FSI = "\u2068";
const std::string PDI = "\u2069";
std::string isolated(const std::string& s) {
    return FSI + s + PDI;
}

// A numeric argument. The minimum fraction digits decide the visible digits, so num(1.0, 1)
// formats as 1.0.
Number num(double value, int minimum_digits = 0, std::optional<int> maximum_digits = {}) {
    Number n;
    n.value = value;
    n.minimum_fraction_digits = minimum_digits;
    n.maximum_fraction_digits = maximum_digits;
    return n;
}

// A number that selects by ordinal rules, so in en-US 22 falls in two and 103 in few.
Number ordinal(double value) {
    Number n = num(value);
    n.ordinal = true;
    return n;
}

struct Formatted {
    std::string text;
    std::vector<std::string> errors;
};

// Parses ftl and fails the test on any parse error or duplicate id, then formats the value of id
// with args in the given locale. A missing message, or one without a value, is a failure and
// yields empty text.
Formatted format(const std::string& ftl, const std::string& id, const Arguments& args = {},
                 const std::string& locale = "en-US") {
    Resource resource = parse(ftl);
    for (const auto& error : resource.errors) ADD_FAILURE() << describe(error);
    Bundle bundle(locale);
    EXPECT_TRUE(bundle.add_resource(resource).empty());
    const Entry* message = bundle.message(id);
    if (!message || !message->value) {
        ADD_FAILURE() << "no value for " << id;
        return {};
    }
    Formatted out;
    out.text = bundle.format_pattern(*message->value, args, out.errors);
    return out;
}

TEST(FluentFormat, PatternsReferencesAndLiterals) {
    struct Case {
        const char* name;
        std::string ftl;
        Arguments args;
        std::string expected;
    };
    // A shared message with a value and an attribute, put in front of the cases that reference it.
    const std::string b = "b = Bee\n    .title = Title\n";
    // Blanks around a value and the common indent of block lines are dropped. A placeable that is
    // the whole value is not isolated, while one inside text is.
    const Case cases[] = {
        {"plain text", "a = Hello, world!\n", {}, "Hello, world!"},
        {"blanks around the value are not part of it", "a =    spaced out   \n", {}, "spaced out"},
        {"continuation lines", "a = first\n    second\n", {}, "first\nsecond"},
        {"block value keeps relative indent and blank lines",
         "a =\n    first\n      indented\n\n    after blank\n",
         {},
         "first\n  indented\n\nafter blank"},
        {"CRLF line ends", "a = one\r\n  two\r\n", {}, "one\ntwo"},
        {"string literal keeps a significant space, not isolated", "a = Rating:{\" \"}\n", {}, "Rating: "},
        {"escapes", "a = {\"\\u00e9\\\"\\\\\"}{\"\\U01F600\"}\n", {}, "\u00e9\"\\\U0001F600"},
        {"braces as literals", "a = {\"{\"}x{\"}\"}\n", {}, "{x}"},
        {"number literals keep their digits",
         "a = {1.50} and {-3}\n",
         {},
         isolated("1.50") + " and " + isolated("-3")},
        {"message reference is isolated", b + "a = See { b }\n", {}, "See " + isolated("Bee")},
        {"a lone placeable is not isolated", b + "a = { b }\n", {}, "Bee"},
        {"message attribute", b + "a = { b.title }!\n", {}, isolated("Title") + "!"},
        {"term", "-brand = Velmora\na = About { -brand }\n", {}, "About " + isolated("Velmora")},
        {"term arguments and term attribute selector",
         "-brand = { $case ->\n   *[nominative] Velmora\n    [genitive] Velmoras\n}\n    .gender = feminine\n"
         "a = { -brand(case: \"genitive\") } und { -brand.gender ->\n    [feminine] sie\n   *[other] es\n}\n",
         {},
         isolated("Velmoras") + " und " + isolated("sie")},
        {"variables",
         "a = Hi { $name }, you have { $n }\n",
         {{"name", std::string("Ann")}, {"n", num(3)}},
         "Hi " + isolated("Ann") + ", you have " + isolated("3")},
        {"comments are skipped", "# note\n## group\n### resource\na = x\n", {}, "x"},
        {"nested placeable", b + "a = {{ b }}\n", {}, "Bee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Formatted out = format(c.ftl, "a", c.args);
        EXPECT_EQ(out.text, c.expected);
        // The streamed message calls front() only when the expectation fails, so an empty list is
        // never dereferenced.
        EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    }
}

TEST(FluentFormat, IsolationCanBeSwitchedOff) {
    Bundle bundle("en-US");
    bundle.add_resource(parse("b = Bee\na = See { b } { $x }\n"));
    // Switched off after the resource was added. The text then has no isolate marks around Bee or
    // 2.
    bundle.set_use_isolating(false);
    std::vector<std::string> errors;
    EXPECT_EQ(bundle.format_pattern(*bundle.message("a")->value, {{"x", num(2)}}, errors), "See Bee 2");
}

TEST(FluentPlural, CategoriesOfTheSixLanguages) {
    struct Case {
        const char* locale;
        Number number;
        const char* expected;
    };
    // One fraction digit shown: the value is 1, but it formats as 1.0, which en-US and nl count as
    // other and es as one.
    const Number one_point_zero = num(1.0, 1);
    // fr counts 0 and 1.5 as one. Unrecognised tags such as xx and cn give other even for 1. en-US
    // ordinals put 11 and 112 in other, not one or two.
    const Case cases[] = {
        {"en-US", num(1), "one"},
        {"en-US", num(0), "other"},
        {"en-US", num(2), "other"},
        {"en-US", one_point_zero, "other"},  // visible fraction digits make it plural
        {"en-US", num(-1), "one"},
        {"fr", num(0), "one"},
        {"fr", num(1), "one"},
        {"fr", num(1.5), "one"},
        {"fr", num(2), "other"},
        {"fr", num(1000000), "many"},
        {"pt-BR", num(0), "one"},
        {"pt-BR", num(1), "one"},
        {"pt-BR", num(2), "other"},
        {"pt-BR", num(2000000), "many"},
        {"pt-PT", num(0), "other"},
        {"es", num(1), "one"},
        {"es", one_point_zero, "one"},
        {"es", num(0), "other"},
        {"es", num(1.5), "other"},
        {"es", num(1000000), "many"},
        {"nl", num(1), "one"},
        {"nl", num(0), "other"},
        {"nl", one_point_zero, "other"},
        {"cn", num(1), "other"},
        {"zh", num(0), "other"},
        {"xx", num(1), "other"},
        {"en-US", ordinal(1), "one"},
        {"en-US", ordinal(22), "two"},
        {"en-US", ordinal(103), "few"},
        {"en-US", ordinal(11), "other"},
        {"en-US", ordinal(112), "other"},
        {"fr", ordinal(1), "one"},
        {"fr", ordinal(2), "other"},
        {"pt-BR", ordinal(1), "other"},
    };
    for (const auto& c : cases) {
        // The trace shows the locale, the formatted number and the ordinal flag, so a failing row
        // can be found.
        SCOPED_TRACE(std::string(c.locale) + " " + format_number(c.number) +
                     (c.number.ordinal ? " ordinal" : ""));
        EXPECT_EQ(plural_category(c.locale, c.number), c.expected);
    }
}

// Selection tries an exact key first, then the number's plural category, then the starred default.
// For example, en-US 0 matches [0] before any category is tried.
TEST(FluentSelect, ChoosesExactKeyThenPluralCategoryThenDefault) {
    const std::string ftl =
        "apples = { $n ->\n"
        "    [0] no apples\n"
        "    [one] one apple\n"
        "    [many] lots of apples\n"
        "   *[other] { $n } apples\n"
        "}\n"
        "fixed = { NUMBER($n, minimumFractionDigits: 1) ->\n"
        "    [one] one\n"
        "   *[other] other\n"
        "}\n"
        "place = { NUMBER($n, type: \"ordinal\") ->\n"
        "    [one] {$n}st\n"
        "    [two] {$n}nd\n"
        "    [few] {$n}rd\n"
        "   *[other] {$n}th\n"
        "}\n"
        "kind = { $k ->\n"
        "    [a] chose a\n"
        "   *[b] chose b\n"
        "}\n";
    struct Case {
        const char* locale;
        const char* id;
        Arguments args;
        std::string expected;
    };
    // fr puts 0 in one, yet [0] still wins. en-US has no many, so 1000000 falls to the default
    // variant, which prints the number.
    const Case cases[] = {
        {"en-US", "apples", {{"n", num(1)}}, "one apple"},
        {"en-US", "apples", {{"n", num(0)}}, "no apples"},  // an exact key wins over French "one"
        {"fr", "apples", {{"n", num(0)}}, "no apples"},
        {"fr", "apples", {{"n", num(1.5)}}, "one apple"},
        {"pt-BR", "apples", {{"n", num(1)}}, "one apple"},
        {"es", "apples", {{"n", num(1000000)}}, "lots of apples"},
        {"en-US", "apples", {{"n", num(1000000)}}, isolated("1000000") + " apples"},
        {"cn", "apples", {{"n", num(1)}}, isolated("1") + " apples"},
        {"en-US", "fixed", {{"n", num(1)}}, "other"},  // formatted as "1.0"
        {"fr", "fixed", {{"n", num(1)}}, "one"},
        {"en-US", "place", {{"n", num(22)}}, isolated("22") + "nd"},
        {"en-US", "place", {{"n", num(13)}}, isolated("13") + "th"},
        {"en-US", "kind", {{"k", std::string("a")}}, "chose a"},
        {"en-US", "kind", {{"k", std::string("zzz")}}, "chose b"},
        {"en-US", "kind", {{"k", num(1)}}, "chose b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.id + " -> " + c.expected);
        Formatted out = format(ftl, c.id, c.args, c.locale);
        EXPECT_EQ(out.text, c.expected);
        EXPECT_TRUE(out.errors.empty());
    }
    // Formatted without arguments, so the selector $k cannot resolve.
    Formatted missing = format(ftl, "kind");
    EXPECT_EQ(missing.text, "chose b");  // a selector that fails takes the default variant
    EXPECT_EQ(missing.errors, std::vector<std::string>{"Unknown variable: $k"});
}

// Rounds half away from zero at the maximum digits: 2.5 gives 3 and -2.5 gives -3. Trailing zeros
// are dropped down to the minimum, so 1.996 gives 2, or 2.00 with a minimum of 2. A carry reaches
// the integer part (9.95 to one digit gives 10), and 1e20 and 1e-7 are written out in full.
TEST(FluentNumber, FormatsAndParsesLikeFluent) {
    struct Case {
        Number number;
        const char* expected;
    };
    const Case cases[] = {
        {num(3), "3"},
        {num(-0.5), "-0.5"},
        {num(1.5, 2), "1.50"},
        {num(2.5, 0, 0), "3"},
        {num(-2.5, 0, 0), "-3"},
        {num(1.996, 0, 2), "2"},
        {num(1.996, 2, 2), "2.00"},
        {num(9.95, 0, 1), "10"},
        {num(0.125, 0, 2), "0.13"},
        {num(1e20), "100000000000000000000"},
        {num(1e-7), "0.0000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.number), c.expected);

    // Parsing keeps the written fraction digits as the minimum, so 1.50 equals num(1.5, 2).
    EXPECT_EQ(parse_number("1.50"), (num(1.5, 2)));
    EXPECT_EQ(parse_number("-7"), num(-7));
    // Rejected: a dot with no digit after or before it, a plus sign, an exponent, letters, empty
    // text and a lone minus.
    for (const char* bad : {"1.", "+1", ".5", "1e3", "abc", "", "-"}) EXPECT_FALSE(parse_number(bad)) << bad;

    // NUMBER applies its options to a variable: 1.5 with minimumFractionDigits 2 shows 1.50.
    Formatted out = format("a = Total: { NUMBER($x, minimumFractionDigits: 2) }\n", "a", {{"x", num(1.5)}});
    EXPECT_EQ(out.text, "Total: " + isolated("1.50"));
}

// Each unresolved part becomes its source form in braces and adds exactly one error. Only the
// first case is isolated, because its placeable sits inside text.
TEST(FluentFormat, UnresolvedPartsKeepAMarkerAndReportAnError) {
    struct Case {
        const char* name;
        std::string ftl;
        std::string expected;
        std::string error;
    };
    const Case cases[] = {
        {"missing message", "a = Hi { missing }\n", "Hi " + isolated("{missing}"),
         "Unknown message: missing"},
        {"missing term", "a = { -nope }\n", "{-nope}", "Unknown term: -nope"},
        {"missing variable", "a = { $y }\n", "{$y}", "Unknown variable: $y"},
        {"unknown function", "a = { FOO() }\n", "{FOO()}", "Unknown function: FOO()"},
        {"missing attribute", "b = B\na = { b.nope }\n", "{b.nope}", "Unknown attribute: b.nope"},
        {"message without value", "b =\n    .t = T\na = { b }\n", "{b}", "No value: b"},
        {"terms do not see the caller's variables", "-t = { $x }\na = { -t }\n", "{$x}",
         "Unknown variable: $x"},
        {"cyclic reference", "a = { b }\nb = { a }\n", "{a}", "Cyclic reference: a"},
        {"NUMBER of a text", "a = { NUMBER(\"x\") }\n", "{NUMBER()}", "NUMBER(): argument must be a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // x is passed to every case, so the term case proves that a term cannot read the variable
        // even when the caller has it.
        Formatted out = format(c.ftl, "a", {{"x", num(5)}});
        EXPECT_EQ(out.text, c.expected);
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_EQ(out.errors.front(), c.error);
    }
}

// Each level references the one below ten times, so lol4 alone would need 30000 characters.
// Formatting must instead stop with a Too many placeables error.
TEST(FluentFormat, ExpansionIsBounded) {
    std::string ftl = "lol0 = LOL\n";
    for (int level = 1; level <= 4; ++level) {
        ftl += "lol" + std::to_string(level) + " =";
        for (int k = 0; k < 10; ++k) ftl += " {lol" + std::to_string(level - 1) + "}";
        ftl += "\n";
    }
    Formatted out = format(ftl, "lol4");
    ASSERT_FALSE(out.errors.empty());
    EXPECT_NE(out.errors.back().find("Too many placeables"), std::string::npos);
    EXPECT_LT(out.text.size(), 2000u);  // 10^4 LOLs unbounded
}

// Concatenates text count times; used here to build deep NUMBER( nesting.
std::string repeated(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

// Each broken entry must give exactly one error, with its code and line, and one junk entry, while
// later entries still parse. messages lists the ids that survive, in order.
TEST(FluentParse, BrokenEntriesBecomeJunkAndParsingGoesOn) {
    // 100 nested braces is accepted. The same value with 101 fails with E0030 on its own line,
    // while deepest survives.
    const std::string deepest = "deepest = " + std::string(100, '{') + "1" + std::string(100, '}');
    struct Case {
        const char* name;
        std::string ftl;
        std::string code;
        std::size_t line;
        std::vector<std::string> messages;  // ids that survive
    };
    const Case cases[] = {
        {"missing =", "good = ok\nbad\nnext = fine\n", "E0003", 2, {"good", "next"}},
        {"no default variant", "a = { $n ->\n    [one] x\n    [other] y\n}\nb = ok\n", "E0010", 4, {"b"}},
        {"two default variants", "a = { $n ->\n   *[one] x\n   *[other] y\n}\n", "E0015", 3, {}},
        {"no variants", "a = { $n ->\n}\n", "E0011", 2, {}},
        {"message reference as selector", "a = { b ->\n   *[x] y\n}\n", "E0016", 1, {}},
        {"term as selector", "a = { -t ->\n   *[x] y\n}\n", "E0017", 1, {}},
        {"term without value", "-t =\n    .attr = x\nok = yes\n", "E0006", 1, {"ok"}},
        {"message without value or attributes", "m =\nok = yes\n", "E0005", 1, {"ok"}},
        {"unterminated string", "a = {\"open }\nok = yes\n", "E0020", 1, {"ok"}},
        {"closing brace in text", "a = text }\n", "E0027", 1, {}},
        {"closing brace after a variant", "a = { $n ->\n   *[other] many }\n", "E0027", 2, {}},
        {"lower-case function", "a = { lower(1) }\n", "E0008", 1, {}},
        {"term attribute as placeable", "-t = T\n    .a = A\nm = { -t.a }\nok = yes\n", "E0019", 3, {"ok"}},
        {"comment without space", "#no space\na = x\n", "E0003", 1, {"a"}},
        {"unknown escape", "a = {\"\\q\"}\n", "E0025", 1, {}},
        {"bad unicode escape", "a = {\"\\u00G0\"}\n", "E0026", 1, {}},
        {"positional after named argument", "a = { NUMBER(x: 1, 2) }\n", "E0021", 1, {}},
        {"named argument twice", "a = { NUMBER(1, x: 1, x: 2) }\n", "E0022", 1, {}},
        {"indented entry", "  a = x\nb = y\n", "E0002", 1, {"b"}},
        {"junk runs over indented lines", "bad = {\n  still junk\nok = yes\n", "E0003", 2, {"ok"}},
        {"error seen on the next entry's line", "bad = {\nok = yes\n", "E0003", 2, {"ok"}},
        // Each level is a recursion of the parser: 100 000 of them overflowed its stack.
        {"placeables nested too deep",
         "a = " + std::string(100000, '{') + "\nok = yes\n",
         "E0030",
         1,
         {"ok"}},
        {"calls nested too deep", "a = {" + repeated("NUMBER(", 101) + "\nok = yes\n", "E0030", 1, {"ok"}},
        {"deepest nesting",
         deepest + "\n" + "a = " + std::string(101, '{') + "1" + std::string(101, '}') + "\n",
         "E0030",
         2,
         {"deepest"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Resource resource = parse(c.ftl);
        ASSERT_EQ(resource.errors.size(), 1u);
        EXPECT_EQ(resource.errors[0].code, c.code) << describe(resource.errors[0]);
        EXPECT_EQ(resource.errors[0].line, c.line) << describe(resource.errors[0]);
        ASSERT_EQ(resource.junk.size(), 1u);
        std::vector<std::string> ids;
        for (const auto& m : resource.messages) ids.push_back(m.id);
        EXPECT_EQ(ids, c.messages);
    }

    // Two broken entries in one resource: errors and junk keep their order, and junk runs over the
    // indented line up to the next entry.
    Resource resource = parse("good = ok\nbad\nbad = {\n  still junk\nnext = fine\n");
    ASSERT_EQ(resource.errors.size(), 2u);
    // bad is three characters long, so column 4 is where the = was expected.
    EXPECT_EQ(describe(resource.errors[0]), "line 2, column 4: E0003: Expected token: \"=\"");
    EXPECT_EQ(resource.junk[1].content, "bad = {\n  still junk\n");
    EXPECT_EQ(resource.junk[1].line, 3u);
}

TEST(FluentParse, AttributesAndBlankLinesBetweenEntries) {
    // The prefix bytes and the blank lines before and between entries give no error. A message may
    // have attributes and no value, and the term is stored without its dash.
    Resource resource =
        parse("\xEF\xBB\xBF\n\nm = Value\n    .title = Title\n\n\n-t = T\nonly =\n    .a = A\n");
    EXPECT_TRUE(resource.errors.empty());
    ASSERT_EQ(resource.messages.size(), 2u);
    EXPECT_EQ(resource.messages[0].attributes.size(), 1u);
    EXPECT_FALSE(resource.messages[1].value);
    EXPECT_EQ(resource.messages[1].attributes[0].id, "a");
    ASSERT_EQ(resource.terms.size(), 1u);
    EXPECT_EQ(resource.terms[0].id, "t");
}

TEST(FluentBundle, DuplicateIdsKeepTheFirstDefinition) {
    Bundle bundle("en-US");
    // add_resource returns the ids it ignored as duplicates, terms with their dash, and keeps each
    // first definition.
    EXPECT_EQ(bundle.add_resource(parse("a = 1\na = 2\nb = x\n-a = term\n-t = x\n-t = y\n")),
              (std::vector<std::string>{"a", "-t"}));
    std::vector<std::string> errors;
    EXPECT_EQ(bundle.format_pattern(*bundle.message("a")->value, {}, errors), "1");
    // Term -a and message a coexist. Term lookup takes the id without the dash.
    EXPECT_NE(bundle.term("a"), nullptr);  // messages and terms have separate names
    EXPECT_EQ(bundle.message("missing"), nullptr);
}

}  // namespace
}  // namespace velmora::fluent
