#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "games/pdf.h"

namespace velmora::pdf {

// A text font for what WinAnsi cannot hold (Chinese): one face of an OpenType file with CFF outlines,
// embedded as a CID font with only the glyphs its texts used. Codes are two-byte glyph ids, which a
// reader takes as CIDs: right for CID-keyed faces in the Adobe-Identity ordering, such as Noto Sans
// CJK, whose CID is the glyph id.
class UnicodeFont {
  public:
    // The face named `family` in the font or font collection at `path`; none when the file does not
    // read, has no such face, or the face has no CFF outlines.
    static std::optional<UnicodeFont> open(const std::string& path, std::string_view family);

    UnicodeFont(UnicodeFont&&) noexcept;
    UnicodeFont& operator=(UnicodeFont&&) noexcept;
    ~UnicodeFont();

    // The codes of `utf8` in this font, and the glyphs remembered for the subset; none when a
    // character has no glyph here or the text is not UTF-8.
    std::optional<std::string> encode(std::string_view utf8);

    // Puts the Type0 font at the reserved `number`, after its descendant font, descriptor, font
    // program and ToUnicode map, with the glyphs encoded so far. False when the subset fails.
    bool write(Document& doc, int number) const;

  private:
    struct Face;
    explicit UnicodeFont(std::unique_ptr<Face> face);

    std::unique_ptr<Face> face_;
    std::map<std::uint16_t, std::u32string> used_;  // glyph id -> the characters it stands for
};

}  // namespace velmora::pdf
