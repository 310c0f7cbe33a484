/*
 * Checks the Sha256 class and sha256_file against fixed digests: one update with the whole input
 * and many updates of 7777-byte slices must give the same lowercase hex text, and a file holding
 * the input must digest to it.
 */
#include "runtime/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support.h"

namespace velmora::runtime {
namespace {

// Digests of the FIPS 180-2 examples, also as the sha256sum command prints them.
struct Vector {
    std::string input;
    const char* hex;
};
const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// 7777 is 33 past a multiple of 64, so the slices end partway through a block; the million-byte
// input takes 129 calls, the last one 4544 bytes. The empty input makes no update call at all.
TEST(Sha256, GivesTheKnownDigestsWhateverThePieces) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.input.substr(0, 20));
        Sha256 whole;
        whole.update(v.input);
        EXPECT_EQ(whole.hex_digest(), v.hex);

        Sha256 pieces;
        for (std::size_t i = 0; i < v.input.size(); i += 7777)
            pieces.update(std::string_view(v.input).substr(i, 7777));
        EXPECT_EQ(pieces.hex_digest(), v.hex);
    }
}

// The same file is rewritten for each vector, since the ofstream truncates it. A missing path and
// a folder must both give nullopt rather than a digest.
TEST(Sha256, DigestsAFileOrNothingWhenItCannotBeRead) {
    test::TempFolder dir;
    for (const auto& v : kVectors) {
        std::ofstream(dir / "f", std::ios::binary) << v.input;
        EXPECT_EQ(sha256_file(dir / "f"), std::optional<std::string>(v.hex));
    }
    EXPECT_EQ(sha256_file(dir / "missing"), std::nullopt);
    EXPECT_EQ(sha256_file(dir.path()), std::nullopt);
}

}  // namespace
}  // namespace velmora::runtime
