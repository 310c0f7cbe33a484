/*
 * Percent-encodes text one byte at a time. Unreserved bytes and bytes listed in `kept` pass
 * through unchanged; every other byte becomes an escape.
 */
#include "runtime/url.h"

namespace velmora::runtime {

namespace {

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view text, std::string_view kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c) || kept.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            // High nibble first: byte 0x2F, when absent from `kept`, gives "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace velmora::runtime
