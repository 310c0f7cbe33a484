// Translation files (Fluent): the input is an FTL source. Parsing keeps what reads and reports the
// rest as errors at places inside the source; every message and attribute formats, to UTF-8 when the
// source is UTF-8; a number literal formats to a text that reads back to the same number.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "l10n/fluent.h"
#include "text/text.h"

namespace {

using namespace velmora;

// True only when the id starts with an ASCII letter and every character is a letter, digit,
// underscore or hyphen: "tab-2_x" passes, while "2tab" and the empty id fail.
bool is_identifier(std::string_view id) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (id.empty() || !letter(id.front())) return false;
    return std::all_of(id.begin(), id.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

// Applied to both messages and terms; each entry must carry a value, at least one attribute, or
// both.
void check_entries(const std::vector<fluent::Entry>& entries) {
    for (const fluent::Entry& entry : entries) {
        FUZZ_CHECK(is_identifier(entry.id));
        FUZZ_CHECK(entry.value || !entry.attributes.empty());
        for (const fluent::Attribute& attribute : entry.attributes) FUZZ_CHECK(is_identifier(attribute.id));
    }
}

// Fixed arguments (count 3, n 1.5 shown with at least one fraction digit, name "Ann") let variable
// references resolve; format errors are collected and ignored, and only the UTF-8 property of the
// output is checked.
void check_format(const fluent::Bundle& bundle, const fluent::Pattern& pattern, bool utf8) {
    fluent::Number count, share;
    count.value = 3;
    share.value = 1.5;
    share.minimum_fraction_digits = 1;
    const fluent::Arguments arguments = {{"count", count}, {"n", share}, {"name", std::string("Ann")}};
    std::vector<std::string> errors;
    const std::string text = bundle.format_pattern(pattern, arguments, errors);
    if (utf8) FUZZ_CHECK(text::is_utf8(text));
}

// For example, a formatted text "12.5" has its dot at index 2 and size 4, so digits = 4 - 2 - 1 =
// 1; a literal that does not parse checks nothing.
void check_number(std::string_view literal, int maximum) {
    const auto number = fluent::parse_number(literal);
    if (!number) return;
    const auto again = fluent::parse_number(fluent::format_number(*number));
    FUZZ_CHECK(again && *again == *number);
    fluent::Number rounded = *number;
    rounded.maximum_fraction_digits = maximum;
    const std::string text = fluent::format_number(rounded);
    const std::size_t dot = text.find('.');
    const std::size_t digits = dot == std::string::npos ? 0 : text.size() - dot - 1;
    // The minimum fraction digits can exceed the maximum, so the larger of the two bounds the
    // count.
    FUZZ_CHECK(digits <= std::size_t(std::max(maximum, number->minimum_fraction_digits)));
    for (std::string_view locale : {"en-US", "fr", "pt-BR", "cn"}) {
        const std::string_view category = fluent::plural_category(locale, rounded);
        FUZZ_CHECK(category == "zero" || category == "one" || category == "two" || category == "few" ||
                   category == "many" || category == "other");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source = fuzz::as_text(data, size);
    const fluent::Resource resource = fluent::parse(source);
    const std::size_t lines = 1 + static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n'));
    for (const fluent::ParseError& error : resource.errors) {
        FUZZ_CHECK(error.line >= 1 && error.line <= lines && error.column >= 1);
        FUZZ_CHECK(!error.code.empty() && !fluent::describe(error).empty());
    }
    // Each error is matched by exactly one junk entry kept from the source.
    FUZZ_CHECK(resource.errors.size() == resource.junk.size());
    check_entries(resource.messages);
    check_entries(resource.terms);

    fluent::Bundle bundle("en-US");
    bundle.add_resource(resource);
    // Decided once for the whole source; a non-UTF-8 source skips the output check.
    const bool utf8 = text::is_utf8(source);
    for (const fluent::Entry& message : resource.messages) {
        if (message.value) check_format(bundle, *message.value, utf8);
        for (const fluent::Attribute& attribute : message.attributes)
            check_format(bundle, attribute.value, utf8);
    }

    const auto [first, rest] = fuzz::first_line(source);
    // The maximum fraction digits is 2 when nothing follows the first line, else the next byte mod
    // 8, so 0 to 7; a byte 'A' (65) gives 1.
    check_number(text::trim(first), rest.empty() ? 2 : static_cast<unsigned char>(rest.front()) % 8);
    return 0;
}
