/*
 * Drives a QComboBox from a pick-list node and paints it itself. apply compares the node's props
 * with the stored ones and rebuilds only the items, selection, placeholder, font and styles that
 * changed. It then asks once at the end for a repaint and a relayout. The activated signal calls
 * the selection callback that apply stored. sizeHint, text_rect and paintEvent share one layout:
 * padding, the text, an 8-pixel gap, and an arrow 0.6 of the text size wide.
 */
#include "ui/qt/pick_list_view.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

PickListView::PickListView(const RenderContext* ctx, QWidget* parent) : QComboBox(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // activated fires for user choices, not for setCurrentIndex, so selection changes made in
    // apply never call back. A negative index is ignored, and the callback is copied before the
    // call.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i < 0) return;
        if (auto f = on_select_) f(static_cast<std::size_t>(i));
    });
}

void PickListView::apply(const node::PickList& n) {
    const auto& p = n.props;
    bool geometry = false;
    if (first_ || p.options != props_.options) {
        // Signals are blocked so that clearing and refilling emit no index changes.
        QSignalBlocker block(this);
        clear();
        for (const auto& o : p.options) addItem(qstr(o));
        geometry = true;
    }
    // A missing selection, or one outside the options, becomes -1, showing no item; for example,
    // selected 3 with 3 options gives -1.
    int want = p.selected && *p.selected < p.options.size() ? static_cast<int>(*p.selected) : -1;
    if (currentIndex() != want) {
        QSignalBlocker block(this);
        setCurrentIndex(want);
        update();
    }
    if (first_ || p.placeholder != props_.placeholder) {
        setPlaceholderText(qstr(p.placeholder));
        geometry = true;
    }
    if (p.shown != props_.shown) {
        update();
        geometry = true;
    }
    const float size = p.text_size.value_or(ctx_->default_text_size);
    // A node without a text size takes the context's default, and the font is rebuilt only when
    // the size or the font changes.
    if (first_ || size != text_size_ || p.font != props_.font) {
        QFont f = make_font(p.font, size);
        setFont(f);
        // The popup's list view is given the same font.
        view()->setFont(f);
        text_size_ = size;
        geometry = true;
    }
    if (p.padding != props_.padding) geometry = true;
    const bool restyled =
        restyle(styles_, n.style, defaults::pick_list, ctx_->theme, {Status::Active, Status::Hovered});
    MenuStyle menu = n.menu_style ? n.menu_style(ctx_->theme) : defaults::menu(ctx_->theme);
    if (first_ || !(menu == menu_)) {
        menu_ = menu;
        // The popup is styled with a Qt style sheet built from the menu style, rebuilt only when
        // that style changes.
        menu_sheet_ =
            QString(
                "QAbstractItemView { background-color: %1; color: %2; border: %3px solid %4; "
                "selection-background-color: %5; selection-color: %6; outline: 0; }")
                .arg(css(menu.background), css(menu.text_color))
                .arg(menu.border.width)
                .arg(css(menu.border.color), css(menu.selected_background), css(menu.selected_text_color));
        view()->setStyleSheet(menu_sheet_);
    }
    props_ = p;
    on_select_ = n.on_select;
    first_ = false;
    // Repaint and relayout are requested only after every prop is stored.
    if (restyled) update();
    if (geometry) updateGeometry();
}

// Rebuilds the font from the stored props and size without a new node, then relayouts and
// repaints.
void PickListView::refresh_font() {
    QFont f = make_font(props_.font, text_size_);
    setFont(f);
    view()->setFont(f);
    updateGeometry();
    update();
}

QString PickListView::shown_text() const {
    // The current item's text wins; otherwise the props' shown text is used, or an empty string.
    if (currentIndex() >= 0) return currentText();
    return props_.shown ? qstr(*props_.shown) : QString();
}

QSize PickListView::sizeHint() const {
    // The width covers the widest of the placeholder, the shown text and every item, so choosing
    // an item never resizes the box. With text size 20, padding 10 on each side and a widest text
    // of 100, the width is 10 + 100 + 8 + 12 + 10 = 140.
    qreal widest = std::max(text_width(placeholderText(), font()), text_width(shown_text(), font()));
    for (int i = 0; i < count(); ++i) widest = std::max(widest, text_width(itemText(i), font()));
    const qreal handle = text_size_ * 0.6;
    const qreal w = props_.padding.left + widest + 8 + handle + props_.padding.right;
    // The height is the padding plus 1.3 times the text size, rounded up.
    const qreal h = props_.padding.top + std::ceil(text_size_ * 1.3) + props_.padding.bottom;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

QSize PickListView::minimumSizeHint() const {
    const qreal handle = text_size_ * 0.6;
    // The narrowest width keeps the padding, the arrow and 24 pixels for elided text; the height
    // stays that of sizeHint.
    return QSize(static_cast<int>(props_.padding.left + props_.padding.right + handle + 24),
                 sizeHint().height());
}

QRectF PickListView::text_rect() const {
    const qreal handle = text_size_ * 0.6;
    return QRectF(rect()).adjusted(props_.padding.left, props_.padding.top,
                                   -(props_.padding.right + handle + 8), -props_.padding.bottom);
}

void PickListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // styles_[1] is the Hovered style and styles_[0] the Active one, in the order passed to
    // restyle.
    const auto& s = underMouse() ? styles_[1] : styles_[0];
    paint_box(p, rect(), s.background, s.border);
    const qreal handle = text_size_ * 0.6;
    const QRectF area = text_rect();
    const bool chosen = currentIndex() >= 0 || props_.shown.has_value();
    p.setFont(font());
    p.setPen(to_qcolor(chosen ? s.text_color : s.placeholder_color));
    QFontMetricsF fm(font());
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(chosen ? shown_text() : placeholderText(), Qt::ElideRight, area.width()));
    // The arrow is a downward triangle, handle wide and half as tall, centred in the handle area
    // just inside the right padding.
    const qreal cx = width() - props_.padding.right - handle / 2, cy = height() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(cx - handle / 2, cy - handle / 4);
    arrow.lineTo(cx + handle / 2, cy - handle / 4);
    arrow.lineTo(cx, cy + handle / 4);
    arrow.closeSubpath();
    p.fillPath(arrow, to_qcolor(s.handle_color));
}

void PickListView::wheelEvent(QWheelEvent* e) {
    // An ignored event passes on to the parent widget.
    e->ignore();
}  // scrolling moves the page, not the choice

}  // namespace velmora::ui::qt
