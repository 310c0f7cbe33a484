/*
 * Maps pointer nodes onto Qt widgets. A mouse area changes its cursor only when the interaction
 * changes, and turns on mouse tracking only when a move callback exists. From a button press until
 * release it routes hover, moves and the release to whichever area lies under the pointer, found
 * by walking up from the window's child at that point. A canvas keeps a state object across
 * applies, passes it with translated mouse events to the node's handler, then draws into a Frame
 * and repaints only when that frame differs from the last one.
 */
#include "ui/qt/pointer_views.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

#include "ui/qt/paint.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

namespace {

// Interactions with no case here fall to the default branch, which drops any cursor set earlier so
// the parent's cursor shows again.
void set_cursor(QWidget* w, Interaction i) {
    switch (i) {
        case Interaction::Pointer:
            w->setCursor(Qt::PointingHandCursor);
            break;
        case Interaction::Grab:
            w->setCursor(Qt::OpenHandCursor);
            break;
        case Interaction::Grabbing:
            w->setCursor(Qt::ClosedHandCursor);
            break;
        case Interaction::Crosshair:
            w->setCursor(Qt::CrossCursor);
            break;
        case Interaction::Text:
            w->setCursor(Qt::IBeamCursor);
            break;
        case Interaction::NotAllowed:
            w->setCursor(Qt::ForbiddenCursor);
            break;
        default:
            w->unsetCursor();
    }
}

QPointF local(const QMouseEvent* e) {
    return e->position();
}

}  // namespace

// NoFocus keeps the area from taking keyboard focus on click or tab.
MouseAreaView::MouseAreaView(QWidget* parent) : QWidget(parent), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
}

void MouseAreaView::apply(const node::MouseArea& n) {
    // Compares against the previous node before n_ is replaced; on the first apply n_ is
    // default-built, so the cursor is set only if the new interaction differs from that default.
    if (n.props.interaction != n_.props.interaction) set_cursor(this, n.props.interaction);
    n_ = n;
    // Without on_move, tracking is off and Qt delivers no moves while no button is held.
    setMouseTracking(static_cast<bool>(n_.on_move));
}

// Takes the deepest widget at the global point inside the top-level window of `any`, then climbs
// parents to the first MouseAreaView; returns null when the point lies in no area or outside the
// window.
MouseAreaView* MouseAreaView::under(const QWidget* any, const QPointF& global) {
    const QWidget* win = any->window();
    QWidget* w = win->childAt(win->mapFromGlobal(global.toPoint()));
    while (w) {
        if (auto* a = dynamic_cast<MouseAreaView*>(w)) return a;
        w = w->parentWidget();
    }
    return nullptr;
}

void MouseAreaView::set_hovered(bool on) {
    // Only a real change fires on_enter or on_exit, so a repeated enter, or a grab passing back
    // into the same area, fires nothing twice.
    if (hovered_ == on) return;
    hovered_ = on;
    if (auto f = on ? n_.on_enter : n_.on_exit) f();
}

void MouseAreaView::mousePressEvent(QMouseEvent* e) {
    std::function<void()> press, release;
    switch (e->button()) {
        case Qt::LeftButton:
            press = n_.on_press, release = n_.on_release;
            break;
        case Qt::RightButton:
            press = n_.on_right_press, release = n_.on_right_release;
            break;
        case Qt::MiddleButton:
            press = n_.on_middle_press, release = n_.on_middle_release;
            break;
        default:
            break;
    }
    // A button with neither callback is ignored so the press goes on to the parent widget, which
    // may be an enclosing area that handles it.
    if (!press && !release) return e->ignore();
    e->accept();
    // routed_ starts at the pressed area itself, which mouseMoveEvent treats as the area that
    // currently holds hover.
    routed_ = this;
    set_hovered(true);
    if (press) press();
}

void MouseAreaView::mouseMoveEvent(QMouseEvent* e) {
    // No button held means a plain hover move, delivered only when tracking is on; the position is
    // local to this widget.
    if (e->buttons() == Qt::NoButton) {
        if (auto f = n_.on_move) f(Point{static_cast<float>(local(e).x()), static_cast<float>(local(e).y())});
        return;
    }
    // This area holds the grab: hover follows the pointer to whichever area lies under it.
    MouseAreaView* target = under(this, e->globalPosition());
    // Qt keeps sending events to the grabbing widget, so other areas get no enter or leave of
    // their own; this hands hover from the previous area to the new one, or to none.
    if (target != routed_) {
        if (routed_) routed_->set_hovered(false);
        if (target) target->set_hovered(true);
        routed_ = target;
    }
    if (target) {
        if (auto f = target->n_.on_move) {
            // The point is mapped into the target's own coordinates, not the grabbing area's.
            const QPointF p = target->mapFromGlobal(e->globalPosition());
            f(Point{static_cast<float>(p.x()), static_cast<float>(p.y())});
        }
    }
}

void MouseAreaView::mouseReleaseEvent(QMouseEvent* e) {
    // The release goes to the area under the pointer, not necessarily the pressed one; routed_ is
    // cleared either way, and a release over no area calls nothing.
    MouseAreaView* target = under(this, e->globalPosition());
    routed_ = nullptr;
    e->accept();
    if (!target) return;
    std::function<void()> f;
    switch (e->button()) {
        case Qt::LeftButton:
            f = target->n_.on_release;
            break;
        case Qt::RightButton:
            f = target->n_.on_right_release;
            break;
        case Qt::MiddleButton:
            f = target->n_.on_middle_release;
            break;
        default:
            break;
    }
    if (f) f();
}

void MouseAreaView::enterEvent(QEnterEvent*) {
    set_hovered(true);
}
void MouseAreaView::leaveEvent(QEvent*) {
    set_hovered(false);
}

CanvasView::CanvasView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void CanvasView::apply(const node::Canvas& n) {
    const bool interactive = static_cast<bool>(n.on_event);
    if (n.props.interaction != n_.props.interaction) set_cursor(this, n.props.interaction);
    n_ = n;
    // State is rebuilt when the state type changes or none is held; with no make_state it stays an
    // empty any, so this branch runs again on every apply.
    if (state_type_ != n_.state_type || !state_.has_value()) {
        state_ = n_.make_state ? n_.make_state() : std::any();
        state_type_ = n_.state_type;
    }
    // A canvas without on_event lets mouse events fall through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setMouseTracking(interactive);
    redraw();
}

void CanvasView::redraw() {
    // The frame is sized to the widget; at zero width or height draw is skipped and the frame
    // stays empty at that size.
    Frame f(Size{static_cast<float>(width()), static_cast<float>(height())});
    if (n_.draw && width() >= 1 && height() >= 1) n_.draw(state_, f);
    // An unchanged frame causes no update(), so paints_ does not rise for a redraw that drew the
    // same picture.
    if (f == frame_) return;
    frame_ = std::move(f);
    update();
}

void CanvasView::resizeEvent(QResizeEvent*) {
    redraw();
}

void CanvasView::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    paint_frame(p, frame_);
}

void CanvasView::send(CanvasEvent::Kind kind, const QMouseEvent* e) {
    if (!n_.on_event) return;
    CanvasEvent ev;
    ev.kind = kind;
    Qt::MouseButtons buttons =
        e ? (kind == CanvasEvent::Kind::Moved ? e->buttons() : e->button()) : Qt::NoButton;
    // Right wins over middle, and anything else, including no button at all, reports Left; a move
    // with left and right held reports Right.
    ev.button = buttons & Qt::RightButton    ? MouseButton::Right
                : buttons & Qt::MiddleButton ? MouseButton::Middle
                                             : MouseButton::Left;
    // Enter and leave carry no mouse event, so the cursor's current position is mapped into the
    // canvas instead.
    const QPointF pos = e ? e->position() : QPointF(mapFromGlobal(QCursor::pos()));
    const QPointF in_window = mapTo(window(), pos);
    ev.position = {static_cast<float>(pos.x()), static_cast<float>(pos.y())};
    ev.window_position = {static_cast<float>(in_window.x()), static_cast<float>(in_window.y())};
    ev.size = {static_cast<float>(width()), static_cast<float>(height())};
    // The copy keeps the callback alive even if n_ is reassigned while it runs.
    auto f = n_.on_event;
    f(state_, ev);
    // Redraws after every event so whatever the handler changed in state_ shows.
    redraw();
}

void CanvasView::mousePressEvent(QMouseEvent* e) {
    send(CanvasEvent::Kind::Pressed, e);
}
void CanvasView::mouseMoveEvent(QMouseEvent* e) {
    send(CanvasEvent::Kind::Moved, e);
}
void CanvasView::mouseReleaseEvent(QMouseEvent* e) {
    send(CanvasEvent::Kind::Released, e);
}
void CanvasView::enterEvent(QEnterEvent*) {
    send(CanvasEvent::Kind::Entered, nullptr);
}
void CanvasView::leaveEvent(QEvent*) {
    send(CanvasEvent::Kind::Left, nullptr);
}

}  // namespace velmora::ui::qt
