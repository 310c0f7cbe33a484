#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/style.h"

namespace velmora::ui::qt {

inline QColor to_qcolor(Color c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}
inline QString qstr(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A font of `px` logical pixels; an empty family means the application's default family. Colour
// emoji come from the emoji font whatever the family.
QFont make_font(const Font& font, float px);
// The installed family `family` stands for, followed by the colour emoji family.
QStringList with_emoji(const QString& family);
// Resolves family names anew (after a font was loaded).
void forget_families();
// Whether text was given one of `families` since the last forget_families: a name among them was
// asked for, or another name stood for one of them (letter case aside).
bool families_in_use(const QStringList& families);
// The width of one line of text as QTextLayout (and so QPainter) lays it out, which can exceed
// what QFontMetricsF reports for the same text (bold faces, fallback fonts).
qreal text_width(const QString& line, const QFont& font);

// A rectangle with per-corner radii (clamped to half the shorter side).
QPainterPath rounded_rect(const QRectF& r, const Radius& radius);
// Background and border of a box, the border drawn inside the rectangle.
void paint_box(class QPainter& p, const QRectF& r, std::optional<Color> background, const Border& border);

}  // namespace velmora::ui::qt
