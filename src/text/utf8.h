#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::text {

struct CodePoint {
    char32_t value;
    std::size_t length;  // in bytes
};

// The code point whose UTF-8 starts `text`; nothing when `text` is empty or the sequence there is
// malformed (overlong, a surrogate, above U+10FFFF, cut short): its first byte is then a bad byte,
// and the caller decides what becomes of it.
std::optional<CodePoint> decode_utf8(std::string_view text);

inline bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends the code point as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, std::uint32_t code_point);

// Appends Latin-1 text as UTF-8.
void append_latin1_as_utf8(std::string& out, std::string_view latin1);

}  // namespace velmora::text
