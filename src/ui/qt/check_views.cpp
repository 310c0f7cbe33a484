/*
 * Paints and drives checkboxes, radio buttons, togglers and sliders by hand. Each view caches its
 * props and a small array of styles that apply refreshes. A missing handler counts as disabled: no
 * pointing cursor, the disabled or active style, and mouse presses ignored. CheckView reports a
 * click only when a left press and release both land on it. SliderView reports each new value
 * while dragging and calls its release handler at the end. The mark's size, spacing and
 * label_first decide the geometry shared by sizeHint, painting and the label rectangles.
 */
#include "ui/qt/check_views.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

namespace {

// A toggler's track is this many times as wide as it is high.
constexpr qreal kTogglerAspect = 1.6;

}  // namespace

CheckView::CheckView(Mode mode, const RenderContext* ctx, QWidget* parent)
    : QWidget(parent), mode_(mode), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CheckView::apply(const CheckProps& props, const CheckStyleFn& style, std::function<void()> on_click) {
    // The default style depends on the mode fixed at construction.
    auto fallback = mode_ == Mode::Checkbox ? defaults::checkbox
                    : mode_ == Mode::Radio  ? defaults::radio
                                            : defaults::toggler;
    const bool restyled =
        restyle(styles_, style, fallback, ctx_->theme, {Status::Active, Status::Hovered, Status::Disabled});
    // first_ makes the first apply count as a change, since props_ starts default-built and could
    // compare equal.
    const bool changed = first_ || !(props == props_);
    // Only props that feed sizeHint ask the layout to query again; a change to checked or
    // label_first needs just a repaint.
    const bool geometry = first_ || props.label != props_.label || props.size != props_.size ||
                          props.spacing != props_.spacing || props.text_size != props_.text_size ||
                          props.font != props_.font;
    // Read before on_click_ is replaced, so the cursor and the repaint can react when the handler
    // appears or disappears.
    const bool was_enabled = static_cast<bool>(on_click_);
    props_ = props;
    on_click_ = std::move(on_click);
    if (first_ || was_enabled != static_cast<bool>(on_click_)) {
        if (on_click_) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
    }
    first_ = false;
    if (geometry) updateGeometry();
    // The handler's presence picks the disabled style in paintEvent, so gaining or losing it also
    // repaints.
    if (changed || restyled || was_enabled != static_cast<bool>(on_click_)) update();
}

QFont CheckView::label_font() const {
    return make_font(props_.font, props_.text_size.value_or(ctx_->default_text_size));
}

QSize CheckView::sizeHint() const {
    const qreal s = props_.size;
    const qreal mark = mode_ == Mode::Toggler ? kTogglerAspect * s : s;
    const float text_size = props_.text_size.value_or(ctx_->default_text_size);
    // Height is the larger of the mark and 1.3 times the text size rounded up. For example, size
    // 16 and text 16 give ceil(20.8) = 21. A toggler of size 20 is 32 wide.
    qreal w = mark, h = std::max<qreal>(s, std::ceil(text_size * 1.3));
    // A label adds the spacing plus its measured text width.
    if (!props_.label.empty()) w += props_.spacing + label_size().width();
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

QRectF CheckView::label_rect() const {
    // Room is the width left after the mark and spacing, never negative. The label starts after
    // the mark, or at 0 when label_first moves the mark to the right edge.
    const qreal room = std::max<qreal>(0, width() - mark_rect().width() - props_.spacing);
    const qreal x = props_.label_first ? 0 : mark_rect().width() + props_.spacing;
    return QRectF(x, 0, room, height());
}

QSizeF CheckView::label_size() const {
    if (props_.label.empty()) return {};
    const QFont font = label_font();
    return {text_width(qstr(props_.label), font), QFontMetricsF(font).height()};
}

QRectF CheckView::mark_rect() const {
    const qreal s = props_.size;
    const qreal w = mode_ == Mode::Toggler ? kTogglerAspect * s : s;
    // The mark sits at the right edge when the label comes first, and is centred vertically.
    const qreal x = props_.label_first ? width() - w : 0;
    return QRectF(x, (height() - s) / 2, w, s);
}

void CheckView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Checks have no pressed look: no handler selects Disabled, and hover selects Hovered.
    const auto& st = !on_click_ ? styles_[2] : underMouse() ? styles_[1] : styles_[0];
    const bool on = props_.checked;
    const QRectF m = mark_rect();
    const qreal s = props_.size;
    const Color fill = on ? st.checked_background : st.background;
    const Color mark = on ? st.checked_mark : st.mark;
    switch (mode_) {
        case Mode::Checkbox: {
            paint_box(p, m, fill, st.border);
            if (on) {
                // The stroke is s/8 but never thinner than 1.5 px, so a 16 px box draws 2 px.
                QPen pen(to_qcolor(mark), std::max<qreal>(1.5, s / 8), Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin);
                p.setPen(pen);
                QPainterPath tick;
                // The tick's points are fractions of the size, so it scales with the box.
                tick.moveTo(m.left() + s * 0.22, m.top() + s * 0.52);
                tick.lineTo(m.left() + s * 0.42, m.top() + s * 0.72);
                tick.lineTo(m.left() + s * 0.78, m.top() + s * 0.3);
                p.drawPath(tick);
            }
            break;
        }
        case Mode::Radio: {
            Border round = st.border;
            // A radius of half the size turns the square box into a circle; the checked dot has
            // radius 0.28 s.
            round.radius = static_cast<float>(s / 2);
            paint_box(p, m, fill, round);
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(to_qcolor(mark));
                p.drawEllipse(m.center(), s * 0.28, s * 0.28);
            }
            break;
        }
        case Mode::Toggler: {
            Border track = st.border;
            track.radius = static_cast<float>(s / 2);
            paint_box(p, m, fill, track);
            // The knob is 2 px smaller in radius than half the track and sits s/2 from the end it
            // rests at. For s = 20 the track is 32 wide, and the knob has radius 8 at left+10 when
            // off and right−10 when on.
            const qreal r = s / 2 - 2;
            const qreal cx = on ? m.right() - s / 2 : m.left() + s / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(mark));
            p.drawEllipse(QPointF(cx, m.center().y()), r, r);
            break;
        }
    }
    if (!props_.label.empty()) {
        p.setFont(label_font());
        // The style's text color wins; otherwise the inherited one is used.
        p.setPen(to_qcolor(st.text_color.value_or(inherited_text_color(this, *ctx_))));
        p.drawText(label_rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, qstr(props_.label));
    }
}

void CheckView::mousePressEvent(QMouseEvent* e) {
    // An ignored press goes on to the parent widget, so a disabled check does not swallow it.
    if (e->button() != Qt::LeftButton || !on_click_) return e->ignore();
    pressed_ = true;
    e->accept();
}

void CheckView::mouseReleaseEvent(QMouseEvent* e) {
    // A release without a matching press here is passed on.
    if (!pressed_ || e->button() != Qt::LeftButton) return e->ignore();
    pressed_ = false;
    e->accept();
    // Releasing outside the widget cancels the click; copying on_click_ keeps the call valid if it
    // reapplies.
    if (rect().contains(e->position().toPoint())) {
        if (auto f = on_click_) f();
    }
}

SliderView::SliderView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void SliderView::apply(const node::Slider& n) {
    const bool restyled = restyle(styles_, n.style, defaults::slider, ctx_->theme,
                                  {Status::Active, Status::Hovered, Status::Pressed});
    const bool changed = first_ || !(n.props == props_);
    // Compared before props_ is replaced, so only a new height asks for a new layout.
    if (n.props.height != props_.height) updateGeometry();
    props_ = n.props;
    // While dragging, last_sent_ keeps the value already sent, so an apply that echoes it does not
    // reset de-duplication.
    if (!dragging_) last_sent_ = props_.value;
    on_change_ = n.on_change;
    on_release_ = n.on_release;
    first_ = false;
    if (changed || restyled) update();
}

double SliderView::value_at(qreal x) const {
    // The handle centre moves between r and width−r, and usable is at least 1 so the division is
    // defined. With width 120 and r 10, x = 60 gives t = 0.5; with min 0, max 10 and step 3, v = 5
    // becomes round(1.67)·3 = 6.
    const qreal r = styles_[0].handle_radius;
    const qreal usable = std::max<qreal>(1, width() - 2 * r);
    const double t = std::clamp((x - r) / usable, 0.0, 1.0);
    double v = props_.min + t * (props_.max - props_.min);
    if (props_.step > 0) v = props_.min + std::round((v - props_.min) / props_.step) * props_.step;
    // Rounding to a step can overshoot: with max 10 and step 4, t = 1 gives round(2.5)·4 = 12,
    // clamped to 10. Taking min/max also allows min > max.
    return std::clamp(v, std::min(props_.min, props_.max), std::max(props_.min, props_.max));
}

void SliderView::drag_to(qreal x) {
    const double v = value_at(x);
    // Repeats are dropped, so moves within one step send nothing.
    if (v == last_sent_) return;
    last_sent_ = v;
    if (auto f = on_change_) f(v);
}

void SliderView::mousePressEvent(QMouseEvent* e) {
    // Without a change handler no drag starts; otherwise the press jumps the value to the pointer.
    if (e->button() != Qt::LeftButton || !on_change_) return e->ignore();
    dragging_ = true;
    drag_to(e->position().x());
    update();
}

void SliderView::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) drag_to(e->position().x());
}

void SliderView::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return e->ignore();
    dragging_ = false;
    update();
    // The release handler runs after the repaint has been queued and dragging_ has been cleared.
    if (auto f = on_release_) f();
}

void SliderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The Pressed style is used for the whole drag, even when the pointer leaves the widget.
    const auto& s = dragging_ ? styles_[2] : underMouse() ? styles_[1] : styles_[0];
    const qreal r = s.handle_radius;
    const double span = props_.max - props_.min;
    // A zero span puts the handle at the start; clamping keeps out-of-range values on the rail.
    const double t = span == 0 ? 0 : std::clamp((props_.value - props_.min) / span, 0.0, 1.0);
    const qreal x = r + t * std::max<qreal>(0, width() - 2 * r);
    const qreal cy = height() / 2.0;
    const QRectF rail(r, cy - s.rail_width / 2, std::max<qreal>(0, width() - 2 * r), s.rail_width);
    p.fillRect(rail, to_qcolor(s.rail_empty));
    // The filled part runs from the rail start to the handle centre.
    p.fillRect(QRectF(rail.left(), rail.top(), x - rail.left(), rail.height()), to_qcolor(s.rail_filled));
    Border ring = s.handle_border;
    ring.radius = static_cast<float>(r);
    paint_box(p, QRectF(x - r, cy - r, 2 * r, 2 * r), s.handle, ring);
}

}  // namespace velmora::ui::qt
