#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::text {

// Appends the code point as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, std::uint32_t code_point);

// Appends Latin-1 text as UTF-8.
void append_latin1_as_utf8(std::string& out, std::string_view latin1);

}  // namespace velmora::text
