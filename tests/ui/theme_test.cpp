/*
 * Checks the theme's colour handling: that an extended palette keeps the given colours as its base
 * shades, flags dark backgrounds, pairs each shade with readable text and orders background shades
 * by contrast; that hex strings parse with or without '#'; and that the default primary button
 * style follows its status.
 */
#include <gtest/gtest.h>

#include "ui/style.h"
#include "ui/theme.h"

namespace velmora::ui {
namespace {

// Warning and danger share one colour, so the danger base check below compares against that value.
Palette scheme(const char* background, const char* text, const char* primary, const char* success) {
    Palette p;
    p.background = hex(background);
    p.text = hex(text);
    p.primary = hex(primary);
    p.success = hex(success);
    p.warning = p.danger = hex("#000000");
    return p;
}

TEST(Theme, ExtendedPaletteKeepsThePaletteAsItsBaseEntries) {
    struct Case {
        const char* name;
        Palette palette;
        bool dark;
    };
    const Case cases[] = {
        {"Blue", scheme("#ffffff", "#000000", "#ebf9ff", "#6eaed5"), false},
        {"Blue - Dark Mode", scheme("#466375", "#ffffff", "#ebf9ff", "#6eaed5"), true},
        {"Trans colors", scheme("#9adffa", "#000000", "#fcfcfc", "#f5b7c3"), false},
        {"Monochrome Grey - Dark", scheme("#5a5a5a", "#ffffff", "#ebebeb", "#9b9b9b"), true},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure with the case name, since all cases share one set of
        // assertions.
        SCOPED_TRACE(c.name);
        const auto e = Theme(c.name, c.palette).extended_palette();
        EXPECT_EQ(e.is_dark, c.dark);
        EXPECT_EQ(e.background.base.color, c.palette.background);
        EXPECT_EQ(e.primary.base.color, c.palette.primary);
        EXPECT_EQ(e.success.base.color, c.palette.success);
        EXPECT_EQ(e.danger.base.color, c.palette.danger);
        // Every shade comes with a text colour that can be read on it.
        for (const Pair& p :
             {e.background.base, e.background.weak, e.background.strong, e.background.stronger,
              e.primary.base, e.primary.weak, e.primary.strong, e.success.base, e.success.strong}) {
            // Each listed shade must reach a contrast ratio of at least 4.5 against its own text
            // colour.
            EXPECT_GE(contrast(p.color, p.text), 4.5f);
        }
        // Stronger background shades move further from the background.
        EXPECT_LT(contrast(e.background.weak.color, c.palette.background),
                  contrast(e.background.strong.color, c.palette.background));
        // Together with the check above, this makes weak, strong and strongest rise in contrast
        // against the background.
        EXPECT_LT(contrast(e.background.strong.color, c.palette.background),
                  contrast(e.background.strongest.color, c.palette.background));
    }
}

TEST(Theme, HexReadsSixAndEightDigits) {
    EXPECT_EQ(hex("#cdd26a"), rgb8(205, 210, 106));
    EXPECT_EQ(hex("aaa23a"), rgb8(170, 162, 58));
    // Two more digits give alpha: here 0x80 is 128, so alpha is 128/255.
    EXPECT_EQ(hex("#00000080").a, 128 / 255.0f);
}

TEST(Theme, DefaultButtonShowsItsStatus) {
    const Theme t;
    const auto active = defaults::button_primary(t, Status::Active);
    EXPECT_EQ(active.background, t.extended_palette().primary.base.color);
    EXPECT_NE(defaults::button_primary(t, Status::Hovered).background, active.background);
    // A disabled button is shown with partly transparent text.
    EXPECT_LT(defaults::button_primary(t, Status::Disabled).text_color.a, 1.0f);
}

}  // namespace
}  // namespace velmora::ui
