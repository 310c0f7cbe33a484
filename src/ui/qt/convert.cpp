/*
 * Turns the UI's fonts, colours and box styles into Qt objects, and paints boxes with them. Family
 * names are resolved to installed families through a process-wide memo: make_font fills it through
 * with_emoji, forget_families empties it, and families_in_use reads it. A font loaded later is
 * therefore seen only after the memo is cleared. rounded_rect builds the outline that paint_box
 * fills and strokes, and text_width measures text the way QTextLayout lays it out.
 */
#include "ui/qt/convert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace velmora::ui::qt {

namespace {

// with_emoji appends this family after the resolved one, unless the resolved family already is
// this one, so glyphs the chosen font lacks fall back here.
constexpr const char* kEmojiFamily = "Noto Color Emoji";

// Maps each requested family name to the installed family it resolved to. As a function-local
// static it is built on first use, and its entries stay until forget_families clears them.
QHash<QString, QString>& known_families() {
    static QHash<QString, QString> known;
    return known;
}

// The installed family a name stands for ("Sans Serif" is an alias of, say, "DejaVu Sans"); a
// family that is not installed stands for the closest installed one.
QString resolved(const QString& family) {
    auto& known = known_families();
    auto it = known.find(family);
    if (it != known.end()) return *it;
    // hasFamily avoids building a QFont when the name is installed; otherwise QFontInfo reports
    // the family Qt's matching actually picked. A substitute is memoised too, so a font loaded
    // afterwards goes unseen until forget_families.
    QString real = QFontDatabase::hasFamily(family) ? family : QFontInfo(QFont(family)).family();
    known.insert(family, real);
    return real;
}

}  // namespace

void forget_families() {
    known_families().clear();
}

bool families_in_use(const QStringList& families) {
    const auto& known = known_families();
    // Both the requested name and the family it resolved to are checked, so asking about an
    // installed family also catches aliases that resolved to it. An empty memo gives false.
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (families.contains(it.key(), Qt::CaseInsensitive) ||
            families.contains(it.value(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

qreal text_width(const QString& line, const QFont& font) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal width = 0;
    // NoWrap with a line width of 1e6 keeps the text unbroken, so naturalTextWidth is not cut by a
    // wrap limit. The loop keeps the widest of whatever lines the layout yields.
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(1e6);
        width = std::max(width, l.naturalTextWidth());
    }
    layout.endLayout();
    return width;
}

QStringList with_emoji(const QString& family) {
    const QString real = resolved(family);
    if (real == kEmojiFamily) return {real};
    return {real, kEmojiFamily};
}

QFont make_font(const Font& font, float px) {
    // Read once, on the first call; later changes to the application font do not reach it.
    static const QString fallback = QApplication::font().family();
    QFont f;
    f.setFamilies(with_emoji(font.family.empty() ? fallback : qstr(font.family)));
    f.setStyleStrategy(QFont::PreferAntialias);
    // The size is rounded to whole pixels and kept at least 1: px 13.6 gives 14, and px 0.4 rounds
    // to 0 and becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    // Only Bold maps to QFont::Bold; any other weight becomes Normal.
    f.setWeight(font.weight == Weight::Bold ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    return f;
}

QPainterPath rounded_rect(const QRectF& r, const Radius& radius) {
    QPainterPath path;
    // No radius may exceed half the shorter side, and negative radii become 0. In a 40x20
    // rectangle, a radius of 15 becomes 10.
    const qreal limit = std::min(r.width(), r.height()) / 2;
    auto clamp = [&](float v) { return std::clamp<qreal>(v, 0, limit); };
    // Equal corners use Qt's built-in rounded rectangle, and a zero radius gives a plain
    // rectangle.
    if (radius.uniform()) {
        qreal k = clamp(radius.top_left);
        if (k <= 0) {
            path.addRect(r);
        } else {
            path.addRoundedRect(r, k, k);
        }
        return path;
    }
    const qreal tl = clamp(radius.top_left), tr = clamp(radius.top_right), br = clamp(radius.bottom_right),
                bl = clamp(radius.bottom_left);
    // Unequal corners are traced clockwise from the start of the top edge. Each corner's arc is
    // drawn only when its radius is positive, inside a square of twice that radius, sweeping -90
    // degrees, which is clockwise in Qt's angle convention.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paint_box(QPainter& p, const QRectF& r, std::optional<Color> background, const Border& border) {
    const bool has_border = border.width > 0 && border.color.a > 0;
    // Returns without touching the painter state when there is neither a background nor a visible
    // border.
    if (!background && !has_border) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A fully transparent background is skipped, but the border may still be drawn.
    if (background && background->a > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(to_qcolor(*background));
        p.drawPath(rounded_rect(r, border.radius));
    }
    if (has_border) {
        // The pen is centred on its path, so the path is inset by half the width to keep the
        // stroke inside r. The radii shrink by the same amount so the stroke's outer edge follows
        // the background's curve: width 4 and radius 10 give a path inset by 2 with radius 8.
        const qreal half = border.width / 2.0;
        Radius inner = border.radius;
        for (float* k : {&inner.top_left, &inner.top_right, &inner.bottom_right, &inner.bottom_left}) {
            *k = std::max(0.0f, *k - static_cast<float>(half));
        }
        QPen pen(to_qcolor(border.color), border.width);
        // Miter joins keep corners sharp where a radius is zero.
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded_rect(r.adjusted(half, half, -half, -half), inner));
    }
    p.restore();
}

}  // namespace velmora::ui::qt
