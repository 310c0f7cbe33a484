/*
 * Provides the helpers the Qt widgets share. It turns theme colours into style-sheet text, builds
 * margin-free box layouts and rounds padding to whole-pixel margins. It finds the text colour a
 * widget inherits from its ancestors, and adds, updates or removes drop shadows. BoundedBoxLayout
 * clamps the width a layout is asked about to the widget's own minimum and maximum width, so
 * height-for-width answers match the width the widget really gets.
 */
#include "ui/qt/widget_support.h"

#include <QGraphicsDropShadowEffect>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

// Each channel, alpha included, is scaled from 0..1 to 0..255 and rounded half away from zero, so
// an alpha of 0.5 (127.5) is written as 128.
QString css(Color c) {
    return QString("rgba(%1, %2, %3, %4)")
        .arg(std::lround(c.r * 255))
        .arg(std::lround(c.g * 255))
        .arg(std::lround(c.b * 255))
        .arg(std::lround(c.a * 255));
}

QBoxLayout* bare_box(QWidget* w) {
    // Constructing the layout with `w` as its parent installs it as the layout of `w`.
    auto* box = new BoundedBoxLayout(QBoxLayout::LeftToRight, w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

void set_margins(QLayout* l, const Padding& p) {
    l->setContentsMargins(static_cast<int>(std::lround(p.left)), static_cast<int>(std::lround(p.top)),
                          static_cast<int>(std::lround(p.right)), static_cast<int>(std::lround(p.bottom)));
}

Color inherited_text_color(const QWidget* w, const RenderContext& ctx) {
    // The search starts at the parent, so `w` itself is never asked. The nearest ancestor that
    // returns a colour wins, and a source returning nullopt passes the question further up.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto s = dynamic_cast<const TextColorSource*>(p)) {
            if (auto c = s->text_color()) return *c;
        }
    }
    // With no ancestor giving a colour, the theme's text colour applies.
    return ctx.theme.palette().text;
}

int offered_width(const QWidget* w, int width) {
    // For example, with minimum 100 and maximum 300, an offer of 500 gives 300 and an offer of 50
    // gives 100. If the minimum exceeds the maximum, the minimum wins.
    return std::max(w->minimumWidth(), std::min(width, w->maximumWidth()));
}

// `width` is offered to the layout, inside the margins of its widget.
int BoundedBoxLayout::bounded(int width) const {
    const QWidget* w = parentWidget();
    if (!w) return width;
    const QMargins m = w->contentsMargins();
    const int side = m.left() + m.right();
    // Margins are added to reach the widget's width, clamped, then taken off again. With 8 px on
    // each side, an offer of 284 becomes 300, is clamped to a maximum of 250 and returns 234.
    return offered_width(w, width + side) - side;
}

int BoundedBoxLayout::heightForWidth(int width) const {
    return QBoxLayout::heightForWidth(bounded(width));
}

int BoundedBoxLayout::minimumHeightForWidth(int width) const {
    return QBoxLayout::minimumHeightForWidth(bounded(width));
}

void set_shadow(QWidget* w, const Shadow& shadow) {
    // Only an existing drop shadow is reused. A graphics effect of another kind gives nullptr here
    // and is replaced when a shadow is shown, but is left in place when the shadow is hidden.
    auto* effect = dynamic_cast<QGraphicsDropShadowEffect*>(w->graphicsEffect());
    if (!shadow.visible()) {
        if (effect) w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setColor(to_qcolor(shadow.color));
    effect->setOffset(shadow.offset.x, shadow.offset.y);
    effect->setBlurRadius(shadow.blur_radius);
}

}  // namespace velmora::ui::qt
