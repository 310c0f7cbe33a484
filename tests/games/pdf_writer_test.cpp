/*
 * Tests the PDF writer's parts: escaping of names and literal strings, UTF-8 to WinAnsi
 * conversion, and a Document's object numbering, cross-reference table and Flate-compressed
 * streams. The built file is read back with the pdf_read.h helpers. The stream bytes are inflated
 * with zlib directly and compared with the data.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "games/pdf.h"
#include "pdf_read.h"

namespace velmora {
namespace {

// In a name, a space and delimiters become # with two hex digits ("(" becomes #28, "/" becomes
// #2F), while a backslash stays as it is. In a literal, parentheses and backslashes get a
// backslash, and bytes outside printable ASCII get a three-digit octal escape: 0xE9 becomes \351
// and a newline becomes \012.
TEST(PdfWriter, NamesAndLiteralStringsAreEscaped) {
    struct Case {
        std::string in, name, literal;
    };
    const Case cases[] = {
        {"Chess Alpha", "/Chess#20Alpha", "(Chess Alpha)"},
        {"1) e4 (a\\b)", "/1#29#20e4#20#28a\\b#29", "(1\\) e4 \\(a\\\\b\\))"},
        {"a/b#c%", "/a#2Fb#23c#25", "(a/b#c%)"},
        {"\xE9t\xE9", "/#E9t#E9", "(\\351t\\351)"},
        {"line\nend", "/line#0Aend", "(line\\012end)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(pdf::name(c.in), c.name);
        EXPECT_EQ(pdf::literal_string(c.in), c.literal);
    }
}

// ASCII passes through unchanged, and each mapped character becomes one byte. Anything that has no
// WinAnsi byte, or is not valid UTF-8, gives nullopt.
TEST(PdfWriter, WinAnsiHoldsLatinTextAndRefusesTheRest) {
    struct Case {
        const char* utf8;
        std::optional<std::string> winansi;
    };
    const Case cases[] = {
        {"Trait aux Noirs", "Trait aux Noirs"},
        {"\xC3\xA9l\xC3\xA8ve", "\xE9l\xE8ve"},                        // é, è
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xC5\x93", "\x80 5 \x96 \x9C"},  // €, en dash, œ
        {"\xE7\x99\xBD\xE6\x96\xB9", std::nullopt},                    // 白方
        {"\xC3", std::nullopt},                                        // cut off
        {"\xC0\x80", std::nullopt},                                    // overlong
        {"tab\there", std::nullopt},                                   // control character
        {"\xC2\x81", std::nullopt},                                    // U+0081: no character in 1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(pdf::to_winansi(c.utf8), c.winansi);
    }
}

TEST(PdfWriter, ObjectsKeepCreationNumbersAndTheTableFindsEach) {
    pdf::Document doc;
    const int first = doc.add(pdf::Dict().add("Type", pdf::name("Font")));
    // reserve takes the next number, 2, now, and put fills that object in later.
    const int later = doc.reserve();
    const std::string data(5000, 'x');
    const int stream = doc.add_stream(pdf::Dict().add("Length1", "5000"), data);
    doc.put(later,
            pdf::Dict().add("Kids", pdf::array(std::vector<std::string>{pdf::ref(first), pdf::ref(stream)})));
    const int root = doc.add(pdf::Dict().add("Type", pdf::name("Catalog")).add("Pages", pdf::ref(later)));
    // Numbers follow creation order from 1, whether the object was added or reserved.
    EXPECT_EQ((std::vector{first, later, stream, root}), (std::vector{1, 2, 3, 4}));

    const std::string file = doc.bytes(root);
    EXPECT_EQ(file.substr(0, 9), "%PDF-1.7\n");
    const test::ReadBack back = test::read_back(file);
    // The table has five entries: object 0 plus the four objects.
    ASSERT_EQ(back.offsets.size(), 5u);
    for (std::size_t n = 1; n < back.offsets.size(); ++n) {
        // " 0 obj\n" is 7 characters, which are added to the number's digits.
        EXPECT_EQ(file.compare(back.offsets[n], std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n"),
                  0)
            << n;
    }
    // The reserved object is written where it was given, after the stream.
    EXPECT_LT(back.offsets[3], back.offsets[2]);
    const std::string kids = "<< /Kids [1 0 R 3 0 R] >>\nendobj\n";
    // Adding 8 skips "2 0 obj\n".
    EXPECT_EQ(file.compare(back.offsets[2] + 8, kids.size(), kids), 0);
    EXPECT_NE(back.trailer.find("/Size 5 /Root 4 0 R"), std::string::npos);

    // The stream's dictionary keeps its own key first, and its bytes inflate back to the data.
    const std::size_t dict = back.offsets[3] + 8;
    const std::size_t stream_start = file.find(">>\nstream\n", dict);
    const std::string head = file.substr(dict, stream_start + 2 - dict);
    // The writer appends /Filter /FlateDecode and /Length after the caller's keys.
    ASSERT_EQ(head.rfind("<< /Length1 5000 /Filter /FlateDecode /Length ", 0), 0u) << head;
    // The head ends with "/Length N >>". Searching back with rfind from size - 4, which is N's
    // last digit, finds the space before N.
    const std::size_t length = std::stoul(head.substr(head.rfind(' ', head.size() - 4) + 1));
    const std::string packed = file.substr(stream_start + 10, length);
    EXPECT_EQ(file.compare(stream_start + 10 + length, 10, "\nendstream"), 0);
    std::string unpacked(data.size(), '\0');
    uLongf size = unpacked.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    EXPECT_EQ(unpacked, data);
    // The 5000 repeated bytes compress to less than their size.
    EXPECT_LT(packed.size(), data.size());
}

TEST(PdfWriter, AReservedObjectNeverGivenIsRefused) {
    pdf::Document doc;
    doc.reserve();
    const int root = doc.add(pdf::Dict().add("Type", pdf::name("Catalog")));
    // A number that was reserved but never put makes bytes throw.
    EXPECT_THROW(doc.bytes(root), std::logic_error);
}

}  // namespace
}  // namespace velmora
