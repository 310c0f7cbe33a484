/*
 * Checks parse_strict against nlohmann::json. Valid text must yield the value nlohmann builds.
 * Repeated object keys are refused from a chosen nesting depth downward, and anything other than
 * exactly one complete value is refused.
 */
#include "settings/json_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

namespace velmora::json_records {
namespace {

// Covers padded scalars, unicode escapes, empty and nested containers, and 18446744073709551615,
// the largest unsigned 64-bit value. No depth is passed here.
TEST(ParseStrict, BuildsWhatNlohmannBuilds) {
    const char* texts[] = {
        "0",
        " \"text\" ",
        "null",
        "[]",
        "{}",
        R"([1, -2, 3.5, true, false, null, "a\u00e9", [], {}, [[[]]]])",
        R"({"b": {"x": [1, {"y": [2, 3]}, {}], "z": null}, "a": [{"k": 1}, {"k": 2}], "c": 18446744073709551615})",
        R"([{"a": [{"a": [{"a": 1}]}]}, {"a": 2}])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto value = parse_strict(text);
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, nlohmann::json::parse(text));
    }
}

// The top-level container is depth 1, and each nested object or array adds one. Above the checked
// depth a repeated key keeps the later value, so {"a": 1, "a": 2} at depth 2 gives {"a": 2}. At or
// below it the parse fails, even inside a value a later duplicate would replace.
TEST(ParseStrict, RefusesRepeatedKeysFromTheCheckedDepth) {
    struct Case {
        const char* text;
        std::size_t first_checked_depth;
        std::optional<nlohmann::json> expected;
    };
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", 1, std::nullopt},
        {R"({"a": 1, "a": 2})", 2, nlohmann::json{{"a", 2}}},
        {R"({"a": {"x": 1}, "a": 3})", 2, nlohmann::json{{"a", 3}}},
        {R"({"a": 3, "a": {"x": 1}, "b": [true]})", 2,
         nlohmann::json::parse(R"({"a": {"x": 1}, "b": [true]})")},
        {R"({"a": {"x": 1, "x": 2}})", 2, std::nullopt},
        {R"({"a": {"x": 1}, "a": {"x": 2, "x": 3}})", 2, std::nullopt},
        {R"({"a": {"x": 1}, "b": {"x": 2}})", 2, nlohmann::json::parse(R"({"a": {"x": 1}, "b": {"x": 2}})")},
        // Arrays count as a level.
        {R"([{"x": 1, "x": 2}])", 2, std::nullopt},
        {R"([{"x": 1, "x": 2}])", 3, nlohmann::json::parse(R"([{"x": 2}])")},
        {R"([[{"x": 1}, {"x": 2, "x": 3}]])", 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_strict(c.text, c.first_checked_depth), c.expected);
    }
}

// A second value, trailing text or comma, unclosed input, a comment or 1e999, which overflows a
// double, each fails.
TEST(ParseStrict, RefusesAnythingButOneValue) {
    const char* texts[] = {"",           "  ",    "1 2", "{} []", "[1,]",      R"({"a": })",
                           R"({"a": 1)", "[1, 2", "nul", "1e999", "/* c */ 1", "{\"a\": 1} x"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_strict(text, 2));
    }
}

}  // namespace
}  // namespace velmora::json_records
