/*
 * A push button painted from one of four styles that apply refreshes from each node::Button.
 * current picks the style from the widget's live state, and both painting and text_color read it.
 * The button is enabled exactly when the node has a press handler, and a click calls whichever
 * handler the latest apply stored.
 */
#include "ui/qt/button_view.h"

#include <QPainter>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

ButtonView::ButtonView(const RenderContext* ctx, QWidget* parent)
    : QAbstractButton(parent), ctx_(ctx), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Copying on_press_ into f lets the call finish even if the handler triggers an apply that
    // replaces on_press_.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto f = on_press_) f();
    });
}

void ButtonView::apply(const node::Button& n) {
    if (first_ || n.props.padding != props_.padding) set_margins(box_, n.props.padding);
    props_ = n.props;
    const bool restyled = restyle(styles_, n.style, defaults::button_primary, ctx_->theme,
                                  {Status::Active, Status::Hovered, Status::Pressed, Status::Disabled});
    if (restyled || first_) {
        set_shadow(this, styles_[0].shadow);
        update();
    }
    const bool enabled = static_cast<bool>(n.on_press);
    if (first_ || enabled != isEnabled()) {
        setEnabled(enabled);
        if (enabled) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
        update();
    }
    on_press_ = n.on_press;
    first_ = false;
}

const ButtonStyle& ButtonView::current() const {
    if (!isEnabled()) return styles_[3];
    if (isDown()) return styles_[2];
    if (underMouse()) return styles_[1];
    return styles_[0];
}

void ButtonView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& s = current();
    paint_box(p, rect(), s.background, s.border);
}

}  // namespace velmora::ui::qt
