/*
 * Keeps two scroll areas in step with the renderer's nodes. ScrollView holds one content widget.
 * Under its id it saves the player's scroll offset in the context's scroll_offsets map. A
 * remounted view with the same id puts that offset back each time the bar range changes, until the
 * player works a bar. It also restyles its bars from the node's style and can keep one target
 * widget scrolled into view. VirtualListView has no child content: it derives every row's position
 * from count, row height and spacing, reports the visible range, places the rows the renderer
 * mounts, and calls on_rows_changed on scrolling and resizing.
 */
#include "ui/qt/scroll_views.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace velmora::ui::qt {

ScrollView::ScrollView(const RenderContext* ctx, QWidget* parent) : QScrollArea(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Both bars get the same wiring, so either direction is saved and restored the same way.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // Queued: the range settles over several steps of a layout pass.
        connect(
            bar, &QScrollBar::rangeChanged, this, [this] { restore_offset(); }, Qt::QueuedConnection);
        // Each move of a bar saves the offset, except during a restore, which moves the bars
        // itself.
        connect(bar, &QScrollBar::valueChanged, this, [this] { remember_offset(); });
        // actionTriggered comes only from the player working the bar, so from then on a later
        // change of range no longer pulls the view back to the saved offset.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { pending_offset_.reset(); });
    }
}

void ScrollView::remember_offset() {
    // A hidden view is on its way out: its content may shrink, which is no scrolling by the player.
    if (offset_key_.empty() || pending_offset_ || !isVisible()) return;
    // Both axes are stored together under the id, so a view of another kind with the same id would
    // share this entry.
    ctx_->scroll_offsets[offset_key_] = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Clamps to the current maximum and leaves pending_offset_ in place. For example, wanted y 500
// with maximum 300 gives 300; once the content grows to maximum 800, the next rangeChanged sets
// 500.
void ScrollView::restore_offset() {
    if (!pending_offset_) return;
    const QPoint want = *pending_offset_;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setValue(std::min(want.x(), h->maximum()));
    v->setValue(std::min(want.y(), v->maximum()));
}

void ScrollView::apply(const node::Scrollable& n, const std::string& id) {
    // Only a new id reloads the saved offset. An empty id never looks one up, so its offset is
    // neither restored nor, through remember_offset, saved.
    if (id != offset_key_) {
        offset_key_ = id;
        pending_offset_.reset();
        if (auto it = ctx_->scroll_offsets.find(id); !id.empty() && it != ctx_->scroll_offsets.end())
            pending_offset_ = it->second;
        restore_offset();
    }
    // The policies are set only on the first apply or a change of direction: Vertical turns the
    // horizontal bar off, Horizontal turns the vertical one off, and any other direction lets both
    // show as needed.
    if (first_ || n.props.direction != props_.direction) {
        const auto d = n.props.direction;
        setHorizontalScrollBarPolicy(d == ScrollDirection::Vertical ? Qt::ScrollBarAlwaysOff
                                                                    : Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(d == ScrollDirection::Horizontal ? Qt::ScrollBarAlwaysOff
                                                                    : Qt::ScrollBarAsNeeded);
    }
    // Compared before props_ is overwritten; a new min_height changes the size hints, so the
    // layout must ask again.
    const bool resized = n.props.min_height != props_.min_height;
    props_ = n.props;
    if (resized) updateGeometry();
    auto style = [&](Status s) {
        return n.style ? n.style(ctx_->theme, s) : defaults::scrollable(ctx_->theme, s);
    };
    // The hover colour is the hovered style's scroller_hovered, and the handle radius is half the
    // bar width, e.g. width 10 gives radius 5.
    const ScrollableStyle active = style(Status::Active), hovered = style(Status::Hovered);
    const QString sheet =
        QString(
            "QScrollBar { background: %1; border: none; } QScrollBar:vertical { width: %2px; } "
            "QScrollBar:horizontal { height: %2px; } QScrollBar::handle { background: %3; border-radius: "
            "%4px; "
            "min-height: 20px; min-width: 20px; } QScrollBar::handle:hover { background: %5; } "
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; } "
            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(css(active.rail))
            .arg(active.width)
            .arg(css(active.scroller))
            .arg(active.width / 2)
            .arg(css(hovered.scroller_hovered));
    // The sheet is set again only when its text differs, which spares a restyle of both bars on
    // every render.
    if (sheet != sheet_) {
        sheet_ = sheet;
        verticalScrollBar()->setStyleSheet(sheet);
        horizontalScrollBar()->setStyleSheet(sheet);
    }
    first_ = false;
}

// takeWidget comes first because QScrollArea::setWidget destroys the previous content. The old
// widget goes back to the caller, who now owns it.
QWidget* ScrollView::replace_content(QWidget* w) {
    QWidget* old = takeWidget();
    if (w) {
        setWidget(w);
        w->setAutoFillBackground(false);
        w->show();
    }
    return old;
}

// A sideways scrolling area is as high as its content and its scroll bar, so the bar covers nothing.
int ScrollView::bar_room() const {
    // Only a horizontal area with content needs this extra height.
    if (props_.direction != ScrollDirection::Horizontal || !widget()) return 0;
    return horizontalScrollBar()->sizeHint().height();
}

QSize ScrollView::sizeHint() const {
    QSize s = QScrollArea::sizeHint();
    // min_height takes precedence over the bar room. Otherwise, for example, content 40 high plus
    // a bar 10 high and no frame asks for 50.
    if (props_.min_height > 0) {
        s.setHeight(static_cast<int>(std::ceil(props_.min_height)));
    } else if (const int bar = bar_room()) {
        s.setHeight(widget()->sizeHint().height() + bar + 2 * frameWidth());
    }
    return s;
}

QSize ScrollView::minimumSizeHint() const {
    QSize s = QScrollArea::minimumSizeHint();
    if (props_.min_height > 0) {
        // max keeps the minimum never below what QScrollArea itself asks for.
        s.setHeight(std::max(s.height(), static_cast<int>(std::ceil(props_.min_height))));
    } else if (const int bar = bar_room()) {
        s.setHeight(std::max(s.height(), widget()->sizeHint().height() + bar + 2 * frameWidth()));
    }
    return s;
}

void ScrollView::keep_in_view(QWidget* target, const std::string& id) {
    // The same target and id mean nothing to do, which avoids installing the filter again and
    // scrolling again.
    if (target == target_ && id == target_id_) return;
    // Only the current target is watched; the old one loses the filter.
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    target_id_ = id;
    if (target_) target_->installEventFilter(this);
    reveal();
}

bool ScrollView::eventFilter(QObject* watched, QEvent* e) {
    // The base filter runs first and its result passes through, so this filter never swallows an
    // event.
    const bool handled = QScrollArea::eventFilter(watched, e);
    const bool moved = e->type() == QEvent::Move || e->type() == QEvent::Resize;
    // The content grows after its rows were placed: the scroll range is right only then.
    if (moved && target_ && (watched == target_ || watched == widget())) reveal();
    return handled;
}

void ScrollView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    reveal();
}

void ScrollView::reveal() {
    // A little of the rows around stays in view too.
    constexpr int kMargin = 12;
    // The target is revealed only while it still sits inside the current content. The margins are
    // 0 horizontally and kMargin vertically.
    if (target_ && widget() && widget()->isAncestorOf(target_)) ensureWidgetVisible(target_, 0, kMargin);
}

VirtualListView::VirtualListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

// Unchanged values do nothing. Row height is clamped to at least 1, so pitch() is never zero in
// the divisions of rows_in_view.
void VirtualListView::set_rows(std::size_t count, float row_height, float spacing) {
    if (count == count_ && row_height == row_height_ && spacing == spacing_) return;
    count_ = count;
    row_height_ = std::max(row_height, 1.0f);
    spacing_ = std::max(spacing, 0.0f);
    update_range();
    reveal();
}

void VirtualListView::keep_in_view(std::optional<std::size_t> row) {
    if (row == kept_) return;
    kept_ = row;
    reveal();
}

void VirtualListView::reveal() {
    // A little of the rows around stays in view too, as in a scrolled column.
    constexpr int kMargin = 12;
    // A kept row past the end, e.g. after the list shrank, is ignored.
    if (!kept_ || *kept_ >= count_) return;
    // Row 5 with height 30 and spacing 2 gives top 160 and bottom 190. With a 100-high viewport at
    // value 0, 190+12 > 100, so the value becomes 102.
    const int top = static_cast<int>(std::lround(static_cast<double>(*kept_) * pitch()));
    const int bottom = top + static_cast<int>(std::lround(row_height_));
    QScrollBar* bar = verticalScrollBar();
    const int shown = viewport()->height();
    // Scrolls as little as needed: up when the top edge plus margin is above the view, down when
    // the bottom is below it, otherwise not at all.
    if (top - kMargin < bar->value()) {
        bar->setValue(std::max(0, top - kMargin));
    } else if (bottom + kMargin > bar->value() + shown) {
        bar->setValue(std::min(bar->maximum(), bottom + kMargin - shown));
    }
}

void VirtualListView::set_min_height(float px) {
    if (px == min_height_) return;
    min_height_ = px;
    updateGeometry();
}

QSize VirtualListView::sizeHint() const {
    QSize s = QAbstractScrollArea::sizeHint();
    if (min_height_ > 0) s.setHeight(static_cast<int>(std::ceil(min_height_)));
    return s;
}

QSize VirtualListView::minimumSizeHint() const {
    QSize s = QAbstractScrollArea::minimumSizeHint();
    if (min_height_ > 0) s.setHeight(std::max(s.height(), static_cast<int>(std::ceil(min_height_))));
    return s;
}

// Value 100, viewport 90 and pitch 32 give first floor(3.125)=3 and last ceil(5.94)=6, so rows
// [3,6). At least one row is reported, and both ends are clamped to count.
std::pair<std::size_t, std::size_t> VirtualListView::rows_in_view() const {
    if (count_ == 0) return {0, 0};
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(top / pitch())));
    const auto last = static_cast<std::size_t>(std::max(0.0, std::ceil(bottom / pitch())));
    return {std::min(first, count_), std::min(std::max(last, first + 1), count_)};
}

void VirtualListView::place(QWidget* row_widget, std::size_t row) const {
    // y is the row's content position minus the scroll value, so rows above the view get negative
    // y; geometry is set only when it differs.
    const int y =
        static_cast<int>(std::lround(static_cast<double>(row) * pitch())) - verticalScrollBar()->value();
    const QRect r(0, y, viewport()->width(), static_cast<int>(std::lround(row_height_)));
    if (row_widget->geometry() != r) row_widget->setGeometry(r);
}

void VirtualListView::update_range() {
    // Trailing spacing is left out: 10 rows of 30 with spacing 2 give 318, and a 100-high viewport
    // gives maximum 218.
    const double total = count_ == 0 ? 0 : static_cast<double>(count_) * pitch() - spacing_;
    const int viewport_height = viewport()->height();
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(total)) - viewport_height));
    verticalScrollBar()->setPageStep(viewport_height);
    verticalScrollBar()->setSingleStep(static_cast<int>(std::lround(pitch())));
}

// A new viewport height changes the range, the kept row's place and which rows show.
void VirtualListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    update_range();
    reveal();
    if (on_rows_changed) on_rows_changed();
}

// Scrolling only reports through on_rows_changed, so the renderer can mount and place the rows for
// the new offset.
void VirtualListView::scrollContentsBy(int, int) {
    if (on_rows_changed) on_rows_changed();
}

}  // namespace velmora::ui::qt
