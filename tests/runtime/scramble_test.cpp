/*
 * Checks scramble as a position-keyed byte mask: applying it twice gives back the input, the
 * output is always as long as the input, the mask repeats with a period of kScrambleKeySize and no
 * shorter one, and each output byte is the input byte XORed with the mask byte at the same
 * position.
 */
#include "runtime/scramble.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::runtime {
namespace {

// The inputs cover the empty string, one byte, exactly one key length, three key lengths plus
// seven so the end falls inside a key period, and every byte value twice.
TEST(Scramble, RoundTripsAnyBytes) {
    std::string all_bytes;
    for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
    for (const std::string& data : {std::string(), std::string("a"), std::string(kScrambleKeySize, 'x'),
                                    std::string(3 * kScrambleKeySize + 7, '\0'), all_bytes + all_bytes}) {
        const std::string once = scramble(data);
        EXPECT_EQ(once.size(), data.size());
        EXPECT_EQ(scramble(once), data);
    }
}

// Each byte from index kScrambleKeySize on must equal the one a whole period earlier; the second
// loop then rejects every shorter shift as a period.
TEST(Scramble, KeyRepeatsEveryFifteenBytes) {
    const std::string zeros(4 * kScrambleKeySize, '\0');
    const std::string key = scramble(zeros);  // zero bytes give the key itself
    EXPECT_NE(key.substr(0, kScrambleKeySize), zeros.substr(0, kScrambleKeySize));
    for (std::size_t i = kScrambleKeySize; i < key.size(); ++i)
        EXPECT_EQ(key[i], key[i % kScrambleKeySize]) << i;
    // Not a key that repeats any shorter.
    for (std::size_t period = 1; period < kScrambleKeySize; ++period)
        EXPECT_NE(key.substr(period, kScrambleKeySize), key.substr(0, kScrambleKeySize)) << period;
}

// With the mask taken from a run of zero bytes of the same length, each output byte must equal the
// text byte XORed with the mask byte at its index.
TEST(Scramble, EachByteDependsOnlyOnItsPosition) {
    const std::string text = "e4 e5 Nf3 Nc6 Bb5|Ruy Lopez\n";
    const std::string key = scramble(std::string(text.size(), '\0'));
    const std::string out = scramble(text);
    EXPECT_NE(out, text);
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(out[i], static_cast<char>(text[i] ^ key[i])) << i;
}

}  // namespace
}  // namespace velmora::runtime
