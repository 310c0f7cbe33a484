/*
 * Writes PDF files as bytes. Free functions write names, literal strings, references and arrays in
 * PDF syntax; Dict collects key/value pairs; Document numbers the objects and lays out the file
 * with its cross-reference table. A caller may reserve a number first and give its object later
 * with put, so objects can refer to one another before they exist; bytes then checks that every
 * reserved number was given exactly once. Stream data is deflated with zlib, and to_winansi turns
 * UTF-8 into code page 1252 bytes or rejects it.
 */
#include "games/pdf.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

#include "text/utf8.h"

namespace velmora::pdf {
namespace {

// Space and '#' fall outside this set, so they are escaped too; '#' becomes "#23".
bool is_regular_name_char(unsigned char c) {
    constexpr std::string_view kDelimiters = "()<>[]{}/%#";
    return c > 0x20 && c < 0x7F && kDelimiters.find(static_cast<char>(c)) == std::string_view::npos;
}

std::string deflate(std::string_view data) {
    // compressBound gives the worst-case output size, so compress2 cannot run out of room; `size`
    // then holds the real length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    const int rc =
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error(fmt::format("zlib compression failed ({})", rc));
    out.resize(size);
    return out;
}

// Code page 1252's characters at 0x80-0x9F; 0 where it has none.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> winansi_byte(char32_t c) {
    // Printable ASCII and 0xA0-0xFF have the same values in Unicode and in code page 1252; control
    // characters such as tab and newline have no byte here.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // Zero entries are skipped so U+0000 never maps into the table; e.g. U+2014 is at index 23
        // and gives 0x97.
        if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::string name(std::string_view text) {
    std::string out = "/";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_regular_name_char(c)) {
            out += ch;
        } else {
            // For example, "a b" becomes "/a#20b".
            out += fmt::format("#{:02X}", c);
        }
    }
    return out;
}

std::string literal_string(std::string_view bytes) {
    std::string out = "(";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash and both parentheses are escaped so the string's end is unambiguous; other
        // bytes outside printable ASCII become three octal digits, e.g. 0xE9 gives "\351".
        if (ch == '\\' || ch == '(' || ch == ')') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += fmt::format("\\{:03o}", c);
        }
    }
    out += ')';
    return out;
}

std::string ref(int number) {
    return fmt::format("{} 0 R", number);
}

std::string array(std::span<const std::string> items) {
    return fmt::format("[{}]", fmt::join(items, " "));
}

Dict& Dict::add(std::string_view key, std::string value) {
    // The key is turned into a name here, but the value must already be PDF text; a repeated key
    // is written twice, not merged.
    entries_.emplace_back(name(key), std::move(value));
    return *this;
}

std::string Dict::text() const {
    std::string out = "<<";
    for (const auto& [key, value] : entries_) out += fmt::format(" {} {}", key, value);
    out += " >>";
    return out;
}

std::optional<std::string> to_winansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = text::decode_utf8(utf8.substr(i));
        // One undecodable or unmapped character rejects the whole text rather than converting part
        // of it.
        if (!c) return std::nullopt;
        const auto b = winansi_byte(c->value);
        if (!b) return std::nullopt;
        out += *b;
        i += c->length;
    }
    return out;
}

int Document::reserve() {
    // A reserved number must later receive exactly one object through put, or bytes throws.
    return next_++;
}

int Document::add(const Dict& dict) {
    const int number = reserve();
    put(number, dict);
    return number;
}

int Document::add_stream(Dict dict, std::string_view data) {
    const std::string packed = deflate(data);
    // Filter and Length follow the caller's entries; Length is the compressed size, as the reader
    // needs.
    dict.add("Filter", name("FlateDecode")).add("Length", std::to_string(packed.size()));
    const int number = reserve();
    objects_.push_back({number, dict.text() + "\nstream\n" + packed + "\nendstream"});
    return number;
}

void Document::put(int number, const Dict& dict) {
    objects_.push_back({number, dict.text()});
}

std::string Document::bytes(int root) const {
    // The second line's bytes above 127 tell file tools that the file is binary.
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // Indexed by object number; index 0 stays unused.
    std::vector<std::size_t> offsets(static_cast<std::size_t>(next_), 0);
    std::vector<bool> written(static_cast<std::size_t>(next_), false);
    for (const Object& o : objects_) {
        const auto n = static_cast<std::size_t>(o.number);
        // Object 0 is the head of the free list, numbers at or above next_ were never reserved,
        // and a second object with the same number is rejected.
        if (n == 0 || n >= offsets.size() || written[n]) {
            throw std::logic_error(fmt::format("PDF object {} is not a reserved one", o.number));
        }
        written[n] = true;
        // The cross-reference table needs each object's byte offset, taken before its "N 0 obj"
        // line is written.
        offsets[n] = out.size();
        out += fmt::format("{} 0 obj\n{}\nendobj\n", o.number, o.body);
    }
    for (std::size_t n = 1; n < written.size(); ++n) {
        if (!written[n]) throw std::logic_error(fmt::format("PDF object {} was reserved but not given", n));
    }
    const std::size_t xref = out.size();
    // Every entry is 20 bytes: a 10-digit offset, a 5-digit generation, 'n' and a space-newline
    // end.
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", next_);
    for (std::size_t n = 1; n < offsets.size(); ++n) out += fmt::format("{:010} 00000 n \n", offsets[n]);
    // Size is next_, one past the highest number; startxref gives the offset of the "xref"
    // keyword.
    out += fmt::format("trailer\n<< /Size {} /Root {} >>\nstartxref\n{}\n%%EOF\n", next_, ref(root), xref);
    return out;
}

}  // namespace velmora::pdf
