/*
 * Converts between code points and UTF-8. decode_utf8 reads one sequence and rejects malformed
 * ones. append_utf8 writes one sequence and puts U+FFFD in place of values UTF-8 cannot hold. The
 * Latin-1 conversion appends each byte as its own code point.
 */
#include "text/utf8.h"

#include <cstddef>
#include <cstdint>

namespace velmora::text {

std::optional<CodePoint> decode_utf8(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return CodePoint{lead, 1};
    // The high bits of the lead byte set the length: 110 gives 2, 1110 gives 3 and 11110 gives 4.
    // Anything else, including a continuation byte, gives 0 and is rejected.
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || length > text.size()) return std::nullopt;
    // The mask keeps the lead byte's payload bits: 0xC3 with length 2 gives 0x03, and a following
    // 0xA9 adds 0x29, which makes 0xE9.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (!is_continuation_byte(text[k])) return std::nullopt;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // A value below kSmallest[length] has a shorter form, so it is overlong: 0xC0 0x80 decodes to
    // 0 and is rejected.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return CodePoint{cp, length};
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_latin1_as_utf8(std::string& out, std::string_view latin1) {
    // The cast keeps bytes above 0x7F as 128 to 255 rather than as sign-extended values.
    for (char c : latin1) append_utf8(out, static_cast<unsigned char>(c));
}

}  // namespace velmora::text
