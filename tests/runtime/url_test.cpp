/*
 * Checks percent_encode, which keeps unreserved characters and turns every other byte into %
 * followed by two uppercase hex digits.
 */
#include "runtime/url.h"

#include <gtest/gtest.h>

namespace velmora::runtime {
namespace {

// The NUL case passes an explicit length of 2, so the embedded zero byte reaches the encoder and
// comes out as %00.
TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string_view text;
        const char* encoded;
    };
    const Case cases[] = {
        {"DrNykterstein", "DrNykterstein"},
        {"a-b.c_d~e09", "a-b.c_d~e09"},
        {"a b", "a%20b"},
        {"../games?max=1&x=#", "..%2Fgames%3Fmax%3D1%26x%3D%23"},
        {"J\xc3\xb6rg", "J%C3%B6rg"},
        {std::string_view("\0%", 2), "%00%25"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
}

// The second argument adds characters to keep; '%' itself is still encoded as %25 even when every
// slash is kept.
TEST(PercentEncode, KeepsTheCharactersItIsGiven) {
    EXPECT_EQ(percent_encode("/home/a b/%.pgn", "/"), "/home/a%20b/%25.pgn");
    EXPECT_EQ(percent_encode("a/b:c", "/:"), "a/b:c");
}

}  // namespace
}  // namespace velmora::runtime
