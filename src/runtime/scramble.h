#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::runtime {

// Length of the built-in key; byte i of the data is paired with key byte i % kScrambleKeySize.
inline constexpr std::size_t kScrambleKeySize = 15;

// Exclusive-or of every byte with the built-in repeating key. Its own inverse: scrambling the
// result gives the input back. It keeps casual readers out of stored files; it is no encryption.
std::string scramble(std::string_view data);

}  // namespace velmora::runtime
