/*
 * Checks format_byte_size at unit boundaries: 1024 stays "1024 Bytes" and 1025 becomes "1.0 KB".
 * KB values show one decimal, MB values two, and 3 GiB still prints in MB.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora {
namespace {

TEST(FormatByteSize, ChangesUnitJustAboveEachBoundary) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 Bytes"},         {1024, "1024 Bytes"}, {1025, "1.0 KB"},     {1536, "1.5 KB"},
        {1048576, "1024.0 KB"}, {1048577, "1.00 MB"}, {5242880, "5.00 MB"}, {3221225472, "3072.00 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_byte_size(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace velmora
