/*
 * Exclusive-ors each byte with a built-in key that repeats along the data, so scrambling twice
 * returns the input.
 */
#include "runtime/scramble.h"

#include <array>
#include <cstdint>

namespace velmora::runtime {

namespace {

constexpr std::array<std::uint8_t, kScrambleKeySize> kKey = {0x5a, 0xc3, 0x17, 0x9e, 0x42, 0xe8, 0x3d, 0x71,
                                                             0xb6, 0x0f, 0xd4, 0x28, 0x93, 0x6c, 0xa5};

}  // namespace

std::string scramble(std::string_view data) {
    std::string out(data);
    // The key wraps by position: byte 16 meets key byte 1, since 16 % 15 is 1.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ kKey[i % kKey.size()]);
    return out;
}

}  // namespace velmora::runtime
