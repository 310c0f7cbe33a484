/*
 * Embeds a subset of one CFF-outlined OpenType face in a PDF as a Type0 font with two-byte
 * Identity-H codes. open() finds the face in a file or collection and keeps the file blob, the
 * face and a HarfBuzz font together in Face. encode() turns UTF-8 into glyph-id codes and records
 * each glyph with its characters in used_. write() subsets the face to the recorded glyphs and
 * adds the font program, descriptor, CID font and ToUnicode map, then puts the Type0 dictionary at
 * a reserved number. It sees only glyphs recorded so far, so it must follow every encode() whose
 * text goes into the document.
 */
#include "games/pdf_font.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "text/utf8.h"

namespace velmora::pdf {

namespace {

// Lets unique_ptr release a HarfBuzz object through its own destroy function, which is given as a
// template argument.
template <class T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Deleter<hb_blob_t, hb_blob_destroy>>;
using HbFace = std::unique_ptr<hb_face_t, Deleter<hb_face_t, hb_face_destroy>>;
using HbFont = std::unique_ptr<hb_font_t, Deleter<hb_font_t, hb_font_destroy>>;
using SubsetInput = std::unique_ptr<hb_subset_input_t, Deleter<hb_subset_input_t, hb_subset_input_destroy>>;

constexpr hb_tag_t kCff = HB_TAG('C', 'F', 'F', ' ');
constexpr hb_tag_t kHead = HB_TAG('h', 'e', 'a', 'd');

// Reads the English name-table entry `id`. `size` goes in as the buffer capacity and comes back as
// the length written, so a longer name comes back cut short to fit the buffer.
std::string face_name(hb_face_t* face, hb_ot_name_id_t id) {
    std::array<char, 128> buffer{};
    unsigned size = buffer.size();
    hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &size, buffer.data());
    return std::string(buffer.data(), size);
}

// The view points into the blob held by `holder`, so it is valid only while `holder` keeps that
// blob. A table the face lacks gives an empty view.
std::string_view table(hb_face_t* face, hb_tag_t tag, Blob& holder) {
    holder.reset(hb_face_reference_table(face, tag));
    unsigned size = 0;
    const char* data = hb_blob_get_data(holder.get(), &size);
    return {data, size};
}

// Reads the big-endian 16-bit signed value at byte `at`, as OpenType tables store it; for example,
// bytes 0xFF 0x38 give -200.
int signed16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                                                static_cast<unsigned char>(bytes[at + 1])));
}

// A subset name's tag: six capitals that differ with the glyphs in it.
std::string subset_tag(const std::map<std::uint16_t, std::u32string>& glyphs) {
    // Hashes the glyph ids in the map's ascending order, then reads six base-26 digits off the
    // hash as letters, so the same glyph set always gives the same tag.
    std::uint32_t h = 2166136261u;
    for (const auto& entry : glyphs) h = (h ^ entry.first) * 16777619u;
    std::string tag;
    for (int i = 0; i < 6; ++i, h /= 26) tag += static_cast<char>('A' + h % 26);
    return tag;
}

std::string hex16(std::uint32_t v) {
    return fmt::format("{:04X}", v);
}

// The characters as UTF-16 hex, as a ToUnicode map writes them.
std::string utf16_hex(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) {
        // A character past the Basic Multilingual Plane becomes a surrogate pair: U+1F600 gives v
        // = 0xF600, so D83D then DE00.
        if (c < 0x10000) {
            out += hex16(c);
        } else {
            const std::uint32_t v = c - 0x10000;
            out += hex16(0xD800 + (v >> 10)) + hex16(0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::string to_unicode_map(const std::map<std::uint16_t, std::u32string>& glyphs) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Each line maps "<glyph id>" to the UTF-16 of its characters; 250 glyphs give blocks of 100,
    // 100 and 50.
    auto it = glyphs.begin();
    while (it != glyphs.end()) {
        std::string lines;
        int n = 0;
        for (; it != glyphs.end() && n < 100; ++it, ++n)  // a CMap block holds at most 100 entries
            lines += fmt::format("<{}> <{}>\n", hex16(it->first), utf16_hex(it->second));
        out += fmt::format("{} beginbfchar\n{}endbfchar\n", n, lines);
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

struct UnicodeFont::Face {
    Blob file;
    HbFace face;
    HbFont font;
};

UnicodeFont::UnicodeFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// These are defined here, where Face is a complete type, because unique_ptr needs the full type to
// destroy it.
UnicodeFont::UnicodeFont(UnicodeFont&&) noexcept = default;
UnicodeFont& UnicodeFont::operator=(UnicodeFont&&) noexcept = default;
UnicodeFont::~UnicodeFont() = default;

std::optional<UnicodeFont> UnicodeFont::open(const std::string& path, std::string_view family) {
    auto f = std::make_unique<Face>();
    f->file.reset(hb_blob_create_from_file_or_fail(path.c_str()));
    if (!f->file) return std::nullopt;
    const unsigned faces = hb_face_count(f->file.get());
    // Takes the first face whose family name matches. If that face has no CFF table, the search
    // ends with none rather than trying later faces.
    for (unsigned i = 0; i < faces; ++i) {
        HbFace face(hb_face_create(f->file.get(), i));
        if (face_name(face.get(), HB_OT_NAME_ID_FONT_FAMILY) != family) continue;
        Blob cff;
        if (table(face.get(), kCff, cff).empty()) return std::nullopt;
        // The file blob stays in `f` beside the face and font, since the face reads its tables
        // from it.
        f->font.reset(hb_font_create(face.get()));
        f->face = std::move(face);
        return UnicodeFont(std::move(f));
    }
    return std::nullopt;
}

// Codes are two big-endian bytes per character; for example, glyph 0x0A3F gives the bytes 0x0A
// 0x3F.
std::optional<std::string> UnicodeFont::encode(std::string_view utf8) {
    std::string codes;
    std::vector<std::pair<std::uint16_t, char32_t>> glyphs;
    while (!utf8.empty()) {
        const auto c = text::decode_utf8(utf8);
        hb_codepoint_t glyph = 0;
        // A glyph id over 0xFFFF cannot be written in two bytes, so it fails the whole text just
        // as a missing glyph does.
        if (!c || !hb_font_get_nominal_glyph(face_->font.get(), c->value, &glyph) || glyph > 0xFFFF)
            return std::nullopt;
        codes += static_cast<char>(glyph >> 8);
        codes += static_cast<char>(glyph & 0xFF);
        glyphs.emplace_back(static_cast<std::uint16_t>(glyph), c->value);
        utf8.remove_prefix(c->length);
    }
    // Glyphs are recorded only once the whole text has encoded, so a text that fails leaves used_
    // untouched. A glyph keeps the first characters recorded for it, and later texts do not
    // replace them.
    for (const auto& [glyph, c] : glyphs) {
        std::u32string& chars = used_[glyph];
        if (chars.empty()) chars = c;
    }
    return codes;
}

bool UnicodeFont::write(Document& doc, int number) const {
    hb_face_t* face = face_->face.get();
    hb_font_t* font = face_->font.get();
    SubsetInput input(hb_subset_input_create_or_fail());
    if (!input) return false;
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    for (const auto& entry : used_) hb_set_add(glyphs, entry.first);
    // Glyph ids stay as they are, so that the codes already written keep meaning their glyphs. The
    // texts are not shaped: without the layout tables no glyph comes in through them.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
    // The tables added here are left out of the subset: the layout tables, as the note above
    // explains, and the vertical metrics tables.
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('V', 'O', 'R', 'G'), HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x')})
        hb_set_add(dropped, tag);
    HbFace subset(hb_subset_or_fail(face, input.get()));
    if (!subset) return false;
    Blob cff_blob, head_blob;
    const std::string_view cff = table(subset.get(), kCff, cff_blob);
    // The bounding box comes from the original face's head table, whose xMin, yMin, xMax and yMax
    // sit at byte offsets 36 to 42.
    const std::string_view head = table(face, kHead, head_blob);
    // Every false return happens before any object is added, so a failed write leaves the document
    // as it was.
    if (cff.empty() || head.size() < 54) return false;

    // Font units are scaled to the PDF's 1000-unit glyph space; with 2048 units per em, a
    // 1200-unit advance becomes lround(1200 × 0.488…) = 586.
    const float scale = 1000.0f / static_cast<float>(hb_face_get_upem(face));
    auto units = [&](double v) { return std::to_string(std::lround(v * scale)); };
    // Uses the face's own metric when it has one, else `fallback`, which is scaled the same way.
    auto metric = [&](hb_ot_metrics_tag_t tag, double fallback) {
        hb_position_t v = 0;
        return hb_ot_metrics_get_position(font, tag, &v) ? units(v) : units(fallback);
    };
    // The subset tag and "+" go in front of the PostScript name, the form PDF uses for subset font
    // names.
    const std::string base = subset_tag(used_) + "+" + face_name(face, HB_OT_NAME_ID_POSTSCRIPT_NAME);

    const int program = doc.add_stream(Dict().add("Subtype", name("CIDFontType0C")), cff);
    const int descriptor =
        doc.add(Dict()
                    .add("Type", name("FontDescriptor"))
                    .add("FontName", name(base))
                    .add("Flags", "4")
                    .add("FontBBox",
                         fmt::format("[{} {} {} {}]", units(signed16(head, 36)), units(signed16(head, 38)),
                                     units(signed16(head, 40)), units(signed16(head, 42))))
                    .add("ItalicAngle", "0")
                    .add("Ascent", metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, 880))
                    .add("Descent", metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -120))
                    .add("CapHeight", metric(HB_OT_METRICS_TAG_CAP_HEIGHT, 733))
                    .add("StemV", "80")
                    .add("FontFile3", ref(program)));
    // Writes one "cid [width]" entry per used glyph; because glyph ids are retained, each glyph id
    // serves as its CID. Glyphs not listed take the DW width.
    std::string widths;
    for (const auto& entry : used_)
        widths += fmt::format("{} [{}] ", entry.first, units(hb_font_get_glyph_h_advance(font, entry.first)));
    const int descendant =
        doc.add(Dict()
                    .add("Type", name("Font"))
                    .add("Subtype", name("CIDFontType0"))
                    .add("BaseFont", name(base))
                    .add("CIDSystemInfo", "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>")
                    .add("FontDescriptor", ref(descriptor))
                    .add("DW", "1000")
                    .add("W", "[" + widths + "]"));
    // Objects go in as program, descriptor, descendant and ToUnicode map. The Type0 dictionary
    // then fills the number the caller reserved, and Document::bytes throws if that number is
    // never put.
    const int to_unicode = doc.add_stream(Dict(), to_unicode_map(used_));
    doc.put(number, Dict()
                        .add("Type", name("Font"))
                        .add("Subtype", name("Type0"))
                        .add("BaseFont", name(base))
                        .add("Encoding", name("Identity-H"))
                        .add("DescendantFonts", fmt::format("[{}]", ref(descendant)))
                        .add("ToUnicode", ref(to_unicode)));
    return true;
}

}  // namespace velmora::pdf
