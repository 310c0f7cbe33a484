#pragma once

// Splitting, trimming and ASCII case-folding for the program's text formats (FEN, SAN, PGN, CSV,
// HTTP headers, URLs). White space is ASCII's: space, \t, \n, \v, \f and \r. Views point into the
// text given.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::text {

inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Unicode white space (UTF-8) at either end: ASCII's, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
std::string_view trim_unicode(std::string_view text);

// The runs of non-space characters, in order; none for a blank text.
std::vector<std::string_view> split_whitespace(std::string_view text);

// The pieces between separators: n separators give n + 1 pieces, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

std::string join(std::span<const std::string_view> parts, std::string_view separator);
std::string join(std::span<const std::string> parts, std::string_view separator);

char to_lower(char c);
char to_upper(char c);
std::string to_lower(std::string_view text);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text);

// The index of the first of `words`, in their order, that occurs in `text`; none when none does.
// The text is read once for each distinct first letter of the words rather than once for each
// word, and no further than the best word found so far allows: labels can be whole commentaries.
std::optional<std::size_t> first_occurring(std::string_view text, std::span<const std::string_view> words);

// Equal after ASCII case-folding.
bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

}  // namespace velmora::text
