#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::text {
namespace {

TEST(Utf8, AcceptsWellFormedTextOnly) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "plain text longer than eight bytes", true},
        {"two, three and four bytes", "\u00e9 \u20ac \U0001F4C1", true},
        {"Latin-1 byte", "caf\xe9", false},
        {"cut sequence at the end", "abcdefgh\xe2\x82", false},
        {"overlong form", "\xc0\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    }
}

}  // namespace
}  // namespace velmora::text
