/*
 * Implements ASCII trimming, splitting, joining and case-folding on string views, a Unicode trim
 * driven by a table of whole UTF-8 space sequences, a UTF-8 check that skips ASCII eight bytes at
 * a time before handing each other sequence to decode_utf8, and a search for the lowest-indexed
 * word that occurs in a text. The views these functions return point into the caller's text, so
 * they must not outlive it.
 */
#include "text/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace velmora::text {
namespace {

// Checked in order, and the first entry that matches wins; each entry is removed whole, never byte
// by byte.
constexpr std::string_view kUnicodeSpaces[] = {" ",
                                               "\t",
                                               "\n",
                                               "\v",
                                               "\f",
                                               "\r",
                                               "\xC2\x85",
                                               "\xC2\xA0",
                                               "\xE1\x9A\x80",
                                               "\xE2\x80\x80",
                                               "\xE2\x80\x81",
                                               "\xE2\x80\x82",
                                               "\xE2\x80\x83",
                                               "\xE2\x80\x84",
                                               "\xE2\x80\x85",
                                               "\xE2\x80\x86",
                                               "\xE2\x80\x87",
                                               "\xE2\x80\x88",
                                               "\xE2\x80\x89",
                                               "\xE2\x80\x8A",
                                               "\xE2\x80\xA8",
                                               "\xE2\x80\xA9",
                                               "\xE2\x80\xAF",
                                               "\xE2\x81\x9F",
                                               "\xE3\x80\x80"};

// The byte length of the entry that begins the text, or 0 when none does; that 0 is what ends
// trim_unicode's loop.
std::size_t unicode_space_at_start(std::string_view text) {
    for (std::string_view space : kUnicodeSpaces)
        if (text.starts_with(space)) return space.size();
    return 0;
}

// As above at the end of the text; the result is the number of bytes to drop.
std::size_t unicode_space_at_end(std::string_view text) {
    for (std::string_view space : kUnicodeSpaces)
        if (text.ends_with(space)) return space.size();
    return 0;
}

// The separator goes only between parts: {"a", "b", "c"} with ", " gives "a, b, c", and no parts
// give "".
template <class Part>
std::string join_parts(std::span<const Part> parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

// Only ASCII white space is removed, one byte at a time; the result views the same text, so
// nothing is copied.
std::string_view trim_start(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

// Drops one table entry per step from the front until none matches, then does the same at the
// back; an all-space text ends up empty.
std::string_view trim_unicode(std::string_view text) {
    while (std::size_t n = unicode_space_at_start(text)) text.remove_prefix(n);
    while (std::size_t n = unicode_space_at_end(text)) text.remove_suffix(n);
    return text;
}

// Each pass skips a run of spaces and then takes a run of non-spaces. The i > start check drops
// the empty run that trailing spaces leave, so "  a b " gives "a" and "b".
std::vector<std::string_view> split_whitespace(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// For example, "a,,b" gives "a", "" and "b"; "" gives one empty piece; "," gives two empty pieces.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        // substr(0, npos) takes the rest of the text, so the last piece is pushed before the
        // return.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        // The + 1 steps over the separator itself.
        text.remove_prefix(at + 1);
    }
}

std::string join(std::span<const std::string_view> parts, std::string_view separator) {
    return join_parts(parts, separator);
}

std::string join(std::span<const std::string> parts, std::string_view separator) {
    return join_parts(parts, separator);
}

// Only A to Z change: every other byte passes through unchanged, including each byte of a
// multi-byte UTF-8 character, so valid UTF-8 stays valid.
char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return to_lower(c); });
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return to_lower(x) == to_lower(y); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // A prefix longer than the text fails before substr is called.
    return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

namespace {

// Skips whole words of ASCII from i; false when it stopped at a byte above 0x7F.
bool all_ascii(std::string_view text, std::size_t& i) {
    // Tests eight bytes at once. The mask holds the top bit of each byte, so any byte above 0x7F
    // makes the AND non-zero. memcpy reads the word without needing aligned data.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    return true;
}

}  // namespace

// An empty text is valid.
bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // When the check returns true with i at the end, every remaining byte was ASCII. Otherwise
        // one code point is decoded at i: the bytes of a word that held a high byte, or a tail
        // shorter than 8 bytes, go one at a time. For example, 20 ASCII bytes skip the words at 0
        // and 8, stop at 16, and then decode bytes 16 to 19 singly.
        if (all_ascii(text, i) && i == text.size()) return true;
        const auto cp = decode_utf8(text.substr(i));
        // A single malformed sequence fails the whole text.
        if (!cp) return false;
        i += cp->length;
    }
    return true;
}

std::optional<std::size_t> first_occurring(std::string_view text, std::span<const std::string_view> words) {
    // best == words.size() means nothing has been found yet; each scan can only lower it.
    std::size_t best = words.size();
    // Letters in the order of the first word that starts with them: once a word is found, the
    // letters of later words only can be skipped.
    for (std::size_t w = 0; w < words.size() && w < best; ++w) {
        // Every text contains an empty word. Because w < best, no earlier word has been found, so
        // w is the answer.
        if (words[w].empty()) return w;
        const char letter = words[w].front();
        bool seen = false;
        // A letter already scanned for an earlier word is skipped: that scan already tried every
        // later word that starts with the same letter.
        for (std::size_t v = 0; v < w; ++v) seen = seen || (!words[v].empty() && words[v].front() == letter);
        if (seen) continue;
        for (std::size_t at = 0; at < text.size();) {
            // memchr jumps straight to the next place where the letter occurs.
            const void* hit = std::memchr(text.data() + at, letter, text.size() - at);
            if (!hit) break;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            const std::string_view rest = text.substr(at);
            // Takes the smallest index from w up that matches here; the bound v < best shrinks as
            // best drops. For words {"xe", "ab", "a"} and the text "zab a", 'x' is absent, "ab"
            // matches at 1 and best becomes 1, so word 2 is never tried and the result is 1.
            for (std::size_t v = w; v < best; ++v)
                if (!words[v].empty() && words[v].front() == letter && rest.starts_with(words[v])) best = v;
            if (best == w) break;  // no word of this letter can do better
            ++at;
        }
    }
    if (best == words.size()) return std::nullopt;
    return best;
}

}  // namespace velmora::text
